/*
 * Holds the process-wide registry of runtime classes. Each class is indexed by name, which owns
 * the RuntimeClass, and by C++ type, which points at the same object. Registering a taken name or
 * type aborts, and so does requireRuntimeClass for an unknown type. NSClassFromString returns null
 * instead.
 */
#include "platform/foundation/RuntimeClass.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Filled during static initialisation, read-only afterwards: lookups need no lock.
struct ClassTable {
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::unique_ptr<RuntimeClass>, std::less<>> byName;
    std::map<std::type_index, const RuntimeClass*> byType;
};

ClassTable& classTable() {
    // Built on first use, so classes registering from other files' static initialisers find it
    // ready whatever the order of initialisation.
    static ClassTable table;
    return table;
}

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "runtime class %s: %s\n", what, name.c_str());
    std::abort();
}

}  // namespace

RuntimeClass& registerRuntimeClass(std::string name, std::type_index type) {
    auto& table = classTable();
    if (table.byName.contains(name)) {
        fail("name registered twice", name);
    }
    if (table.byType.contains(type)) {
        fail("class registered twice", name);
    }
    auto cls = std::make_unique<RuntimeClass>(name);
    // The RuntimeClass stays where make_unique put it, so this reference and the byType pointer
    // remain valid after cls moves into byName.
    RuntimeClass& registered = *cls;
    table.byType.emplace(type, cls.get());
    table.byName.emplace(std::move(name), std::move(cls));
    return registered;
}

const RuntimeClass& requireRuntimeClass(std::type_index type) {
    const auto& table = classTable();
    const auto entry = table.byType.find(type);
    if (entry == table.byType.end()) {
        fail("never registered", type.name());
    }
    return *entry->second;
}

const RuntimeClass* NSClassFromString(std::string_view name) {
    const auto& table = classTable();
    const auto entry = table.byName.find(name);
    return entry == table.byName.end() ? nullptr : entry->second.get();
}

std::string NSStringFromClass(const RuntimeClass& cls) { return cls.name(); }
