#include "plugins/receipt_clipboard/BelegZwischenablagePlugin.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uniform_type_identifiers/UTType.h"

namespace {

const auto registration = defineClass<BelegZwischenablagePlugin>("BelegZwischenablagePlugin")
                              .initialiser<>()
                              .initialiser<std::shared_ptr<WebBridge>, std::optional<std::string>,
                                           std::optional<std::string>>()
                              .method("pdfHolen:", &BelegZwischenablagePlugin::pdfHolen);

ResultObject found(const Data& document, std::string name) {
    // Filled by moving: a list initialiser would copy the Base64 text, a third larger than the
    // document.
    ResultObject result;
    result.emplace("base64", document.base64EncodedString());
    result.emplace("name", std::move(name));
    return result;
}

// Stops the access it started, if it was granted, however its scope is left.
class SecurityScopedAccess {
  public:
    explicit SecurityScopedAccess(URL& url)
        : url_(url), started_(url.startAccessingSecurityScopedResource()) {}
    SecurityScopedAccess(const SecurityScopedAccess&) = delete;
    SecurityScopedAccess& operator=(const SecurityScopedAccess&) = delete;
    ~SecurityScopedAccess() {
        if (started_) {
            url_.stopAccessingSecurityScopedResource();
        }
    }

  private:
    URL& url_;
    const bool started_;
};

bool hasPdfExtension(const URL& url) {
    // Root-locale lowercasing, so the answer is the same in every locale.
    std::string lowered;
    icu::UnicodeString::fromUTF8(url.pathExtension())
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered == "pdf";
}

std::string fileNameFromSuggestion(const std::optional<std::string>& suggestedName) {
    if (!suggestedName) {
        return "beleg.pdf";
    }
    // Case-sensitive on purpose: "Beleg.PDF" becomes "Beleg.PDF.pdf".
    return suggestedName->ends_with(".pdf") ? *suggestedName : *suggestedName + ".pdf";
}

}  // namespace

BelegZwischenablagePlugin::BelegZwischenablagePlugin(std::shared_ptr<WebBridge> bridge,
                                                     std::optional<std::string> pluginId,
                                                     std::optional<std::string> pluginName)
    : NativePlugin(std::move(bridge), std::move(pluginId).value_or(""),
                   std::move(pluginName).value_or("")) {}

void BelegZwischenablagePlugin::pdfHolen(std::shared_ptr<BridgeCall> call) {
    const auto pasteboard = UIPasteboard::generalPasteboard();

    // Any length counts, zero included: the pasteboard says it holds a PDF.
    if (const auto data = pasteboard->dataForPasteboardType(UTType::pdf().identifier())) {
        call->resolve(found(*data, "beleg.pdf"));
        return;
    }

    for (const auto& url : pasteboard->URLs().value_or(std::vector<std::shared_ptr<URL>>{})) {
        if (!hasPdfExtension(*url)) {
            continue;
        }
        // Stopped after the answer, or before the next URL is tried.
        const SecurityScopedAccess access(*url);
        if (const auto contents = Data::dataWithContentsOfURL(*url, nullptr)) {
            call->resolve(found(*contents, url->lastPathComponent()));
            return;
        }
    }

    for (const auto& provider : pasteboard->itemProviders()) {
        if (!provider->hasItemConformingToTypeIdentifier(UTType::pdf().identifier())) {
            continue;
        }
        // Holds the call and the provider only: the answer must come even if the plugin is gone.
        // The error is not read: no bytes means no PDF, and bytes are used whatever it says.
        provider->loadDataRepresentationForTypeIdentifier(
            UTType::pdf().identifier(),
            [call, provider](std::optional<Data> data, std::shared_ptr<NSError>) {
                if (!data || data->length() == 0) {
                    call->resolve({});
                    return;
                }
                call->resolve(found(*data, fileNameFromSuggestion(provider->suggestedName())));
            });
        return;
    }

    call->resolve({});
}
