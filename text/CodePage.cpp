#include "CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kCodePage = "CP936";

// An iconv descriptor holds conversion state, so it cannot be shared between threads; each thread
// keeps one per direction because opening one costs more than converting a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts from in until the input is used up or iconv stops; advances in and out past what
    // it converted. Returns 0 when all input was converted, else the errno value iconv gave.
    int convert(const char*& in, std::size_t inBytes, char*& out, std::size_t outBytes) {
        if (!valid()) {
            return EBADF;
        }
        char* inPos = const_cast<char*>(in);
        const std::size_t result = iconv(cd_, &inPos, &inBytes, &out, &outBytes);
        in = inPos;
        return result == static_cast<std::size_t>(-1) ? errno : 0;
    }

private:
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t cd_;
};

Converter& decoder() {
    thread_local Converter converter(kUtf16, kCodePage);
    return converter;
}

Converter& encoder() {
    thread_local Converter converter(kCodePage, kUtf16);
    return converter;
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A call of iconv costs about as much as converting a few dozen characters, so the run handed to
// it goes on over ASCII stretches shorter than this; longer ones are copied without it.
#ifndef K
#define K 16
#endif
constexpr int kAsciiStretch = K;

// The end of the run that begins at p (a unit of 0x80 or more): the end of its last unit of 0x80
// or more before an ASCII stretch of kAsciiStretch units, a unit for which stop() holds, or the
// end.
template <class Unit, class Stop>
const Unit* runEnd(const Unit* p, const Unit* end, Stop stop) {
    const Unit* last = p;
    int ascii = 0;
    for (; p != end; ++p) {
        if (*p >= 0x80) {
            last = p + 1;
            ascii = 0;
        } else if (stop(*p) || ++ascii == kAsciiStretch) {
            break;
        }
    }
    return last;
}

struct Decoded {
    const unsigned char* in;
    char16_t* out;
};

// Decodes from p up to runEnd, or one byte beyond it when the run ends with a lead byte.
Decoded decodeRun(const unsigned char* p, const unsigned char* runEnd, const unsigned char* textEnd,
                  char16_t* out) {
    Converter& converter = decoder();
    while (p < runEnd) {
        const char* in = reinterpret_cast<const char*>(p);
        char* o = reinterpret_cast<char*>(out);
        // Room for one unit per byte, which is all a double-byte code page can give.
        const int error = converter.convert(in, static_cast<std::size_t>(runEnd - p), o,
                                            static_cast<std::size_t>(runEnd - p) * 2);
        p = reinterpret_cast<const unsigned char*>(in);
        out = reinterpret_cast<char16_t*>(o);
        if (error == 0) {
            break;
        }
        if (error == EINVAL && runEnd != textEnd) {
            ++runEnd;  // the trail byte is the first byte after the run
            continue;
        }
        // Skip the undefined character as the text operations count it, so that the rest of the
        // text stays in step with them.
        *out++ = u'?';
        p += (*p >= 0x80 && textEnd - p >= 2) ? 2 : 1;
    }
    return {p, out};
}

// Encodes the units from p up to runEnd.
char* encodeRun(const char16_t* p, const char16_t* runEnd, char* out) {
    Converter& converter = encoder();
    while (p < runEnd) {
        const char* in = reinterpret_cast<const char*>(p);
        // Room for two bytes per unit, the most the code page needs.
        const int error = converter.convert(in, static_cast<std::size_t>(runEnd - p) * 2, out,
                                            static_cast<std::size_t>(runEnd - p) * 2);
        p = reinterpret_cast<const char16_t*>(in);
        if (error == 0) {
            break;
        }
        *out++ = '?';
        p += (isHighSurrogate(*p) && runEnd - p >= 2 && isLowSurrogate(p[1])) ? 2 : 1;
    }
    return out;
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

}  // namespace

std::u16string textToUtf16(const Text& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    // Every character, of one byte or two, gives at most one unit.
    std::u16string result(text.size(), u'\0');
    char16_t* out = result.data();
    while (p != end) {
        while (p != end && *p < 0x80) {
            *out++ = *p++;
        }
        if (p != end) {
            const Decoded d =
                decodeRun(p, runEnd(p, end, [](unsigned char) { return false; }), end, out);
            p = d.in;
            out = d.out;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return result;
}

Text utf16ToText(std::u16string_view utf16, bool lineBreaksToCrLf) {
    const char16_t* p = utf16.data();
    const char16_t* const end = p + utf16.size();
    // A unit gives at most two bytes: a double-byte character, or CR LF for a line break.
    std::string result(utf16.size() * 2, '\0');
    char* out = result.data();
    const auto stop = [lineBreaksToCrLf](char16_t c) {
        return c == 0 || (lineBreaksToCrLf && (c == u'\r' || c == u'\n'));
    };
    while (p != end) {
        while (p != end && *p < 0x80 && !stop(*p)) {
            *out++ = static_cast<char>(*p++);
        }
        if (p == end || *p == 0) {
            break;
        }
        if (*p >= 0x80) {
            const char16_t* const e = runEnd(p, end, stop);
            out = encodeRun(p, e, out);
            p = e;
        } else {
            *out++ = '\r';
            *out++ = '\n';
            p += (*p == u'\r' && end - p >= 2 && p[1] == u'\n') ? 2 : 1;
        }
    }
    result.resize(static_cast<std::size_t>(out - result.data()));
    return Text(std::move(result));
}

Text utf8ToText(std::string_view utf8) {
    return utf16ToText(decodeUtf8(utf8));
}
