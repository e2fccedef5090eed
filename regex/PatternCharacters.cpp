#include "PatternCharacters.h"

#include "CodePage.h"

std::optional<MissingCharacter> findCharacterOutsideCodePage(std::u16string_view pattern) {
    int position = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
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
            return MissingCharacter{codePoint, position};
        }
        i += length - 1;
    }
    return std::nullopt;
}
