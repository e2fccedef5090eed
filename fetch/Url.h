#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

// URLs as the user typed them: split, shown without secrets, and given their random suffix. Any
// thread.

// The parts of "scheme://user:password@host:port/path?query#fragment", as typed: nothing is
// decoded or encoded, and nothing is trimmed. hostAndPort and the parts after it lie in the
// authority, which ends at the first '/', '?' or '#' after "://".
struct UrlParts {
    std::string_view scheme;
    std::optional<std::string_view> user;      // present when the authority holds an '@'
    std::optional<std::string_view> password;  // present when the user information holds a ':'
    std::string_view host;                     // brackets of an IPv6 address included
    std::string_view port;                     // empty when there is none
    std::string_view pathAndQuery;             // up to, not including, the '#'
    std::size_t userInfoBegin = 0;             // offsets of "user:password@" in the URL
    std::size_t userInfoEnd = 0;               // just after the '@'
};

// Nothing for a URL without "://" or with an empty scheme or host.
std::optional<UrlParts> splitUrl(std::string_view url);

// True for the schemes the fetch talks: http and https, in any case.
bool isWebScheme(std::string_view scheme);

// The URL without the password of its user information ("http://ann:secret@h/" gives
// "http://ann@h/"), also when the URL does not split cleanly: the user information starts after
// "scheme:" and its slashes (or at the start of a URL without them) and runs to the first '@',
// whatever lies between ("http://ann:pa/ss@h/" gives "http://ann@h/"); a ':' that is followed by a
// port number and then '/', '?' or '#' is no password. The password starts before the first '?'
// or '#', so that the query and the fragment are kept as typed ("http://h/?t=12:00&m=a@b" stays
// as it is); it may hold a '?' or '#' itself when the user name before it holds no '/'
// ("http://ann:pa?ss@h/" gives "http://ann@h/"). Unchanged when there is no password.
Text withoutPassword(const Text& url);

// The URL without its user information ("http://ann:secret@h/" gives "http://h/").
Text withoutUserInfo(const Text& url);

// url, then "?", then number: a URL that has a query gets a second '?', one with a fragment gets
// the suffix after the fragment.
Text requestUrl(const Text& url, int number);

// The URL as handed to the transfer, as a browser sends it: a host with characters outside ASCII
// in its ASCII (punycode) form; the other characters outside ASCII percent-encoded, as UTF-8 up to
// the first '?' and, after it, in the page's encoding (UTF-8 when queryUtf8, else the bytes of
// code page 936); spaces and control characters percent-encoded; all else as typed. A "%XX" typed
// (or standing for a character the code page lacks) stays as it is. A host that has no ASCII form
// is percent-encoded like the rest. url has no spaces around it (trimmedUrl).
std::string wireUrl(std::string_view url, bool queryUtf8 = true);

// The URL without the spaces before and after it.
Text trimmedUrl(const Text& url);

// The URL without the CR, LF and tab characters that a paste may bring along.
Text withoutLineBreaksAndTabs(const Text& url);
