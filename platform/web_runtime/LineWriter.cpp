#include "platform/web_runtime/LineWriter.h"

#include <unicode/unistr.h>

#include <boost/json/serialize.hpp>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/ByteSet.h"

namespace {

// Printable ASCII other than the quote and the backslash stands in a JSON string as it is.
constexpr ByteSet standsAsItIs([](unsigned char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
});

// Invalid UTF-8 becomes U+FFFD, so a plugin's odd text still makes a valid line. Throws when the
// text cannot be converted.
std::string jsonString(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw std::length_error("a text too long to convert");
    }
    const auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (unicode.isBogus()) {
        // What the conversion gives when its memory runs out.
        throw std::bad_alloc();
    }
    std::string valid;
    unicode.toUTF8String(valid);
    return boost::json::serialize(boost::json::string_view(valid));
}

}  // namespace

void LineWriter::write(const boost::json::value& line) {
    const std::string text = boost::json::serialize(line);
    writePieces({{text}});
}

void LineWriter::writePieces(const std::vector<Piece>& line) {
    // Every piece is converted before any is written: a failure leaves no part of a line.
    std::vector<std::optional<std::string>> converted(line.size());
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at].isString && !standsAsItIs.containsAll(line[at].text)) {
            converted[at] = jsonString(line[at].text);
        }
    }
    std::lock_guard lock(mutex_);
    if (failed_) {
        return;
    }
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (converted[at]) {
            out_ << *converted[at];
        } else if (line[at].isString) {
            out_ << '"' << line[at].text << '"';
        } else {
            out_ << line[at].text;
        }
    }
    out_ << '\n' << std::flush;
    if (!out_) {
        failed_ = true;
        if (onFailure_) {
            onFailure_();
        }
    }
}
