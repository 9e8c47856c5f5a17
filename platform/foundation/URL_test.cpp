#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(URLTest, TakesItsPartsFromTheText) {
    const struct {
        const char* text;
        const char* scheme;
        const char* path;
        const char* lastPathComponent;
        const char* pathExtension;
    } cases[] = {
        {"file:///tmp/Beleg.PDF", "file", "/tmp/Beleg.PDF", "Beleg.PDF", "PDF"},
        {"https://example.org/a/beleg.pdf?x=1.txt#s.doc", "https", "/a/beleg.pdf", "beleg.pdf",
         "pdf"},
        {"file:///tmp/Beleg%20M%C3%A4rz.pdf", "file", "/tmp/Beleg März.pdf", "Beleg März.pdf",
         "pdf"},
        {"file:///tmp/beleg.pdf.txt", "file", "/tmp/beleg.pdf.txt", "beleg.pdf.txt", "txt"},
        {"file:///tmp/beleg", "file", "/tmp/beleg", "beleg", ""},
        {"file:///tmp/ordner.pdf/", "file", "/tmp/ordner.pdf", "ordner.pdf", "pdf"},
        {"file:///tmp/beleg.", "file", "/tmp/beleg.", "beleg.", ""},
        {"file:///", "file", "/", "/", ""},
        {"HTTPS://example.org", "https", "", "", ""},
        {"mailto:kasse@example.org", "mailto", "kasse@example.org", "kasse@example.org", "org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = URL::URLWithString(c.text);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->lastPathComponent(), c.lastPathComponent);
        EXPECT_EQ(url->pathExtension(), c.pathExtension);
    }
}

TEST(URLTest, TakesTheHostFromTheAuthority) {
    const struct {
        const char* text;
        const char* host;
    } cases[] = {
        {"file:///tmp/a.pdf", ""},
        {"file://localhost/tmp/a.pdf", "localhost"},
        {"file://elsewhere/tmp/a.pdf", "elsewhere"},
        {"https://kasse:geheim@example.org:8443/a", "example.org"},
        {"http://[::1]:80/", "[::1]"},
        {"http://[::1]/", "[::1]"},
        {"mailto:kasse@example.org", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = URL::URLWithString(c.text);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->host(), c.host);
    }
}

TEST(URLTest, RefusesTextThatIsNoURL) {
    for (const char* text :
         {"", "beleg.pdf", "/tmp/beleg.pdf", ":x", "1http://x", "file:///a b.pdf",
          "file:///a%2.pdf", "file:///a%zz.pdf", "file:///ä.pdf"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(URL::URLWithString(text), nullptr);
    }
}

TEST(URLTest, MakesFileURLsThatEscapeThePath) {
    const auto url = URL::fileURLWithPath("/tmp/Beleg März#1.pdf");
    EXPECT_EQ(url->absoluteString(), "file:///tmp/Beleg%20M%C3%A4rz%231.pdf");
    EXPECT_EQ(url->path(), "/tmp/Beleg März#1.pdf");
    EXPECT_EQ(url->lastPathComponent(), "Beleg März#1.pdf");
    const auto reparsed = URL::URLWithString(url->absoluteString());
    ASSERT_NE(reparsed, nullptr);
    EXPECT_EQ(reparsed->path(), url->path());

    EXPECT_EQ(URL::fileURLWithPath("beleg.pdf")->path(),
              (std::filesystem::current_path() / "beleg.pdf").string());

    // No absolute path can be made of it: kept as it is, with no authority before it.
    const auto unnamed = URL::fileURLWithPath("");
    EXPECT_EQ(unnamed->absoluteString(), "file:");
    EXPECT_EQ(unnamed->path(), "");
}

TEST(URLTest, KeepsARelativePathWhenThereIsNoCurrentDirectory) {
    const auto before = std::filesystem::current_path();
    const auto gone =
        std::filesystem::temp_directory_path() /
        ("url_test_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    const auto url = URL::fileURLWithPath("beleg.pdf");
    std::filesystem::current_path(before);
    EXPECT_EQ(url->absoluteString(), "file:beleg.pdf");
    EXPECT_EQ(url->path(), "beleg.pdf");
}

TEST(URLTest, CountsSecurityScopedAccessAndCanRefuseIt) {
    const auto url = URL::URLWithString("file:///tmp/beleg.pdf");
    EXPECT_TRUE(url->startAccessingSecurityScopedResource());
    url->stopAccessingSecurityScopedResource();
    url->setGrantsSecurityScopedAccess(false);
    EXPECT_FALSE(url->startAccessingSecurityScopedResource());
    EXPECT_EQ(url->securityScopedAccessStarts(), 2);
    EXPECT_EQ(url->securityScopedAccessStops(), 1);
}

}  // namespace
