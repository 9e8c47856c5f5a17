/*
 * One shared in-memory clipboard: each accessor takes the mutex and returns a copy of its part,
 * and setContents swaps the whole content under the same lock, so no read sees half of a
 * replacement.
 */
#include "platform/uikit/UIPasteboard.h"

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    static const auto general = std::make_shared<UIPasteboard>();
    return general;
}

std::optional<Data> UIPasteboard::dataForPasteboardType(const std::string& typeIdentifier) const {
    std::lock_guard lock(mutex_);
    const auto entry = contents_.dataByType.find(typeIdentifier);
    if (entry == contents_.dataByType.end()) {
        // An unknown type gives no data, not empty data.
        return std::nullopt;
    }
    return entry->second;
}

std::optional<std::vector<std::shared_ptr<URL>>> UIPasteboard::URLs() const {
    std::lock_guard lock(mutex_);
    return contents_.urls;
}

std::vector<std::shared_ptr<NSItemProvider>> UIPasteboard::itemProviders() const {
    std::lock_guard lock(mutex_);
    return contents_.itemProviders;
}

void UIPasteboard::setContents(Contents contents) {
    std::lock_guard lock(mutex_);
    contents_ = std::move(contents);
}
