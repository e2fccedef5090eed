#include <gtest/gtest.h>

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
