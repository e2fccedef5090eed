#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kCodePage = "CP936";

// Converts all of in with one iconv call; returns the number of bytes written to out, or 0 when
// iconv does not take the whole input.
std::size_t convertAll(iconv_t cd, const void* in, std::size_t inBytes, char (&out)[8]) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPos = static_cast<char*>(const_cast<void*>(in));
    char* outPos = out;
    std::size_t outBytes = sizeof out;
    const std::size_t result = iconv(cd, &inPos, &inBytes, &outPos, &outBytes);
    return result == static_cast<std::size_t>(-1) || inBytes != 0
               ? 0
               : static_cast<std::size_t>(outPos - out);
}

// The code page's mapping, read from iconv once per process (a few milliseconds). Looking
// characters up costs a third to a half of what iconv itself takes over a large text (measured
// on 10 MB texts, ASCII to Chinese), and unlike an iconv descriptor the tables can be shared by
// all threads.
struct Tables {
    // For a byte of 0x80 or more that is a character by itself (glibc: 0x80, the euro sign): its
    // unit, else 0.
    char16_t single[0x80] = {};
    // Indexed by (lead - 0x80) * 256 + trail: the unit, or 0 when the pair is undefined.
    std::vector<char16_t> pair = std::vector<char16_t>(0x8000);
    // Indexed by a unit of 0x80 or more: 0 when the code page lacks it, the byte for a single-byte
    // character, else lead * 256 + trail.
    std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000);
    // Indexed by a unit of 0x80 or more: the unit that encoding it and decoding the result gives
    // ('?' for a unit the code page lacks and for every surrogate).
    std::vector<char16_t> through = std::vector<char16_t>(0x10000);
};

// Decoding the bytes that encoding c gave, as textToUtf16 reads them.
char16_t decodeEncoded(const Tables& t, std::uint16_t code) {
    if (code >= 0x100) {
        const char16_t c = t.pair[((code >> 8) - 0x80) << 8 | (code & 0xFF)];
        return c != 0 ? c : u'?';
    }
    if (code >= 0x80) {
        return t.single[code - 0x80] != 0 ? t.single[code - 0x80] : u'?';
    }
    return code != 0 ? static_cast<char16_t>(code) : u'?';
}

Tables readTables() {
    Tables tables;
    char out[8];
    const auto unit = [&out] {
        char16_t u;
        std::memcpy(&u, out, sizeof u);
        return u;
    };
    if (const iconv_t cd = iconv_open(kUtf16, kCodePage); cd != reinterpret_cast<iconv_t>(-1)) {
        for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
            const char bytes[] = {static_cast<char>(lead), 0};
            if (convertAll(cd, bytes, 1, out) == 2) {
                tables.single[lead - 0x80] = unit();
            }
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (convertAll(cd, pair, 2, out) == 2) {
                    tables.pair[(lead - 0x80) << 8 | trail] = unit();
                }
            }
        }
        iconv_close(cd);
    }
    if (const iconv_t cd = iconv_open(kCodePage, kUtf16); cd != reinterpret_cast<iconv_t>(-1)) {
        for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                continue;
            }
            const auto u = static_cast<char16_t>(c);
            const std::size_t n = convertAll(cd, &u, sizeof u, out);
            const auto byte = [&out](int i) { return static_cast<unsigned char>(out[i]); };
            if (n == 1) {
                tables.encode[c] = byte(0);
            } else if (n == 2) {
                tables.encode[c] = static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
            }
        }
        iconv_close(cd);
    }
    for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c) {
        tables.through[c] = decodeEncoded(tables, tables.encode[c]);
    }
    return tables;
}

const Tables& tables() {
    static const Tables instance = readTables();
    return instance;
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Appends one code point as UTF-16.
void appendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// UTF-8 to UTF-16 up to the first zero byte. An ill-formed sequence becomes one '?' per maximal
// subpart (the longest prefix that could begin a well-formed sequence), as most decoders do.
std::u16string decodeUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    while (p != end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (lead == 0) {
                break;
            }
            out.push_back(lead);
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
        }
        ++p;
        int taken = 1;
        while (taken < length && p != end && *p >= low && *p <= high) {
            c = (c << 6) | (*p & 0x3F);
            ++p;
            ++taken;
            low = 0x80;
            high = 0xBF;
        }
        if (length != 0 && taken == length) {
            appendCodePoint(out, c);
        } else {
            out.push_back(u'?');
        }
    }
    return out;
}

// The buffers above are sized for the worst case, up to twice what a text needs; a converted
// text often lives as long as its results, so give back a large spare part (one copy, ~1 ms/10 MB).
template <class String>
void releaseSpare(String& s) {
    if (s.capacity() - s.size() > s.size() / 8 + 4096) {
        s.shrink_to_fit();
    }
}

