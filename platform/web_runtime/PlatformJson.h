#pragma once

#include <boost/json/value.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/uikit/UIPasteboard.h"

class EKEvent;
class UIOpenURLContext;

// Translation between the JSON lines and the platform objects they describe. A line that does
// not describe what it should throws LineError, whose message is written back as the error.

struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The Base64 texts of a "pasteboard" description's documents that lie outside its value, where
// each holds "" instead: the "pdf", and the "data" of the items by their place in "items".
struct PasteboardDocuments {
    std::optional<std::string_view> pdf;
    std::map<std::size_t, std::string_view> itemData;
};

// {"pdf": Base64, "urls": [URL, ...], "items": [{"types": [...], "suggestedName": ...,
// "data": Base64, "file": path, "error": message}, ...]}, every field optional. Each item, and
// each load of one, keeps `heldByItems` for as long as it lives.
UIPasteboard::Contents pasteboardContentsFromJson(
    const boost::json::value& description, const PasteboardDocuments& documents = {},
    const std::shared_ptr<const void>& heldByItems = {});

// [URL, ...]
std::set<std::shared_ptr<UIOpenURLContext>> openURLContextsFromJson(const boost::json::value& urls);

// {"title": ..., "allDay": ..., "start": ..., "end": ..., "location": ..., "notes": ...,
// "alarms": [...]}: times in seconds since 1970-01-01T00:00:00Z, alarms as their offsets in
// seconds, null for what is unset.
boost::json::value eventToJson(const EKEvent& event);
