/*
 * Free helpers test single UTF-16 units and spell escapes and decimal numbers, while
 * PatternScanner only reads a pattern by index and never changes it. Each method takes a start
 * index and returns an end index or a classification; reads past the end either go through at(),
 * which yields 0, or are guarded by the size, so a pattern cut short ends a scan rather than
 * overrunning it. groupHeader is the entry point for "(": it dispatches on the units after it to
 * verbOrGroup, callout, namedGroup or optionsOrInvalid, and passes the extended flag through so
 * that a caller can follow (?x). escapeEnd, isBackReference and quantifierFollows together let a
 * caller step over one escape and see what comes after it.
 */
#include "PatternScanner.h"

#include <algorithm>
#include <array>

namespace {

// The names after "(*" that open a group rather than name a verb.
constexpr std::array<std::u16string_view, 17> kGroupVerbs = {
    u"pla",
    u"plb",
    u"nla",
    u"nlb",
    u"napla",
    u"naplb",
    u"positive_lookahead",
    u"positive_lookbehind",
    u"negative_lookahead",
    u"negative_lookbehind",
    u"non_atomic_positive_lookahead",
    u"non_atomic_positive_lookbehind",
    u"atomic",
    u"sr",
    u"asr",
    u"script_run",
    u"atomic_script_run",
};

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isPatternSpace(char16_t c) {
    // The range \t to \r covers tab, LF, vertical tab, form feed and CR.
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == 0x85 || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029;
}

// Only the low eight bits are spelled, high digit first; for example 10 gives "\x0A".
std::u16string byteEscape(unsigned value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    return {u'\\', u'x', kDigits[value >> 4 & 0xF], kDigits[value & 0xF]};
}

std::u16string codePointEscape(char32_t value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return u"\\u{" + digits + u"}";
}

std::u16string decimal(std::size_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

// An unclosed construct therefore runs to the end of the source instead of failing.
std::size_t PatternScanner::after(std::size_t i, char16_t close) const {
    const std::size_t p = s_.find(close, i);
    return p == std::u16string_view::npos ? s_.size() : p + 1;
}

std::size_t PatternScanner::escapeEnd(std::size_t i) const {
    const std::size_t n = s_.size();
    // A backslash that is the last unit ends at the source's end.
    if (i + 1 >= n) {
        return n;
    }
    const char16_t c = s_[i + 1];
    std::size_t e = i + 2;
    switch (c) {
        case u'x':
            // At most two hex digits (e stops at i+4), so "\x4G" ends after the 4.
            while (e < n && e < i + 4 && isHexDigit(s_[e])) {
                ++e;
            }
            return e;
        case u'u':
            // The braced form runs through the next "}", whatever lies between.
            if (at(e) == u'{') {
                return after(e, u'}');
            }
            while (e < n && e < i + 6 && isHexDigit(s_[e])) {
                ++e;
            }
            return e;
        case u'c':
            return std::min(n, e + 1);
        case u'p':
        case u'P':
            return at(e) == u'{' ? after(e, u'}') : std::min(n, e + 1);
        case u'N':
        case u'o':
            return at(e) == u'{' ? after(e, u'}') : e;
        case u'k':
        case u'g':
            if (at(e) == u'<') {
                return after(e, u'>');
            }
            if (at(e) == u'\'') {
                // The search starts past the opening quote, which is the same unit as the closing
                // one.
                return after(e + 1, u'\'');
            }
            if (at(e) == u'{') {
                return after(e, u'}');
            }
            if (c == u'g') {
                // Only \g takes a bare signed number: "\g-2" ends after the 2.
                if (at(e) == u'+' || at(e) == u'-') {
                    ++e;
                }
                while (e < n && isDigit(s_[e])) {
                    ++e;
                }
            }
            return e;
        case u'0':
            // \0 takes at most two more octal digits, so "\0123" ends before the 3.
            while (e < n && e < i + 4 && s_[e] >= u'0' && s_[e] <= u'7') {
                ++e;
            }
            return e;
        default:
            // A digit escape takes every digit that follows, so "\12" is one escape; any other
            // letter is two units.
            if (isDigit(c)) {
                while (e < n && isDigit(s_[e])) {
                    ++e;
                }
            }
            return e;
    }
}

char16_t PatternScanner::surrogateEscape(std::size_t i) const {
    // escapeEnd must put the end exactly six units on, the span of four hex digits.
    if (at(i) != u'\\' || at(i + 1) != u'u' || escapeEnd(i) != i + 6) {
        return 0;
    }
    char16_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const char16_t d = s_[k];
        unit = static_cast<char16_t>(unit * 16 + (isDigit(d) ? d - u'0' : (d | 0x20) - u'a' + 10));
    }
    return isSurrogate(unit) ? unit : 0;
}

bool PatternScanner::isBackReference(std::size_t i, std::size_t end) const {
    const char16_t c = at(i + 1);
    // Only one digit counts: "\1" does, but "\12" (end is i+3) does not.
    if (c >= u'1' && c <= u'9') {
        return end == i + 2;
    }
    // \k needs something after it, since escapeEnd returns i+2 for a bare \k.
    return c == u'k' && end > i + 2;
}

std::size_t PatternScanner::skipExtendedSpace(std::size_t i, bool extended) const {
    while (extended && i < s_.size()) {
        if (isPatternSpace(s_[i])) {
            ++i;
        } else if (s_[i] == u'#') {
            // The line break is not consumed here; the next pass consumes it as space.
            while (i < s_.size() && s_[i] != u'\n' && s_[i] != u'\r') {
                ++i;
            }
        } else {
            break;
        }
    }
    return i;
}

bool PatternScanner::quantifierFollows(std::size_t i, bool extended) const {
    i = skipExtendedSpace(i, extended);
    const char16_t c = at(i);
    if (c == u'*' || c == u'+' || c == u'?') {
        return true;
    }
    // "{" needs a digit straight after it, so "{,3}" and "{x}" are literal and give false.
    if (c != u'{' || !isDigit(at(i + 1))) {
        return false;
    }
    std::size_t k = i + 1;
    while (isDigit(at(k))) {
        ++k;
    }
    if (at(k) == u',') {
        ++k;
        while (isDigit(at(k))) {
            ++k;
        }
    }
    // An unclosed "{2,5" gives false.
    return at(k) == u'}';
}

std::size_t PatternScanner::readOptions(std::size_t i, bool& extended) const {
    bool set = true;
    for (; i < s_.size(); ++i) {
        const char16_t c = s_[i];
        // "^" clears extended, "-" turns the letters after it off, and of the letters only x
        // matters: "i-x" leaves extended false, and "x" sets it true.
        if (c == u'^') {
            extended = false;
        } else if (c == u'-') {
            set = false;
        } else if (c == u'x') {
            extended = set;
        } else if (!isLetter(c)) {
            break;
        }
    }
    return i;
}

GroupHeader PatternScanner::namedGroup(std::size_t nameStart, char16_t close) const {
    const std::size_t end = after(nameStart, close);
    // When close is missing, end is the source's end and the name runs to it.
    const std::size_t nameEnd = at(end - 1) == close ? end - 1 : end;
    return {GroupHeader::Kind::Named, end, nameStart, nameEnd};
}

// "(*name:" opens a group for the names of kGroupVerbs; any other "(*...)" is a verb.
GroupHeader PatternScanner::verbOrGroup(std::size_t i, bool extended) const {
    std::size_t k = i + 2;
    // The name is letters and "_"; for example "(*atomic:" becomes a Group ending after the colon,
    // while "(*FAIL)" is an Atom ending after ")".
    while (isLetter(at(k)) || at(k) == u'_') {
        ++k;
    }
    const std::u16string_view name = s_.substr(i + 2, k - i - 2);
    if (at(k) == u':' &&
        std::find(kGroupVerbs.begin(), kGroupVerbs.end(), name) != kGroupVerbs.end()) {
        return {GroupHeader::Kind::Group, k + 1, 0, 0, extended};
    }
    return {GroupHeader::Kind::Atom, after(i, u')')};
}

// "(?C...)": a callout, whose string argument may hold ")" (a doubled delimiter stands for
// itself).
GroupHeader PatternScanner::callout(std::size_t i) const {
    std::size_t k = i + 3;
    const std::u16string_view delimiters = u"`'\"^%#${";
    // The argument starts at i+3, just past "(?C"; a "{" is closed by "}". Without a delimiter, as
    // in "(?C1)", the callout ends at the next ")".
    if (k < s_.size() && delimiters.find(s_[k]) != std::u16string_view::npos) {
        const char16_t close = s_[k] == u'{' ? u'}' : s_[k];
        for (k = k + 1; k < s_.size(); ++k) {
            if (s_[k] == close) {
                // A doubled close stands for itself, so "(?C'a''b')" ends at the last quote.
                if (at(k + 1) != close) {
                    break;
                }
                ++k;
            }
        }
    }
    return {GroupHeader::Kind::Atom, after(k, u')')};
}

GroupHeader PatternScanner::optionsOrInvalid(std::size_t i, bool extended) const {
    // extended is a copy, so the caller's mode changes only through the returned header.
    const std::size_t end = readOptions(i + 2, extended);
    if (at(end) == u')') {
        return {GroupHeader::Kind::Options, end + 1, 0, 0, extended};
    }
    if (at(end) == u':') {
        return {GroupHeader::Kind::Group, end + 1, 0, 0, extended};
    }
    return {GroupHeader::Kind::Atom, i + 2};  // not valid; the engine says why
}

GroupHeader PatternScanner::groupHeader(std::size_t i, bool extended) const {
    using Kind = GroupHeader::Kind;
    if (at(i + 1) == u'*') {
        return verbOrGroup(i, extended);
    }
    if (at(i + 1) != u'?') {
        return {Kind::Capture, i + 1};
    }
    // The default end, i+3, covers "(?:", "(?=", "(?!", "(?>", "(?|" and "(?*".
    GroupHeader header{Kind::Group, i + 3, 0, 0, extended};
    const char16_t c = at(i + 2);
    switch (c) {
        case u'#':
            return {Kind::Atom, after(i, u')')};
        // For "(?(1)a|b)" the header ends after "1)", at i+5.
        case u'(':
            // A condition that is an assertion is a group of its own, read next.
            header.end = at(i + 3) == u'?' || at(i + 3) == u'*' ? i + 2 : after(i + 3, u')');
            return header;
        case u'C':
            return callout(i);
        case u'<':
            // "(?<=", "(?<!" and "(?<*" are lookbehinds with a four-unit header.
            if (at(i + 3) == u'=' || at(i + 3) == u'!' || at(i + 3) == u'*') {
                header.end = i + 4;
                return header;
            }
            return namedGroup(i + 3, u'>');
        case u'\'':
            return namedGroup(i + 3, u'\'');
        case u'P':
            // "(?P=name)" and "(?P>name)" are atoms that run through ")".
            return at(i + 3) == u'<' ? namedGroup(i + 4, u'>')
                                     : GroupHeader{Kind::Atom, after(i + 3, u')')};
        case u':':
        case u'=':
        case u'!':
        case u'>':
        case u'|':
        case u'*':
            return header;
        default:
            break;
    }
    // Recursions and calls such as "(?R)", "(?&name)", "(?2)" and "(?-1)"; "(?-i)" falls through
    // to the options because a letter follows the "-".
    if (c == u'R' || c == u'&' || isDigit(c) || ((c == u'+' || c == u'-') && isDigit(at(i + 3)))) {
        return {Kind::Atom, after(i, u')')};
    }
    return optionsOrInvalid(i, extended);
}
