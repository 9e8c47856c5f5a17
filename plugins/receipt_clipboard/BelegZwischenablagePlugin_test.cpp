/*
 * Tests the order in which `pdfHolen` takes its sources: pasteboard PDF data, then URLs with a pdf
 * extension read on the calling thread under security-scoped access, then the first item that
 * conforms to PDF, loaded asynchronously. The fixture clears the general pasteboard and a
 * temporary folder around each test. TearDown waits for every item load to end, so no load
 * outlives its test. `fetchNow` serves the sources answered before `pdfHolen` returns and checks
 * the calling thread. `fetch` waits for an answer from any source. Gates hold item loads open, so
 * tests can check lifetimes and answers that arrive out of order.
 */
#include "plugins/receipt_clipboard/BelegZwischenablagePlugin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIPasteboard.h"

namespace {

using namespace std::chrono_literals;
using Kind = BridgeCall::Answer::Kind;
using Providers = std::vector<std::shared_ptr<NSItemProvider>>;
using URLs = std::vector<std::shared_ptr<URL>>;

// Must equal `UTType::pdf().identifier()`, or the plugin would not find these pasteboard entries
// and items.
const std::string pdf = "com.adobe.pdf";
// What `resolve({})` yields when no PDF is found.
const ResultObject empty;

// Every load of this item returns the same fixed delivery.
std::shared_ptr<NSItemProvider> provider(std::vector<std::string> types,
                                         std::optional<std::string> suggestedName,
                                         NSItemProvider::Delivery delivery) {
    return std::make_shared<NSItemProvider>(std::move(types), std::move(suggestedName),
                                            [delivery] { return delivery; });
}

// The default suggested name "Beleg" is why many expectations name "Beleg.pdf".
std::shared_ptr<NSItemProvider> pdfProvider(std::string bytes,
                                            std::optional<std::string> name = "Beleg") {
    return provider({pdf}, std::move(name), {Data(bytes), nullptr});
}

// Holds a load back until the test opens it, or at the latest until the gate goes.
class Gate {
  public:
    // Each loader copies the shared future. If the gate is destroyed unopened, its promise stores
    // a broken promise, which makes the state ready, so `wait` returns and the load is not stuck.
    NSItemProvider::Loader holding(std::string bytes) {
        return [opened = opened_, bytes] {
            opened.wait();
            return NSItemProvider::Delivery{Data(bytes), nullptr};
        };
    }
    // Only once per gate. A second `set_value` throws.
    void open() { opening_.set_value(); }

  private:
    std::promise<void> opening_;
    // Declared after `opening_`, because it is initialised from it.
    std::shared_future<void> opened_ = opening_.get_future().share();
};

class BelegZwischenablagePluginTest : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_);
        UIPasteboard::generalPasteboard()->setContents({});
    }
    void TearDown() override {
        // Waits before the pasteboard is reset and the folder removed, so a running load cannot
        // read the folder or answer after the test's state is gone.
        EXPECT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s));
        UIPasteboard::generalPasteboard()->setContents({});
        std::filesystem::remove_all(folder_);
    }

    static void paste(UIPasteboard::Contents contents) {
        UIPasteboard::generalPasteboard()->setContents(std::move(contents));
    }

    // A file URL in the test's folder; the file exists only when it has contents.
    std::shared_ptr<URL> fileURL(const std::string& name,
                                 const std::optional<std::string>& contents) const {
        const auto path = folder_ / name;
        // With no contents the URL names a missing file. Empty contents write an empty file.
        if (contents) {
            std::ofstream(path, std::ios::binary) << *contents;
        }
        return URL::fileURLWithPath(path.string());
    }

    // The call's only answer, once every load has ended; any rejection or second answer fails.
    static BridgeCall::Answer onlyAnswerOf(const BridgeCall& call) {
        // Waits for all loads as well, so a late second answer from a load would still be counted
        // here.
        EXPECT_TRUE(call.waitForAnswers(1, 5s));
        EXPECT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s));
        const auto answers = call.answers();
        if (answers.size() != 1) {
            ADD_FAILURE() << answers.size() << " answers";
            return {};
        }
        EXPECT_EQ(answers[0].kind, Kind::resolved);
        return answers[0];
    }

    // For the sources answered before pdfHolen returns, on the calling thread.
    ResultObject fetchNow() {
        const auto call = std::make_shared<BridgeCall>();
        plugin_->pdfHolen(call);
        // Checked before any waiting: the answer must exist as soon as `pdfHolen` returns.
        EXPECT_EQ(call->answers().size(), 1u) << "answered before returning";
        const auto answer = onlyAnswerOf(*call);
        EXPECT_EQ(answer.thread, std::this_thread::get_id());
        return answer.result;
    }

    ResultObject fetch() {
        const auto call = std::make_shared<BridgeCall>();
        plugin_->pdfHolen(call);
        return onlyAnswerOf(*call).result;
    }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() /
        ("beleg_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Default-constructed with no bridge. `pdfHolen` reads only the pasteboard.
    std::shared_ptr<BelegZwischenablagePlugin> plugin_ =
        std::make_shared<BelegZwischenablagePlugin>();
};

