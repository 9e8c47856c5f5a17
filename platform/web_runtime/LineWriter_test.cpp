#include "platform/web_runtime/LineWriter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "platform/foundation/ByteSet.h"

namespace {

constexpr std::size_t block = ByteSet::blockSize;

// What a string piece becomes, written between two plain pieces.
std::string written(std::string_view text) {
    std::ostringstream out;
    LineWriter writer(out);
    writer.writePieces({{"{\"s\":"}, {text, true}, {"}"}});
    return out.str();
}

std::string line(std::string_view json) { return "{\"s\":" + std::string(json) + "}\n"; }

// A text that stands as it is, of printable ASCII, at lengths around the scan's block; the same
// with one character that JSON escapes, or that is no valid UTF-8, at the start, on either side
// of a block's end and at the end.
TEST(LineWriterTest, WritesAStringAsItIsOrEscapedWhateverItsLengthAndWhereTheEscapeFalls) {
    const std::string printable = " !#$%&'()*+,-./0123456789:;<=>?@AZ[]^_`az{|}~";
    const auto plain = [&printable](std::size_t length) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = printable[i % printable.size()];
        }
        return text;
    };
    const struct {
        std::string character;
        std::string json;
    } escapes[] = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\n", "\\n"},
        {"\t", "\\t"},
        {"\x01", "\\u0001"},
        {"\x1f", "\\u001f"},
        {"\x7f", "\x7f"},                   // stands as it is, though the scan sends it to ICU
        {"\xc3\xa9", "\xc3\xa9"},           // valid UTF-8 stays
        {"\xe2\x82\xac", "\xe2\x82\xac"},   // so does a three-byte character
        {"\xff", "\xef\xbf\xbd"},           // invalid UTF-8 becomes U+FFFD
        {"\xc3", "\xef\xbf\xbd"},           // a character cut short too
        {std::string(1, '\0'), "\\u0000"},  // NUL is part of the text
    };
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, block - 1, block, block + 1,
                                     2 * block - 1, 2 * block, 2 * block + 1}) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const std::string text = plain(length);
        EXPECT_EQ(written(text), line("\"" + text + "\""));
        for (const std::size_t position : {std::size_t{0}, block - 1, block, length}) {
            if (position > length) {
                continue;
            }
            for (const auto& escape : escapes) {
                SCOPED_TRACE(testing::Message() << "at " << position << ": " << escape.json);
                const std::string before = text.substr(0, position);
                const std::string after = text.substr(position);
                EXPECT_EQ(written(before + escape.character + after),
                          line("\"" + before + escape.json + after + "\""));
            }
        }
    }
}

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
