#include "Url.h"

#include <algorithm>

#include <QString>
#include <QUrl>

#include "CodePage.h"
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

namespace {

bool isSchemeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the user information would start: after "scheme:" and the slashes that follow it, else
// after leading blanks.
std::size_t userInfoStart(std::string_view url) {
    std::size_t begin = 0;
    while (begin < url.size() && (url[begin] == ' ' || url[begin] == '\t')) {
        ++begin;
    }
    const std::size_t colon = url.find(':', begin);
    if (colon == std::string_view::npos || colon == begin ||
        !std::all_of(url.begin() + static_cast<std::ptrdiff_t>(begin),
                     url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeCharacter) ||
        colon + 1 >= url.size() || url[colon + 1] != '/') {
        return begin;
    }
    std::size_t after = colon + 1;
    while (after < url.size() && url[after] == '/') {
        ++after;
    }
    return after;
}

// True when the ':' at colon starts a port: digits, then '/', '?', '#' or the end.
bool isPortColon(std::string_view url, std::size_t colon) {
    std::size_t i = colon + 1;
    while (i < url.size() && isDigit(url[i])) {
        ++i;
    }
    return i == url.size() || url[i] == '/' || url[i] == '?' || url[i] == '#';
}

}  // namespace

Text withoutPassword(const Text& url) {
    const std::string_view s = url.view();
    const std::size_t begin = userInfoStart(s);
    std::size_t at = s.find('@', begin);
    if (at == std::string_view::npos) {
        return url;
    }
    // "u:p@x@h": the user information runs on to the last '@' before the authority ends.
    for (std::size_t next = s.find('@', at + 1);
         next != std::string_view::npos && s.find_first_of("/?#", at + 1) > next;
         next = s.find('@', at + 1)) {
        at = next;
    }
    std::size_t colon = s.find(':', begin);
    while (colon < at && isPortColon(s, colon)) {
        colon = s.find(':', colon + 1);
    }
    if (colon >= at) {
        return url;
    }
    // A ':' and an '@' in the query or the fragment ("?t=12:00&mail=a@b") are no password; one
    // that holds a '?' or '#' follows a user name, which never holds a '/'.
    const std::size_t query = s.find_first_of("?#", begin);
    if (query < colon ||
        (query < at && s.substr(begin, colon - begin).find('/') != std::string_view::npos)) {
        return url;
    }
    std::string bytes(s);
    bytes.erase(colon, at - colon);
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

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char b) {
    out += '%';
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

// Spaces, control characters and bytes outside ASCII.
bool needsEscape(unsigned char b) {
    return b <= 0x20 || b == 0x7F || b >= 0x80;
}

// The length of the character of code page 936 at i: a lead byte takes the next byte with it.
std::size_t characterLength(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]) >= 0x81 && i + 1 < bytes.size() ? 2 : 1;
}

// Both bytes of a double-byte character are escaped: the second may be an ASCII letter or '\\'.
void appendCodePageEscaped(std::string& out, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = characterLength(bytes, i);
        for (std::size_t k = i; k < i + length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[k]);
            if (length == 2 || needsEscape(b)) {
                appendEscaped(out, b);
            } else {
                out += bytes[k];
            }
        }
        i += length;
    }
}

void appendUtf8Escaped(std::string& out, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            const auto b = static_cast<unsigned char>(bytes[i++]);
            if (needsEscape(b)) {
                appendEscaped(out, b);
            } else {
                out += static_cast<char>(b);
            }
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
            end += characterLength(bytes, end);
        }
        const std::u16string utf16 = textToUtf16(Text(bytes.substr(i, end - i)));
        const QByteArray utf8 =
            QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size())).toUtf8();
        for (const char c : utf8) {
            appendEscaped(out, static_cast<unsigned char>(c));
        }
        i = end;
    }
}

// The ASCII form of a host typed in code page 936 (where "%XX" stands for UTF-8 bytes of
// characters the code page lacks); empty when it has none.
std::string asciiHost(std::string_view host) {
    const std::u16string utf16 = textToUtf16(Text(host));
    QString name = QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
    if (name.contains(QLatin1Char('%'))) {
        name = QUrl::fromPercentEncoding(name.toUtf8());
    }
    return QUrl::toAce(name).toStdString();
}

}  // namespace

std::string wireUrl(std::string_view url, bool queryUtf8) {
    // '?' and '#' are never the second byte of a double-byte character.
    std::size_t query = url.find('?');
    if (query != std::string_view::npos && url.find('#') < query) {
        query = std::string_view::npos;  // a '?' in the fragment
    }
    const std::string_view beforeQuery = url.substr(0, query);
    const std::string_view fromQuery = query == std::string_view::npos ? "" : url.substr(query);
    std::string out;
    out.reserve(url.size());
    const std::optional<UrlParts> parts = splitUrl(beforeQuery);
    std::string ace;
    if (parts && std::any_of(parts->host.begin(), parts->host.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        ace = asciiHost(parts->host);
    }
    if (!ace.empty()) {
        const auto hostBegin = static_cast<std::size_t>(parts->host.data() - url.data());
        appendUtf8Escaped(out, beforeQuery.substr(0, hostBegin));
        out += ace;
        appendUtf8Escaped(out, beforeQuery.substr(hostBegin + parts->host.size()));
    } else {
        appendUtf8Escaped(out, beforeQuery);
    }
    if (queryUtf8) {
        appendUtf8Escaped(out, fromQuery);
    } else {
        appendCodePageEscaped(out, fromQuery);
    }
    return out;
}

Text trimmedUrl(const Text& url) {
    std::string_view s = url.view();
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return Text(s);
}

Text withoutLineBreaksAndTabs(const Text& url) {
    std::string bytes = url.bytes();
    std::erase_if(bytes, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    return Text(std::move(bytes));
}
