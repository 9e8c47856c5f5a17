/*
 * Parses a line with boost::json's `basic_parser`, driven by a handler that builds the value on a
 * `value_stack` much as the library does, while it follows the path of the first four levels it is
 * in. When a string that arrived in one piece and lies inside the line is the value at
 * pasteboard.pdf or pasteboard.items[i].data, its view into the line goes into
 * `PasteboardDocuments` and the value gets "" in its place. `parse` then moves the line's buffer
 * into the result only when a document was taken, so the views keep pointing at live bytes.
 */
#include "platform/web_runtime/ParsedLine.h"

#include <algorithm>
#include <array>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Builds the value as the library's own parser does, and watches where in the line it is, to
// leave the documents where they lie.
class ParsedLine::Handler {
  public:
    // Limits that `basic_parser` asks of its handler, set to the library's own maxima.
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    // `text_` is the whole line, used to tell whether a string the parser gives lies inside it;
    // the stack is built over the fixed buffer and reset before the first value.
    Handler(std::string_view text, PasteboardDocuments& documents)
        : text_(text), documents_(documents), stack_({}, stackBuffer_.data(), stackBuffer_.size()) {
        stack_.reset();
    }

    boost::json::value release() { return stack_.release(); }

    bool on_document_begin(boost::json::error_code&) { return true; }
    bool on_document_end(boost::json::error_code&) { return true; }
    // The place is recorded when a container begins; its value is pushed from the `n` values on
    // the stack only when it ends.
    bool on_object_begin(boost::json::error_code&) {
        entered(false);
        return true;
    }
    bool on_object_end(std::size_t n, boost::json::error_code&) {
        stack_.push_object(n);
        left();
        return true;
    }
    bool on_array_begin(boost::json::error_code&) {
        entered(true);
        return true;
    }
    bool on_array_end(std::size_t n, boost::json::error_code&) {
        stack_.push_array(n);
        left();
        return true;
    }
    // Only the first 10 bytes of a key that comes in parts are kept, enough to tell any of the
    // names that matter, while the stack gets the whole key.
    bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
        keyInParts_.append(s.data(), std::min(s.size(), longestKey - keyInParts_.size()));
        stack_.push_chars(s);
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t n, boost::json::error_code&) {
        if (n == s.size()) {
            keyStarted({s.data(), s.size()});
        } else {
            keyInParts_.append(s.data(), std::min(s.size(), longestKey - keyInParts_.size()));
            keyStarted(n <= longestKey ? keyInParts_ : std::string_view());
            keyInParts_.clear();
        }
        stack_.push_key(s);
        return true;
    }
    // A string given in pieces ends with a piece that is not the whole string, so it is never
    // taken as a document.
    bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
        stringInParts_ = true;
        stack_.push_chars(s);
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code&) {
        const std::string_view text(s.data(), s.size());
        // Unescaped, the parser gives the string where it lies in the line.
        const bool inLine = !std::exchange(stringInParts_, false) && text.data() >= text_.data() &&
                            text.data() + text.size() <= text_.data() + text_.size();
        // A taken document leaves "" in the value; the fuzzer puts it back from there.
        if (inLine && tookDocument(text)) {
            stack_.push_string({});
        } else {
            stack_.push_string(s);
        }
        valueEnded();
        return true;
    }
    bool on_number_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_int64(std::int64_t i, boost::json::string_view, boost::json::error_code&) {
        stack_.push_int64(i);
        valueEnded();
        return true;
    }
    bool on_uint64(std::uint64_t u, boost::json::string_view, boost::json::error_code&) {
        stack_.push_uint64(u);
        valueEnded();
        return true;
    }
    bool on_double(double d, boost::json::string_view, boost::json::error_code&) {
        stack_.push_double(d);
        valueEnded();
        return true;
    }
    bool on_bool(bool b, boost::json::error_code&) {
        stack_.push_bool(b);
        valueEnded();
        return true;
    }
    bool on_null(boost::json::error_code&) {
        stack_.push_null();
        valueEnded();
        return true;
    }
    bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

  private:
    // The keys on the way to a document; no other key matters here, nor any place deeper than
    // an item's members.
    enum class Key { other, pasteboard, pdf, items, data };
    // 10 is the length of "pasteboard", the longest name in `Key`; 4 places reach an item's
    // members: root object, pasteboard object, items array, item object.
    static constexpr std::size_t longestKey = 10;
    static constexpr std::size_t deepestPlace = 4;
    // An object or array the parser is in, and which of its members it is at.
    struct Place {
        bool isArray;
        // Counts the values already finished in an array; unused for an object.
        std::size_t index;
        Key key;
    };

    // Below four levels only `depth_` counts; no place is kept.
    void entered(bool isArray) {
        if (depth_ < deepestPlace) {
            places_[depth_] = {isArray, 0, Key::other};
        }
        ++depth_;
    }
    // The container just ended is itself a value of its parent, so the parent's array index moves
    // on.
    void left() {
        --depth_;
        valueEnded();
    }
    void valueEnded() {
        if (depth_ > 0 && depth_ <= deepestPlace && places_[depth_ - 1].isArray) {
            ++places_[depth_ - 1].index;
        }
    }

    // True when the parser is inside the place at `depth`, and that place is an object currently
    // at `key`.
    bool at(std::size_t depth, Key key) const {
        return depth_ > depth && !places_[depth].isArray && places_[depth].key == key;
    }
    bool inPasteboard() const { return depth_ >= 2 && at(0, Key::pasteboard); }
    bool inItem() const {
        // Exactly four levels deep: root object, pasteboard object, items array, and an item
        // object within it.
        return depth_ == 4 && inPasteboard() && at(1, Key::items) && places_[2].isArray;
    }

    // A later member of an object replaces an earlier one of the same key, its document too.
    void keyStarted(std::string_view name) {
        // Keys below four levels can name no document, and `places_` holds no place for them.
        if (depth_ > deepestPlace) {
            return;
        }
        Place& place = places_[depth_ - 1];
        place.key = name == "pasteboard" ? Key::pasteboard
                    : name == "pdf"      ? Key::pdf
                    : name == "items"    ? Key::items
                    : name == "data"     ? Key::data
                                         : Key::other;
        if (depth_ == 1 && place.key == Key::pasteboard) {
            documents_ = {};
        } else if (depth_ == 2 && inPasteboard() && place.key == Key::pdf) {
            documents_.pdf.reset();
        } else if (depth_ == 2 && inPasteboard() && place.key == Key::items) {
            documents_.itemData.clear();
        } else if (inItem() && place.key == Key::data) {
            // A repeated "data" in the same item drops that item's earlier document, found by the
            // item's index.
            documents_.itemData.erase(places_[2].index);
        }
    }

    // Where a string at the parser's place is a document, takes it and says so.
    bool tookDocument(std::string_view text) {
        // Only a string directly at pasteboard.pdf: at depth 2 the parser is in the pasteboard
        // object itself.
        if (depth_ == 2 && inPasteboard() && at(1, Key::pdf)) {
            documents_.pdf = text;
            return true;
        }
        // For items [{}, {"data":"QUJD"}] the second item's index is 1, so the text goes into
        // `itemData[1]`.
        if (inItem() && at(3, Key::data)) {
            documents_.itemData[places_[2].index] = text;
            return true;
        }
        return false;
    }

    const std::string_view text_;
    PasteboardDocuments& documents_;
    // Where a line of calls is built without asking for memory.
    std::array<unsigned char, 1024> stackBuffer_;
    boost::json::value_stack stack_;
    std::array<Place, deepestPlace> places_{};
    // Counts every level, also those deeper than `places_` holds.
    std::size_t depth_ = 0;
    std::string keyInParts_;
    bool stringInParts_ = false;
};

// The handler writes into `line.documents_` directly, so the views it takes already belong to the
// result.
ParsedLine ParsedLine::parse(LineBuffer& text, boost::json::error_code& error) {
    ParsedLine line;
    boost::json::basic_parser<Handler> parser(boost::json::parse_options(), text.view(),
                                              line.documents_);
    const std::size_t parsed = parser.write_some(false, text.data(), text.size(), error);
    // Bytes left after the first value make the line no JSON.
    if (!error && parsed < text.size()) {
        error = boost::json::error::extra_data;
    }
    if (error) {
        // A fresh line is returned, dropping any documents taken before the error.
        return {};
    }
    line.value_ = parser.handler().release();
    const auto& documents = line.documents_;
    // Moved, the text keeps its bytes where the documents point.
    if (documents.pdf || !documents.itemData.empty()) {
        line.text_ = std::move(text);
    }
    return line;
}
