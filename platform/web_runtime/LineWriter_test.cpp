#include "platform/web_runtime/LineWriter.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace {

TEST(LineWriterTest, WritesEachTextAsAValidJsonString) {
    const std::string longAscii(1 << 20, 'A');
    const struct {
        const char* what;
        std::string text;
        std::string written;
    } cases[] = {
        {"plain ASCII", "Quittung 7.pdf", R"("Quittung 7.pdf")"},
        {"a quote", R"(say "hi")", R"("say \"hi\"")"},
        {"a backslash", R"(C:\beleg)", R"("C:\\beleg")"},
        {"control characters", std::string("a\nb\tc\x01", 6) + std::string(1, '\0'),
         R"("a\nb\tc\u0001\u0000")"},
        {"text beyond ASCII", "Grüß 😀", "\"Grüß 😀\""},
        {"invalid UTF-8",
         "a\xff"
         "b\xc3",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"a cut sequence before ASCII", "\xe2\x82x", "\"\xEF\xBF\xBDx\""},
        {"a long ASCII text", longAscii, '"' + longAscii + '"'},
        {"empty", "", R"("")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        LineWriter writer(out);
        writer.writePieces({{R"({"name":)"}, {c.text, true}, {"}"}});
        EXPECT_EQ(out.str(), R"({"name":)" + c.written + "}\n");
    }
}

TEST(LineWriterTest, ALineWithATextThatCannotBeConvertedIsNotBegun) {
    // Zero pages mapped without memory behind them: a text longer than the conversion takes.
    const std::size_t size = std::size_t{std::numeric_limits<std::int32_t>::max()} + 1;
    void* pages =
        mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    std::ostringstream out;
    LineWriter writer(out);
    EXPECT_ANY_THROW(writer.writePieces({{R"({"call":1,"resolve":{"name":)"},
                                         {"fine", true},
                                         {{static_cast<const char*>(pages), size}, true},
                                         {"}}"}}));
    munmap(pages, size);
    EXPECT_EQ(out.str(), "");
    writer.writePieces({{R"({"call":2})"}});
    EXPECT_EQ(out.str(), "{\"call\":2}\n");
}

}  // namespace
