#include "TextOps.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// Positions are ints in the interface; the sizes behind them are compared as size_t.
std::size_t toSize(int n) {
    return static_cast<std::size_t>(n);
}

unsigned char foldCase(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
}

// Length of the character that begins at i, counted the way every scan here counts.
std::size_t charLength(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]) >= 0x80 && i + 1 < s.size() ? 2 : 1;
}

class Matcher {
public:
    Matcher(std::string_view needle, bool ignoreCase) : needle_(needle), ignoreCase_(ignoreCase) {
        if (ignoreCase_) {
            std::transform(needle_.begin(), needle_.end(), needle_.begin(),
                           [](char c) { return static_cast<char>(foldCase(c)); });
        }
    }

    // REQUIRES: a non-empty needle and at least its size in bytes from p on.
    bool matchesAt(const char* p) const {
        if (!ignoreCase_) {
            return p[0] == needle_[0] && std::memcmp(p, needle_.data(), needle_.size()) == 0;
        }
        for (std::size_t i = 0; i < needle_.size(); ++i) {
            if (foldCase(static_cast<unsigned char>(p[i])) !=
                static_cast<unsigned char>(needle_[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::string needle_;
    bool ignoreCase_;
};

// The shared scan over the window [first, last) of text: calls onMatch(p) for every scan point p
// where the needle matches, stepping by characters from first, until onMatch returns false.
template <class OnMatch>
void scan(std::string_view text, std::size_t first, std::size_t last, const Text& needle,
          bool ignoreCase, OnMatch onMatch) {
    const std::size_t m = needle.size();
    const Matcher matcher(needle.view(), ignoreCase);
    // A step from a lead byte at the end of the window lands one past it, so test p < last first.
    for (std::size_t p = first; p < last && last - p >= m; p += charLength(text, p)) {
        if (matcher.matchesAt(text.data() + p) && !onMatch(p)) {
            return;
        }
    }
}

}  // namespace

int textLength(const Text& text) {
    return static_cast<int>(text.size());
}

int compareText(const Text& a, const Text& b) {
    // char_traits<char> compares bytes as unsigned char.
    const int c = a.view().compare(b.view());
    return (c > 0) - (c < 0);
}

Text joinText(const Text& a, const Text& b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a.view()).append(b.view());
    return Text(std::move(joined));
}

Text leftText(const Text& text, int n) {
    return n <= 0 ? Text() : Text(text.view().substr(0, toSize(n)));
}

Text midText(const Text& text, int start, int n) {
    if (start < 1 || toSize(start) > text.size() || n <= 0) {
        return Text();
    }
    return Text(text.view().substr(toSize(start) - 1, toSize(n)));
}

int byteCode(const Text& text, std::optional<int> position) {
    const int pos = position.value_or(1);
    if (pos < 1 || toSize(pos) > text.size()) {
        return 0;
    }
    return static_cast<signed char>(text.at(toSize(pos) - 1));
}

int findText(const Text& text, const Text& needle, int start, bool ignoreCase) {
    const std::size_t first = start <= 1 ? 0 : toSize(start) - 1;
    if (first >= text.size()) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    int found = -1;
    scan(text.view(), first, text.size(), needle, ignoreCase, [&](std::size_t p) {
        found = static_cast<int>(p) + 1;
        return false;
    });
    return found;
}

int findTextBackward(const Text& text, const Text& needle, std::optional<int> start,
                     bool ignoreCase) {
    std::size_t last = text.size();
    if (start) {
        last = *start <= 1 ? 0 : std::min(toSize(*start) - 1, text.size());
    }
    if (last == 0) {
        return -1;
    }
    if (needle.empty()) {
        return 1;
    }
    int found = -1;
    scan(text.view(), 0, last, needle, ignoreCase, [&](std::size_t p) {
        found = static_cast<int>(p) + 1;
        return true;
    });
    return found;
}

Text replaceText(const Text& text, const Text& old, const Text& replacement, int start,
                 std::optional<int> count, bool caseSensitive) {
    const std::size_t first = start < 1 ? 0 : toSize(start) - 1;
    if (text.empty() || old.empty() || first >= text.size() || count == 0) {
        return text;
    }
    const std::string_view in = text.view();
    const std::size_t m = old.size();
    const Matcher matcher(old.view(), !caseSensitive);
    std::string out;
    out.reserve(in.size());
    std::size_t copied = 0;  // in[0, copied) is in out already
    int replaced = 0;
    std::size_t p = first;
    while (in.size() - p >= m) {
        if (!matcher.matchesAt(in.data() + p)) {
            p += charLength(in, p);
            continue;
        }
        out.append(in.substr(copied, p - copied)).append(replacement.view());
        p += m;
        copied = p;
        // A negative count is never reached, so it replaces all, like an omitted one.
        if (++replaced == count) {
            break;
        }
    }
    out.append(in.substr(copied));
    return Text(std::move(out));
}

int textToInt(const Text& text) {
    const std::string_view s = text.view();
    std::size_t i = 0;
    // The next character with full-width forms folded to ASCII; 0 for any other double-byte
    // character, which ends the number like any non-digit.
    auto next = [&]() -> unsigned char {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80 || i + 1 == s.size()) {
            i += 1;
            return b < 0x80 ? b : 0;
        }
        const auto second = static_cast<unsigned char>(s[i + 1]);
        i += 2;
        if (b == 0xA3 && second >= 0xA1 && second <= 0xFE) {
            return second - 0x80;
        }
        if (b == 0xA1) {
            switch (second) {
                case 0xA1:
                    return ' ';
                case 0xAB:
                    return '~';
                case 0xEE:
                case 0xEF:
                    return '*';
            }
        }
        return 0;
    };
    unsigned char c = 0;
    do {
        if (i == s.size()) {
            return 0;
        }
        c = next();
    } while (c == ' ' || (c >= '\t' && c <= '\r'));
    const bool negative = c == '-';
    if ((c == '-' || c == '+') && i < s.size()) {
        c = next();
    }
    // Unsigned arithmetic wraps modulo 2^32 as intended, without undefined behaviour.
    std::uint32_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        if (i == s.size()) {
            break;
        }
        c = next();
    }
    return static_cast<int>(negative ? 0u - value : value);
}

Text intToText(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Text(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// 真 and 假 in code page 936.
Text boolToText(bool value) {
    return Text(value ? "\xD5\xE6" : "\xBC\xD9");
}

Text blankText(int n) {
    return n <= 0 ? Text() : Text(std::string(toSize(n), ' '));
}

int bytesLength(const Bytes& bytes) {
    return static_cast<int>(bytes.size());
}

Bytes bytesLeft(const Bytes& bytes, int n) {
    return n <= 0 ? Bytes() : Bytes(bytes.view().substr(0, toSize(n)));
}

Bytes bytesMid(const Bytes& bytes, int start, int n) {
    const std::size_t first = start < 1 ? 0 : toSize(start) - 1;
    if (first >= bytes.size() || n <= 0) {
        return Bytes();
    }
    return Bytes(bytes.view().substr(first, toSize(n)));
}

Bytes blankBytes(int n) {
    return n <= 0 ? Bytes() : Bytes(std::string(toSize(n), '\0'));
}

Bytes textToBytes(const Text& text) {
    return Bytes(text.view());
}

Text bytesToText(const Bytes& bytes) {
    return Text(bytes.view());
}
