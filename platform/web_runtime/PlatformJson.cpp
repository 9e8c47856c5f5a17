#include "platform/web_runtime/PlatformJson.h"

#include <initializer_list>

#include "platform/eventkit/EKAlarm.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uniform_type_identifiers/UTType.h"

using nlohmann::json;

namespace {

void requireOnly(const json& object, const char* what, std::initializer_list<const char*> keys) {
    if (!object.is_object()) {
        throw LineError(std::string(what) + " must be an object");
    }
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* allowed : keys) {
            known = known || key == allowed;
        }
        if (!known) {
            throw LineError(std::string(what) + " has an unknown field \"" + key + "\"");
        }
    }
}

const json* field(const json& object, const char* key) {
    const auto entry = object.find(key);
    return entry == object.end() ? nullptr : &*entry;
}

std::string text(const json& value, const std::string& what) {
    if (!value.is_string()) {
        throw LineError(what + " must be a string");
    }
    return value.get<std::string>();
}

std::vector<std::string> texts(const json& value, const std::string& what) {
    if (!value.is_array()) {
        throw LineError(what + " must be a list of strings");
    }
    std::vector<std::string> result;
    for (const auto& entry : value) {
        result.push_back(text(entry, what + " entries"));
    }
    return result;
}

json seconds(const std::optional<Date>& date) {
    return date ? json(date->timeIntervalSince1970()) : json(nullptr);
}

json optionalText(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

Data base64(const json& value, const std::string& what) {
    auto data = Data::fromBase64EncodedString(text(value, what));
    if (!data) {
        throw LineError(what + " is not Base64");
    }
    return std::move(*data);
}

std::shared_ptr<URL> url(const std::string& value) {
    auto parsed = URL::URLWithString(value);
    if (!parsed) {
        throw LineError("\"" + value + "\" is not a URL");
    }
    return parsed;
}

std::shared_ptr<NSItemProvider> itemProvider(const json& item) {
    requireOnly(item, "an item", {"types", "suggestedName", "data", "file", "error"});
    const json* types = field(item, "types");
    if (types == nullptr) {
        throw LineError("an item needs \"types\"");
    }
    std::optional<std::string> suggestedName;
    if (const json* name = field(item, "suggestedName")) {
        suggestedName = text(*name, "\"suggestedName\"");
    }
    const json* data = field(item, "data");
    const json* file = field(item, "file");
    if (data != nullptr && file != nullptr) {
        throw LineError("an item delivers \"data\" or a \"file\", not both");
    }
    std::optional<Data> bytes;
    if (data != nullptr) {
        bytes = base64(*data, "\"data\"");
    }
    std::optional<std::string> path;
    if (file != nullptr) {
        path = text(*file, "\"file\"");
    }
    std::shared_ptr<NSError> error;
    if (const json* message = field(item, "error")) {
        error = std::make_shared<NSError>(text(*message, "\"error\""));
    }
    return std::make_shared<NSItemProvider>(
        texts(*types, "\"types\""), std::move(suggestedName),
        [bytes = std::move(bytes), path = std::move(path), error]() -> NSItemProvider::Delivery {
            if (path) {
                // Read when the load runs, as a file the item points to would be.
                NSItemProvider::Delivery delivery;
                delivery.data =
                    Data::dataWithContentsOfURL(*URL::fileURLWithPath(*path), &delivery.error);
                return delivery;
            }
            return {bytes, error};
        });
}

}  // namespace

UIPasteboard::Contents pasteboardContentsFromJson(const json& description) {
    requireOnly(description, "\"pasteboard\"", {"pdf", "urls", "items"});
    UIPasteboard::Contents contents;
    if (const json* pdf = field(description, "pdf")) {
        contents.dataByType.emplace(UTType::pdf().identifier(), base64(*pdf, "\"pdf\""));
    }
    if (const json* urls = field(description, "urls")) {
        contents.urls.emplace();
        for (const auto& entry : texts(*urls, "\"urls\"")) {
            contents.urls->push_back(url(entry));
        }
    }
    if (const json* items = field(description, "items")) {
        if (!items->is_array()) {
            throw LineError("\"items\" must be a list");
        }
        for (const auto& item : *items) {
            contents.itemProviders.push_back(itemProvider(item));
        }
    }
    return contents;
}

std::set<std::shared_ptr<UIOpenURLContext>> openURLContextsFromJson(const json& urls) {
    std::set<std::shared_ptr<UIOpenURLContext>> contexts;
    for (const auto& entry : texts(urls, "\"openURL\"")) {
        contexts.insert(std::make_shared<UIOpenURLContext>(url(entry)));
    }
    return contexts;
}

json eventToJson(const EKEvent& event) {
    json alarms = json::array();
    for (const auto& alarm : event.alarms()) {
        alarms.push_back(alarm->relativeOffset());
    }
    return {{"title", event.title()},
            {"allDay", event.allDay()},
            {"start", seconds(event.startDate())},
            {"end", seconds(event.endDate())},
            {"location", optionalText(event.location())},
            {"notes", optionalText(event.notes())},
            {"alarms", alarms}};
}
