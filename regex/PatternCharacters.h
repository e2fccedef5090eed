#pragma once

#include <optional>
#include <string_view>

// A character of a pattern that code page 936 lacks.
struct MissingCharacter {
    char32_t codePoint;  // a lone surrogate stands for itself
    int position;        // 1-based, in characters: a surrogate pair and a CR LF count one each
};

// The first character of pattern, as the user typed it (UTF-16), that the conversion to code
// page 936 would turn into "?"; nullopt when there is none. A pattern must be refused rather than
// converted then, since the "?" would be read as a quantifier. Any thread.
std::optional<MissingCharacter> findCharacterOutsideCodePage(std::u16string_view pattern);
