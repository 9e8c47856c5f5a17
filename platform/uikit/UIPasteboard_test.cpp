/*
 * Checks that the shared pasteboard replaces its content as a whole, and that reads racing with
 * writes from several threads find a complete content.
 */
#include "platform/uikit/UIPasteboard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(UIPasteboardTest, ReplacesItsWholeContentAtOnce) {
    const auto pasteboard = UIPasteboard::generalPasteboard();
    EXPECT_EQ(pasteboard, UIPasteboard::generalPasteboard());

    const auto url = URL::URLWithString("file:///tmp/beleg.pdf");
    const auto first = std::make_shared<NSItemProvider>(std::vector<std::string>{}, std::nullopt,
                                                        [] { return NSItemProvider::Delivery{}; });
    const auto second = std::make_shared<NSItemProvider>(std::vector<std::string>{}, std::nullopt,
                                                         [] { return NSItemProvider::Delivery{}; });
    // One PDF entry of four bytes, one URL and two item providers in this order.
    pasteboard->setContents({{{"com.adobe.pdf", Data("%PDF")}}, {{url}}, {first, second}});
    ASSERT_TRUE(pasteboard->dataForPasteboardType("com.adobe.pdf"));
    EXPECT_EQ(pasteboard->dataForPasteboardType("com.adobe.pdf")->length(), 4u);
    EXPECT_FALSE(pasteboard->dataForPasteboardType("public.png"));
    EXPECT_EQ(pasteboard->URLs(), (std::vector<std::shared_ptr<URL>>{url}));
    EXPECT_EQ(pasteboard->itemProviders(),
              (std::vector<std::shared_ptr<NSItemProvider>>{first, second}));

    // An empty URL list, not an absent one, so URLs() gives an empty vector.
    pasteboard->setContents({{}, std::vector<std::shared_ptr<URL>>{}, {}});
    EXPECT_FALSE(pasteboard->dataForPasteboardType("com.adobe.pdf"));
    EXPECT_EQ(pasteboard->URLs(), std::vector<std::shared_ptr<URL>>{});
    EXPECT_TRUE(pasteboard->itemProviders().empty());

    // Default contents hold no URL list at all, so URLs() is nullopt.
    pasteboard->setContents({});
    EXPECT_EQ(pasteboard->URLs(), std::nullopt);
}

TEST(UIPasteboardTest, CanBeFilledAndReadFromSeveralThreads) {
    const auto pasteboard = UIPasteboard::generalPasteboard();
    std::vector<std::thread> threads;
    // Four writers, 200 rounds each. Every content they write has one PDF entry and one URL, so
    // each read passes whichever writer's content is current, and only a read that mixes two
    // contents could fail.
    for (int writer = 0; writer < 4; ++writer) {
        threads.emplace_back([pasteboard, writer] {
            for (int round = 0; round < 200; ++round) {
                pasteboard->setContents(
                    {{{"com.adobe.pdf", Data(std::string(writer + 1, 'x'))}},
                     {{URL::URLWithString("file:///tmp/" + std::to_string(writer) + ".pdf")}},
                     {}});
                const auto data = pasteboard->dataForPasteboardType("com.adobe.pdf");
                ASSERT_TRUE(data);
                ASSERT_EQ(pasteboard->URLs()->size(), 1u);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Empties the shared pasteboard so later tests start with no content.
    pasteboard->setContents({});
}

}  // namespace
