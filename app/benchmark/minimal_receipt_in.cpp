// The least a clipboard line with a PDF in Base64 and one call for it need: read the line,
// decode its Base64, encode the bytes again, write the answer line.
//   minimal_receipt_in < LINES
#include <cstring>

#include "app/benchmark/MinimalIo.h"

int main() {
    // Grown by realloc, which moves large blocks without copying them.
    std::size_t capacity = std::size_t{1} << 20;
    std::size_t length = 0;
    char* input = static_cast<char*>(std::malloc(capacity));
    // Reads standard input to its end, doubling the buffer whenever it is full: a 3 MiB input
    // grows it from 1 MiB to 2 and then to 4 MiB.
    for (;;) {
        if (length == capacity) {
            capacity *= 2;
            input = static_cast<char*>(std::realloc(input, capacity));
        }
        // Also catches a failed first malloc, since both calls leave a null pointer in input.
        if (input == nullptr) {
            minimalFail("realloc");
        }
        const ssize_t n = ::read(STDIN_FILENO, input + length, capacity - length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            minimalFail("read");
        }
        if (n == 0) {
            break;
        }
        length += static_cast<std::size_t>(n);
    }
    constexpr std::string_view prefix = R"({"pasteboard":{"pdf":")";
    const std::string_view lines(input, length);
    // The search starts after the prefix; Base64 has no quote character, so the first quote found
    // ends the value.
    const std::size_t end = lines.find('"', prefix.size());
    if (!lines.starts_with(prefix) || end == std::string_view::npos) {
        std::fprintf(stderr, "expected a pasteboard line with \"pdf\" first\n");
        return EXIT_FAILURE;
    }
    const std::string_view base64 = lines.substr(prefix.size(), end - prefix.size());
    // Every four characters decode to at most three bytes; for 8 characters that is 6 bytes, plus
    // one.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(base64.size() / 4 * 3 + 1);
    // 4 << 24 is 67,108,864 characters, a multiple of four, so each chunk decodes whole groups and
    // its length fits the int OpenSSL takes.
    constexpr std::size_t chunk = std::size_t{4} << 24;
    std::size_t decoded = 0;
    for (std::size_t offset = 0; offset < base64.size(); offset += chunk) {
        const int n = EVP_DecodeBlock(
            bytes.get() + decoded, reinterpret_cast<const unsigned char*>(base64.data() + offset),
            static_cast<int>(std::min(chunk, base64.size() - offset)));
        if (n < 0) {
            minimalFail("decode");
        }
        decoded += static_cast<std::size_t>(n);
    }
    // EVP_DecodeBlock writes three bytes for each group, padding included, so each trailing '=' is
    // taken back off: "QQ==" decodes as 3 bytes, minus 2, leaving 1.
    decoded -= static_cast<std::size_t>(
        std::count(base64.end() - std::min<std::size_t>(2, base64.size()), base64.end(), '='));
    std::size_t textLength = 0;
    const auto text = encodeBase64(bytes.get(), decoded, textLength);
    writeAnswer({text.get(), textLength}, "beleg.pdf");
    std::free(input);
    return EXIT_SUCCESS;
}
