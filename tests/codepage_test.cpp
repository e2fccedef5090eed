#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "CodePage.h"
#include "TextOps.h"

namespace {

using namespace std::string_view_literals;

// Prints UTF-16 as code units, for failure messages.
std::string units(std::u16string_view s) {
    std::string out;
    char buffer[8];
    for (const char16_t c : s) {
        std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

// "正则 abc 真假" in code page 936.
const Text kChinese("\xD5\xFD\xD4\xF2 abc \xD5\xE6\xBC\xD9");

TEST(CodePageTest, ChineseRoundTrip) {
    EXPECT_EQ(textToUtf16(kChinese), u"正则 abc 真假");
    EXPECT_EQ(utf16ToText(u"正则 abc 真假"), kChinese);
    EXPECT_EQ(utf8ToText("正则 abc 真假"), kChinese);
    EXPECT_EQ(boolToText(true), utf8ToText("真"));
    EXPECT_TRUE(textToUtf16(Text()).empty());
    EXPECT_TRUE(utf16ToText(u"").empty());
}

TEST(CodePageTest, EveryDefinedDoubleByteCharacterRoundTrips) {
    int defined = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail), '\0'};
            const Text text(bytes);
            const std::u16string decoded = textToUtf16(text);
            ASSERT_EQ(decoded.size(), 1u) << text;
            if (decoded != u"?") {
                ++defined;
                EXPECT_EQ(utf16ToText(decoded), text) << units(decoded);
            }
        }
    }
    EXPECT_GT(defined, 21000);  // GBK defines 21886 double-byte characters
}

TEST(CodePageTest, Decoding) {
    struct Case {
        const char* text;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {"a\xD6\xD0"
         "b",
         u"a中b"},
        // glibc's code page 936 has the euro sign as the single byte 0x80.
        {"\x80"
         "a",
         u"€a"},
        // An undefined character gives one '?' and takes its second byte with it whatever that
        // byte is, so the characters after it stay in step with the text operations.
        {"\xAA\xA1"
         "a",
         u"?a"},
        {"\x81\x7F"
         "a",
         u"?a"},
        {"\xFF"
         "ab",
         u"?b"},
        {"\x81\x20\xD6\xD0", u"?中"},
        {"\xFF\xFF\xD6\xD0", u"?中"},
        // A lead byte as the last byte stands alone.
        {"a\xB0", u"a?"},
        {"\xD6\xD0\xB0", u"中?"},
    };
    for (const Case& c : cases) {
        const std::u16string actual = textToUtf16(c.text);
        EXPECT_EQ(actual, c.expected) << Text(c.text) << " gave " << units(actual);
    }
}