// Reads utf16 as both encodings do: up to the first U+0000, with every line break as CR LF when
// lineBreaksToCrLf. ascii gets each unit below 0x80 (both units of CR LF), other each unit from
// 0x80 on; a surrogate pair reaches other as its high unit alone, since nothing beyond the Basic
// Multilingual Plane is in the code page and the pair becomes one '?'.
template <class Ascii, class Other>
void readUtf16(std::u16string_view utf16, bool lineBreaksToCrLf, Ascii ascii, Other other) {
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();
    while (p != end) {
        const char16_t c = *p++;
        if (c >= 0x80) {
            if (isHighSurrogate(c) && p != end && isLowSurrogate(*p)) {
                ++p;
            }
            other(c);
        } else if (c == 0) {
            break;
        } else if (lineBreaksToCrLf && (c == u'\r' || c == u'\n')) {
            ascii(u'\r');
            ascii(u'\n');
            if (c == u'\r' && p != end && *p == u'\n') {
                ++p;
            }
        } else {
            ascii(c);
        }
    }
}

}  // namespace

std::u16string textToUtf16(const Text& text) {
    const Tables& t = tables();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    // Every character, of one byte or two, gives one unit.
    std::u16string result(text.size(), u'\0');
    char16_t* out = result.data();
    while (p != end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
        } else if (const char16_t single = t.single[b - 0x80]; single != 0) {
            *out++ = single;
            ++p;
        } else if (end - p >= 2) {
            const char16_t c = t.pair[(b - 0x80) << 8 | p[1]];
            *out++ = c != 0 ? c : u'?';
            p += 2;
        } else {
            *out++ = u'?';
            ++p;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    releaseSpare(result);
    return result;
}

Text utf16ToText(std::u16string_view utf16, bool lineBreaksToCrLf) {
    const Tables& t = tables();
    // A unit gives at most two bytes: a double-byte character, or CR LF for a line break.
    std::string result(utf16.size() * 2, '\0');
    char* out = result.data();
    readUtf16(
        utf16, lineBreaksToCrLf, [&out](char16_t c) { *out++ = static_cast<char>(c); },
        [&out, &t](char16_t c) {
            if (const std::uint16_t code = t.encode[c]; code >= 0x100) {
                *out++ = static_cast<char>(code >> 8);
                *out++ = static_cast<char>(code & 0xFF);
            } else {
                *out++ = code != 0 ? static_cast<char>(code) : '?';
            }
        });
    result.resize(static_cast<std::size_t>(out - result.data()));
    releaseSpare(result);
    return Text(std::move(result));
}

std::u16string utf16ThroughCodePage(std::u16string_view utf16, bool lineBreaksToCrLf) {
    const Tables& t = tables();
    const char16_t* const p = utf16.data();
    const char16_t* const end = p + utf16.size();
    // Sized from the input so that a large text is neither reallocated nor shrunk afterwards: a
    // line break that is not CR LF already grows by one unit; a surrogate pair shrinks by one.
    std::size_t size = utf16.size();
    if (lineBreaksToCrLf) {
        for (const char16_t* q = p; q != end; ++q) {
            if (*q == u'\n' ? q == p || q[-1] != u'\r'
                            : *q == u'\r' && (q + 1 == end || q[1] != u'\n')) {
                ++size;
            }
        }
    }
    std::u16string result(size, u'\0');
    char16_t* out = result.data();
    readUtf16(
        utf16, lineBreaksToCrLf, [&out](char16_t c) { *out++ = c; },
        [&out, &t](char16_t c) { *out++ = t.through[c]; });
    result.resize(static_cast<std::size_t>(out - result.data()));
    releaseSpare(result);  // only after a U+0000 early in the text
    return result;
}

Text utf8ToText(std::string_view utf8) {
    return utf16ToText(decodeUtf8(utf8));
}

std::u16string utf8ThroughCodePage(std::string_view utf8) {
    return utf16ThroughCodePage(decodeUtf8(utf8));
}

bool isWellFormedUtf16(std::u16string_view utf16) {
    // Blocks without a surrogate are skipped with a test that has no branch per unit, so the
    // compiler can run it on several units at once; only a block with a surrogate is read unit by
    // unit.
    constexpr std::size_t kBlock = 256;
    const std::size_t n = utf16.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t blockEnd = std::min(n, i + kBlock);
        unsigned surrogates = 0;
        for (std::size_t j = i; j < blockEnd; ++j) {
            surrogates |= static_cast<unsigned>((utf16[j] & 0xF800u) == 0xD800u);
        }
        if (surrogates == 0) {
            i = blockEnd;
            continue;
        }
        for (; i < blockEnd; ++i) {
            const char16_t c = utf16[i];
            if ((c & 0xF800u) != 0xD800u) {
                continue;
            }
            if (c >= 0xDC00 || i + 1 >= n || (utf16[i + 1] & 0xFC00u) != 0xDC00u) {
                return false;
            }
            ++i;  // the low surrogate, which may open the next block
        }
    }
    return true;
}
