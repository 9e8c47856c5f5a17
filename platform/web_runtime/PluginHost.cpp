/*
 * Creates each listed plugin class once, checks it against the methods it describes, and routes
 * calls by script name and method name onto one plugin queue. There a method runs through the
 * runtime's selector "name:", with the call as its one argument. Anything it throws becomes the
 * call's failure.
 */
#include "platform/web_runtime/PluginHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime_interface/PluginDescription.h"

namespace {

using CallArgument = std::shared_ptr<BridgeCall>;

// Prints the class and the problem to stderr and aborts; it never returns.
[[noreturn]] void fail(const std::string& className, const char* what) {
    std::fprintf(stderr, "plugin class %s: %s\n", className.c_str(), what);
    std::abort();
}

// A listed method "name" is the one-argument method "name:" of the class.
std::string selectorOf(const std::string& methodName) { return methodName + ":"; }

}  // namespace

PluginHost::PluginHost(std::shared_ptr<WebBridge> bridge,
                       const std::vector<std::string>& pluginClassNames) {
    for (const auto& className : pluginClassNames) {
        const RuntimeClass* cls = NSClassFromString(className);
        if (cls == nullptr) {
            fail(className, "not found");
        }
        // The bridge and the class name, given twice, are the constructor's arguments.
        auto object = cls->create<std::shared_ptr<WebBridge>, std::optional<std::string>,
                                  std::optional<std::string>>(bridge, className, className);
        auto plugin = std::dynamic_pointer_cast<NativePlugin>(object);
        const auto* description = dynamic_cast<const PluginDescription*>(object.get());
        if (!plugin || description == nullptr) {
            fail(className, "is no plugin that describes itself");
        }
        HostedPlugin hosted{cls, plugin, {}};
        for (const auto& method : description->pluginMethods()) {
            // Checked now, so route() never performs a selector the class lacks.
            if (!cls->respondsTo<CallArgument>(selectorOf(method->name()))) {
                fail(className, "lists a method it does not have");
            }
            hosted.methodNames.push_back(method->name());
        }
        pluginsByJsName_.emplace(description->jsName(), std::move(hosted));
    }
}

std::optional<std::string> PluginHost::route(const std::string& jsName,
                                             const std::string& methodName,
                                             std::shared_ptr<BridgeCall> call) {
    const auto entry = pluginsByJsName_.find(jsName);
    if (entry == pluginsByJsName_.end()) {
        return "unknown plugin \"" + jsName + "\"";
    }
    const HostedPlugin& hosted = entry->second;
    if (std::find(hosted.methodNames.begin(), hosted.methodNames.end(), methodName) ==
        hosted.methodNames.end()) {
        return "plugin \"" + jsName + "\" has no method \"" + methodName + "\"";
    }
    // `hosted` is captured by reference: the map is filled only in the constructor, so its entries
    // stay in place while calls run.
    pluginThread_.async([&hosted, selector = selectorOf(methodName), call = std::move(call)] {
        // Said in place of the plain let-go: memory for a document's text ran out, say.
        try {
            hosted.cls->perform(*hosted.plugin, selector, call);
        } catch (const std::exception& error) {
            call->failUnanswered(std::string("the plugin failed before answering: ") +
                                 error.what());
        } catch (...) {
            call->failUnanswered("the plugin failed before answering: an unknown failure");
        }
    });
    return std::nullopt;
}

// An empty block run synchronously on the plugin queue returns only after the blocks queued before
// it.
void PluginHost::waitForDeliveredCalls() {
    pluginThread_.sync([] {});
}
