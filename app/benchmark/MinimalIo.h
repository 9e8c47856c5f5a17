#pragma once

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

// What the benchmark's minimal programs share: only the unavoidable work, with the encoder the
// application uses, so the application's time and memory read as a ratio of these.

[[noreturn]] inline void minimalFail(const char* what) {
    std::perror(what);
    std::exit(EXIT_FAILURE);
}

inline void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            minimalFail("write");
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Base64 of `length` bytes into a buffer of its own; whole groups of three keep chunks seamless.
inline std::unique_ptr<char[]> encodeBase64(const std::uint8_t* bytes, std::size_t length,
                                            std::size_t& textLength) {
    constexpr std::size_t chunk = std::size_t{3} << 24;
    textLength = 4 * ((length + 2) / 3);
    auto text = std::make_unique_for_overwrite<char[]>(textLength + 1);
    auto* out = reinterpret_cast<unsigned char*>(text.get());
    for (std::size_t offset = 0; offset < length; offset += chunk) {
        out += EVP_EncodeBlock(out, bytes + offset,
                               static_cast<int>(std::min(chunk, length - offset)));
    }
    return text;
}

// The answer line the application writes for a found PDF.
inline void writeAnswer(std::string_view base64, std::string_view name) {
    writeAll(STDOUT_FILENO, R"({"call":1,"resolve":{"base64":")");
    writeAll(STDOUT_FILENO, base64);
    writeAll(STDOUT_FILENO, R"(","name":")");
    writeAll(STDOUT_FILENO, name);
    writeAll(STDOUT_FILENO, "\"}}\n");
}