TEST(BelegZwischenablagePluginDescriptionTest, DescribesItselfTheSameWhicheverInitialiserMadeIt) {
    const RuntimeClass* cls = NSClassFromString("BelegZwischenablagePlugin");
    ASSERT_NE(cls, nullptr);
    const auto bridge = std::make_shared<WebBridge>();
    using Optional = std::optional<std::string>;
    const std::shared_ptr<NSObject> made[] = {
        cls->create(),
        cls->create(bridge, Optional("beleg-id"), Optional("Beleg Name")),
        cls->create(bridge, Optional(), Optional()),
    };
    std::vector<std::shared_ptr<PluginMethodSpec>> entries;
    for (const auto& object : made) {
        const auto plugin = std::dynamic_pointer_cast<BelegZwischenablagePlugin>(object);
        ASSERT_NE(plugin, nullptr);
        const PluginDescription& description = *plugin;
        EXPECT_EQ(description.identifier(), "BelegZwischenablagePlugin");
        EXPECT_EQ(description.jsName(), "BelegZwischenablage");
        ASSERT_EQ(description.pluginMethods().size(), 1u);
        const auto entry = description.pluginMethods()[0];
        EXPECT_EQ(entry->name(), "pdfHolen");
        EXPECT_EQ(entry->returnType(), "promise");
        EXPECT_EQ(description.pluginMethods()[0], entry) << "one entry object per plugin";
        entries.push_back(entry);
    }
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_NE(entries[1], entries[2]);

    const auto named = std::dynamic_pointer_cast<NativePlugin>(made[1]);
    EXPECT_EQ(named->bridge(), bridge);
    EXPECT_EQ(named->pluginId(), "beleg-id");
    EXPECT_EQ(named->pluginName(), "Beleg Name");
    const auto unnamed = std::dynamic_pointer_cast<NativePlugin>(made[2]);
    EXPECT_EQ(unnamed->pluginId(), "");
    EXPECT_EQ(unnamed->pluginName(), "");
    EXPECT_EQ(std::dynamic_pointer_cast<NativePlugin>(made[0])->bridge(), nullptr);
}

TEST_F(BelegZwischenablagePluginTest, RuntimeReachesPdfHolenByItsSelector) {
    const auto call = std::make_shared<BridgeCall>();
    EXPECT_TRUE(classOf<BelegZwischenablagePlugin>().perform(*plugin_, "pdfHolen:", call));
    EXPECT_EQ(onlyAnswerOf(*call).result, empty);
    // `pdfHolen` reads no option keys.
    EXPECT_TRUE(call->keysRead().empty());
}

TEST_F(BelegZwischenablagePluginTest, PasteboardPdfDataWinsWhateverItsLength) {
    const struct {
        std::string bytes;
        std::string base64;
    } cases[] = {{"%PDF-1.7", "JVBERi0xLjc="}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base64);
        const auto url = fileURL("anderer.pdf", "%PDF-zwei");
        const auto item = pdfProvider("%PDF-item");
        // PDF data of any length, even zero, wins. The URL's access is never started and the item
        // is never queried.
        paste({{{pdf, Data(c.bytes)}}, {{url}}, {item}});
        EXPECT_EQ(fetchNow(), (ResultObject{{"base64", c.base64}, {"name", "beleg.pdf"}}));
        EXPECT_EQ(url->securityScopedAccessStarts(), 0);
        EXPECT_EQ(item->conformanceQueries(), 0);
    }
}

