// The replacement over the source editor's text: JavaScript's replacement patterns, the editor's
// own characters kept, the inserted spans, and the limits.
#include <stop_token>
#include <string>

#include <gtest/gtest.h>

#include "CodePage.h"
#include "MatchCollection.h"
#include "RegexClass.h"
#include "SourceSubject.h"
#include "Replacement.h"
#include "ReplacementTemplate.h"

namespace {

struct Case {
    std::u16string pattern;
    std::u16string subject;  // as the editor holds it: line breaks as LF
    std::u16string replacement;
    std::u16string result;
    bool caseSensitive = true;
};

Replacement replaceIn(const std::u16string& pattern, const std::u16string& subject,
                      const std::u16string& replacement, bool caseSensitive = true,
                      const std::stop_token& stop = {},
                      qsizetype maxLength = kMaxReplacementLength) {
    SourceSubject source(QString::fromStdU16String(subject));
    正则表达式类 re;
    if (!re.创建(utf16ToText(pattern), source.subject(), caseSensitive)) {
        ADD_FAILURE() << "the pattern does not compile";
        return {};
    }
    const ReplacementTemplate expansion(replacement, re.matches()->groupCount(), re.groupNames());
    return replaceMatches(source.editorText(), source.positions(), *re.matches(), expansion, stop,
                          maxLength);
}

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.pattern + u"  →  " + c.replacement).toStdString());
        const Replacement r = replaceIn(c.pattern, c.subject, c.replacement, c.caseSensitive);
        EXPECT_EQ(r.status, Replacement::Status::Done);
        EXPECT_EQ(r.text.toStdU16String(), c.result);
    }
}

}  // namespace

