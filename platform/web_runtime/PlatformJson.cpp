/*
 * Turns the JSON descriptions carried by lines into platform objects, and an event back into JSON.
 * Each reader checks the shape as it goes and throws LineError with a message naming the field. A
 * "pasteboard" description becomes clipboard contents whose items deliver their bytes when loaded
 * through NSItemProvider. Their Base64 documents come either from the value or from
 * PasteboardDocuments texts kept outside it. URL lists become open-URL contexts, and an event is
 * written with its times in seconds since 1970.
 */
#include "platform/web_runtime/PlatformJson.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <initializer_list>
#include <string_view>

#include "platform/eventkit/EKAlarm.h"
#include "platform/eventkit/EKEvent.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uniform_type_identifiers/UTType.h"

using boost::json::value;

namespace {

// Rejects a non-object and any member whose key is not in `keys`; absent keys pass, so every named
// field stays optional. `what` starts the message: an item with "size" throws 'an item has an
// unknown field "size"'.
void requireOnly(const value& object, const char* what, std::initializer_list<const char*> keys) {
    if (!object.is_object()) {
        throw LineError(std::string(what) + " must be an object");
    }
    for (const auto& member : object.get_object()) {
        bool known = false;
        for (const char* allowed : keys) {
            known = known || member.key() == allowed;
        }
        if (!known) {
            throw LineError(std::string(what) + " has an unknown field \"" +
                            std::string(member.key()) + "\"");
        }
    }
}

// Null when the key is absent; `object` must already be an object, which requireOnly has checked
// for every caller here.
const value* field(const value& object, const char* key) {
    return object.get_object().if_contains(key);
}

// The view points into `entry`'s own storage and is valid only while that value lives; text()
// copies it.
std::string_view textView(const value& entry, const std::string& what) {
    if (!entry.is_string()) {
        throw LineError(what + " must be a string");
    }
    const auto& string = entry.get_string();
    return {string.data(), string.size()};
}

std::string text(const value& entry, const std::string& what) {
    return std::string(textView(entry, what));
}

// Every element must be a string; the first that is not throws with `what` followed by " entries".
std::vector<std::string> texts(const value& entry, const std::string& what) {
    if (!entry.is_array()) {
        throw LineError(what + " must be a list of strings");
    }
    std::vector<std::string> result;
    for (const auto& element : entry.get_array()) {
        result.push_back(text(element, what + " entries"));
    }
    return result;
}

// null when the date is unset.
value seconds(const std::optional<Date>& date) {
    return date ? value(date->timeIntervalSince1970()) : value(nullptr);
}

value optionalText(const std::optional<std::string>& text) {
    return text ? value(*text) : value(nullptr);
}

// `elsewhere`, when given, is the text for which the entry holds "".
Data base64(const value& entry, const std::string& what,
            const std::optional<std::string_view>& elsewhere) {
    // Decoded from where it lies: the text may be a whole document.
    const std::string_view inValue = textView(entry, what);
    // When `elsewhere` is set, the value holds only "", so the outside text is decoded instead;
    // textView above still makes a non-string entry throw first.
    auto data = Data::fromBase64EncodedString(elsewhere ? *elsewhere : inValue);
    if (!data) {
        throw LineError(what + " is not Base64");
    }
    return std::move(*data);
}

// Throws when URLWithString gives null, quoting the text.
std::shared_ptr<URL> url(const std::string& value) {
    auto parsed = URL::URLWithString(value);
    if (!parsed) {
        throw LineError("\"" + value + "\" is not a URL");
    }
    return parsed;
}

// Builds one clipboard item. "types" is required, and "data" and "file" exclude each other. "data"
// is decoded here, so bad Base64 throws while the line is read rather than at load time. The load
// closure keeps `heldByItems` alive for as long as the closure lives.
std::shared_ptr<NSItemProvider> itemProvider(const value& item,
                                             const std::optional<std::string_view>& dataElsewhere,
                                             const std::shared_ptr<const void>& heldByItems) {
    requireOnly(item, "an item", {"types", "suggestedName", "data", "file", "error"});
    const value* types = field(item, "types");
    if (types == nullptr) {
        throw LineError("an item needs \"types\"");
    }
    std::optional<std::string> suggestedName;
    if (const value* name = field(item, "suggestedName")) {
        suggestedName = text(*name, "\"suggestedName\"");
    }
    const value* data = field(item, "data");
    const value* file = field(item, "file");
    if (data != nullptr && file != nullptr) {
        throw LineError("an item delivers \"data\" or a \"file\", not both");
    }
    std::optional<Data> bytes;
    if (data != nullptr) {
        bytes = base64(*data, "\"data\"", dataElsewhere);
    }
    std::optional<std::string> path;
    if (file != nullptr) {
        path = text(*file, "\"file\"");
    }
    // Only the message text is kept; the one NSError is shared by every load of the item.
    std::shared_ptr<NSError> error;
    if (const value* message = field(item, "error")) {
        error = std::make_shared<NSError>(text(*message, "\"error\""));
    }
    return std::make_shared<NSItemProvider>(
        texts(*types, "\"types\""), std::move(suggestedName),
        [bytes = std::move(bytes), path = std::move(path), error,
         heldByItems]() -> NSItemProvider::Delivery {
            // For a "file" item, the error reported is the read's own, filled into delivery.error.
            if (path) {
                // Read when the load runs, as a file the item points to would be.
                NSItemProvider::Delivery delivery;
                delivery.data =
                    Data::dataWithContentsOfURL(*URL::fileURLWithPath(*path), &delivery.error,
                                                NSItemProvider::reserveLoadMemory);
                return delivery;
            }
            // Held already, but encoded and answered from here on.
            NSItemProvider::reserveLoadMemory(bytes ? bytes->length() : 0);
            // An item with neither "data" nor "file" delivers no bytes, with its "error" if it had
            // one.
            return {bytes, error};
        });
}

}  // namespace

