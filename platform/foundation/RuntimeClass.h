#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "platform/foundation/NSObject.h"

// A class object: what the platform knows of a class by its runtime name. It creates instances
// through the initialisers the class lists and sends named methods to them, so code can use a
// class it has never seen by name. Classes register themselves where they are defined
// (`defineClass`), during static initialisation.
class RuntimeClass {
  public:
    explicit RuntimeClass(std::string name) : name_(std::move(name)) {}
    RuntimeClass(const RuntimeClass&) = delete;
    RuntimeClass& operator=(const RuntimeClass&) = delete;

    const std::string& name() const { return name_; }

    // A new instance through the initialiser taking exactly `Args`; null when there is none.
    template <typename... Args>
    std::shared_ptr<NSObject> create(Args... args) const {
        const auto* initialiser =
            find<Initialiser<Args...>>(initialisers_, typeid(Initialiser<Args...>));
        return initialiser ? (*initialiser)(std::move(args)...) : nullptr;
    }

    // Sends the method named `selector` taking exactly `Args` to `receiver`, an instance of this
    // class; false when the class has no such method.
    template <typename... Args>
    bool perform(NSObject& receiver, const std::string& selector, Args... args) const {
        const auto* method =
            find<Method<Args...>>(methods_, Selector{selector, typeid(Method<Args...>)});
        if (!method) {
            return false;
        }
        (*method)(receiver, std::move(args)...);
        return true;
    }

    template <typename... Args>
    bool respondsTo(const std::string& selector) const {
        return methods_.contains(Selector{selector, typeid(Method<Args...>)});
    }

    template <typename... Args>
    void addInitialiser(std::function<std::shared_ptr<NSObject>(Args...)> initialiser) {
        initialisers_.emplace(typeid(Initialiser<Args...>), std::move(initialiser));
    }

    template <typename... Args>
    void addMethod(std::string selector, std::function<void(NSObject&, Args...)> method) {
        methods_.emplace(Selector{std::move(selector), typeid(Method<Args...>)}, std::move(method));
    }

  private:
    template <typename... Args>
    using Initialiser = std::function<std::shared_ptr<NSObject>(Args...)>;
    template <typename... Args>
    using Method = std::function<void(NSObject&, Args...)>;
    using Selector = std::pair<std::string, std::type_index>;

    template <typename Function, typename Map, typename Key>
    static const Function* find(const Map& map, const Key& key) {
        const auto entry = map.find(key);
        return entry == map.end() ? nullptr : std::any_cast<Function>(&entry->second);
    }

    std::string name_;
    std::map<std::type_index, std::any> initialisers_;
    std::map<Selector, std::any> methods_;
};

// Registers `Class` under `name` (a second class under a taken name, or a class registered twice,
// stops the program). Chain the initialisers and methods the class offers by name.
template <typename Class>
class ClassDefinition {
  public:
    explicit ClassDefinition(RuntimeClass& cls) : class_(cls) {}

    template <typename... Args>
    ClassDefinition& initialiser() {
        class_.addInitialiser<Args...>(std::function<std::shared_ptr<NSObject>(Args...)>(
            [](Args... args) -> std::shared_ptr<NSObject> {
                return std::make_shared<Class>(std::move(args)...);
            }));
        return *this;
    }

    template <typename... Args>
    ClassDefinition& method(std::string selector, void (Class::*member)(Args...)) {
        class_.addMethod<Args...>(
            std::move(selector),
            std::function<void(NSObject&, Args...)>([member](NSObject& receiver, Args... args) {
                (dynamic_cast<Class&>(receiver).*member)(std::move(args)...);
            }));
        return *this;
    }

  private:
    RuntimeClass& class_;
};

RuntimeClass& registerRuntimeClass(std::string name, std::type_index type);
const RuntimeClass& requireRuntimeClass(std::type_index type);

template <typename Class>
ClassDefinition<Class> defineClass(std::string name) {
    return ClassDefinition<Class>(registerRuntimeClass(std::move(name), typeid(Class)));
}

// The class object of a registered class; stops the program for a class never registered.
template <typename Class>
const RuntimeClass& classOf() {
    return requireRuntimeClass(typeid(Class));
}

// The class registered under `name`, or null.
const RuntimeClass* NSClassFromString(std::string_view name);

// The runtime name of a class object.
std::string NSStringFromClass(const RuntimeClass& cls);
