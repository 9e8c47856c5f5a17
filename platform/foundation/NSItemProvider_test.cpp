#include "platform/foundation/NSItemProvider.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Delivered {
    std::optional<Data> data;
    std::shared_ptr<NSError> error;
    std::thread::id thread;
};

class NSItemProviderTest : public testing::Test {
  protected:
    void TearDown() override { ASSERT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s)); }

    // Loads `typeIdentifier` and gives what the completion received, once it has run.
    std::future<Delivered> load(NSItemProvider& provider, const std::string& typeIdentifier) {
        auto delivered = std::make_shared<std::promise<Delivered>>();
        EXPECT_NE(provider.loadDataRepresentationForTypeIdentifier(
                      typeIdentifier,
                      [delivered](std::optional<Data> data, std::shared_ptr<NSError> error) {
                          delivered->set_value(
                              {std::move(data), std::move(error), std::this_thread::get_id()});
                      }),
                  nullptr);
        return delivered->get_future();
    }
};

TEST_F(NSItemProviderTest, DeliversWhatItsLoaderGivesOnAThreadOfItsOwn) {
    const auto error = std::make_shared<NSError>("kaputt");
    NSItemProvider provider({"com.adobe.pdf"}, "Beleg", [error] {
        return NSItemProvider::Delivery{Data("%PDF"), error};
    });
    const Delivered delivered = load(provider, "com.adobe.pdf").get();
    ASSERT_TRUE(delivered.data);
    EXPECT_EQ(delivered.data->length(), 4u);
    EXPECT_EQ(delivered.error, error);
    EXPECT_NE(delivered.thread, std::this_thread::get_id());
}

TEST_F(NSItemProviderTest, ATypeItCannotProvideGivesAnErrorWithoutRunningTheLoader) {
    bool loaderRan = false;
    NSItemProvider provider({"public.png"}, std::nullopt, [&loaderRan] {
        loaderRan = true;
        return NSItemProvider::Delivery{Data("png"), nullptr};
    });
    EXPECT_FALSE(provider.hasItemConformingToTypeIdentifier("com.adobe.pdf"));
    EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("public.png"));
    EXPECT_EQ(provider.conformanceQueries(), 2);
    const Delivered delivered = load(provider, "com.adobe.pdf").get();
    EXPECT_FALSE(delivered.data);
    EXPECT_NE(delivered.error, nullptr);
    EXPECT_FALSE(loaderRan);
}

TEST_F(NSItemProviderTest, WaitingForLoadsIsBoundedAndEndsWhenTheyHaveDelivered) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    NSItemProvider provider({"com.adobe.pdf"}, std::nullopt, [released] {
        released.wait();
        return NSItemProvider::Delivery{};
    });
    auto delivered = load(provider, "com.adobe.pdf");
    EXPECT_FALSE(NSItemProvider::waitForAllLoadsToFinish(20ms));
    release.set_value();
    EXPECT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s));
    EXPECT_EQ(delivered.wait_for(0s), std::future_status::ready);
}

TEST_F(NSItemProviderTest, CountsReadsOfItsSuggestedName) {
    NSItemProvider provider({}, "Beleg", [] { return NSItemProvider::Delivery{}; });
    EXPECT_EQ(provider.suggestedNameReads(), 0);
    EXPECT_EQ(provider.suggestedName(), "Beleg");
    EXPECT_EQ(provider.suggestedNameReads(), 1);
}

}  // namespace