// Results recorded from JavaScript's String.prototype.replace with the flags g and m (and i where
// the case is not sensitive), over the same texts.
TEST(ReplacementTable, MatchesJavaScript) {
    expectCases({
        // "$$", "$&", "$`", "$'", and "$" that starts nothing.
        {u"b", u"abc", u"[$`|$&|$']", u"a[a|b|c]c"},
        {u"b", u"abc", u"$$", u"a$c"},
        {u"b", u"abc", u"$", u"a$c"},
        {u"b", u"abc", u"x$", u"ax$c"},
        {u"b", u"abc", u"$$$", u"a$$c"},
        {u"b", u"abc", u"$x$y$", u"a$x$y$c"},
        {u"\\d", u"a1b2c", u"[$`]", u"a[a]b[a1b]c"},
        {u"\\d", u"a1b2c", u"[$']", u"a[b2c]b[c]c"},
        // "$0" and "$00" are no group.
        {u"b", u"abc", u"$0", u"a$0c"},
        {u"b", u"abc", u"$00", u"a$00c"},
        {u"(b)", u"abc", u"$0$1$00$01", u"a$0b$00bc"},
        // Two digits name a group when there is one; otherwise one digit and a digit of text.
        {u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", u"abcdefghijk", u"$11-$10-$12-$1", u"k-j-a2-a"},
        {u"(a)", u"a", u"$10 $01 $1x $2", u"a0 a ax $2"},
        {u"(a)(b)", u"ab", u"$03 $20 $21", u"$03 b0 b1"},
        {u"a", u"a", u"$1 $10", u"$1 $10"},
        {u"(a)", u"a", u"$001", u"$001"},
        // A group that took no part is empty.
        {u"(x)?y", u"y", u"[$1]", u"[]"},
        {u"(a)|(b)", u"ab", u"[$1|$2]", u"[a|][|b]"},
        // Named groups: an unknown name is empty; without named groups "$<" is text; a name
        // runs to the first ">".
        {u"(?<year>\\d{4})-(?<month>\\d\\d)", u"2024-05", u"$<month>/$<year>", u"05/2024"},
        {u"(?<year>\\d{4})-(?<month>\\d\\d)", u"2024-05", u"[$<day>]", u"[]"},
        {u"(?<year>\\d{4})-(?<month>\\d\\d)", u"2024-05", u"$<month", u"$<month"},
        {u"(\\d+)", u"12", u"$<x>", u"$<x>"},
        {u"(\\d+)", u"12", u"$<$1>", u"$<12>"},
        {u"(?<a>x)?y", u"y", u"[$<a>]", u"[]"},
        {u"(?<a>b)", u"abc", u"$<a>$<$1>", u"abc"},
        {u"(?<a>b)", u"abc", u"$<<a>>", u"a>c"},
        {u"(?<a>b)", u"abc", u"[$<toString>]", u"a[]c"},
        {u"(?<a>b)", u"abc", u"$1$<a", u"ab$<ac"},
        {u"(?<a>b)", u"abc", u"$<", u"a$<c"},
        {u"(?<a>b)|(?<c>d)", u"bd", u"[$<a>|$<c>]", u"[b|][|d]"},
        // Names that the engine would refuse as written.
        {u"(?<$x>b)", u"abc", u"[$<$x>]", u"a[b]c"},
        {u"(?<abcdefghijabcdefghijabcdefghijabc>b)", u"abc",
         u"[$<abcdefghijabcdefghijabcdefghijabc>]", u"a[b]c"},
        // Empty matches.
        {u"a*", u"baaa", u"-", u"-b--"},
        {u"x*", u"中文", u"[$&]", u"[]中[]文[]"},
        // Options and line breaks.
        {u"abc", u"abc aBc", u"<$&>", u"<abc> <aBc>", false},
        {u"^", u"a\nb", u"> ", u"> a\n> b"},
        {u"$", u"a\nb", u";", u"a;\nb;"},
        {u".+", u"ab\ncd", u"[$&]", u"[ab]\n[cd]"},
        {u"\\n", u"a\nb", u"|", u"a|b"},
        {u"b", u"abc", u"1\n2", u"a1\n2c"},
        // Real texts: characters the code page lacks (an emoji, Korean) stay as they were.
        {u"文", u"中文😀文", u"<$&>", u"中<文>😀<文>"},
        {u"(.)a", u"한a", u"$1$1", u"한한"},
        {u"體", u"繁體字", u"[$&]", u"繁[體]字"},
        {u"(\\w+)@(\\w+)", u"me@host, you@there", u"$2 at $1", u"host at me, there at you"},
    });
}

// Where the result differs from JavaScript's, as the README lists.
TEST(ReplacementTable, DiffersFromJavaScript) {
    expectCases({
        // A character outside the Basic Multilingual Plane is one character ("." in JavaScript
        // without the u flag matches each half: "[a][\uD83D][\uDE00][b]").
        {u".", u"a😀b", u"[$&]", u"[a][😀][b]"},
        // A line break is CR LF to the pattern and one LF in the result (JavaScript: no match).
        {u"\\r\\n", u"a\nb", u"|", u"a|b"},
        // Its CR and its LF matched apart each get their replacement where the break was.
        {u"\\r|\\n", u"a\nb", u"<$&>", u"a<\n><>b"},
        // An empty match also lies between its CR and its LF (JavaScript: "-a-\n-b-").
        {u"x*", u"a\nb", u"-", u"-a--\n-b-"},
    });
}

TEST(Replacement, RecordsWhereEachReplacementWasInserted) {
    const Replacement r = replaceIn(u"b|x*", u"abc\n😀b", u"[$&]");
    ASSERT_EQ(r.status, Replacement::Status::Done);
    // The empty match between the CR and the LF of the line break is inserted before it.
    EXPECT_EQ(r.text, QStringLiteral("[]a[b][]c[][]\n[]😀[b][]"));
    const std::vector<std::uint32_t> spans = {0,  2,  3,  6,  6,  8,  9,  11,
                                              11, 13, 14, 16, 18, 21, 21, 23};
    EXPECT_EQ(r.inserted, spans);
    EXPECT_EQ(r.count(), 8);
}

// Applied to the source, the edit gives the preview's text, touching only what lies between the
// first match and the last.
TEST(Replacement, SourceEditSpansTheMatches) {
    const std::u16string source = u"中文 ab 😀\nx ab 한";
    const Replacement r = replaceIn(u"ab", source, u"[$&]");
    const SourceEdit edit = sourceEdit(r, static_cast<qsizetype>(source.size()));
    EXPECT_EQ(edit.position, 3);
    EXPECT_EQ(edit.removed, 10);
    EXPECT_EQ(edit.text, QStringLiteral("[ab] 😀\nx [ab]"));
    QString applied = QString::fromStdU16String(source);
    applied.replace(edit.position, edit.removed, edit.text);
    EXPECT_EQ(applied, r.text);

    // Positions move along outside the matches, to the start of the replacement inside one.
    const std::pair<qsizetype, qsizetype> moved[] = {{0, 0},   {3, 3},   {4, 3},   {5, 7},  {8, 10},
                                                     {11, 13}, {12, 13}, {13, 17}, {16, 20}};
    for (const auto& [from, to] : moved) {
        EXPECT_EQ(r.mapPosition(from), to) << from;
    }

    const SourceEdit none = sourceEdit(replaceIn(u"z", source, u"y"), 14);
    EXPECT_EQ(none.removed, 0);
    EXPECT_TRUE(none.text.isEmpty());
}

TEST(Replacement, NoMatchGivesTheTextUnchanged) {
    const Replacement r = replaceIn(u"z", u"中文😀\nabc", u"x");
    EXPECT_EQ(r.status, Replacement::Status::Done);
    EXPECT_EQ(r.text, QStringLiteral("中文😀\nabc"));
    EXPECT_EQ(r.count(), 0);
}

TEST(Replacement, StopsAtTheLimitAndOnRequest) {
    // "$'" repeats the rest of the text for every match: the result grows with its square.
    const std::u16string text(1000, u'a');
    EXPECT_EQ(replaceIn(u"a", text, u"$'", true, {}, 100'000).status, Replacement::Status::TooLong);
    EXPECT_EQ(replaceIn(u"a", text, u"$'").status, Replacement::Status::Done);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(replaceIn(u"a", text, u"b", true, stop.get_token()).status,
              Replacement::Status::Cancelled);
}

// The regex class's own 替换 reads the replacement by the same rules.
TEST(Replacement, RegexClassReplaceSharesTheRules) {
    正则表达式类 re;
    ASSERT_TRUE(re.创建(Text("(?<y>\\d+)-(\\d+)"), Text("1-2 3-4")));
    EXPECT_EQ(re.替换(Text("$2/$<y>$<z>$03$")), Text("2/1$03$ 4/3$03$"));
}
