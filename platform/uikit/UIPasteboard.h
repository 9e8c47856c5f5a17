#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/URL.h"

// The system clipboard, in memory. Its content is replaced as a whole, and may be filled and read
// from several threads at once.
class UIPasteboard : public NSObject {
  public:
    struct Contents {
        std::map<std::string, Data> dataByType;
        std::optional<std::vector<std::shared_ptr<URL>>> urls;  // none: no URL list at all
        std::vector<std::shared_ptr<NSItemProvider>> itemProviders;
    };

    static std::shared_ptr<UIPasteboard> generalPasteboard();

    std::optional<Data> dataForPasteboardType(const std::string& typeIdentifier) const;
    std::optional<std::vector<std::shared_ptr<URL>>> URLs() const;
    // In pasteboard order.
    std::vector<std::shared_ptr<NSItemProvider>> itemProviders() const;

    void setContents(Contents contents);

  private:
    mutable std::mutex mutex_;
    Contents contents_;
};
