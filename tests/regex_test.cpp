#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CodePage.h"
#include "PatternCharacters.h"
#include "RegexClass.h"

namespace {

using Kind = RegexFailure::Kind;

// Test texts are written in UTF-16 and handed over in code page 936.
Text gbk(std::u16string_view s) {
    return utf16ToText(s);
}

// The optional arguments of 创建; omitted unless set.
struct Options {
    std::optional<bool> caseSensitive = std::nullopt;
    std::optional<bool> multiline = std::nullopt;
    std::optional<bool> global = std::nullopt;
    std::optional<bool> quotes = std::nullopt;
};

bool create(正则表达式类& re, std::u16string_view pattern, std::u16string_view subject,
            const Options& o = {}) {
    return re.创建(gbk(pattern), gbk(subject), o.caseSensitive, o.multiline, o.global, o.quotes);
}

// Each expected match: its text, then the text of every capture group.
using Rows = std::vector<std::vector<std::u16string>>;

struct MatchCase {
    std::u16string pattern;
    std::u16string subject;
    Options options;
    Rows rows;
};

const std::vector<MatchCase> kMatchCases = {
    // Literal text; matching ignores case unless told otherwise.
    {u"abc", u"xABCx abc", {}, {{u"ABC"}, {u"abc"}}},
    {u"abc", u"xABCx abc", {.caseSensitive = false}, {{u"ABC"}, {u"abc"}}},
    {u"abc", u"xABCx abc", {.caseSensitive = true}, {{u"abc"}}},
    {u"abc", u"xyz", {}, {}},

    // The quote marker stands for a double quote only when asked.
    {u"a#引号b", u"a\"b a#引号b", {.quotes = true}, {{u"a\"b"}}},
    {u"a#引号b", u"a\"b a#引号b", {.quotes = false}, {{u"a#引号b"}}},
    {u"a#引号b", u"a\"b a#引号b", {}, {{u"a#引号b"}}},
    {u"#引号(\\w+)#引号",
     u"x=\"1\" y=\"22\"",
     {.quotes = true},
     {{u"\"1\"", u"1"}, {u"\"22\"", u"22"}}},

    // "." never matches CR or LF; CR LF, CR and LF each end a line, CR LF as one line break
    // ("^" and "$" never match between its CR and LF, as they would in JavaScript).
    {u"a.b", u"a\r\nb a\rb a\nb a b", {}, {{u"a b"}}},
    {u"^", u"a\r\n", {}, {{u""}, {u""}}},
    {u"$", u"a\r\n", {}, {{u""}, {u""}}},
    {u"^.*$", u"ab\r\ncd\r\n", {}, {{u"ab"}, {u"cd"}, {u""}}},
    {u".+", u"ab\r\ncd\n\ref", {}, {{u"ab"}, {u"cd"}, {u"ef"}}},
    {u"^\\w+$", u"ab\r\ncd\r\n", {}, {{u"ab"}, {u"cd"}}},
    {u"^\\w+$", u"ab\r\ncd", {.multiline = false}, {}},
    {u"^\\w+$", u"ab", {.multiline = false}, {{u"ab"}}},
    {u"$", u"a\r\nb\rc\nd", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^", u"a\r\nb\rc\nd", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^|$", u"a\r\nb", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^$", u"a\r\n\r\nb", {}, {{u""}}},
    // Without multiline, "$" is the very end only, as in JavaScript.
    {u"a$", u"a\n", {.multiline = false}, {}},
    {u"a$", u"a\na", {.multiline = false}, {{u"a"}}},

    // Capture groups that take no part give the empty text.
    {u"(a)|(b)", u"b", {}, {{u"b", u"", u"b"}}},
    {u"(x)?(y)", u"y xy", {}, {{u"y", u"", u"y"}, {u"xy", u"x", u"y"}}},
    {u"(a)|b(c)?", u"a b bc", {}, {{u"a", u"a", u""}, {u"b", u"", u""}, {u"bc", u"", u"c"}}},
    {u"(a)?b\\1", u"b aba", {}, {{u"b", u""}, {u"aba", u"a"}}},

    // Lazy groups stop at the first end keyword and never cross a line break.
    {u"<(.*?)>", u"<a><bc>", {}, {{u"<a>", u"a"}, {u"<bc>", u"bc"}}},
    {u"a(.*?)b", u"a1b a22b\r\na3\r\nb", {}, {{u"a1b", u"1"}, {u"a22b", u"22"}}},
    {u"前(.*?)后", u"前一后 前二三后", {}, {{u"前一后", u"一"}, {u"前二三后", u"二三"}}},
    {u"<(.*)>", u"<a><bc>", {}, {{u"<a><bc>", u"a><bc"}}},

    // Double-byte characters are single characters; \w is ASCII only.
    {u"中(.)文", u"中A文 中文 中中文", {}, {{u"中A文", u"A"}, {u"中中文", u"中"}}},
    {u"[\\u4e00-\\u9fa5]+", u"abc中文def汉字", {}, {{u"中文"}, {u"汉字"}}},
    {u"\\w+", u"ab中文cd", {}, {{u"ab"}, {u"cd"}}},

    // JavaScript escapes and classes.
    {u"\\x41\\u0042\\u{43}", u"ABC", {.caseSensitive = true}, {{u"ABC"}}},
    {u"a[]", u"a", {}, {}},
    {u"[^]", u"a\n", {}, {{u"a"}, {u"\n"}}},

    // Zero-length matches: the next search starts one character further.
    {u"a*", u"baaa", {}, {{u""}, {u"aaa"}, {u""}}},
    {u"", u"ab", {}, {{u""}, {u""}, {u""}}},
    {u"", u"中文", {}, {{u""}, {u""}, {u""}}},
    {u"", u"", {}, {{u""}}},
    {u"\\b", u"ab cd", {}, {{u""}, {u""}, {u""}, {u""}}},

    // Without global only the first match is listed.
    {u"(\\d)+", u"12 34", {.global = false}, {{u"12", u"2"}}},
    {u"x", u"abc", {.global = false}, {}},
};

std::string describe(const MatchCase& c) {
    return "pattern " + testing::PrintToString(gbk(c.pattern)) + " over " +
           testing::PrintToString(gbk(c.subject));
}

void expectMatches(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(describe(c));
        正则表达式类 re;
        ASSERT_TRUE(create(re, c.pattern, c.subject, c.options));
        ASSERT_EQ(re.取匹配数量(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(re.取子匹配数量(), c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size()) - 1);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            EXPECT_EQ(re.取匹配文本(n), gbk(c.rows[i][0])) << "match " << n;
            for (std::size_t j = 1; j < c.rows[i].size(); ++j) {
                EXPECT_EQ(re.取子匹配文本(n, static_cast<int>(j)), gbk(c.rows[i][j]))
                    << "match " << n << ", group " << j;
            }
        }
    }
}

TEST(RegexMatch, ListsMatchesAndSubMatches) {
    expectMatches(kMatchCases);
}

// The dialect against JavaScript: every expectation below is what JavaScript's RegExp with the
// flags "gmi" gives (its exec loop, with the same options as 创建's defaults).

TEST(RegexDialect, CaretMatchesAfterAFinalLineBreak) {
    expectMatches({
        {u"^", u"a\n", {}, {{u""}, {u""}}},
        {u"^", u"a\n\n", {}, {{u""}, {u""}, {u""}}},
        {u"^.*$", u"ab\ncd\n", {}, {{u"ab"}, {u"cd"}, {u""}}},
        {u"^$", u"a\n", {}, {{u""}}},
        {u"^\\w*$", u"ab\n\ncd\n", {}, {{u"ab"}, {u""}, {u"cd"}, {u""}}},
    });
}

TEST(RegexDialect, MatchMayBeginAtTheLineFeedOfACrLf) {
    expectMatches({
        {u"\\s\\S", u"a\r\nb", {}, {{u"\nb"}}},
        {u"\\W\\w", u"a\r\nb", {}, {{u"\nb"}}},
        {u"[^a]\\w", u"a\r\nb", {}, {{u"\nb"}}},
        {u"\\B", u"a\r\nb", {}, {{u""}}},
        {u"\\s+\\w", u"a\r\n\r\nb", {}, {{u"\r\n\r\nb"}}},
        {u"[\\s\\S]", u"\r\n", {}, {{u"\r"}, {u"\n"}}},
        {u"x*", u"\r\n", {}, {{u""}, {u""}, {u""}}},
    });
}

TEST(RegexDialect, HyphenNextToAClassEscapeIsLiteral) {
    expectMatches({
        {u"[\\w-.]+", u"a-b.c d", {}, {{u"a-b.c"}, {u"d"}}},
        {u"[\\d-x]+", u"1-x2", {}, {{u"1-x2"}}},
        {u"^[\\w-\\.]+@([\\w-]+\\.)+[\\w-]{2,4}$",
         u"john.doe-x@mail-1.example.com",
         {},
         {{u"john.doe-x@mail-1.example.com", u"example."}}},
        {u"[a-\\d]+", u"a-1b", {}, {{u"a-1"}}},
        // After such a range the next "-" starts nothing: b is not in the class.
        {u"[\\d-a-z]+", u"5-az-b", {}, {{u"5-az-"}}},
        {u"[\\s-\\d]+", u"1 -x", {}, {{u"1 -"}}},
        {u"[\\W-\\w]+", u"-a !", {}, {{u"-a !"}}},
    });
}

TEST(RegexDialect, QuantifiedBackReferenceToAnUnsetGroupMatchesEmpty) {
    expectMatches({
        {u"(x)?a\\1+", u"a", {}, {{u"a", u""}}},
        {u"([\"'])?(\\w+)\\1+",
         u"say hello",
         {},
         {{u"say", u"", u"say"}, {u"hello", u"", u"hello"}}},
        {u"(x)?a\\1{2,}", u"a", {}, {{u"a", u""}}},
        {u"(x)?a\\1{1,3}", u"a", {}, {{u"a", u""}}},
        {u"(x)?a\\1+?b", u"ab", {}, {{u"ab", u""}}},
        {u"(?<q>x)?a\\k<q>+", u"a", {}, {{u"a", u""}}},
        {u"(a)\\1+", u"aaa b", {}, {{u"aaa", u"a"}}},
    });
}

TEST(RegexDialect, VIsTheVerticalTabOnly) {
    expectMatches({
        {u"\\v", u"a\v\nb", {}, {{u"\v"}}},
        {u"[\\v]", u"a\v\nb", {}, {{u"\v"}}},
        {u"[^\\v]", u"\v\n", {}, {{u"\n"}}},
        {u"[\\v-\\x20]+", u"\v\f \n", {}, {{u"\v\f "}}},
        {u"\\\\v", u"x\\vy", {}, {{u"\\v"}}},
    });
}

// Escapes that PCRE2 refuses or reads otherwise: a letter that names nothing is the letter (\g and
// \k too, unless the pattern has named groups), \E without \Q is E, and \c without a control
// letter is a backslash. In a class, the letters PCRE2 refuses there are letters as well, and \c
// also takes a digit or "_".
TEST(RegexDialect, EscapesReadAsInJavaScript) {
    expectMatches({
        {u"\\i\\j\\l\\m\\o\\q\\y\\F\\I\\L\\U", u"ijlmoqyFILU", {}, {{u"ijlmoqyFILU"}}},
        {u"a\\c", u"a\\c", {}, {{u"a\\c"}}},
        {u"\\c1", u"\\c1 q", {}, {{u"\\c1"}}},
        {u"\\c*", u"\\cc\\", {}, {{u"\\cc"}, {u"\\"}}},
        {u"\\cJ\\cj", u"\n\n", {}, {{u"\n\n"}}},
        {u"\\g\\g{1}", u"gg", {}, {{u"gg"}}},
        {u"(c)\\g{1}", u"cg cc", {}, {{u"cg", u"c"}}},
        {u"\\k<x>", u"k<x>", {}, {{u"k<x>"}}},
        {u"(?<x>a)\\k<x>", u"aa", {}, {{u"aa", u"a"}}},
        {u"a\\E", u"aE", {}, {{u"aE"}}},

        // In a class.
        {u"[\\B\\R\\N\\k\\z\\g]+", u"BRNkzg", {}, {{u"BRNkzg"}}},
        {u"[\\c]+", u"a\\c", {}, {{u"\\c"}}},
        {u"[\\c1\\c_]+", u"\u0011\u001f1", {}, {{u"\u0011\u001f"}}},
        {u"[\\c-e]+", u"a\\cde", {}, {{u"\\cde"}}},
        {u"[\\Q]", u"q", {}, {{u"q"}}},
        {u"[\\E]", u"e", {}, {{u"e"}}},
    });
}

// Group names that PCRE2 refuses stand for themselves all the same.
TEST(RegexDialect, LongGroupNames) {
    const std::u16string name(40, u'n');
    expectMatches({
        {u"(?<" + name + u">a)\\k<" + name + u">", u"aa", {}, {{u"aa", u"a"}}},
        {u"(?<$a>x)\\k<$a>", u"xx", {}, {{u"xx", u"x"}}},
        {u"(?<_0>a)(?<" + name + u">b)\\k<" + name + u">\\k<_0>",
         u"abba",
         {},
         {{u"abba", u"a", u"b"}}},
    });
}

// A number after "\" is a back reference when the pattern has that many groups, else an octal
// escape of at most three digits below 256 (\8 and \9: the digit).
TEST(RegexDialect, NumbersAfterABackslash) {
    expectMatches({
        {u"\\400", u" 0Ā", {}, {{u" 0"}}},
        {u"[\\400]+", u" 0Ā", {}, {{u" 0"}}},
        {u"\\5\\8\\9", u"\u000589", {}, {{u"\u000589"}}},
        {u"(a)\\2", u"a\u0002", {}, {{u"a\u0002", u"a"}}},
        {u"\\18", u"\u00018", {}, {{u"\u00018"}}},
        {u"\\777", u"?7", {}, {{u"?7"}}},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)\\12",
         u"abcdefghijkll",
         {},
         {{u"abcdefghijkll", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k",
           u"l"}}},
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10+",
         u"abcdefghijjj",
         {},
         {{u"abcdefghijjj", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"}}},
        {u"\\10(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)",
         u"abcdefghij",
         {},
         {{u"abcdefghij", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"}}},
        {u"(a)\\10", u"a\u0008", {}, {{u"a\u0008", u"a"}}},
    });
}

// The texts hold only characters of the code page, so a surrogate given as an escape never
// matches, and a range with a surrogate end keeps its other characters.
TEST(RegexDialect, SurrogateEscapes) {
    expectMatches({
        {u"a\\uD800?b", u"ab", {}, {{u"ab"}}},
        {u"[\\uD800-\\uDFFFa]", u"a", {}, {{u"a"}}},
        {u"[\\u0041-\\uDFFF]+", u"A中", {}, {{u"A中"}}},
        {u"[\\uD800-\\uFFFF]+", u"a中！", {}, {{u"！"}}},
        {u"[^\\uD800]", u"a", {}, {{u"a"}}},
        {u"[\\uD83D^-]+", u"a^-", {}, {{u"^-"}}},
        {u"x[\\uDC00]*", u"x", {}, {{u"x"}}},
        {u"\\uD83D\\uDE00|b", u"ab", {}, {{u"b"}}},
    });
}

TEST(RegexDialect, QuantifiedEmptyClass) {
    expectMatches({
        {u"[]*", u"a", {}, {{u""}, {u""}}},
        {u"a[]?b", u"ab", {}, {{u"ab"}}},
        {u"[]{0}x", u"x", {}, {{u"x"}}},
        {u"[]+", u"a", {}, {}},
        {u"[^]*", u"ab", {}, {{u"ab"}, {u""}}},
    });
}

// What the rewriting for the points above must leave as it is: "^", "$", "-" and escapes where
// they are literal, and PCRE2's own syntax (the last group, whose expectations are PCRE2's).
TEST(RegexDialect, RewritingLeavesLiteralsAndOtherSyntaxAlone) {
    expectMatches({
        {u"[$^]+", u"a$^b", {}, {{u"$^"}}},
        {u"\\^\\$", u"x^$", {}, {{u"^$"}}},
        {u"a|^b", u"b a\nb", {}, {{u"b"}, {u"a"}, {u"b"}}},
        {u"(^a|b$)", u"ab\nb", {}, {{u"a", u"a"}, {u"b", u"b"}, {u"b", u"b"}}},
        {u"[\\]^-]+", u"a]^-b", {}, {{u"]^-"}}},
        {u"a{2}$", u"aa\naaa", {}, {{u"aa"}, {u"aa"}}},
        {u"[\\d-]+|[-\\w]+", u"1-2 a-b", {}, {{u"1-2"}, {u"a-b"}}},

        {u"\\Q^$[\\E", u"a^$[", {}, {{u"^$["}}},
        {u"\\Qa", u"a", {}, {{u"a"}}},
        {u"(?#^$)a", u"ba", {}, {{u"a"}}},
        {u"(?x) ^ a b $ # ^ and $", u"ab\nab c", {}, {{u"ab"}}},
        {u"(?x)a # a comment up to the end", u"a", {}, {{u"a"}}},
        {u"[[:digit:]-x]+", u"1-x", {}, {{u"1-x"}}},
    });
}

// Differences the README lists, with what this engine gives (JavaScript's result in the comment),
// so that a change to any of them shows here and the README is brought up to date.
TEST(RegexDialect, ListedDifferences) {
    expectMatches({
        // JavaScript: "aa" with group 1 "a", then "" with "" twice.
        {u"(a|)+", u"aab", {}, {{u"aa", u""}, {u"", u""}, {u"", u""}}},
        // JavaScript: "a", then "".
        {u"(?:|a)?", u"a", {}, {{u""}, {u""}}},
        // JavaScript: no match for each.
        {u"\\N\\o{101}\\pL", u"xAa", {}, {{u"xAa"}}},
    });
    正则表达式类 re;
    EXPECT_FALSE(create(re, u"a{70000}", u"a"));  // JavaScript: valid
}

// JavaScript itself runs out of stack on these over 10 MB; the expectations are its results on
// shorter texts of the same kind.
TEST(RegexDialect, LongRepetitionsOfAGroupWorkOnTenMegabytes) {
    std::u16string lines;
    while (lines.size() < 10'000'000) {
        lines += u"some words here and there, 12345\r\n";
    }
    std::u16string ab;
    while (ab.size() < 10'000'000) {
        ab += u"ab";
    }
    expectMatches({
        {u"(?:.|\\s)*", lines, {}, {{lines}, {u""}}},
        {u"^(a|b)*$", ab, {}, {{ab, u"b"}}},
        {u"(.)+$", ab, {}, {{ab, u"b"}}},
    });
}

TEST(RegexDialect, CharacterOutsideTheCodePageIsFound) {
    struct Case {
        std::u16string pattern;
        std::optional<MissingCharacter> missing;
    };
    const Case cases[] = {
        {u"a\U0001F600", MissingCharacter{0x1F600, 2, 1}},
        {u"x\r\ny\uD55C", MissingCharacter{0xD55C, 4, 4}},  // CR LF is one character
        {u"a\u00A0b", MissingCharacter{0xA0, 2, 1}},
        {std::u16string{char16_t{0xD83D}, u'a'},
         MissingCharacter{0xD83D, 1, 0}},     // a lone surrogate
        {u"中文\u20AC?[a-z]", std::nullopt},  // the euro sign is in the code page
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pattern.size()));
        const auto missing = findCharacterOutsideCodePage(c.pattern);
        ASSERT_EQ(missing.has_value(), c.missing.has_value());
        if (missing) {
            EXPECT_EQ(missing->codePoint, c.missing->codePoint);
            EXPECT_EQ(missing->position, c.missing->position);
            EXPECT_EQ(missing->index, c.missing->index);
        }
    }
}

TEST(RegexMatch, SyntaxErrorGivesNoCollectionAndTheEngineReason) {
    struct Bad {
        std::u16string pattern;
        int offset;  // UTF-16 units
    };
    const Bad cases[] = {
        {u"(", 0},
        {u"a)", 1},
        {u"[a", 0},
        {u"a{2,1}", 5},
        {u"*a", 0},
        {u"中文(x", 2},
        // Errors in or after what the dialect rewrites are still placed in the pattern as given.
        {u"[\\w-.", 0},
        {u"a\\", 2},
        {u"(?", 2},
        {u"^$(", 2},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        EXPECT_FALSE(create(re, c.pattern, u"a(x)"));
        EXPECT_EQ(re.取匹配数量(), 0);
        EXPECT_EQ(re.取子匹配数量(), 0);
        EXPECT_EQ(re.取匹配文本(1), Text());
        EXPECT_EQ(re.替换(Text("y")), Text());
        EXPECT_EQ(re.matches(), nullptr);
        EXPECT_EQ(re.lastFailure().kind, Kind::Compile);
        EXPECT_FALSE(re.lastFailure().message.empty());
        EXPECT_EQ(re.lastFailure().offset, c.offset);
    }
    正则表达式类 re;
    create(re, u"(", u"");
    EXPECT_EQ(re.lastFailure().message, "missing closing parenthesis");
    ASSERT_TRUE(create(re, u"a", u"a"));
    EXPECT_EQ(re.lastFailure().kind, Kind::None);
    EXPECT_EQ(re.lastFailure().offset, -1);
}

TEST(RegexFailureReason, CommonErrorsReadInChinese) {
    struct Case {
        std::u16string pattern;
        std::u16string reason;
    };
    const Case cases[] = {
        {u"(", u"缺少右括号 )"},
        {u"a)", u"多余的右括号 )"},
        {u"[a", u"字符类缺少结尾的 ]"},
        {u"a{2,1}", u"{} 量词中的数字顺序颠倒（最小值大于最大值）"},
        {u"*a", u"量词前面没有可以重复的内容"},
        {u"a\\", u"模式以单独的反斜杠 \\ 结尾"},
        {u"[z-a]", u"字符类中的范围顺序颠倒"},
        {u"(?<n>a)\\k<m>", u"引用了不存在的分组"},
        {u"a\\c\\", u"模式以单独的反斜杠 \\ 结尾"},
        // Limits of the engine that JavaScript does not have.
        {u"a{70000}", u"{} 量词中的数字太大"},
        {u"(?<n>a)(?<n>b)", u"两个命名分组同名"},
        {u"(?<=a+)b", u"后行断言的长度不固定"},
        {u"(?z)", u"(? 或 (?- 后面是无法识别的字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        EXPECT_FALSE(create(re, c.pattern, u"a"));
        EXPECT_EQ(re.lastFailure().kind, Kind::Compile);
        EXPECT_EQ(re.lastFailure().reason, c.reason);
    }
}

// A pattern compiles to at most 65536 units of 16 bits: a list of 3,000 keywords of eight letters
// fits, one of 10,000 does not, and the reason says what the limit is.
TEST(RegexFailureReason, TooLargeSaysWhatTheLimitIs) {
    const auto keywords = [](int count) {
        std::u16string pattern;
        for (int i = 0; i < count; ++i) {
            std::u16string word = u"kw";
            for (int n = i; word.size() < 8; n /= 10) {
                word += static_cast<char16_t>(u'a' + n % 10);
            }
            pattern += (i == 0 ? u"" : u"|") + word;
        }
        return pattern;
    };
    正则表达式类 re;
    ASSERT_TRUE(create(re, keywords(3000), u"x kwbaaaaa kwjjcaaa"));
    EXPECT_EQ(re.取匹配数量(), 2);
    for (const std::u16string& pattern :
         {keywords(10'000), std::u16string(u"(?:abcdefghij){3000}")}) {
        EXPECT_FALSE(create(re, pattern, u"x"));
        EXPECT_EQ(re.lastFailure().kind, Kind::Compile);
        EXPECT_EQ(re.lastFailure().reason,
                  u"正则表达式太大：编译结果超出上限 65536 个 16 位单元，"
                  u"约合 3 万个字面字符（例如约 3500 个 8 字母关键词用 | 连接）");
    }
}

// The place of an error counts the characters of the pattern as given: a line break is one, and
// so is each character of a quote marker, also when the marker stands for a double quote.
TEST(RegexFailureReason, PlaceCountsThePatternAsGiven) {
    struct Case {
        std::u16string pattern;
        bool quotes;
        int position;
        std::u16string excerpt;
    };
    const Case cases[] = {
        {u"#引号#引号#引号)", true, 9, u"#引号#引号#引号【此处】)"},
        {u"#引号#引号#引号)", false, 9, u"#引号#引号#引号【此处】)"},
        {u"a\r\n#引号)", true, 5, u"a↵#引号【此处】)"},
        {u"a\r\nb)c", true, 3, u"a↵b【此处】)c"},
        {u"*a", false, 0, u"【此处】*a"},
        {u"abcdefghijklmnop)qrstuvwxyz", false, 16, u"…ghijklmnop【此处】)qrstuvwxy…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        EXPECT_FALSE(create(re, c.pattern, u"", {.quotes = c.quotes}));
        EXPECT_EQ(re.lastFailure().position, c.position);
        EXPECT_EQ(re.lastFailure().excerpt, c.excerpt);
    }
}


// A missing ")" or "]" is placed at the bracket left open, as the pattern's own reading finds it:
// escaped brackets, brackets inside a class, \Q...\E and extended-mode comments do not count.
TEST(RegexFailureReason, MissingCloseIsPlacedAtTheOpenBracket) {
    struct Case {
        std::u16string pattern;
        int position;
        std::u16string excerpt;
    };
    const Case cases[] = {
        {u"(abc", 0, u"【此处】(abc"},
        {u"a[bc", 1, u"a【此处】[bc"},
        {u"((a)", 0, u"【此处】((a)"},
        {u"(a(b", 2, u"(a【此处】(b"},
        {u"\\((a", 2, u"\\(【此处】(a"},
        {u"[(]a(b", 4, u"[(]a【此处】(b"},
        {u"\\Q(\\E(x", 5, u"\\Q(\\E【此处】(x"},
        {u"(?x)# (\n(a", 8, u"(?x)# (↵【此处】(a"},
        {u"a\r\n中(b", 3, u"a↵中【此处】(b"},
        {u"x[a\\]b", 1, u"x【此处】[a\\]b"},
        {u"(?:a|[b)", 5, u"(?:a|【此处】[b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        EXPECT_FALSE(create(re, c.pattern, u""));
        EXPECT_EQ(re.lastFailure().kind, Kind::Compile);
        EXPECT_EQ(re.lastFailure().position, c.position);
        EXPECT_EQ(re.lastFailure().excerpt, c.excerpt);
    }
}
TEST(RegexFailureReason, RefusedCharacterIsNamedAndPlaced) {
    const RegexFailure failure = checkPatternCharacters(u"a\r\nb\U0001F600c");
    EXPECT_EQ(failure.kind, Kind::Compile);
    EXPECT_EQ(failure.reason,
              u"字符“\U0001F600”（U+1F600）不在代码页 936（GBK）中，不能用于正则表达式");
    EXPECT_EQ(failure.position, 3);
    EXPECT_EQ(failure.excerpt, u"a↵b【此处】\U0001F600c");
    EXPECT_EQ(checkPatternCharacters(u"a\r\n中文").kind, Kind::None);
}

TEST(RegexState, BeforeAnyCreateEveryOperationFails) {
    正则表达式类 re;
    int position = 7;
    EXPECT_EQ(re.取匹配数量(), 0);
    EXPECT_EQ(re.取子匹配数量(), 0);
    EXPECT_EQ(re.取匹配文本(1, &position), Text());
    EXPECT_EQ(position, -1);
    EXPECT_EQ(re.取子匹配文本(1, 1), Text());
    EXPECT_EQ(re.取正则文本(), Text());
    EXPECT_EQ(re.替换(Text("x")), Text());
    EXPECT_EQ(re.matches(), nullptr);
    EXPECT_EQ(re.lastFailure().kind, Kind::None);
}

TEST(RegexState, NumbersOutOfRangeGiveTheEmptyText) {
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"(a)(b)?", u"a ab"));
    ASSERT_EQ(re.取匹配数量(), 2);
    int position = 7;
    for (const int i : {INT_MIN, -1, 0, 3, INT_MAX}) {
        EXPECT_EQ(re.取匹配文本(i, &position), Text()) << i;
        EXPECT_EQ(position, -1);
        EXPECT_EQ(re.取子匹配文本(i, 1), Text()) << i;
    }
    for (const int j : {INT_MIN, -1, 0, 3, INT_MAX}) {
        EXPECT_EQ(re.取子匹配文本(2, j, &position), Text()) << j;
        EXPECT_EQ(position, -1);
    }
    EXPECT_EQ(re.取子匹配文本(2, 2), Text("b"));
}

TEST(RegexState, SecondCreateForgetsTheFirst) {
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"(a)(b)", u"ab ab"));
    ASSERT_EQ(re.取匹配数量(), 2);

    ASSERT_TRUE(create(re, u"c", u"c"));
    EXPECT_EQ(re.取匹配数量(), 1);
    EXPECT_EQ(re.取子匹配数量(), 0);
    EXPECT_EQ(re.取匹配文本(2), Text());
    EXPECT_EQ(re.取子匹配文本(1, 1), Text());

    EXPECT_FALSE(create(re, u"(", u"ab ab"));
    EXPECT_EQ(re.取匹配数量(), 0);
    EXPECT_EQ(re.取匹配文本(1), Text());
    EXPECT_EQ(re.取正则文本(), Text("("));

    ASSERT_TRUE(create(re, u"x", u"ab"));
    EXPECT_EQ(re.取匹配数量(), 0);
    EXPECT_EQ(re.lastFailure().kind, Kind::None);
}

TEST(RegexState, CopySharesTheResultsAndOutlivesANewCreate) {
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"(\\d)", u"1 2"));
    正则表达式类 copy(re);
    EXPECT_EQ(copy.matches(), re.matches());
    EXPECT_EQ(copy.取正则文本(), Text("(\\d)"));

    正则表达式类 assigned;
    assigned = re;
    ASSERT_TRUE(create(re, u"x", u"x"));
    for (const 正则表达式类* r : {&copy, &assigned}) {
        EXPECT_EQ(r->取匹配数量(), 2);
        EXPECT_EQ(r->取子匹配文本(2, 1), Text("2"));
        EXPECT_EQ(r->替换(Text("<$1>")), Text("<1> <2>"));
    }
}

TEST(RegexState, PatternTextIsThePatternGivenToTheEngine) {
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"#引号a#引号", u"", {.quotes = true}));
    EXPECT_EQ(re.取正则文本(), Text("\"a\""));
    ASSERT_TRUE(create(re, u"#引号a#引号", u"", {.quotes = false}));
    EXPECT_EQ(re.取正则文本(), gbk(u"#引号a#引号"));
}

