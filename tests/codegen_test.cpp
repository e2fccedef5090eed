/*
 * Tests the snippet generator and replaceMany with gtest. The expected snippets are UTF-8
 * templates converted into Text, with only the 创建 line's arguments varying per case, and one test
 * also compares raw code page 936 bytes. replaceMany is checked case by case against a table of
 * inputs and expected results.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "SnippetGenerator.h"
#include "TextOps.h"

namespace {

// Converts a UTF-8 literal with utf8ToText, so the expectations can be written readably.
Text gbk(std::string_view utf8) {
    return utf8ToText(utf8);
}

// The expected snippets, line by line, with the arguments of the 创建 line given by each test.
Text singleLineSnippet(std::string_view createArgs) {
    // Unlike the multi-line template, this one declares the searched text as a local and assigns
    // it a placeholder before creating the regex.
    return gbk(std::string(".版本 2\r\n"
                           "\r\n"
                           ".子程序 正则匹配, , , 此代码由Ravok正则生成\r\n"
                           ".局部变量 被搜索的文本, 文本型\r\n"
                           ".局部变量 正则, 正则表达式类, , , jy模块的正则表达式类\r\n"
                           ".局部变量 i, 整数型, , , 计次变量\r\n"
                           "\r\n"
                           "被搜索的文本 ＝ <被搜索的文本>\r\n"
                           "正则.创建 (") +
               std::string(createArgs) +
               ")\r\n"
               ".计次循环首 (正则.取匹配数量 (), i)\r\n"
               "    输出调试文本 (到文本 (i) ＋ 正则.取子匹配文本 (i, 1, ))\r\n"
               ".计次循环尾 ()\r\n");
}

// Has no searched-text local and no assignment, so the regex is created straight from the
// placeholder name.
Text multiLineSnippet(std::string_view createArgs) {
    return gbk(std::string(".版本 2\r\n"
                           "\r\n"
                           ".子程序 正则匹配, , , 此代码由Ravok正则生成\r\n"
                           ".局部变量 正则, 正则表达式类, , , 正则表达式类\r\n"
                           ".局部变量 i, 整数型, , , 计次变量\r\n"
                           "\r\n"
                           "正则.创建 (") +
               std::string(createArgs) +
               ")\r\n"
               ".计次循环首 (正则.取匹配数量 (), i)\r\n"
               "    输出调试文本 (到文本 (i) ＋ 正则.取子匹配文本 (i, 1, ))\r\n"
               ".计次循环尾 ()\r\n");
}

constexpr std::string_view kPlaceholderArgs =
    "正则表达式文本, 被搜索的文本, 是否区分大小写, 真, 真, 是否替换引号";

// The expected snippets above are the templates themselves once the placeholders are put back.
TEST(SnippetTemplates, HaveTheirExactByteLengths) {
    EXPECT_EQ(textLength(singleLineSnippet(kPlaceholderArgs)), 407);
    EXPECT_EQ(textLength(multiLineSnippet(kPlaceholderArgs)), 335);
}

// Written as raw code page 936 bytes, so that this holds even if the UTF-8 conversion used by the
// other tests were wrong in the same way as the generator's.
TEST(SnippetTemplates, AreCodePage936Bytes) {
    // The header line as raw bytes; it must appear in both generated snippets.
    const Text header(
        ".\xD7\xD3\xB3\xCC\xD0\xF2 \xD5\xFD\xD4\xF2\xC6\xA5\xC5\xE4, , , "
        "\xB4\xCB\xB4\xFA\xC2\xEB\xD3\xC9Ravok\xD5\xFD\xD4\xF2\xC9\xFA\xB3\xC9\r\n");
    const Text fullWidthEquals("\xA3\xBD");
    const Text fullWidthPlus("\xA3\xAB");

    // A source without CR LF picks the single-line template, and one with CR LF picks the
    // multi-line one.
    const Text single = generateSnippet(Text("x"), Text("a"), false).code;
    const Text multi = generateSnippet(Text("x\r\ny"), Text("a"), false).code;
    for (const Text& code : {single, multi}) {
        EXPECT_NE(findText(code, header), -1) << code;
        EXPECT_NE(findText(code, fullWidthPlus), -1) << code;
        // Each snippet must end in CR LF.
        EXPECT_EQ(midText(code, textLength(code) - 1, 2), Text("\r\n")) << code;
    }
    // Only the single-line template has the assignment line, where the full-width equals sign
    // appears.
    EXPECT_NE(findText(single, fullWidthEquals), -1) << single;
}

// One generateSnippet call and what it must give back: the snippet, the possibly rewritten pattern
// and whether a quote was found.
struct SnippetCase {
    const char* name;
    std::string_view source;
    std::string_view pattern;
    bool caseSensitive;
    bool multiLine;               // template B expected
    std::string_view createArgs;  // expected arguments of the 创建 line
    std::string_view newPattern;  // expected pattern editor text afterwards
    bool quoteFound;
};

// In every case the last 创建 argument is 真 exactly when quoteFound is true, and each double quote
// becomes #引号 in both the snippet and the pattern; a pattern already rewritten holds no quote, so
// it reports none found.
constexpr SnippetCase kSnippetCases[] = {
    // Choice of template: only CR LF in the source makes it multi-line.
    {"single-line source, case off", "abc 123", R"(\d+)", false, false,
     R"("\d+", 被搜索的文本, 假, 真, 真, 假)", R"(\d+)", false},
    {"single-line source, case on", "abc 123", R"(\d+)", true, false,
     R"("\d+", 被搜索的文本, 真, 真, 真, 假)", R"(\d+)", false},
    {"two-line source, case on", "abc\r\n123", R"(\d+)", true, true,
     R"("\d+", 被搜索的文本, 真, 真, 真, 假)", R"(\d+)", false},
    {"two-line source, case off", "abc\r\n123", R"(\d+)", false, true,
     R"("\d+", 被搜索的文本, 假, 真, 真, 假)", R"(\d+)", false},
    {"empty source", "", R"(\d+)", false, false, R"("\d+", 被搜索的文本, 假, 真, 真, 假)", R"(\d+)",
     false},
    {"bare LF is not a line break", "abc\n123", R"(\d+)", false, false,
     R"("\d+", 被搜索的文本, 假, 真, 真, 假)", R"(\d+)", false},

    // The pattern and its double quotes.
    {"empty pattern", "abc", "", false, false, R"("", 被搜索的文本, 假, 真, 真, 假)", "", false},
    {"double quote is rewritten", "abc", R"(a"b)", false, false,
     R"("a#引号b", 被搜索的文本, 假, 真, 真, 真)", "a#引号b", true},
    {"every double quote is rewritten", "abc\r\ndef", R"("a"")", true, true,
     R"("#引号a#引号#引号", 被搜索的文本, 真, 真, 真, 真)", "#引号a#引号#引号", true},
    {"second click after the rewrite", "abc", "a#引号b", false, false,
     R"("a#引号b", 被搜索的文本, 假, 真, 真, 假)", "a#引号b", false},

    // Placeholder names inside the pattern stay as typed.
    {"pattern holds the quote option name", "abc", "是否替换引号", false, false,
     R"("是否替换引号", 被搜索的文本, 假, 真, 真, 假)", "是否替换引号", false},
    {"pattern holds the case option name", "abc", "是否区分大小写", true, false,
     R"("是否区分大小写", 被搜索的文本, 真, 真, 真, 假)", "是否区分大小写", false},
    {"pattern holds the pattern placeholder", "abc", "正则表达式文本", false, false,
     R"("正则表达式文本", 被搜索的文本, 假, 真, 真, 假)", "正则表达式文本", false},
    {"all three names, multi-line", "a\r\nb", "正则表达式文本|是否区分大小写|是否替换引号", true,
     true, R"("正则表达式文本|是否区分大小写|是否替换引号", 被搜索的文本, 真, 真, 真, 假)",
     "正则表达式文本|是否区分大小写|是否替换引号", false},
    {"names next to a rewritten quote", "abc", R"("是否替换引号")", false, false,
     R"("#引号是否替换引号#引号", 被搜索的文本, 假, 真, 真, 真)", "#引号是否替换引号#引号", true},
};

// Runs every case under its own trace name, so a failure names the case.
TEST(GenerateSnippet, FillsTheTemplate) {
    for (const SnippetCase& c : kSnippetCases) {
        SCOPED_TRACE(c.name);
        const GeneratedSnippet got =
            generateSnippet(gbk(c.source), gbk(c.pattern), c.caseSensitive);
        const Text expected =
            c.multiLine ? multiLineSnippet(c.createArgs) : singleLineSnippet(c.createArgs);
        EXPECT_EQ(got.code, expected);
        EXPECT_EQ(got.pattern, gbk(c.newPattern));
        EXPECT_EQ(got.quoteFound, c.quoteFound);
    }
}

// pairs holds up to five old and new texts; entries left out are null and reach replaceMany as a
// default Text.
struct ReplaceManyCase {
    const char* name;
    const char* text;
    std::optional<int> count;
    std::optional<int> start;
    bool caseSensitive;
    std::array<const char*, 10> pairs;  // old1, new1, ..., old5, new5
    const char* expected;
};

// Start is a 1-based byte position applied to every pair: "abab" from 2 gives "abxb" after a→x and
// "ayxy" after b→y. With count 1, "aabb" becomes "xabb" and then "xayb".
const ReplaceManyCase kReplaceManyCases[] = {
    // Pairs apply in order, each to the result of the one before.
    {"chained pairs", "abc", {}, {}, false, {"a", "b", "b", "c"}, "ccc"},
    {"all five pairs",
     "abcde",
     {},
     {},
     false,
     {"a", "1", "b", "2", "c", "3", "d", "4", "e", "5"},
     "12345"},
    {"empty old changes nothing", "abc", {}, {}, false, {"", "x"}, "abc"},
    {"empty old does not stop later pairs", "abc", {}, {}, false, {"", "x", "b", "y"}, "ayc"},
    {"omitted new deletes", "abcb", {}, {}, false, {"b"}, "ac"},

    // Start: 0 and omitted both mean the first byte.
    {"start omitted", "abab", {}, {}, false, {"a", "x"}, "xbxb"},
    {"start 0", "abab", {}, 0, false, {"a", "x"}, "xbxb"},
    {"start 1", "abab", {}, 1, false, {"a", "x"}, "xbxb"},
    {"start 2 for every pair", "abab", {}, 2, false, {"a", "x", "b", "y"}, "ayxy"},

    // Count applies to each pair separately.
    {"count 1", "aabb", 1, {}, false, {"a", "x", "b", "y"}, "xayb"},
    {"count 0", "aabb", 0, {}, false, {"a", "x", "b", "y"}, "aabb"},

    // Case flag.
    {"case ignored", "ABC", {}, {}, false, {"abc", "x"}, "x"},
    {"case respected", "ABC", {}, {}, true, {"abc", "x", "B", "y"}, "AyC"},
};

// Each case's pairs go to replaceMany as ten separate arguments: "chained pairs" turns "abc" into
// "bbc" with a→b and then into "ccc" with b→c.
TEST(ReplaceMany, AppliesEachPairInTurn) {
    for (const ReplaceManyCase& c : kReplaceManyCases) {
        SCOPED_TRACE(c.name);
        auto arg = [&c](std::size_t i) { return c.pairs[i] ? Text(c.pairs[i]) : Text(); };
        EXPECT_EQ(replaceMany(Text(c.text), c.count, c.start, c.caseSensitive, arg(0), arg(1),
                              arg(2), arg(3), arg(4), arg(5), arg(6), arg(7), arg(8), arg(9)),
                  Text(c.expected));
    }
}

}  // namespace
