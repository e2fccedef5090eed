#pragma once

#include <string>
#include <string_view>

#include "Text.h"

// Conversions between code page 936 and UTF-16, through glibc's iconv.
//
// Decoding: every well-formed character becomes one UTF-16 unit (code page 936 lies in the Basic
// Multilingual Plane). A byte sequence the code page does not define becomes one '?' per character
// as the text operations count characters (a byte of 0x80 or more takes the next byte with it).
std::u16string textToUtf16(const Text& text);

// Encoding: a character the code page lacks becomes '?' (one per code point). The text ends before
// the first U+0000. When lineBreaksToCrLf is true, every LF that does not follow a CR becomes CR LF
// and a lone CR becomes CR LF too, so that each line break reads as the two bytes 13 10.
Text utf16ToText(std::u16string_view utf16, bool lineBreaksToCrLf = false);

// UTF-8 to code page 936; invalid UTF-8 and unmappable characters become '?'.
Text utf8ToText(std::string_view utf8);