TEST_F(BelegZwischenablagePluginTest, ReadsTheFirstReadableUrlWithAPdfExtension) {
    struct Pasted {
        // `starts` and `stops` are the expected counts of access starts and stops on that URL.
        std::string name;                     // a file in the folder, or a URL text with "://"
        std::optional<std::string> contents;  // the file exists only with contents
        bool grantsAccess;
        int starts;
        int stops;
    };
    const struct {
        const char* what;
        std::vector<Pasted> urls;
        ResultObject expected;
    } cases[] = {
        {"extension in any case, name as given",
         {{"Beleg.PDF", "%PDF-1.7", true, 1, 1}},
         {{"base64", "JVBERi0xLjc="}, {"name", "Beleg.PDF"}}},
        {"other or no extension is skipped",
         {{"beleg", "%PDF", true, 0, 0},
          {"beleg.pdf.txt", "%PDF", true, 0, 0},
          {"pdf", "%PDF", true, 0, 0}},
         empty},
        {"an unreadable one is stopped and skipped",
         {{"fehlt.pdf", std::nullopt, true, 1, 1}, {"zwei.pdf", "%PDF-zwei", true, 1, 1}},
         {{"base64", "JVBERi16d2Vp"}, {"name", "zwei.pdf"}}},
        {"any scheme is tried",
         {{"https://example.org/Beleg.pdf", std::nullopt, true, 1, 1},
          {"zwei.pdf", "%PDF-zwei", true, 1, 1}},
         {{"base64", "JVBERi16d2Vp"}, {"name", "zwei.pdf"}}},
        {"refused access is read anyway and never stopped",
         {{"fehlt.pdf", std::nullopt, false, 1, 0}, {"eins.pdf", "%PDF-eins", false, 1, 0}},
         {{"base64", "JVBERi1laW5z"}, {"name", "eins.pdf"}}},
        {"an empty file is a document",
         {{"leer.pdf", "", true, 1, 1}, {"eins.pdf", "%PDF-eins", true, 0, 0}},
         {{"base64", ""}, {"name", "leer.pdf"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        URLs urls;
        for (const auto& pasted : c.urls) {
            urls.push_back(pasted.name.find("://") != std::string::npos
                               ? URL::URLWithString(pasted.name)
                               : fileURL(pasted.name, pasted.contents));
            // Sets what this URL's access start returns.
            urls.back()->setGrantsSecurityScopedAccess(pasted.grantsAccess);
        }
        paste({{}, urls, {}});
        EXPECT_EQ(fetchNow(), c.expected);
        for (std::size_t i = 0; i < urls.size(); ++i) {
            SCOPED_TRACE(c.urls[i].name);
            EXPECT_EQ(urls[i]->securityScopedAccessStarts(), c.urls[i].starts);
            EXPECT_EQ(urls[i]->securityScopedAccessStops(), c.urls[i].stops);
        }
        // Clears files between cases, so one case's files cannot serve the next.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
}

// An item whose load reads the file at `path`, as a pasted file item does.
std::shared_ptr<NSItemProvider> fileProvider(std::string path) {
    return std::make_shared<NSItemProvider>(
        std::vector<std::string>{pdf}, "Beleg", [path = std::move(path)] {
            NSItemProvider::Delivery delivery;
            delivery.data =
                Data::dataWithContentsOfURL(*URL::fileURLWithPath(path), &delivery.error);
            return delivery;
        });
}

TEST_F(BelegZwischenablagePluginTest, WhatNamesNoReadableFileIsAFailedRead) {
    // If a path were cut at its NUL, it would read this file and wrongly succeed.
    fileURL("beleg", "%PDF-eins");  // what a path cut at its NUL would read
    fileURL("zwei.pdf", "%PDF-zwei");
    const std::string folder = folder_.string();
    // Opening a FIFO for reading blocks until a writer comes.
    ASSERT_EQ(::mkfifo((folder + "/warte.pdf").c_str(), 0600), 0) << "no writer ever comes";
    std::filesystem::create_symlink("/dev/null", folder_ / "geraet.pdf");
    // 1 << 40 bytes is 1 TiB, a sparse file with no data written.
    std::filesystem::resize_file(fileURL("riesig.pdf", "")->path(), std::uintmax_t{1} << 40);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and at most size - 1 bytes are copied, so the path ends in NUL.
    // Binding creates the socket file "dose.pdf".
    std::strncpy(address.sun_path, (folder + "/dose.pdf").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const ResultObject second{{"base64", "JVBERi16d2Vp"}, {"name", "zwei.pdf"}};
    const struct {
        const char* what;
        std::shared_ptr<URL> url;  // pasted before a readable second URL, or
        std::string itemFile;      // read by the only item's load
        ResultObject expected;
    } cases[] = {
        {"a FIFO without a writer", fileURL("warte.pdf", std::nullopt), "", second},
        {"a socket", fileURL("dose.pdf", std::nullopt), "", second},
        {"a device", fileURL("geraet.pdf", std::nullopt), "", second},
        {"a file too large for memory", fileURL("riesig.pdf", std::nullopt), "", second},
        {"an escaped NUL", URL::URLWithString("file://" + folder + "/beleg%00.pdf"), "", second},
        {"an escaped NUL in a folder", URL::URLWithString("file://" + folder + "/beleg%00/x.pdf"),
         "", second},
        {"another machine's file", URL::URLWithString("file://elsewhere" + folder + "/zwei.pdf"),
         "", second},
        {"an item's FIFO", nullptr, folder + "/warte.pdf", empty},
        {"an item's device", nullptr, "/dev/null", empty},
        {"an item's file too large for memory", nullptr, folder + "/riesig.pdf", empty},
        {"an item's path holding NUL", nullptr, folder + std::string("/beleg\0.pdf", 11), empty},
        {"an item's empty path", nullptr, "", empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.url) {
            paste({{}, URLs{c.url, fileURL("zwei.pdf", std::nullopt)}, {}});
            EXPECT_EQ(fetchNow(), c.expected);
        } else {
            paste({{}, std::nullopt, {fileProvider(c.itemFile)}});
            EXPECT_EQ(fetch(), c.expected);
        }
        paste({{}, std::nullopt, {pdfProvider("%PDF-A")}});
        EXPECT_EQ(fetch(), (ResultObject{{"base64", "JVBERi1B"}, {"name", "Beleg.pdf"}}))
            << "a later call is served";
    }
    ::close(listener);
}

class MockURL : public URL {
  public:
    explicit MockURL(const std::string& text) : URL(*parse(text)) {}
    MOCK_METHOD(bool, startAccessingSecurityScopedResource, (), (override));
    MOCK_METHOD(void, stopAccessingSecurityScopedResource, (), (override));
};

TEST_F(BelegZwischenablagePluginTest, StopsAccessBeforeTheNextUrlAndAfterTheAnswer) {
    fileURL("gut.pdf", "%PDF-1.7");
    const auto refused = std::make_shared<MockURL>("file://" + (folder_ / "weg.pdf").string());
    const auto unreadable = std::make_shared<MockURL>("file://" + (folder_ / "fehlt.pdf").string());
    const auto readable = std::make_shared<MockURL>("file://" + (folder_ / "gut.pdf").string());
    testing::MockFunction<void()> resolved;
    {
        // Access to the unreadable URL is stopped before the next URL starts. The readable URL's
        // stop comes only after the answer handler runs.
        testing::InSequence order;
        EXPECT_CALL(*refused, startAccessingSecurityScopedResource())
            .WillOnce(testing::Return(false));
        EXPECT_CALL(*unreadable, startAccessingSecurityScopedResource())
            .WillOnce(testing::Return(true));
        EXPECT_CALL(*unreadable, stopAccessingSecurityScopedResource());
        EXPECT_CALL(*readable, startAccessingSecurityScopedResource())
            .WillOnce(testing::Return(true));
        EXPECT_CALL(resolved, Call());
        EXPECT_CALL(*readable, stopAccessingSecurityScopedResource());
    }
    // A refused start is never followed by a stop.
    EXPECT_CALL(*refused, stopAccessingSecurityScopedResource()).Times(0);
    paste({{}, URLs{refused, unreadable, readable}, {}});

    const auto call =
        std::make_shared<BridgeCall>(std::map<std::string, std::string>{},
                                     [&resolved](const BridgeCall::Answer&) { resolved.Call(); });
    plugin_->pdfHolen(call);
    EXPECT_EQ(onlyAnswerOf(*call).result,
              (ResultObject{{"base64", "JVBERi0xLjc="}, {"name", "gut.pdf"}}));
}

TEST_F(BelegZwischenablagePluginTest, StopsAccessEvenWhenTheAnswerThrows) {
    const auto readable = fileURL("gut.pdf", "%PDF-1.7");
    paste({{}, URLs{readable}, {}});
    // The handler throws from inside `resolve`. Access must still be stopped as the exception
    // leaves `pdfHolen`.
    const auto call = std::make_shared<BridgeCall>(
        std::map<std::string, std::string>{},
        [](const BridgeCall::Answer&) { throw std::runtime_error("Antwort nicht zustellbar"); });
    EXPECT_THROW(plugin_->pdfHolen(call), std::runtime_error);
    // The answer was recorded before the handler threw.
    EXPECT_EQ(call->answers().size(), 1u);
    EXPECT_EQ(readable->securityScopedAccessStarts(), 1);
    EXPECT_EQ(readable->securityScopedAccessStops(), 1);
}

TEST_F(BelegZwischenablagePluginTest, TurnsToTheItemsWhenNoUrlGivesADocument) {
    // No URLs, an empty list and a missing PDF file all fall through to the item.
    const std::optional<URLs> urlLists[] = {std::nullopt, URLs{},
                                            URLs{fileURL("fehlt.pdf", std::nullopt)}};
    for (const auto& urls : urlLists) {
        SCOPED_TRACE(urls ? urls->size() : -1);
        paste({{}, urls, {pdfProvider("%PDF-A")}});
        EXPECT_EQ(fetch(), (ResultObject{{"base64", "JVBERi1B"}, {"name", "Beleg.pdf"}}));
    }
}

// The non-PDF item is queried and passed over. The first conforming item is loaded, and the later
// one is never queried or loaded.
TEST_F(BelegZwischenablagePluginTest, LoadsOnlyTheFirstItemThatProvidesPdf) {
    const auto image = provider({"public.png"}, "Bild", {Data("png"), nullptr});
    bool laterLoaded = false;
    const auto first = pdfProvider("%PDF-B", "Erster");
    const auto later =
        std::make_shared<NSItemProvider>(std::vector<std::string>{pdf}, "Zweiter", [&laterLoaded] {
            laterLoaded = true;
            return NSItemProvider::Delivery{Data("%PDF-C"), nullptr};
        });
    paste({{}, std::nullopt, {image, first, later}});
    EXPECT_EQ(fetch(), (ResultObject{{"base64", "JVBERi1C"}, {"name", "Erster.pdf"}}));
    EXPECT_EQ(image->conformanceQueries(), 1);
    EXPECT_EQ(first->conformanceQueries(), 1);
    EXPECT_EQ(later->conformanceQueries(), 0);
    EXPECT_FALSE(laterLoaded);
}

TEST_F(BelegZwischenablagePluginTest, NothingToProvideGivesTheEmptyResult) {
    const auto image = provider({"public.png"}, "Bild", {Data("png"), nullptr});
    const auto text = provider({"public.plain-text"}, "Text", {Data("Hallo"), nullptr});
    // PNG data, a URL with a png extension and non-PDF items all give the empty result, on the
    // calling thread.
    paste({{{"public.png", Data("png")}}, URLs{fileURL("bild.png", "png")}, {image, text}});
    EXPECT_EQ(fetchNow(), empty);
    EXPECT_EQ(image->conformanceQueries(), 1);
    EXPECT_EQ(text->conformanceQueries(), 1);
}

// Missing or zero-length bytes resolve empty without reading the name. Bytes that come with an
// error are still used.
TEST_F(BelegZwischenablagePluginTest, UsesTheLoadedBytesOnlyWhenThereAreSome) {
    const auto error = std::make_shared<NSError>("Laden fehlgeschlagen");
    const struct {
        const char* what;
        NSItemProvider::Delivery delivery;
        ResultObject expected;
        int nameReads;
    } cases[] = {
        {"no bytes, an error", {std::nullopt, error}, empty, 0},
        {"no bytes, no error", {std::nullopt, nullptr}, empty, 0},
        {"zero bytes", {Data(""), nullptr}, empty, 0},
        {"bytes and an error",
         {Data("%PDF-A"), error},
         {{"base64", "JVBERi1B"}, {"name", "Beleg.pdf"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = provider({pdf}, "Beleg", c.delivery);
        paste({{}, std::nullopt, {item}});
        EXPECT_EQ(fetch(), c.expected);
        EXPECT_EQ(item->suggestedNameReads(), c.nameReads);
    }
}

// ".pdf" is appended unless the name ends in lowercase ".pdf". Nothing is trimmed, and an empty
// name becomes ".pdf".
TEST_F(BelegZwischenablagePluginTest, NamesTheItemsDocumentAfterItsSuggestedName) {
    const struct {
        std::optional<std::string> suggested;
        std::string name;
    } cases[] = {
        {std::nullopt, "beleg.pdf"},
        {"Beleg", "Beleg.pdf"},
        {"Beleg.pdf", "Beleg.pdf"},
        {"Beleg.PDF", "Beleg.PDF.pdf"},
        {"Belegpdf", "Belegpdf.pdf"},
        {"Beleg.pdf.txt", "Beleg.pdf.txt.pdf"},
        {"", ".pdf"},
        {".pdf", ".pdf"},
        {" Beleg.pdf ", " Beleg.pdf .pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = pdfProvider("%PDF-A", c.suggested);
        paste({{}, std::nullopt, {item}});
        EXPECT_EQ(fetch().at("name"), c.name);
        EXPECT_EQ(item->suggestedNameReads(), 1);
    }
}

TEST_F(BelegZwischenablagePluginTest, AnswersFromTheLoadThreadEvenWhenThePluginIsGone) {
    Gate gate;
    auto item = std::make_shared<NSItemProvider>(std::vector<std::string>{pdf}, "Beleg",
                                                 gate.holding("%PDF-A"));
    const std::weak_ptr<NSItemProvider> weakItem = item;
    paste({{}, std::nullopt, {std::move(item)}});
    const auto call = std::make_shared<BridgeCall>();
    plugin_->pdfHolen(call);

    const std::weak_ptr<BelegZwischenablagePlugin> weakPlugin = plugin_;
    plugin_.reset();
    // Expiry right after the reset shows the pending load does not keep the plugin alive.
    EXPECT_TRUE(weakPlugin.expired()) << "the pending load holds the plugin";
    EXPECT_TRUE(call->answers().empty());
    // Still held by the pasteboard at this point. The name is read only once bytes arrive.
    EXPECT_EQ(weakItem.lock()->suggestedNameReads(), 0) << "read before the bytes arrived";
    // After this, only the pending load holds the item.
    paste({});

    gate.open();
    const auto answer = onlyAnswerOf(*call);
    EXPECT_EQ(answer.result, (ResultObject{{"base64", "JVBERi1B"}, {"name", "Beleg.pdf"}}));
    // Answered on the load's thread, not the test's thread.
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_TRUE(weakItem.expired()) << "the finished load still holds the item";
}

TEST_F(BelegZwischenablagePluginTest, LoadsThatEndOutOfOrderAnswerTheirOwnCalls) {
    const std::string documents[] = {"%PDF-A", "%PDF-B", "%PDF-C"};
    const std::string base64[] = {"JVBERi1B", "JVBERi1C", "JVBERi1D"};
    Gate gates[3];
    std::shared_ptr<BridgeCall> calls[3];
    for (int i = 0; i < 3; ++i) {
        paste({{},
               std::nullopt,
               {std::make_shared<NSItemProvider>(std::vector<std::string>{pdf}, std::nullopt,
                                                 gates[i].holding(documents[i]))}});
        calls[i] = std::make_shared<BridgeCall>();
        // `.get()` waits until `pdfHolen` has returned on its own thread, so the next `paste`
        // cannot replace the item before this call has started its load.
        std::async(std::launch::async, [this, call = calls[i]] { plugin_->pdfHolen(call); }).get();
    }
    // The gates open out of order, yet each call gets its own document. The items had no suggested
    // name, so each is named "beleg.pdf".
    for (const int i : {2, 0, 1}) {
        gates[i].open();
        ASSERT_TRUE(calls[i]->waitForAnswers(1, 5s));
        EXPECT_EQ(calls[i]->answers()[0].result,
                  (ResultObject{{"base64", base64[i]}, {"name", "beleg.pdf"}}));
    }
    for (const auto& call : calls) {
        EXPECT_EQ(onlyAnswerOf(*call).kind, Kind::resolved);
    }
}

}  // namespace
