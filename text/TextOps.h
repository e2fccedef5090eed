#pragma once

#include <optional>

#include "Text.h"

// The text operations. Positions are 1-based byte positions; -1 means "not found". A character is
// one byte below 0x80, or a byte of 0x80 or more together with the byte after it (a lead byte that
// is the last byte counts alone). No operation fails: arguments out of range give the empty value,
// 0 or -1 as documented. Every function returns a new value and may be called from any thread.

// The number of bytes.
int textLength(const Text& text);

// -1, 0 or 1 as a sorts before, equal to or after b, comparing unsigned bytes; a prefix sorts
// first.
int compareText(const Text& a, const Text& b);

Text joinText(const Text& a, const Text& b);
template <class... More>
Text joinText(const Text& a, const Text& b, const Text& c, const More&... more) {
    return joinText(joinText(a, b), c, more...);
}

// The first n bytes; the whole text when n exceeds its length; empty when n <= 0.
Text leftText(const Text& text, int n);

// At most n bytes from position start on; empty when start < 1, start > length or n <= 0.
Text midText(const Text& text, int start, int n);

// The byte at position (default 1) as a signed value -128..127; 0 when out of range or empty.
int byteCode(const Text& text, std::optional<int> position = std::nullopt);

// Position of the first occurrence beginning at or after start (start <= 1: whole text; start >
// length: nothing). Steps by characters from the window's first byte. An empty needle gives 1 when
// the window is not empty, else -1. ignoreCase folds only A-Z onto a-z, on every byte.
int findText(const Text& text, const Text& needle, int start = 1, bool ignoreCase = false);

// Position of the last occurrence lying wholly before start. Omitted start: the whole text; start
// <= 1: nothing; otherwise the first start - 1 bytes. Empty needle and case rule as for findText.
int findTextBackward(const Text& text, const Text& needle, std::optional<int> start = std::nullopt,
                     bool ignoreCase = false);

// Replaces occurrences of old by replacement in one left-to-right pass, never re-scanning what it
// inserted. Bytes before start (default 1) are copied unchanged. count omitted or negative: all
// occurrences; count 0: none. caseSensitive false (also when omitted) compares with the A-Z fold of
// findText.
Text replaceText(const Text& text, const Text& old, const Text& replacement = Text(), int start = 1,
                 std::optional<int> count = std::nullopt, bool caseSensitive = false);

// The number at the start of the text after folding full-width forms to ASCII and skipping leading
// white space; one optional sign; 0 without digits; wraps modulo 2^32.
int textToInt(const Text& text);

Text intToText(int value);

// "真" or "假".
Text boolToText(bool value);

// n spaces; empty when n <= 0.
Text blankText(int n);

int bytesLength(const Bytes& bytes);

// The first min(n, length) bytes; empty when n <= 0.
Bytes bytesLeft(const Bytes& bytes, int n);

// At most n bytes from position start on (start < 1 counts as 1); empty when start is beyond the
// last byte or n <= 0.
Bytes bytesMid(const Bytes& bytes, int start, int n);

// n zero bytes; empty when n <= 0.
Bytes blankBytes(int n);

Bytes textToBytes(const Text& text);

// The bytes up to, not including, the first zero byte.
Text bytesToText(const Bytes& bytes);
