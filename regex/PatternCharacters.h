#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "RegexFailure.h"

// A character of a pattern that code page 936 lacks.
struct MissingCharacter {
    char32_t codePoint;  // a lone surrogate stands for itself
    int position;        // 1-based, in characters: a surrogate pair and a CR LF count one each
    std::size_t index;   // in UTF-16 units
};

// The first character of pattern, as the user typed it (UTF-16), that the conversion to code
// page 936 would turn into "?"; nullopt when there is none. A pattern must be refused rather than
// converted then, since the "?" would be read as a quantifier. Any thread.
std::optional<MissingCharacter> findCharacterOutsideCodePage(std::u16string_view pattern);

// The same as a compile failure: reason naming the character, position (characters before it)
// and excerpt; Kind::None when every character exists in the code page. Any thread.
RegexFailure checkPatternCharacters(std::u16string_view pattern);
