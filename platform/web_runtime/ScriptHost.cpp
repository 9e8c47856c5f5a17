#include "platform/web_runtime/ScriptHost.h"

#include <utility>

using nlohmann::json;

ScriptHost::ScriptHost(std::shared_ptr<WebBridge> bridge,
                       const std::vector<std::string>& pluginClassNames,
                       std::shared_ptr<LineWriter> writer)
    : writer_(std::move(writer)),
      calls_(std::make_shared<ScriptCalls>(writer_)),
      plugins_(std::move(bridge), pluginClassNames) {}

void ScriptHost::handleLine(const std::string& text) {
    const json line = json::parse(text, nullptr, false);
    if (line.is_discarded()) {
        writeError("not a JSON line");
        return;
    }
    if (!line.is_object()) {
        writeError("a line must be a JSON object");
        return;
    }
    if (line.contains("call")) {
        handleCall(line);
        return;
    }
    writeError(
        "unknown line: expected \"call\", \"editor\", \"pasteboard\", \"openURL\" or "
        "\"continueActivity\"");
}

void ScriptHost::handleCall(const json& line) {
    const json& id = line.at("call");
    if (!id.is_string() && !id.is_number()) {
        writeError("\"call\" must be a string or a number");
        return;
    }
    const auto plugin = line.find("plugin");
    const auto method = line.find("method");
    if (plugin == line.end() || !plugin->is_string() || method == line.end() ||
        !method->is_string()) {
        writeError("a call needs \"plugin\" and \"method\" as strings", &id);
        return;
    }
    std::map<std::string, std::string> options;
    if (const auto given = line.find("options"); given != line.end()) {
        if (!given->is_object()) {
            writeError("\"options\" must be an object", &id);
            return;
        }
        // Only texts reach the plugin; anything else is absent to its string getter.
        for (const auto& [key, value] : given->items()) {
            if (value.is_string()) {
                options.emplace(key, value.get<std::string>());
            }
        }
    }
    auto call = calls_->open(id, std::move(options));
    if (!call) {
        writeError("a call with this ID still waits for its answer", &id);
        return;
    }
    if (auto refused = plugins_.route(plugin->get<std::string>(), method->get<std::string>(),
                                      std::move(call))) {
        calls_->discard(id);
        writeError(*refused, &id);
    }
}

void ScriptHost::writeError(const std::string& message, const json* callId) {
    json line = {{"error", message}};
    if (callId != nullptr) {
        line["call"] = *callId;
    }
    writer_->write(line);
}
