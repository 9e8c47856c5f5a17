#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NSError;
class URL;

// Immutable bytes. Copies share one buffer, so a large document travels through the pasteboard,
// an item provider and a completion without being copied.
class Data {
  public:
    Data();
    explicit Data(std::vector<std::uint8_t> bytes);
    explicit Data(std::string_view bytes);
    // The first `length` bytes of `bytes`, taken as they are.
    Data(std::unique_ptr<std::uint8_t[]> bytes, std::size_t length);

    // The whole contents of `url`: a file URL is read from disk; any other scheme fails, as there
    // is no network here. On failure gives nothing and, when `error` is given, sets it.
    // `beforeReading`, when given, learns the file's length once it is known to be a regular
    // file, before any of its bytes are held.
    static std::optional<Data> dataWithContentsOfURL(
        const URL& url, std::shared_ptr<NSError>* error,
        const std::function<void(std::size_t length)>& beforeReading = {});

    std::size_t length() const { return length_; }
    const std::uint8_t* bytes() const { return bytes_.get(); }

    // Standard alphabet, padded, on one line: what the empty set of encoding options gives.
    std::string base64EncodedString() const;

    // The bytes of such a text; nothing when it is not one (other characters, line breaks,
    // missing or misplaced padding).
    static std::optional<Data> fromBase64EncodedString(std::string_view text);

  private:
    // Points into whatever owns the bytes: a buffer filled in place or a vector handed over.
    std::shared_ptr<const std::uint8_t[]> bytes_;
    std::size_t length_ = 0;
};