TEST(CodePageTest, Encoding) {
    struct Case {
        std::u16string_view utf16;
        const char* expected;
    };
    const Case cases[] = {
        {u"中文", "\xD6\xD0\xCE\xC4"},
        {u"é€", "\xA8\xA6\x80"},
        // One '?' per code point the code page lacks, a surrogate pair included.
        {u"aกb", "a?b"},
        {u"x😀y", "x?y"},
        {u"😀😀", "??"},
        {u"a\xD800"
         "b",
         "a?b"},
        {u"a\xDC00\xD800", "a??"},
        // The text ends before U+0000.
        {u"ab\0cd"sv, "ab"},
        {u"中\0文"sv, "\xD6\xD0"},
        {u"\0a"sv, ""},
        // Line breaks stay as they are unless asked for.
        {u"a\nb\rc\r\n", "a\nb\rc\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16ToText(c.utf16), Text(c.expected)) << units(c.utf16);
    }
}

TEST(CodePageTest, LineBreaksToCrLf) {
    struct Case {
        std::u16string_view utf16;
        const char* expected;
    };
    const Case cases[] = {
        {u"a\nb", "a\r\nb"},     {u"a\rb", "a\r\nb"},
        {u"a\r\nb", "a\r\nb"},   {u"\r\r\n\n", "\r\n\r\n\r\n"},
        {u"\n\r", "\r\n\r\n"},   {u"中\n文\r", "\xD6\xD0\r\n\xCE\xC4\r\n"},
        {u"a\n\0\n"sv, "a\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16ToText(c.utf16, true), Text(c.expected)) << units(c.utf16);
    }
}

// The one-pass conversion must give exactly what the round trip through the code page gives.
std::u16string roundTrip(std::u16string_view utf16, bool lineBreaksToCrLf) {
    return textToUtf16(utf16ToText(utf16, lineBreaksToCrLf));
}

TEST(CodePageTest, ThroughCodePageMatchesTheRoundTripForEveryUnit) {
    // Each unit alone, between letters (a unit must not change how its neighbours read), and
    // before a low surrogate (which pairs with a high one).
    for (std::uint32_t u = 0; u <= 0xFFFF; ++u) {
        const auto c = static_cast<char16_t>(u);
        const char16_t alone[] = {c};
        const char16_t between[] = {u'a', c, u'b'};
        const char16_t beforeLow[] = {c, 0xDC00, u'z'};
        for (const std::u16string_view s :
             {std::u16string_view(alone, 1), std::u16string_view(between, 3),
              std::u16string_view(beforeLow, 3)}) {
            for (const bool crlf : {false, true}) {
                const std::u16string expected = roundTrip(s, crlf);
                const std::u16string actual = utf16ThroughCodePage(s, crlf);
                ASSERT_EQ(actual, expected) << units(s) << (crlf ? "with CR LF" : "");
            }
        }
    }
}

TEST(CodePageTest, ThroughCodePageMatchesTheRoundTripForMixedTexts) {
    const std::u16string_view cases[] = {
        u"",
        u"正则 abc 真假 é€ กข",
        u"x😀y😀😀\xD800\xDC00\xDBFF\xDFFF",
        // Lone and reversed surrogates, at the ends too.
        u"\xDC00"
        u"a\xD800",
        u"\xDC00\xD800\xD800\xDC00\xD800",
        // Line breaks in every combination, and the end at U+0000.
        u"a\nb\rc\r\n\n\r\r\r\n中\n",
        u"\r",
        u"\n",
        u"ab\0\ncd"sv,
        u"\0"sv,
        u"中\r\0文"sv,
    };
    for (const std::u16string_view s : cases) {
        for (const bool crlf : {false, true}) {
            EXPECT_EQ(utf16ThroughCodePage(s, crlf), roundTrip(s, crlf))
                << units(s) << (crlf ? "with CR LF" : "");
        }
    }

    // A long generated text of every kind of unit, pairs and line breaks included.
    std::u16string mixed;
    std::uint32_t seed = 1;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = seed >> 8;
        switch (r % 6) {
            case 0:
                mixed += static_cast<char16_t>(0x20 + r % 0x5F);
                break;
            case 1:
                mixed += static_cast<char16_t>(0x4E00 + r % 0x5000);
                break;
            case 2:
                mixed += static_cast<char16_t>(r % 0x10000 == 0 ? 1 : r % 0x10000);
                break;
            case 3:
                mixed += r % 2 ? u"\r\n" : r % 3 ? u"\n" : u"\r";
                break;
            case 4:
                mixed += u"\xD83D\xDE00";
                break;
            default:
                mixed += static_cast<char16_t>(0xD800 + r % 0x800);
                break;
        }
    }
    for (const bool crlf : {false, true}) {
        // The first difference, not a diff of two long texts, on failure.
        const std::u16string expected = roundTrip(mixed, crlf);
        const std::u16string actual = utf16ThroughCodePage(mixed, crlf);
        const auto [e, a] =
            std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
        EXPECT_TRUE(e == expected.end() && a == actual.end())
            << "first difference at unit " << (e - expected.begin()) << (crlf ? " with CR LF" : "");
    }
}

// Well-formedness against its definition, unit by unit: a surrogate placed at every offset of
// texts longer than one block of the fast scan, so that pairs cut by a block's end are met.
bool wellFormedByDefinition(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            ++i;
        } else if (s[i] >= 0xD800 && s[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

TEST(CodePageTest, WellFormedUtf16) {
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const std::u16string_view pieces[] = {
        std::u16string_view(&high, 1),
        std::u16string_view(&low, 1),
        u"\U0001F600",            // a pair
        u"\U0001F600\U0001F600",  // two pairs
        u"\xD7FF\xE000\xFFFF",    // next to the surrogates
    };
    EXPECT_TRUE(isWellFormedUtf16(u""));
    for (const std::u16string_view piece : pieces) {
        for (std::size_t length : {1u, 255u, 256u, 257u, 600u}) {
            for (std::size_t at = 0; at + piece.size() <= length; ++at) {
                std::u16string s(length, u'a');
                s.replace(at, piece.size(), piece);
                ASSERT_EQ(isWellFormedUtf16(s), wellFormedByDefinition(s))
                    << units(piece) << "at " << at << " of " << length;
            }
        }
    }
    // A high surrogate ending one block, followed by one that is not low.
    std::u16string s(512, u'a');
    s[255] = high;
    s[256] = high;
    EXPECT_FALSE(isWellFormedUtf16(s));
}

TEST(CodePageTest, Utf8ToText) {
    struct Case {
        std::string_view utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"中文 a", "\xD6\xD0\xCE\xC4 a"},
        // A byte-order mark is kept, and the code page lacks it.
        {"\xEF\xBB\xBF"
         "a",
         "?a"},
        {"😀", "?"},
        // Ill-formed UTF-8: one '?' per maximal ill-formed part.
        {"\xE4\xB8"
         "x",
         "?x"},
        {"\x80\xBF", "??"},
        {"\xC0\xAF", "??"},
        {"\xED\xA0\x80", "???"},
        {"\xF4\x90\x80\x80", "????"},
        {"\xFE"
         "a",
         "?a"},
        {"\xE4\xB8", "?"},
        // A zero byte ends the text.
        {"a\0b"sv, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToText(c.utf8), Text(c.expected)) << Text(c.utf8);
    }
}

}  // namespace
