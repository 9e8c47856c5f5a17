#include "platform/web_runtime/LineWriter.h"

#include <unicode/unistr.h>

#include <boost/json/serialize.hpp>
#include <string>

#include "platform/foundation/ByteSet.h"

namespace {

// Printable ASCII other than the quote and the backslash stands in a JSON string as it is.
constexpr ByteSet standsAsItIs([](unsigned char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
});

// Invalid UTF-8 becomes U+FFFD, so a plugin's odd text still makes a valid line.
std::string jsonString(std::string_view text) {
    std::string valid;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUTF8String(valid);
    return boost::json::serialize(boost::json::string_view(valid));
}

}  // namespace

void LineWriter::write(const boost::json::value& line) {
    const std::string text = boost::json::serialize(line);
    writePieces({{text}});
}

void LineWriter::writePieces(const std::vector<Piece>& line) {
    std::lock_guard lock(mutex_);
    if (failed_) {
        return;
    }
    for (const Piece& piece : line) {
        if (!piece.isString) {
            out_ << piece.text;
        } else if (standsAsItIs.containsAll(piece.text)) {
            out_ << '"' << piece.text << '"';
        } else {
            out_ << jsonString(piece.text);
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
