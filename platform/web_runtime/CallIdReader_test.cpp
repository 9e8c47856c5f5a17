/*
 * Checks that only a top-level "call" with a string or integer value is read, as JSON text. Text
 * after the ID may be cut or malformed, but text before it may not. Fractions, lists, other keys
 * and nested fields give nothing.
 */
#include "platform/web_runtime/CallIdReader.h"

#include <gtest/gtest.h>

namespace {

TEST(CallIdReaderTest, ReadsTheTopLevelCallIdAsJsonTextFromALineCutAnywhereAfterIt) {
    const struct {
        const char* what;
        std::string line;
        std::optional<std::string> id;
    } cases[] = {
        {"a number first", R"({"call": 7, "plugin": "Echo", "options": {"text": "cut)", "7"},
        {"a negative number", R"({"call":-5)", "-5"},
        {"the largest unsigned, after other fields",
         R"({"plugin": "x", "options": {}, "call": 18446744073709551615, )",
         "18446744073709551615"},
        {"a text with escapes", R"({"call": "a\"b\ud83d\ude00", "plugin)", R"("a\"b😀")"},
        {"a nested call field is not the ID", R"({"options": {"call": 1}, "call": 2})", "2"},
        {"a fraction", R"({"call": 1.5, "plugin": "x"})", std::nullopt},
        {"a list", R"({"call": [1], "plugin": "x"})", std::nullopt},
        {"a longer key", R"({"calls": 1})", std::nullopt},
        {"a shorter key", R"({"cal": 1})", std::nullopt},
        {"in a list", R"([{"call": 1}])", std::nullopt},
        {"the ID itself cut", R"({"call": "ab)", std::nullopt},
        {"broken before the ID", R"({"plugin" 1, "call": 1})", std::nullopt},
        {"no JSON", "kein JSON", std::nullopt},
    };
    // SCOPED_TRACE names the failing case, since all cases share one expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallIdReader::read(c.line), c.id);
    }
}

}  // namespace
