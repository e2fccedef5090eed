/*
 * Finds the first pattern character that the conversion to code page 936 cannot represent, and
 * turns it into a compile failure with the fields a PCRE2 failure carries. Each character is
 * converted on its own through utf16ToText, and a result of "?" alone marks it as missing.
 */
#include "PatternCharacters.h"

#include "CodePage.h"
#include "FailureReason.h"

std::optional<MissingCharacter> findCharacterOutsideCodePage(std::u16string_view pattern) {
    int position = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A CR LF or a surrogate pair adds one, so position is the 1-based character count at the
        // character found.
        ++position;
        const char16_t c = pattern[i];
        if (c == u'\r' && i + 1 < pattern.size() && pattern[i + 1] == u'\n') {
            ++i;
            continue;
        }
        std::size_t length = 1;
        char32_t codePoint = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < pattern.size() && pattern[i + 1] >= 0xDC00 &&
            pattern[i + 1] <= 0xDFFF) {
            length = 2;
            codePoint = 0x10000 + ((c - 0xD800) << 10) + (pattern[i + 1] - 0xDC00);
        }
        // The codec marks what it cannot convert with "?", which stands for itself otherwise.
        if (c != u'?' && utf16ToText(pattern.substr(i, length)).view() == "?") {
            return MissingCharacter{codePoint, position, i};
        }
        i += length - 1;
    }
    return std::nullopt;
}

RegexFailure checkPatternCharacters(std::u16string_view pattern) {
    const auto missing = findCharacterOutsideCodePage(pattern);
    if (!missing) {
        return {};
    }
    std::string hex;
    // Upper-case hex with at least four digits: 0xE9 gives "00E9", and 0x1F600 gives "1F600".
    for (char32_t c = missing->codePoint; c != 0 || hex.size() < 4; c >>= 4) {
        hex.insert(hex.begin(), "0123456789ABCDEF"[c & 0xF]);
    }
    const std::u16string hex16(hex.begin(), hex.end());
    const std::size_t length = missing->codePoint > 0xFFFF ? 2 : 1;
    RegexFailure failure{RegexFailure::Kind::Compile, "U+" + hex + " is not in code page 936",
                         static_cast<int>(missing->index)};
    failure.reason = u"字符“" + std::u16string(pattern.substr(missing->index, length)) + u"”（U+" +
                     hex16 + u"）不在代码页 936（GBK）中，不能用于正则表达式";
    // Converts to the number of characters before it, while the index passed above stays in UTF-16
    // units.
    failure.position = missing->position - 1;
    failure.excerpt = failureExcerpt(pattern, missing->index);
    return failure;
}
