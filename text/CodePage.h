#pragma once

#include <string>
#include <string_view>

#include "Text.h"

// Conversions between code page 936 and UTF-16, with glibc's iconv mapping. They may be called from
// any thread; the first call in a process reads the mapping from iconv (a few milliseconds).
//
// Decoding: every well-formed character becomes one UTF-16 unit (code page 936 lies in the Basic
// Multilingual Plane). A byte sequence the code page does not define becomes one '?' per character
// as the text operations count characters (a byte of 0x80 or more takes the next byte with it).
// The one exception is the byte 0x80, which the code page defines as the euro sign by itself.
std::u16string textToUtf16(const Text& text);

// Encoding: a character the code page lacks becomes '?' (one per code point). The text ends before
// the first U+0000. When lineBreaksToCrLf is true, every LF that does not follow a CR becomes CR LF
// and a lone CR becomes CR LF too, so that each line break reads as the two bytes 13 10.
Text utf16ToText(std::u16string_view utf16, bool lineBreaksToCrLf = false);

// The UTF-16 text that utf16ToText followed by textToUtf16 gives, in one pass and without the
// code-page text in between: each unit stays or becomes '?' (a surrogate pair becomes one '?'),
// the text ends before the first U+0000, and lineBreaksToCrLf works as for utf16ToText.
std::u16string utf16ThroughCodePage(std::u16string_view utf16, bool lineBreaksToCrLf = false);

// Whether utf16 is well-formed: every high surrogate is followed by a low one and every low
// surrogate follows a high one. Reads text without surrogates at memory speed.
bool isWellFormedUtf16(std::u16string_view utf16);

// UTF-8 to code page 936. Each ill-formed part of the UTF-8 (cut by Unicode's maximal-subpart
// rule) and each character the code page lacks becomes one '?'; a byte-order mark is converted like
// any character (to '?'). The text ends before the first zero byte.
Text utf8ToText(std::string_view utf8);

// The UTF-16 text that utf8ToText followed by textToUtf16 gives, without the code-page text in
// between.
std::u16string utf8ThroughCodePage(std::string_view utf8);