// Positions: the engine counts UTF-16 units, the position output counts bytes of the subject.
TEST(RegexPosition, FirstIndexCountsCharactersAndPositionCountsBytes) {
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"a", u"中a"));
    ASSERT_EQ(re.取匹配数量(), 1);
    EXPECT_EQ(re.matches()->start(0, 0), 1u);
    int position = -1;
    EXPECT_EQ(re.取匹配文本(1, &position), Text("a"));
    EXPECT_EQ(position, 2);
}

TEST(RegexPosition, PositionIsTheByteOffsetOfTheReturnedText) {
    struct Case {
        Text subject;
        std::u16string pattern;
        int match;
        int group;  // 0: 取匹配文本
        int position;
    };
    const std::string longPrefix = gbk(std::u16string(3000, u'中')).bytes();
    const Case cases[] = {
        {Text("xa"), u"a", 1, 0, 1},
        {gbk(u"中文a中b"), u"(a)(.)(b)", 1, 3, 7},
        {gbk(u"中文a中b"), u"(a)(.)(b)", 1, 2, 5},
        // A pair the code page does not define is one character of two bytes.
        {Text("\x81 a"), u"a", 1, 0, 2},
        // 0x80 stands alone.
        {Text(std::string("\x80") + "a"), u"a", 1, 0, 1},
        {Text(longPrefix + "a" + longPrefix + "a"), u"a", 2, 0, 12001},
        {Text(longPrefix + "a" + longPrefix + "a"), u"a", 1, 0, 6000},
        // Empty texts have no position.
        {Text("ab"), u"x*", 1, 0, -1},
        {Text("b"), u"(a)?b", 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        ASSERT_TRUE(re.创建(gbk(c.pattern), c.subject));
        int position = -2;
        const Text text = c.group == 0 ? re.取匹配文本(c.match, &position)
                                       : re.取子匹配文本(c.match, c.group, &position);
        EXPECT_EQ(position, c.position);
        if (position >= 0) {
            EXPECT_EQ(c.subject.view().substr(static_cast<std::size_t>(position), text.size()),
                      text.view());
        }
    }
}

// The UTF-16 form of 创建 searches the shared text itself and answers as the code-page form does
// over the text that it stands for.
TEST(RegexPosition, Utf16FormSharesTheTextAndAnswersAsTheCodePageForm) {
    const std::u16string_view subjects[] = {
        u"中文a中b\nxa€a 😀a",
        u"a\r\n\r\nba\n",
        u"",
    };
    for (const std::u16string_view subject : subjects) {
        const auto shared =
            std::make_shared<const std::u16string>(utf16ThroughCodePage(subject, true));
        const Text text = utf16ToText(*shared);
        for (const std::u16string_view pattern : {u"(a)|(b)", u"$", u"(中)?."}) {
            SCOPED_TRACE(testing::PrintToString(gbk(pattern)));
            正则表达式类 fromUtf16;
            正则表达式类 fromText;
            ASSERT_TRUE(fromUtf16.创建(gbk(pattern), shared));
            ASSERT_TRUE(fromText.创建(gbk(pattern), text));
            EXPECT_EQ(fromUtf16.matches()->subject(), shared);  // the same object, not a copy
            ASSERT_EQ(fromUtf16.取匹配数量(), fromText.取匹配数量());
            EXPECT_EQ(fromUtf16.取子匹配数量(), fromText.取子匹配数量());
            EXPECT_EQ(fromUtf16.替换(Text("<$&>")), fromText.替换(Text("<$&>")));
            for (int i = 1; i <= fromText.取匹配数量(); ++i) {
                for (int g = 0; g <= fromText.取子匹配数量(); ++g) {
                    int expected = -2;
                    int actual = -2;
                    const Text expectedText = g == 0 ? fromText.取匹配文本(i, &expected)
                                                     : fromText.取子匹配文本(i, g, &expected);
                    const Text actualText = g == 0 ? fromUtf16.取匹配文本(i, &actual)
                                                   : fromUtf16.取子匹配文本(i, g, &actual);
                    EXPECT_EQ(actualText, expectedText) << i << "/" << g;
                    EXPECT_EQ(actual, expected) << i << "/" << g;
                }
            }
        }
    }
}

// A shared text may hold surrogates; a lone one is refused before the engine reads the text
// unchecked, and a pair is one character.
TEST(RegexPosition, Utf16FormChecksTheText) {
    std::u16string subject(300, u'a');
    subject.replace(254, 2, u"\U0001F600");
    正则表达式类 pair;
    ASSERT_TRUE(pair.创建(Text("a.a"), std::make_shared<const std::u16string>(subject)));
    EXPECT_EQ(pair.取匹配数量(), 99);  // 253 to 257 is one match over the pair

    subject[255] = u'a';
    正则表达式类 lone;
    EXPECT_FALSE(lone.创建(Text("a"), std::make_shared<const std::u16string>(subject)));
    EXPECT_EQ(lone.lastFailure().kind, RegexFailure::Kind::Other);
}

TEST(RegexReplace, ExpandsJavaScriptReplacementPatterns) {
    struct Case {
        std::u16string pattern;
        std::u16string subject;
        std::u16string replacement;
        std::u16string result;
        Options options = {};
    };
    const Case cases[] = {
        {u"(\\w+)@(\\w+)", u"me@host, you@there", u"$2 at $1", u"host at me, there at you"},
        {u"b", u"abc", u"[$`|$&|$']", u"a[a|b|c]c"},
        // Without such a group "$n" stays as it is; "$0" is never a group.
        {u"b", u"abc", u"$$ $0 $2 $", u"a$ $0 $2 $c"},
        {u"(a)", u"a", u"$10 $01 $1x", u"a0 a ax"},
        {u"(x)?y", u"y", u"[$1]", u"[]"},
        {u"a*", u"baaa", u"-", u"-b--"},
        {u"中", u"中文中", u"<$&>", u"<中>文<中>"},
        {u"a", u"aaa", u"b", u"baa", {.global = false}},
        {u"x", u"abc", u"y", u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        ASSERT_TRUE(create(re, c.pattern, c.subject, c.options));
        EXPECT_EQ(re.替换(gbk(c.replacement)), gbk(c.result));
    }
}

TEST(RegexLimits, RunawayPatternEndsWithTheMatchLimit) {
    正则表达式类 re;
    // Catastrophic backtracking: every split of the a's is tried before the c stops it.
    EXPECT_FALSE(create(re, u"(a+)+b", std::u16string(40, u'a') + u"cb"));
    EXPECT_EQ(re.lastFailure().kind, Kind::MatchLimit);
    EXPECT_FALSE(re.lastFailure().message.empty());
    EXPECT_EQ(re.取匹配数量(), 0);
    EXPECT_EQ(re.matches(), nullptr);

    // Without any b the engine sees at once that nothing can match.
    EXPECT_TRUE(create(re, u"(a+)+b", std::u16string(40, u'a')));
    EXPECT_EQ(re.取匹配数量(), 0);
}

// A limit failure tells where the attempt that ran away started: past a first window of start
// positions, after a line break, and with the interpreter's depth limit.
TEST(RegexLimits, LimitFailureTellsWhereTheAttemptStarted) {
    const std::u16string runaway = std::u16string(40, u'a') + u"cb";
    const struct {
        std::u16string pattern;
        std::u16string subject;
        Kind kind;
        int offset;
    } cases[] = {
        {u"(a+)+b", u"xyz" + runaway, Kind::MatchLimit, 3},
        {u"(a+)+b", std::u16string(3000, u'x') + u"\r\n" + runaway, Kind::MatchLimit, 3002},
        {u"(*NO_JIT)b(.)+$", u"ab" + std::u16string(2'000'000, u'a'), Kind::DepthLimit, 1},
    };
    for (const auto& c : cases) {
        正则表达式类 re;
        EXPECT_FALSE(create(re, c.pattern, c.subject));
        EXPECT_EQ(re.lastFailure().kind, c.kind);
        EXPECT_EQ(re.lastFailure().subjectOffset, c.offset);
    }
    正则表达式类 re;
    EXPECT_FALSE(create(re, u"(", u"a"));
    EXPECT_EQ(re.lastFailure().subjectOffset, -1);
}

// The JIT-compiled code's stack grows as far as a 10 MB text needs (RegexDialect); the
// interpreter's memory for backtracking is bounded lower.
TEST(RegexLimits, DeepBacktrackingEndsWithTheDepthLimit) {
    正则表达式类 re;
    EXPECT_FALSE(create(re, u"(*NO_JIT)(.)+$", std::u16string(2'000'000, u'a')));
    EXPECT_EQ(re.lastFailure().kind, Kind::DepthLimit);
    EXPECT_EQ(re.matches(), nullptr);
    // The same pattern over an ordinary line is fine.
    EXPECT_TRUE(create(re, u"(.)+$", std::u16string(10'000, u'a')));
    EXPECT_EQ(re.取子匹配文本(1, 1), Text("a"));
}

TEST(RegexLimits, NoJitPatternRunsWithTheInterpreterLimit) {
    // About 5 million steps for the interpreter, which allows 4 million; the JIT-compiled code
    // counts fewer steps and stays within its own limit.
    const std::u16string subject = std::u16string(21, u'a') + u"cb";
    正则表达式类 re;
    EXPECT_FALSE(create(re, u"(*NO_JIT)(a+)+b", subject));
    EXPECT_EQ(re.lastFailure().kind, Kind::MatchLimit);
    EXPECT_TRUE(create(re, u"(a+)+b", subject));
    EXPECT_EQ(re.取匹配数量(), 0);
}

// The engine searches in windows of start positions and tries a position that needs much
// backtracking again alone; neither may change what is found.
TEST(RegexLimits, SearchingInPartsFindsWhatOneSearchFinds) {
    const std::u16string gap(1023, u'x');
    const std::u16string runs = u"aaaaaaaaaaaaaaaaaaab aaaaaaaaaaaaaaaaaaab ac";
    struct Case {
        std::u16string pattern;
        std::u16string subject;
        Options options;
        int count;
        std::u16string last;
    };
    const Case cases[] = {
        // Matches that start at the end of one window and go on into the next.
        {u"ab", gap + u"ab" + gap + gap + u"ab", {}, 2, u"ab"},
        {u"(?<=x)ab", gap + u"ab" + gap + u"ab", {}, 2, u"ab"},
        {u"x+ab", gap + u"ab", {}, 1, gap + u"ab"},
        // "^" without multiline and \G assert the start of the text and of the search.
        {u"^x", gap + gap, {.multiline = false}, 1, u"x"},
        {u"\\Gx", gap + u"b" + gap + gap, {}, 1023, u"x"},
        // Positions that need many steps, between ones that need few.
        {u"(a+)+c", runs + runs, {}, 2, u"ac"},
        {u"(a+)+c|b", runs, {}, 3, u"ac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(gbk(c.pattern)));
        正则表达式类 re;
        ASSERT_TRUE(create(re, c.pattern, c.subject, c.options));
        EXPECT_EQ(re.取匹配数量(), c.count);
        EXPECT_EQ(re.取匹配文本(c.count), gbk(c.last));
    }
}

// A pattern that fits the size limit only without the callouts that look at the stop token runs
// without them, within the same backtracking limit.
TEST(RegexLimits, LargePatternRunsWithoutCallouts) {
    std::u16string pattern;
    for (int i = 0; i < 3000; ++i) {
        pattern += u"keyword" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"|";
    }
    正则表达式类 re;
    ASSERT_TRUE(create(re, pattern + u"x+y", u"keywordc xxy"));
    EXPECT_EQ(re.取匹配数量(), 2);
    EXPECT_FALSE(create(re, pattern + u"(a+)+b", std::u16string(40, u'a') + u"cb"));
    EXPECT_EQ(re.lastFailure().kind, Kind::MatchLimit);
}

// The processor time a thread has used so far.
std::chrono::nanoseconds cpuTime(std::thread& thread) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0) {
        return {};
    }
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

TEST(RegexLimits, StopEndsARunInsideTheEngineWork) {
    std::u16string lines;
    for (int i = 0; i < 20'000; ++i) {
        lines += u"aaaaaaaaaaaaaaaaaaaaaa x\r\n";
    }
    const std::u16string subjects[] = {
        // Many start positions, each within the backtracking limit: minutes of work.
        lines,
        // One start position that reaches the backtracking limit only after a long time.
        std::u16string(10'000, u'a') + u" x",
    };
    for (const std::u16string& subject : subjects) {
        std::stop_source source;
        正则表达式类 re;
        re.setStopToken(source.get_token());
        std::atomic<bool> done = false;
        bool created = true;
        std::thread worker([&] {
            created = create(re, u"(a+)+$", subject);
            done = true;
        });
        // Setting up takes about a millisecond: after 50 ms the worker is in the engine's work.
        using namespace std::chrono_literals;
        while (!done && cpuTime(worker) < 50ms) {
            std::this_thread::yield();
        }
        source.request_stop();
        worker.join();
        EXPECT_FALSE(created);
        EXPECT_EQ(re.lastFailure().kind, Kind::Cancelled);
    }
}

TEST(RegexLimits, StopTokenCancelsCreate) {
    正则表达式类 re;
    std::stop_source source;
    re.setStopToken(source.get_token());
    ASSERT_TRUE(create(re, u"a", u"aaa"));
    source.request_stop();
    EXPECT_FALSE(create(re, u"a", u"aaa"));
    EXPECT_EQ(re.lastFailure().kind, Kind::Cancelled);
    EXPECT_EQ(re.取匹配数量(), 0);
    re.setStopToken({});
    EXPECT_TRUE(create(re, u"a", u"aaa"));
    EXPECT_EQ(re.取匹配数量(), 3);
}

// Many matches over a large subject, with double-byte characters between them (the speed of
// this path is measured by bench/regex_bench).
TEST(RegexLimits, ManyMatchesInALargeText) {
    constexpr int kWords = 105'000;  // every seventh one Chinese, which \w does not match
    std::u16string subject;
    for (int i = 0; i < kWords; ++i) {
        subject += i % 7 == 0 ? u"中文 " : u"word ";
    }
    正则表达式类 re;
    ASSERT_TRUE(create(re, u"\\w+", subject));
    EXPECT_EQ(re.取匹配数量(), kWords - kWords / 7);
}

}  // namespace
