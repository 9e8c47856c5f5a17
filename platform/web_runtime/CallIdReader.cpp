/*
 * Finds a call line's ID by streaming the line through a Boost.JSON parser whose handler keeps no
 * values, only the current top-level key and the ID's text. The handler tracks nesting depth and
 * sets atId when a depth-1 key is exactly "call". Once a string or integer follows that key, the
 * handler returns false to end the parse. The error this causes is ignored, as is any error in the
 * text after the ID.
 */
#include "platform/web_runtime/CallIdReader.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/serialize.hpp>
#include <cstdint>
#include <new>

namespace {

using boost::json::error_code;
using boost::json::string_view;

// Follows the parse until the top-level "call" field's value is seen, keeping nothing else.
struct IdHandler {
    // The handler sets no size limits: strings and keys of any length reach it, and only the ID's
    // own text is stored.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    std::size_t depth = 0;
    std::string key;  // at most "call" and one character more
    bool atId = false;
    std::string idText;
    std::optional<std::string> id;

    // The parse stops once the ID is read.
    bool found(std::string json) {
        id = std::move(json);
        return false;
    }
    // A value that is no ID; the parse goes on.
    bool value() {
        atId = false;
        return true;
    }
    bool begin() {
        ++depth;
        return value();
    }
    bool end() {
        --depth;
        return true;
    }
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return begin(); }
    bool on_array_end(std::size_t, error_code&) { return end(); }
    bool on_object_begin(error_code&) { return begin(); }
    bool on_object_end(std::size_t, error_code&) { return end(); }
    bool on_string_part(string_view s, std::size_t, error_code&) {
        if (atId) {
            idText.append(s.data(), s.size());
        }
        return true;
    }
    // A string ID arrives unescaped; serialize writes it back as JSON text, so the ID comes out
    // quoted and escaped again.
    bool on_string(string_view s, std::size_t n, error_code& ec) {
        if (atId) {
            on_string_part(s, n, ec);
            return found(boost::json::serialize(string_view(idText)));
        }
        return true;
    }
    bool on_key_part(string_view s, std::size_t, error_code&) {
        // Only top-level keys are kept, and only up to five characters. That is enough to tell
        // "call" from "calls" or "callsign", whose first five characters "calls" do not match.
        if (depth == 1 && key.size() <= 4) {
            key.append(s.data(), std::min<std::size_t>(s.size(), 5 - key.size()));
        }
        return true;
    }
    bool on_key(string_view s, std::size_t n, error_code& ec) {
        on_key_part(s, n, ec);
        atId = depth == 1 && key == "call";
        key.clear();
        return true;
    }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t i, string_view, error_code&) {
        return atId ? found(std::to_string(i)) : true;
    }
    bool on_uint64(std::uint64_t u, string_view, error_code&) {
        return atId ? found(std::to_string(u)) : true;
    }
    // A fraction, boolean or null after "call" clears atId, so no ID is set.
    bool on_double(double, string_view, error_code&) { return value(); }
    bool on_bool(bool, error_code&) { return value(); }
    bool on_null(error_code&) { return value(); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

}  // namespace

std::optional<std::string> CallIdReader::read(std::string_view line) {
    try {
        boost::json::basic_parser<IdHandler> parser{boost::json::parse_options()};
        error_code error;
        // The whole line is given as complete input, so a number that ends the text, as in
        // {"call":-5, is still reported.
        parser.write_some(false, line.data(), line.size(), error);
        return std::move(parser.handler().id);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // the ID alone is too large
    }
}
