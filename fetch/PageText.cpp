#include "PageText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "CodePage.h"
#include "Text.h"

namespace {

constexpr std::size_t kSlice = 1 << 20;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The end of the UTF-8 slice that starts at from: at most kSlice bytes on, before a byte that no
// sequence started earlier can take (a UTF-8 sequence takes at most three bytes after its lead,
// and only continuation bytes), so each slice decodes as it would within the whole.
std::size_t utf8SliceEnd(std::string_view bytes, std::size_t from) {
    std::size_t end = std::min(bytes.size(), from + kSlice);
    if (end == bytes.size()) {
        return end;
    }
    for (std::size_t back = 0; back < 4 && end - back > from; ++back) {
        if (!isContinuation(static_cast<unsigned char>(bytes[end - back]))) {
            return end - back;
        }
    }
    return end + 1;  // four continuation bytes: none of them can reach past the last
}

// The same for code page 936, read as textToUtf16 reads it: a byte from 0x81 on takes the next
// byte with it, whatever it is, so the characters are counted from the slice's start.
std::size_t codePageSliceEnd(std::string_view bytes, std::size_t from) {
    const std::size_t target = std::min(bytes.size(), from + kSlice);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = from;
    while (i < target) {
        i += p[i] > 0x80 ? 2 : 1;
    }
    return std::min(i, bytes.size());
}

// Appends units to out at *written, line breaks as LF, noting each LF; *pendingCr carries a CR
// that ended the slice before, whose LF may open this one.
void appendNormalised(std::u16string_view units, QString& out, qsizetype* written,
                      std::vector<int>& lineBreaks, bool* pendingCr) {
    char16_t* const dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype w = *written;
    bool cr = *pendingCr;
    for (const char16_t c : units) {
        if (c == u'\n' && cr) {
            cr = false;
            continue;  // the LF of a CR LF, whose CR was written as LF
        }
        cr = c == u'\r';
        if (c == u'\n' || c == u'\r' || c == u'\u2029') {
            lineBreaks.push_back(static_cast<int>(w));
            dst[w++] = u'\n';
        } else {
            dst[w++] = c;
        }
    }
    *written = w;
    *pendingCr = cr;
}

}  // namespace

std::optional<PageText> pageText(std::string bytes, bool decodeUtf8, const std::stop_token& stop) {
    try {
        if (const std::size_t zero = bytes.find('\0'); zero != std::string::npos) {
            bytes.resize(zero);
        }
        const std::string_view all(bytes);
        PageText page;
        // Either reading gives at most one unit a byte.
        page.text = QString(static_cast<qsizetype>(all.size()), Qt::Uninitialized);
        // CR and LF bytes are never part of a longer UTF-8 character; in code page 936 they may
        // be the second byte of one, so this is an upper bound.
        page.lineBreaks.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n') +
                                                         std::count(all.begin(), all.end(), '\r')));
        qsizetype written = 0;
        bool pendingCr = false;
        for (std::size_t from = 0; from < all.size();) {
            if (stop.stop_requested()) {
                return std::nullopt;
            }
            const std::size_t end =
                decodeUtf8 ? utf8SliceEnd(all, from) : codePageSliceEnd(all, from);
            const std::string_view slice = all.substr(from, end - from);
            const std::u16string units =
                decodeUtf8 ? utf8ThroughCodePage(slice) : textToUtf16(Text(slice));
            appendNormalised(units, page.text, &written, page.lineBreaks, &pendingCr);
            from = end;
        }
        std::string().swap(bytes);
        page.text.resize(written);  // within the capacity: nothing is moved
        return page;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
