/*
 * Builds a line from fuzz bytes, parses it with both `boost::json::parse` and `ParsedLine::parse`,
 * and aborts when only one fails, or when putting the documents back does not give the library's
 * value. Keys and string texts come from small tables of the names `ParsedLine` looks for, escaped
 * forms of them and near misses, so document places and places like them come up often. Any
 * exception from a missing or mistyped place also ends the run.
 */
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/web_runtime/ParsedLine.h"

namespace {

// Writes a line from the fuzzer's bytes, mostly JSON built from the names and texts that matter
// here, so that the documents' places, and places like them, are reached at once.
class LineWriterFromBytes {
  public:
    // The bytes are read once, front to back, one per choice.
    LineWriterFromBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::string line() {
        std::string line;
        value(line, 0);
        return line;
    }

  private:
    static constexpr std::string_view keys[] = {"pasteboard", "pdf",       "items", "data",
                                                "urls",       "p\\u0064f", "",      "pasteboards"};
    static constexpr std::string_view texts[] = {"QUJD", "",        "A/==", "Q\\u0055JD",
                                                 "\\\\", "\\ud800", "\xff", "REVGR0hJ"};

    unsigned next() {
        // Once the bytes run out every choice is 0, giving `null` and empty containers, so the
        // line always ends.
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }

    template <std::size_t N>
    std::string_view pick(const std::string_view (&from)[N]) {
        // A byte picks from the table modulo its size.
        return from[next() % N];
    }

    void value(std::string& out, int depth) {
        const unsigned choice = next() % 8;
        // Deeper than 5, containers and raw bytes become "0", which bounds the nesting.
        if (depth > 5 && choice >= 4) {
            out += "0";
            return;
        }
        switch (choice) {
            case 0:
                out += "null";
                break;
            case 1:
                out += std::to_string(next());
                break;
            case 2:
            case 3:
                out += '"';
                out += pick(texts);
                out += '"';
                break;
            case 4:
            case 5: {
                out += '{';
                // 0 to 3 members, with a comma after each but the last; a key may repeat, reaching
                // the replacement of an earlier document.
                for (unsigned member = next() % 4; member > 0; --member) {
                    out += '"';
                    out += pick(keys);
                    out += "\":";
                    value(out, depth + 1);
                    out += member > 1 ? "," : "";
                }
                out += '}';
                break;
            }
            case 6: {
                out += '[';
                for (unsigned element = next() % 4; element > 0; --element) {
                    value(out, depth + 1);
                    out += element > 1 ? "," : "";
                }
                out += ']';
                break;
            }
            default:
                out += static_cast<char>(next());  // mostly no JSON at all
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
};

// Aborts so the fuzzer records the input, whether or not NDEBUG is set.
void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

// A line parses as the library parses it, and putting each document back where the value holds
// "" for it gives the library's value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = LineWriterFromBytes(data, size).line();
    boost::json::error_code libraryError;
    const boost::json::value expected = boost::json::parse(line, libraryError);
    LineBuffer text(line);
    boost::json::error_code error;
    const ParsedLine parsed = ParsedLine::parse(text, error);
    // Only whether parsing failed must match, not the error code.
    require(bool(error) == bool(libraryError));
    if (error) {
        return 0;
    }
    boost::json::value restored = parsed.value();
    const auto& documents = parsed.documents();
    // The value must hold "" where each document was taken, then gets the document back.
    const auto putBack = [](boost::json::value& place, std::string_view document) {
        require(place.is_string() && place.get_string().empty());
        place = boost::json::string(document);
    };
    if (documents.pdf) {
        putBack(restored.as_object().at("pasteboard").as_object().at("pdf"), *documents.pdf);
    }
    // Each key of `itemData` is the item's index in the items array.
    for (const auto& [item, document] : documents.itemData) {
        putBack(restored.as_object()
                    .at("pasteboard")
                    .as_object()
                    .at("items")
                    .as_array()
                    .at(item)
                    .as_object()
                    .at("data"),
                document);
    }
    // Compared as text: the library reads "0e+777" as NaN, which equals nothing.
    require(boost::json::serialize(restored) == boost::json::serialize(expected));
    return 0;
}
