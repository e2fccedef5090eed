/*
 * Decides what PCRE2 text stands for one JavaScript escape, dispatching on the unit after the
 * backslash to a single rule. The rules read the source through PatternScanner, and the capture
 * count, names and renames through GroupRenaming. Rules that consult the groups outside a class
 * set askedGroups_, which askedGroups reports. A nullopt keeps the escape as written.
 */
#include "EscapeRewrites.h"

#include <algorithm>

#include "GroupRenaming.h"
#include "PatternScanner.h"

namespace {

// Escapes that PCRE2 refuses in a class and JavaScript reads as the letter.
constexpr std::u16string_view kClassLetters = u"ABCGKNRXZkz";

}  // namespace

std::optional<EscapeRewrite> EscapeRewrites::rewrite(std::size_t i, bool inClass) {
    // The switch runs first, so \k and \c in a class reach their own rules before kClassLetters is
    // checked. Only digits 1 to 9 go on to referenceOrOctal, so \0 stays as written.
    const char16_t c = p_.at(i + 1);
    switch (c) {
        case u'c':
            return controlWithoutLetter(i, inClass);
        case u'g':
        case u'E':
            return letterThatNamesNothing(i);
        case u'k':
            return namedReference(i, inClass);
        case u'p':
        case u'P':
            return propertyWithoutName(i);
        case u'u':
            return surrogateEscapes(i, inClass);
        default:
            break;
    }
    if (inClass && kClassLetters.find(c) != std::u16string_view::npos) {
        return letterThatNamesNothing(i);
    }
    if (c < u'1' || c > u'9') {
        return std::nullopt;
    }
    return referenceOrOctal(i, inClass);
}

std::optional<EscapeRewrite> EscapeRewrites::controlWithoutLetter(std::size_t i,
                                                                  bool inClass) const {
    // In a class, \c1 becomes the byte 49 % 32 = 17, and \c_ becomes 31. Outside a class only the
    // backslash is consumed (end i + 1) and becomes an escaped backslash, so the following "c" is
    // read as plain text.
    const char16_t x = p_.at(i + 2);
    if (isLetter(x)) {
        return std::nullopt;
    }
    if (inClass && (isDigit(x) || x == u'_')) {
        return EscapeRewrite{i + 3, byteEscape(x % 32)};
    }
    return EscapeRewrite{i + 1, u"\\\\"};
}

EscapeRewrite EscapeRewrites::letterThatNamesNothing(std::size_t i) const {
    return {i + 2, std::u16string(1, p_.at(i + 1))};
}

std::optional<EscapeRewrite> EscapeRewrites::namedReference(std::size_t i, bool inClass) {
    if (inClass) {
        return letterThatNamesNothing(i);
    }
    askedGroups_ = true;
    if (!groups_.named) {
        return letterThatNamesNothing(i);
    }
    // A \k without "<", without a closing ">" or with a name that is not renamed stays as written;
    // the name lies between i + 3 and the ">".
    if (p_.at(i + 2) != u'<') {
        return std::nullopt;
    }
    const std::size_t end = p_.after(i + 3, u'>');
    if (p_.at(end - 1) != u'>') {
        return std::nullopt;
    }
    const std::u16string* replacement =
        groups_.replacement(p_.source().substr(i + 3, end - 1 - (i + 3)));
    if (replacement == nullptr) {
        return std::nullopt;
    }
    return EscapeRewrite{end, u"\\k<" + *replacement + u">", true};
}

std::optional<EscapeRewrite> EscapeRewrites::propertyWithoutName(std::size_t i) const {
    if (p_.at(i + 2) == u'{' || isLetter(p_.at(i + 2))) {
        return std::nullopt;
    }
    return letterThatNamesNothing(i);
}

std::optional<EscapeRewrite> EscapeRewrites::surrogateEscapes(std::size_t i, bool inClass) const {
    const char16_t unit = p_.surrogateEscape(i);
    if (unit == 0 || inClass) {
        return std::nullopt;
    }
    const char16_t low = p_.surrogateEscape(i + 6);
    if (unit <= 0xDBFF && low >= 0xDC00) {
        return EscapeRewrite{i + 12,
                             codePointEscape(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
    }
    return EscapeRewrite{i + 6, std::u16string(kNothing)};
}

std::optional<EscapeRewrite> EscapeRewrites::referenceOrOctal(std::size_t i, bool inClass) {
    const char16_t c = p_.at(i + 1);
    if (!inClass) {
        askedGroups_ = true;
        // The digits are read whole and capped at 1,000,000 so the number cannot overflow. With 12
        // groups, \12 becomes \g{12}, and \1 to \9 stay as written.
        std::size_t end = i + 1;
        std::size_t number = 0;
        for (; isDigit(p_.at(end)); ++end) {
            number = std::min<std::size_t>(number * 10 + (p_.at(end) - u'0'), 1'000'000);
        }
        if (number <= groups_.captures) {
            if (number < 10) {
                return std::nullopt;
            }
            return EscapeRewrite{end, u"\\g{" + decimal(number) + u"}", true};
        }
    }
    if (c >= u'8') {
        return letterThatNamesNothing(i);
    }
    unsigned value = 0;
    std::size_t end = i + 1;
    // A first digit from 0 to 3 allows three octal digits, so \377 is 255; otherwise only two, so
    // \477 stops after \47, which is 39. The value therefore stays below 256.
    const std::size_t last = c <= u'3' ? i + 4 : i + 3;
    for (; end < last && p_.at(end) >= u'0' && p_.at(end) <= u'7'; ++end) {
        value = value * 8 + (p_.at(end) - u'0');
    }
    return EscapeRewrite{end, byteEscape(value)};
}
