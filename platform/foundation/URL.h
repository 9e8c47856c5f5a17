#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"

// An absolute URL. Also counts its security-scoped access requests, and can be told to report no
// access, so tests and the host can see how the system's code treats access it did not get.
class URL : public NSObject {
  public:
    // Null when `text` is not an absolute URL (no scheme, a character a URL can't hold, a bad
    // percent escape).
    static std::shared_ptr<URL> URLWithString(std::string_view text);
    // A file URL for `path`; a relative path is taken from the current directory. A path that
    // cannot be made absolute (an empty one, or a relative one with no current directory) is
    // kept as it is, and names no file.
    static std::shared_ptr<URL> fileURLWithPath(std::string_view path);

    const std::string& absoluteString() const { return parts_.absoluteString; }
    const std::string& scheme() const { return parts_.scheme; }
    // The authority's host, without user and port; empty when the URL has none.
    const std::string& host() const { return parts_.host; }
    // Percent-decoded, without a trailing slash.
    const std::string& path() const { return parts_.path; }
    // The text after the last dot of the last path component; empty when it has no dot.
    std::string pathExtension() const;
    // The last component of `path()`, or "/" for the root path.
    std::string lastPathComponent() const;

    // True when access was granted; only then does the access need stopping.
    virtual bool startAccessingSecurityScopedResource();
    virtual void stopAccessingSecurityScopedResource();

    void setGrantsSecurityScopedAccess(bool grants) { grantsAccess_ = grants; }
    int securityScopedAccessStarts() const { return accessStarts_; }
    int securityScopedAccessStops() const { return accessStops_; }

  protected:
    struct Parts {
        std::string absoluteString;
        std::string scheme;
        std::string host;
        std::string path;
    };
    static std::optional<Parts> parse(std::string_view text);
    explicit URL(Parts parts) : parts_(std::move(parts)) {}

  private:
    const Parts parts_;
    std::atomic<bool> grantsAccess_ = true;
    std::atomic<int> accessStarts_ = 0;
    std::atomic<int> accessStops_ = 0;
};
