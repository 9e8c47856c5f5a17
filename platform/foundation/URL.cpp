#include "platform/foundation/URL.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

bool isSchemeCharacter(unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// Characters a URL may hold as they are: unreserved, reserved and the escape sign.
bool isURLCharacter(unsigned char c) {
    return c < 0x80 && (std::isalnum(c) ||
                        std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) !=
                            std::string_view::npos);
}

// Characters a file path keeps unescaped in its URL.
bool isPathCharacter(unsigned char c) {
    return c < 0x80 &&
           (std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
                                   std::string_view::npos);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::string percentEncodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPathCharacter(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string_view hostOfAuthority(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    // A port follows the last colon, unless that colon is inside a bracketed address.
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    return authority;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::optional<URL::Parts> URL::parse(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    for (const char c : text.substr(0, colon)) {
        if (!isSchemeCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    }
    for (const char c : text) {
        if (!isURLCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    }
    std::string_view rest = text.substr(colon + 1);
    std::string_view host;
    if (rest.starts_with("//")) {
        const std::size_t authorityEnd = std::min(rest.find_first_of("/?#", 2), rest.size());
        host = hostOfAuthority(rest.substr(2, authorityEnd - 2));
        rest = rest.substr(authorityEnd);
    }
    const auto path = percentDecoded(rest.substr(0, rest.find_first_of("?#")));
    if (!path) {
        return std::nullopt;
    }
    std::string scheme(text.substr(0, colon));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return Parts{std::string(text), std::move(scheme), std::string(host),
                 withoutTrailingSlash(*path)};
}

std::shared_ptr<URL> URL::URLWithString(std::string_view text) {
    auto parts = parse(text);
    return parts ? std::shared_ptr<URL>(new URL(std::move(*parts))) : nullptr;
}

std::shared_ptr<URL> URL::fileURLWithPath(std::string_view path) {
    std::error_code failure;
    std::string absolute = std::filesystem::absolute(std::filesystem::path(path), failure).string();
    if (failure) {
        absolute = path;
    }
    // Only an absolute path has the empty authority before it.
    const std::string separator = absolute.starts_with('/') ? "//" : "";
    return std::shared_ptr<URL>(new URL(Parts{"file:" + separator + percentEncodedPath(absolute),
                                              "file", "", withoutTrailingSlash(absolute)}));
}

std::string URL::lastPathComponent() const {
    const std::string& path = parts_.path;
    if (path == "/") {
        return path;
    }
    return path.substr(path.rfind('/') + 1);
}

std::string URL::pathExtension() const {
    const std::string component = lastPathComponent();
    const std::size_t dot = component.rfind('.');
    return dot == std::string::npos ? std::string() : component.substr(dot + 1);
}

bool URL::startAccessingSecurityScopedResource() {
    ++accessStarts_;
    return grantsAccess_;
}

void URL::stopAccessingSecurityScopedResource() { ++accessStops_; }
