/*
 * Checks Data's base64 encoding against fixed cases and round trips, and that decoding refuses
 * malformed text, including a bad character at every position of a text spanning the decoder's
 * block and around each power of two in a long text. It also checks that copies share one buffer.
 * Finally it checks that dataWithContentsOfURL reads file URLs whole, with or without a localhost
 * host, and fails with a described error for a missing file, a folder or another scheme.
 */
#include "platform/foundation/Data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/ByteSet.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/URL.h"

namespace {

// Each case pairs input bytes with the expected text; one and two bytes show the two padding
// forms, and the two zero bytes show that encoding goes by length, not by a terminating NUL.
TEST(DataTest, EncodesBase64WithTheStandardPaddedAlphabet) {
    const struct {
        std::string bytes;
        std::string base64;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},  // not the URL-safe "-_"
        {std::string("\0\0", 2), "AAA="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base64);
        EXPECT_EQ(Data(c.bytes).base64EncodedString(), c.base64);
    }
}

TEST(DataTest, DecodesWhatItEncodesAndNothingElse) {
    for (const std::string bytes : {"", "f", "fo", "foo", "\xfb\xff\xbf", "%PDF-1.7\n\x01"}) {
        SCOPED_TRACE(bytes);
        const auto decoded = Data::fromBase64EncodedString(Data(bytes).base64EncodedString());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->bytes(), decoded->bytes() + decoded->length()), bytes);
    }
    // Each refused text breaks one rule: too little or too much padding, a line break, a space,
    // the URL-safe pair, padding in the middle or at the start.
    for (const char* text :
         {"Zg", "Zg=", "Zg===", "Z===", "Zm9v\n", "Zm 9v", "-_-_", "Zg==Zg==", "=Zg="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Data::fromBase64EncodedString(text));
    }
}

