#pragma once

#include <bit>

#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Scans of whole pages for line breaks, eight units a step where the processor allows it: a
// loaded page of hundreds of megabytes goes through each of them once.
namespace TextScan {

// Calls found(offset) for each LF of text, in ascending order.
template <class Found>
void forEachLf(QStringView text, Found found) {
    const char16_t* const s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        // Two mask bits per matching unit.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(a, lf))) |
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(b, lf))) << 16;
        while (mask != 0) {
            const int bit = std::countr_zero(mask);
            found(i + bit / 2);
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == u'\n') {
            found(i);
        }
    }
}

inline qsizetype countLf(QStringView text) {
    qsizetype count = 0;
    forEachLf(text, [&count](qsizetype) { ++count; });
    return count;
}

// Whether text holds a CR or U+2029, the line breaks that are stored as LF.
inline bool holdsOtherBreaks(QStringView text) {
    const char16_t* const s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i ps = _mm_set1_epi16(static_cast<short>(0x2029));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, ps))) != 0) {
            return true;
        }
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == u'\r' || s[i] == u'\u2029') {
            return true;
        }
    }
    return false;
}

}  // namespace TextScan
