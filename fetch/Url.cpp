#include "Url.h"

#include <algorithm>

#include "TextOps.h"

std::optional<UrlParts> splitUrl(std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = url.substr(0, separator);
    const std::size_t authorityBegin = separator + 3;
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", authorityBegin), url.size());
    std::string_view authority = url.substr(authorityBegin, authorityEnd - authorityBegin);
    parts.userInfoBegin = parts.userInfoEnd = authorityBegin;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        parts.user = userInfo.substr(0, colon);
        if (colon != std::string_view::npos) {
            parts.password = userInfo.substr(colon + 1);
        }
        parts.userInfoEnd = authorityBegin + at + 1;
        authority.remove_prefix(at + 1);
    }
    // The port follows the last ':' that is not inside the brackets of an IPv6 address.
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        parts.host = authority.substr(0, colon);
        parts.port = authority.substr(colon + 1);
    } else {
        parts.host = authority;
    }
    if (parts.host.empty()) {
        return std::nullopt;
    }
    const std::string_view rest = url.substr(authorityEnd);
    parts.pathAndQuery = rest.substr(0, rest.find('#'));
    return parts;
}

bool isWebScheme(std::string_view scheme) {
    std::string lower(scheme);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower == "http" || lower == "https";
}

Text withoutPassword(const Text& url) {
    const std::optional<UrlParts> parts = splitUrl(url.view());
    if (!parts || !parts->password) {
        return url;
    }
    // "user:password@" becomes "user@".
    std::string bytes = url.bytes();
    const std::size_t passwordBegin = parts->userInfoBegin + parts->user->size();
    bytes.erase(passwordBegin, parts->userInfoEnd - 1 - passwordBegin);
    return Text(std::move(bytes));
}

Text withoutUserInfo(const Text& url) {
    const std::optional<UrlParts> parts = splitUrl(url.view());
    if (!parts || !parts->user) {
        return url;
    }
    std::string bytes = url.bytes();
    bytes.erase(parts->userInfoBegin, parts->userInfoEnd - parts->userInfoBegin);
    return Text(std::move(bytes));
}

Text requestUrl(const Text& url, int number) {
    return joinText(url, "?", intToText(number));
}

std::string wireUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}
