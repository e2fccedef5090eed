#include "ReferenceTextOps.h"

#include <algorithm>
#include <string_view>

namespace reference {

namespace {

using Pos = std::int64_t;

Pos length(const std::string& s) {
    return static_cast<Pos>(s.size());
}

// The byte at 1-based position p as an unsigned value. REQUIRES: 1 <= p <= length.
unsigned byteAt(const std::string& s, Pos p) {
    return static_cast<unsigned char>(s[static_cast<std::size_t>(p - 1)]);
}

unsigned fold(unsigned b) {
    return b >= 0x41 && b <= 0x5A ? b + 0x20 : b;
}

// Whether the m bytes of needle equal those of text at position p.
bool equalAt(const std::string& text, Pos p, const std::string& needle, bool ignoreCase) {
    for (Pos k = 1; k <= length(needle); ++k) {
        unsigned a = byteAt(text, p + k - 1);
        unsigned b = byteAt(needle, k);
        if (ignoreCase) {
            a = fold(a);
            b = fold(b);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// The scan that both finds share, over the window [first, last] (1-based, inclusive). Returns the
// first match, or with wantLast the last one; -1 when there is none.
Pos scanWindow(const std::string& text, const std::string& needle, Pos first, Pos last,
               bool ignoreCase, bool wantLast) {
    const Pos m = length(needle);
    Pos remembered = -1;
    Pos p = first;
    while (p <= last && last - p + 1 >= m) {
        if (equalAt(text, p, needle, ignoreCase)) {
            if (!wantLast) {
                return p;
            }
            remembered = p;
        }
        if (byteAt(text, p) >= 0x80) {
            if (p == length(text)) {
                break;
            }
            p += 2;
        } else {
            p += 1;
        }
    }
    return remembered;
}

}  // namespace

int compareText(const std::string& a, const std::string& b) {
    for (Pos i = 1; i <= length(a) && i <= length(b); ++i) {
        if (byteAt(a, i) != byteAt(b, i)) {
            return byteAt(a, i) < byteAt(b, i) ? -1 : 1;
        }
    }
    if (length(a) == length(b)) {
        return 0;
    }
    return length(a) < length(b) ? -1 : 1;
}

std::string leftText(const std::string& text, Pos n) {
    std::string out;
    for (Pos i = 1; i <= n && i <= length(text); ++i) {
        out += text[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

std::string midText(const std::string& text, Pos start, Pos n) {
    if (start < 1 || start > length(text) || n <= 0) {
        return {};
    }
    std::string out;
    for (Pos i = start; i < start + n && i <= length(text); ++i) {
        out += text[static_cast<std::size_t>(i - 1)];
    }
    return out;
}

int byteCode(const std::string& text, std::optional<Pos> position) {
    const Pos p = position.value_or(1);
    if (p < 1 || p > length(text)) {
        return 0;
    }
    const unsigned b = byteAt(text, p);
    return b >= 0x80 ? static_cast<int>(b) - 256 : static_cast<int>(b);
}

Pos findText(const std::string& text, const std::string& needle, std::optional<Pos> start,
             bool ignoreCase) {
    const Pos len = length(text);
    Pos first = 1;
    if (start && *start > 1) {
        first = *start;
    }
    const bool windowEmpty = first > len;
    if (needle.empty()) {
        return windowEmpty ? -1 : 1;
    }
    if (windowEmpty) {
        return -1;
    }
    return scanWindow(text, needle, first, len, ignoreCase, false);
}

Pos findTextBackward(const std::string& text, const std::string& needle, std::optional<Pos> start,
                     bool ignoreCase) {
    Pos last = length(text);
    if (start) {
        last = *start <= 1 ? 0 : std::min(*start - 1, length(text));
    }
    if (needle.empty()) {
        return last >= 1 ? 1 : -1;
    }
    return scanWindow(text, needle, 1, last, ignoreCase, true);
}

std::string replaceText(const std::string& text, const std::string& old,
                        const std::string& replacement, std::optional<Pos> start,
                        std::optional<Pos> count, bool caseSensitive) {
    const Pos d = start && *start >= 1 ? *start - 1 : 0;
    if (text.empty() || old.empty() || d >= length(text) || (count && *count == 0)) {
        return text;
    }
    const bool ignoreCase = !caseSensitive;
    std::string out = text.substr(0, static_cast<std::size_t>(d));
    Pos p = d + 1;  // 1-based position of the first byte not yet handled
    Pos replaced = 0;
    while (length(text) - p + 1 >= length(old)) {
        if (equalAt(text, p, old, ignoreCase)) {
            out += replacement;
            p += length(old);
            ++replaced;
            if (count && replaced == *count) {
                break;
            }
        } else {
            const Pos n = byteAt(text, p) >= 0x80 ? 2 : 1;
            out += midText(text, p, n);
            p += n;
        }
    }
    if (p <= length(text)) {
        out += text.substr(static_cast<std::size_t>(p - 1));
    }
    return out;
}

int textToInt(const std::string& text) {
    // Full-width forms first.
    std::string folded;
    for (Pos i = 1; i <= length(text);) {
        const unsigned b = byteAt(text, i);
        if (b < 0x80 || i == length(text)) {
            folded += static_cast<char>(b);
            i += 1;
            continue;
        }
        const unsigned second = byteAt(text, i + 1);
        if (b == 0xA3 && second >= 0xA1 && second <= 0xFE) {
            folded += static_cast<char>(second - 0x80);
        } else if (b == 0xA1 && second == 0xA1) {
            folded += ' ';
        } else if (b == 0xA1 && second == 0xAB) {
            folded += '~';
        } else if (b == 0xA1 && (second == 0xEE || second == 0xEF)) {
            folded += '*';
        } else {
            folded += static_cast<char>(b);
            folded += static_cast<char>(second);
        }
        i += 2;
    }

    std::size_t i = 0;
    while (i < folded.size() &&
           std::string_view(" \t\n\v\f\r").find(folded[i]) != std::string::npos) {
        ++i;
    }
    bool negative = false;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) {
        negative = folded[i] == '-';
        ++i;
    }
    std::uint64_t value = 0;  // kept modulo 2^32
    while (i < folded.size() && folded[i] >= '0' && folded[i] <= '9') {
        value = (value * 10 + static_cast<unsigned>(folded[i] - '0')) % (std::uint64_t{1} << 32);
        ++i;
    }
    if (negative) {
        value = ((std::uint64_t{1} << 32) - value) % (std::uint64_t{1} << 32);
    }
    // The 32-bit pattern read as two's complement.
    return value >= (std::uint64_t{1} << 31)
               ? static_cast<int>(static_cast<std::int64_t>(value) - (std::int64_t{1} << 32))
               : static_cast<int>(value);
}

std::string intToText(int value) {
    std::int64_t v = value;
    const bool negative = v < 0;
    if (negative) {
        v = -v;
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

std::string bytesLeft(const std::string& bytes, Pos n) {
    return leftText(bytes, n);
}

std::string bytesMid(const std::string& bytes, Pos start, Pos n) {
    return midText(bytes, std::max<Pos>(start, 1), n);
}

std::string bytesToText(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\0') {
            break;
        }
        out += c;
    }
    return out;
}

}  // namespace reference
