/*
 * Checks ParsedLine::parse against the library's own parser. For a "pasteboard" line, the Base64
 * text of its "pdf" and of each item's "data" stays in the LineBuffer and is replaced by "" in the
 * parsed value. Every line the library refuses is refused here too. Each case gives the line, the
 * value expected, and the documents expected outside that value, keyed by where they lay.
 */
#include "platform/web_runtime/ParsedLine.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One line to parse and what should come of it; `shows` names the case in the failure trace.
struct Case {
    const char* shows;
    std::string line;
    // The value the library's own parser gives, with "" where a document was left in the line.
    std::string value;
    // The "pdf" text expected outside the value, or nullopt when it should stay in the value.
    std::optional<std::string> pdf;
    // Places count every element of "items", objects or not, so place 4 in a case below is the
    // fifth element.
    std::map<std::size_t, std::string> itemData;  // by the item's place
};

TEST(ParsedLineTest, LeavesOnlyTheClipboardsUnescapedDocumentsInTheLine) {
    // 3 << 20 is 3,145,728 characters of 'A', so the document is far larger than any other case.
    const std::string longDocument(3 << 20, 'A');
    const std::vector<Case> cases = {
        {"the pdf",
         R"({"pasteboard":{"pdf":"JVBE","urls":["file:///a"]}})",
         R"({"pasteboard":{"pdf":"","urls":["file:///a"]}})",
         "JVBE",
         {}},
        {"a document longer than the reader's blocks",
         R"({"pasteboard":{"pdf":")" + longDocument + R"("}})",
         R"({"pasteboard":{"pdf":""}})",
         longDocument,
         {}},
        {"items' data by their place, other members counted too",
         R"({"pasteboard":{"items":[{"types":["a"]},{"data":"QUJD","types":[]},5,[{"data":"x"}],)"
         R"({"data":"REVG"}]}})",
         R"({"pasteboard":{"items":[{"types":["a"]},{"data":"","types":[]},5,[{"data":"x"}],)"
         R"({"data":""}]}})",
         std::nullopt,
         {{1, "QUJD"}, {4, "REVG"}}},
        {"a key written with escapes",
         R"({"pasteboard":{"p\u0064f":"JVBE"}})",
         R"({"pasteboard":{"pdf":""}})",
         "JVBE",
         {}},
        {"a document written with escapes stays in the value",
         R"({"pasteboard":{"pdf":"JV\u0042E","items":[{"data":"A\/=="}]}})",
         R"({"pasteboard":{"pdf":"JVBE","items":[{"data":"A/=="}]}})",
         std::nullopt,
         {}},
        {"a later pdf replaces an earlier one",
         R"({"pasteboard":{"pdf":"AAAA","pdf":"BBBB"}})",
         R"({"pasteboard":{"pdf":""}})",
         "BBBB",
         {}},
        {"a later pdf that is no string",
         R"({"pasteboard":{"pdf":"AAAA","pdf":7}})",
         R"({"pasteboard":{"pdf":7}})",
         std::nullopt,
         {}},
        {"a later data that is no string",
         R"({"pasteboard":{"items":[{"data":"AAAA","data":null}]}})",
         R"({"pasteboard":{"items":[{"data":null}]}})",
         std::nullopt,
         {}},
        {"later items replace earlier ones",
         R"({"pasteboard":{"items":[{"data":"AAAA"}],"items":[{}]}})",
         R"({"pasteboard":{"items":[{}]}})",
         std::nullopt,
         {}},
        {"a later pasteboard replaces an earlier one",
         R"({"pasteboard":{"pdf":"AAAA"},"pasteboard":{"items":[{"data":"BBBB"}]}})",
         R"({"pasteboard":{"items":[{"data":""}]}})",
         std::nullopt,
         {{0, "BBBB"}}},
        {"the same names elsewhere",
         R"({"call":1,"plugin":"P","method":"m","options":{"pdf":"AAAA","data":"BBBB"}})",
         R"({"call":1,"plugin":"P","method":"m","options":{"pdf":"AAAA","data":"BBBB"}})",
         std::nullopt,
         {}},
        {"a pdf outside the pasteboard",
         R"({"pdf":"AAAA","x":{"pasteboard":{"pdf":"BBBB"}}})",
         R"({"pdf":"AAAA","x":{"pasteboard":{"pdf":"BBBB"}}})",
         std::nullopt,
         {}},
        {"a pdf deeper in the pasteboard",
         R"({"pasteboard":{"x":{"pdf":"AAAA"}}})",
         R"({"pasteboard":{"x":{"pdf":"AAAA"}}})",
         std::nullopt,
         {}},
        {"items that are no list",
         R"({"pasteboard":{"items":{"data":"AAAA"}}})",
         R"({"pasteboard":{"items":{"data":"AAAA"}}})",
         std::nullopt,
         {}},
        {"a line that is a list",
         R"([{"pasteboard":{"pdf":"AAAA"}}])",
         R"([{"pasteboard":{"pdf":"AAAA"}}])",
         std::nullopt,
         {}},
    };
    for (const auto& [shows, line, value, pdf, itemData] : cases) {
        SCOPED_TRACE(shows);
        LineBuffer text(line);
        boost::json::error_code error;
        const auto parsed = ParsedLine::parse(text, error);
        ASSERT_FALSE(error) << error.message();
        // Compared as parsed values rather than as text, so spacing in the expected text does not
        // matter.
        EXPECT_EQ(parsed.value(), boost::json::parse(value));
        const auto& documents = parsed.documents();
        EXPECT_EQ(documents.pdf, pdf);
        // Copied into strings, since the parsed documents are views into `text`.
        const std::map<std::size_t, std::string> data(documents.itemData.begin(),
                                                      documents.itemData.end());
        EXPECT_EQ(data, itemData);
        // Taken only while a document lies in it.
        EXPECT_EQ(text.empty(), pdf.has_value() || !itemData.empty());
    }
}

// Each line is refused by the library: empty, unclosed, trailing text, two values, a lone high
// surrogate escape, a byte that is not UTF-8, and a trailing comma.
TEST(ParsedLineTest, RefusesWhatTheLibrarysParserRefuses) {
    for (const std::string line : {"", "{", R"({"a":1} x)", "{}{}", R"({"a":"\ud800"})",
                                   "{\"a\":\"\xff\"}", R"({"a":1,})"}) {
        SCOPED_TRACE(line);
        LineBuffer text(line);
        boost::json::error_code error;
        const auto parsed = ParsedLine::parse(text, error);
        EXPECT_TRUE(error);
        // A refused line leaves the value null.
        EXPECT_TRUE(parsed.value().is_null());
    }
}

}  // namespace