// The alphabet check decides a block at a time; a text of every length and padding around its
// block decodes, and one bad character anywhere in it is refused.
TEST(DataTest, DecodesTextsAroundTheCheckedBlockAndRefusesABadCharacterAtEachPosition) {
    constexpr std::size_t block = ByteSet::blockSize;
    // Three bytes make four characters, so 3 * (block / 4) bytes fill one block of text; lengths
    // run from three bytes short of one block to three past two, e.g. 45 to 99 bytes for a
    // 64-character block.
    for (std::size_t length = 3 * (block / 4) - 3; length <= 3 * (2 * block / 4) + 3; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (std::size_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        const std::string text = Data(bytes).base64EncodedString();
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const auto decoded = Data::fromBase64EncodedString(text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::vector<std::uint8_t>(decoded->bytes(), decoded->bytes() + decoded->length()),
                  bytes);
    }
    // Two blocks' worth of bytes plus two: the text is two full blocks and a last group of four
    // ending in one "=", e.g. 98 bytes and 132 characters for a 64-character block.
    const std::string text =
        Data(std::string(3 * (block / 4) * 2 + 2, '\xa5')).base64EncodedString();
    ASSERT_TRUE(text.ends_with("=") && text.size() > 2 * block);
    // The neighbours of each run of the alphabet, the URL-safe pair, "=" before the padding,
    // white space, NUL and bytes above ASCII.
    for (const char bad :
         {'*', ',', '.', ':', '@', '[', '`', '{', '-', '_', '=', ' ', '\n', '\0', '\x80', '\xff'}) {
        for (std::size_t position = 0; position < text.size(); ++position) {
            if (bad == '=' && position >= text.size() - 2) {
                continue;  // one or two "=" pad a text
            }
            std::string changed = text;
            changed[position] = bad;
            EXPECT_FALSE(Data::fromBase64EncodedString(changed))
                << "byte " << int(static_cast<unsigned char>(bad)) << " at " << position;
        }
    }
}

// Long enough to be encoded in several pieces, with a short one last.
// Where a long text is worked through in pieces, a bad character at a seam is refused too.
TEST(DataTest, RefusesABadCharacterAroundEachPowerOfTwoInALongText) {
    // 100000 bytes encode to 133336 characters ending in "==", so the seams tried are 1024, 2048
    // and so on up to 131072.
    const std::string text = Data(std::string(100000, '\x5a')).base64EncodedString();
    ASSERT_TRUE(Data::fromBase64EncodedString(text));
    for (std::size_t seam = 1024; seam < text.size(); seam *= 2) {
        for (std::size_t position = seam - 2; position <= seam + 1; ++position) {
            // White space and "=" among them, which a decoder may pass over at a seam.
            for (const char bad : {'*', ' ', '\n', '='}) {
                std::string changed = text;
                changed[position] = bad;
                EXPECT_FALSE(Data::fromBase64EncodedString(changed))
                    << "byte " << int(bad) << " at " << position;
            }
        }
    }
}

TEST(DataTest, EncodesALargeDocumentOnOneLine) {
    std::vector<std::uint8_t> bytes(100000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    const std::string text = Data(bytes).base64EncodedString();
    // Whole groups of four: 100000 bytes make 33334 groups, 133336 characters; the last group
    // holds one byte, hence the trailing padding.
    EXPECT_EQ(text.size(), 4 * ((100000 + 2) / 3));
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_TRUE(text.ends_with("="));
    const auto decoded = Data::fromBase64EncodedString(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->bytes(), decoded->bytes() + decoded->length()),
              bytes);
}

// Equal byte pointers show the copy holds the same buffer; 8 is the text's length without a
// terminating NUL.
TEST(DataTest, CopiesShareTheirBytes) {
    const Data original("%PDF-1.7");
    const Data copy = original;
    EXPECT_EQ(copy.bytes(), original.bytes());
    EXPECT_EQ(copy.length(), 8u);
}

class DataContentsTest : public testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(folder_); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned; binary mode keeps the bytes as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() /
        ("data_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
};

TEST_F(DataContentsTest, ReadsAFileURLWholeIncludingAnEmptyOne) {
    // Sixteen bytes with a NUL inside, built with an explicit length so nothing after it is lost,
    // then an empty file, which must still read as data.
    for (const std::string& bytes : {std::string("%PDF-1.4\n\0binary", 16), std::string()}) {
        std::shared_ptr<NSError> error;
        const auto data =
            Data::dataWithContentsOfURL(*URL::fileURLWithPath(write("beleg.pdf", bytes)), &error);
        ASSERT_TRUE(data);
        EXPECT_EQ(std::string(data->bytes(), data->bytes() + data->length()), bytes);
        EXPECT_EQ(error, nullptr);
    }
    const std::string path = write("beleg.pdf", "%PDF");
    for (const std::string host : {"localhost", "LocalHost"}) {
        SCOPED_TRACE(host);
        const auto data =
            Data::dataWithContentsOfURL(*URL::URLWithString("file://" + host + path), nullptr);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->length(), 4u);
    }
}

TEST_F(DataContentsTest, FailsWithAnErrorForWhatItCannotRead) {
    // A missing file, a folder, a network URL and a data URL: each fails and sets a described
    // error, and fails the same way with no error pointer given.
    const std::shared_ptr<URL> unreadable[] = {
        URL::fileURLWithPath((folder_ / "fehlt.pdf").string()),
        URL::fileURLWithPath(folder_.string()),  // a folder
        URL::URLWithString("https://example.org/beleg.pdf"),
        URL::URLWithString("data:application/pdf;base64,JVBERg=="),
    };
    for (const auto& url : unreadable) {
        SCOPED_TRACE(url->absoluteString());
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(Data::dataWithContentsOfURL(*url, &error));
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->localizedDescription().empty());
        EXPECT_FALSE(Data::dataWithContentsOfURL(*url, nullptr));
    }
}

}  // namespace
