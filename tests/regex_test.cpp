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

    // "." never matches CR or LF; CR LF, CR and LF each end a line.
    {u"a.b", u"a\r\nb a\rb a\nb a b", {}, {{u"a b"}}},
    {u".+", u"ab\r\ncd\n\ref", {}, {{u"ab"}, {u"cd"}, {u"ef"}}},
    {u"^\\w+$", u"ab\r\ncd\r\n", {}, {{u"ab"}, {u"cd"}}},
    {u"^\\w+$", u"ab\r\ncd", {.multiline = false}, {}},
    {u"^\\w+$", u"ab", {.multiline = false}, {{u"ab"}}},
    {u"$", u"a\r\nb\rc\nd", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^", u"a\r\nb\rc\nd", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^|$", u"a\r\nb", {}, {{u""}, {u""}, {u""}, {u""}}},
    {u"^$", u"a\r\n\r\nb", {}, {{u""}}},
    {u"x*", u"\r\n", {}, {{u""}, {u""}}},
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

TEST(RegexMatch, ListsMatchesAndSubMatches) {
    for (const MatchCase& c : kMatchCases) {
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

TEST(RegexMatch, SyntaxErrorGivesNoCollectionAndTheEngineReason) {
    struct Bad {
        std::u16string pattern;
        int offset;  // UTF-16 units
    };
    const Bad cases[] = {
        {u"(", 1}, {u"a)", 1}, {u"[a", 2}, {u"a{2,1}", 5}, {u"*a", 0}, {u"中文(x", 4},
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

TEST(RegexLimits, DeepBacktrackingEndsWithTheDepthLimit) {
    正则表达式类 re;
    EXPECT_FALSE(create(re, u"(.)+$", std::u16string(2'000'000, u'a')));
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
