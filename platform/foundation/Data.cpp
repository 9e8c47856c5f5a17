#include "platform/foundation/Data.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/foundation/ByteSet.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/URL.h"

namespace {

// Whole groups of three bytes keep the encoded pieces seamless.
constexpr std::size_t encodePiece = 3 << 12;
// Whole groups of four characters likewise for decoding.
constexpr std::size_t decodePiece = 4 << 12;

// The standard alphabet, not the URL-safe one.
constexpr ByteSet base64Alphabet([](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
});

// How many "=" pad the text, or nothing when its length cannot be a padded text's.
std::optional<std::size_t> base64Padding(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    return padding;
}

// Closes the descriptor on every way out of a read.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    const int fd_;
};

std::optional<Data> readFile(const std::string& path, std::string& failure,
                             const std::function<void(std::size_t)>& beforeReading) {
    // The name ends at the first NUL for the system, so one holding NUL names no file at all.
    if (path.find('\0') != std::string::npos) {
        failure = "the path holds NUL";
        return std::nullopt;
    }
    if (!path.starts_with('/')) {
        failure = "not an absolute path";
        return std::nullopt;
    }
    // Non-blocking, so a FIFO without a writer opens at once and is refused below; no device
    // becomes the controlling terminal.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        failure = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        failure = "not a regular file";
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (beforeReading) {
        beforeReading(size);
    }
    // Asked without throwing, since a file may be larger than any memory there is; not
    // zero-filled first, since the read overwrites it.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    if (!bytes) {
        failure = "too large for memory";
        return std::nullopt;
    }
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(file.get(), bytes.get() + filled, size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failure = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;  // the file shrank while being read
        }
        filled += static_cast<std::size_t>(got);
    }
    return Data(std::move(bytes), filled);
}

// A file URL names a file of this machine only when its host is empty or "localhost".
bool namesLocalFile(const URL& url) {
    std::string host = url.host();
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host.empty() || host == "localhost";
}

}  // namespace

Data::Data() = default;

Data::Data(std::vector<std::uint8_t> bytes) : length_(bytes.size()) {
    const auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    bytes_ = std::shared_ptr<const std::uint8_t[]>(owner, owner->data());
}

Data::Data(std::string_view bytes) : Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {}

Data::Data(std::unique_ptr<std::uint8_t[]> bytes, std::size_t length)
    : bytes_(std::move(bytes)), length_(length) {}

std::optional<Data> Data::dataWithContentsOfURL(
    const URL& url, std::shared_ptr<NSError>* error,
    const std::function<void(std::size_t length)>& beforeReading) {
    std::string failure = "unsupported URL scheme";
    if (url.scheme() == "file") {
        failure = "not a file of this machine";
        if (namesLocalFile(url)) {
            if (auto contents = readFile(url.path(), failure, beforeReading)) {
                return contents;
            }
        }
    }
    if (error) {
        *error = std::make_shared<NSError>(url.absoluteString() + ": " + failure);
    }
    return std::nullopt;
}

std::string Data::base64EncodedString() const {
    std::string text;
    text.reserve(4 * ((length_ + 2) / 3));
    // Encoded a piece at a time into a buffer the cache holds, then appended: the text's own
    // memory is written once rather than zero-filled first.
    std::array<unsigned char, 4 * encodePiece / 3 + 1> encoded;
    for (std::size_t offset = 0; offset < length_; offset += encodePiece) {
        const std::size_t piece = std::min(encodePiece, length_ - offset);
        const int written =
            EVP_EncodeBlock(encoded.data(), bytes_.get() + offset, static_cast<int>(piece));
        text.append(reinterpret_cast<const char*>(encoded.data()),
                    static_cast<std::size_t>(written));
    }
    return text;
}

std::optional<Data> Data::fromBase64EncodedString(std::string_view text) {
    const auto padding = base64Padding(text);
    if (!padding) {
        return std::nullopt;
    }
    const std::size_t body = text.size() - *padding;  // what must lie in the alphabet
    const std::size_t decoded = text.size() / 4 * 3;
    // Not zero-filled first: the decoder overwrites it.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(decoded);
    std::uint8_t* out = bytes.get();
    // Checked and decoded a piece at a time, so the decoder reads what the check has just
    // brought into the cache.
    for (std::size_t offset = 0; offset < text.size(); offset += decodePiece) {
        const std::string_view piece = text.substr(offset, decodePiece);
        if (offset < body && !base64Alphabet.containsAll(piece.substr(0, body - offset))) {
            return std::nullopt;
        }
        const int written =
            EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(piece.data()),
                            static_cast<int>(piece.size()));
        if (written < 0) {
            return std::nullopt;
        }
        out += written;
    }
    // The decoder counts padding as zero bytes.
    return Data(std::move(bytes), decoded - *padding);
}