// An absent "urls" leaves contents.urls as nullopt, while "urls": [] gives an empty list.
UIPasteboard::Contents pasteboardContentsFromJson(const value& description,
                                                  const PasteboardDocuments& documents,
                                                  const std::shared_ptr<const void>& heldByItems) {
    requireOnly(description, "\"pasteboard\"", {"pdf", "urls", "items"});
    UIPasteboard::Contents contents;
    if (const value* pdf = field(description, "pdf")) {
        contents.dataByType.emplace(UTType::pdf().identifier(),
                                    base64(*pdf, "\"pdf\"", documents.pdf));
    }
    if (const value* urls = field(description, "urls")) {
        contents.urls.emplace();
        for (const auto& entry : texts(*urls, "\"urls\"")) {
            contents.urls->push_back(url(entry));
        }
    }
    if (const value* items = field(description, "items")) {
        if (!items->is_array()) {
            throw LineError("\"items\" must be a list");
        }
        const auto& list = items->get_array();
        // Places count every element of "items", so `at` matches the keys of documents.itemData;
        // an element that is not an object throws in requireOnly.
        for (std::size_t at = 0; at < list.size(); ++at) {
            const auto data = documents.itemData.find(at);
            contents.itemProviders.push_back(itemProvider(
                list[at],
                data != documents.itemData.end() ? std::optional(data->second) : std::nullopt,
                heldByItems));
        }
    }
    return contents;
}

// Contexts are ordered by pointer, so the same URL listed twice still gives two contexts.
std::set<std::shared_ptr<UIOpenURLContext>> openURLContextsFromJson(const value& urls) {
    std::set<std::shared_ptr<UIOpenURLContext>> contexts;
    for (const auto& entry : texts(urls, "\"openURL\"")) {
        contexts.insert(std::make_shared<UIOpenURLContext>(url(entry)));
    }
    return contexts;
}

// Alarms are written as their relative offsets, in the order event.alarms() gives them.
value eventToJson(const EKEvent& event) {
    boost::json::array alarms;
    for (const auto& alarm : event.alarms()) {
        alarms.emplace_back(alarm->relativeOffset());
    }
    return boost::json::object{{"title", event.title()},
                               {"allDay", event.allDay()},
                               {"start", seconds(event.startDate())},
                               {"end", seconds(event.endDate())},
                               {"location", optionalText(event.location())},
                               {"notes", optionalText(event.notes())},
                               {"alarms", std::move(alarms)}};
}
