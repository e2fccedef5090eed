// The syntax reference: the literal escape, applying a piece to the pattern, and the table of
// differences from JavaScript that the README shares.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "DialectDifferences.h"
#include "LiteralEscape.h"
#include "RegexClass.h"
#include "SyntaxReference.h"
#include "TextQt.h"

namespace {

// Whether pattern finds text exactly once in text, as the whole text, with both settings of each
// option that may change how a pattern reads.
::testing::AssertionResult matchesItselfOnly(const QString& pattern, const QString& text) {
    // Both loops give four compilations of the same pattern, so one that works only with one case
    // setting or one quote setting still fails.
    for (const bool caseSensitive : {true, false}) {
        for (const bool replaceQuotes : {true, false}) {
            正则表达式类 regex;
            // The two fixed true arguments fill the multiline and global slots of 创建's argument
            // order, so every match is listed and a count of 1 really rules out a second one.
            if (!regex.创建(toText(pattern, true), toText(text, true), caseSensitive, true, true,
                            replaceQuotes)) {
                return ::testing::AssertionFailure() << "does not compile";
            }
            // Match numbers start at 1; the single match must also cover the whole text, not just
            // a piece of it.
            if (regex.取匹配数量() != 1 || regex.取匹配文本(1) != toText(text, true)) {
                return ::testing::AssertionFailure()
                       << regex.取匹配数量() << " matches with case " << caseSensitive
                       << ", quotes " << replaceQuotes;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(LiteralEscape, EverySpecialCharacterBecomesLiteral) {
    QString printable;
    // Covers the printable ASCII range 0x20 to 0x7E as one text, so every special character is
    // tested next to every other.
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        printable += QChar(c);
    }
    const QString cases[] = {
        printable,
        QStringLiteral("\\"),
        QStringLiteral("\\1\\d"),
        QStringLiteral("[关键词](.*?)[后]"),
        QStringLiteral("a#引号b"),  // would become a double quote with 替换引号
        QStringLiteral("C# 与 ##引号"),
        QStringLiteral("(?x) a # not a comment"),
        QStringLiteral("第一行 $1.50\n第二行 ^{2}|?*+"),
        QStringLiteral("繁體字 \\Q...\\E"),  // (Korean lies outside the code page)
    };
    for (const QString& text : cases) {
        const QString escaped = escapeLiteral(text);
        EXPECT_TRUE(matchesItselfOnly(escaped, text))
            << text.toStdString() << " as " << escaped.toStdString();
    }
    // Each of these 14 characters, taken alone, must come back as a backslash followed by itself.
    for (const QChar c : QStringLiteral("\\^$.|?*+()[]{}")) {
        EXPECT_EQ(escapeLiteral(c), QStringLiteral("\\") + c);
    }
    // Characters outside that set, here "-", "/", "#", a space and a Chinese character, are
    // returned unchanged.
    EXPECT_EQ(escapeLiteral(QStringLiteral("a-b/c# 中")), QStringLiteral("a-b/c# 中"));
}

TEST(SyntaxReference, APieceGoesToTheCaretOrAroundTheSelection) {
    // Returns the first piece with that open text and action; on a miss it records a non-fatal
    // failure and returns an empty piece, so the remaining cases still run.
    const auto find = [](const QString& open, SyntaxPiece::Action action) {
        for (const SyntaxPiece& p : syntaxPieces()) {
            if (p.open == open && p.action == action) {
                return p;
            }
        }
        ADD_FAILURE() << "no piece " << open.toStdString();
        return SyntaxPiece{};
    };
    const SyntaxPiece digit = find(QStringLiteral("\\d"), SyntaxPiece::Action::Insert);
    const SyntaxPiece group = find(QStringLiteral("(?:"), SyntaxPiece::Action::Insert);
    // The literal piece has no open text of its own and is found by its action alone.
    const SyntaxPiece literal = find(QString(), SyntaxPiece::Action::EscapeSelection);
    const struct {
        const char* name;
        const SyntaxPiece& piece;
        int start, end;
        const char* pattern;
        int selectionStart, selectionLength;
    } cases[] = {
        {"at the caret", digit, 2, 2, "中文\\d+", 4, 0},
        {"replaces the selection", digit, 2, 3, "中文\\d", 4, 0},
        {"a group around the selection", group, 0, 2, "(?:中文)+", 6, 0},
        {"an empty group at the caret", group, 3, 3, "中文+(?:)", 6, 0},
        {"the selection made literal and selected", literal, 2, 3, "中文\\+", 2, 2},
        {"a selection given backwards, out of range", literal, 99, 2, "中文\\+", 2, 2},
    };
    for (const auto& c : cases) {
        const auto result = applyPiece(c.piece, QStringLiteral("中文+"), c.start, c.end);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->pattern, QString::fromUtf8(c.pattern)) << c.name;
        EXPECT_EQ(result->selectionStart, c.selectionStart) << c.name;
        EXPECT_EQ(result->selectionLength, c.selectionLength) << c.name;
    }
    // Escaping needs a selection; an empty one gives no result at all.
    EXPECT_FALSE(applyPiece(literal, QStringLiteral("abc"), 1, 1)) << "nothing selected";
}

TEST(SyntaxReference, EveryPartOfTheDialectIsListed) {
    QSet<QString> categories;
    for (const SyntaxPiece& p : syntaxPieces()) {
        categories.insert(p.category);
        EXPECT_FALSE(p.explanation.isEmpty()) << p.shown().toStdString();
        EXPECT_FALSE(p.example.isEmpty()) << p.shown().toStdString();
    }
    for (const char* c : {"字符", "字符类", "锚点", "分组", "环视", "量词（贪婪）", "量词（懒惰）",
                          "量词（占有）", "反向引用", "选项与标志", "字面文本"}) {
        EXPECT_TRUE(categories.contains(QString::fromUtf8(c))) << c;
    }
}

TEST(DialectDifferences, TheReadmeTableIsTheSameRowForRow) {
    QFile readme(QStringLiteral(SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // The table of the section "Patterns".
    const QString all = QString::fromUtf8(readme.readAll());
    // The leading "\n" anchors the heading at the start of a line; the slice ends at the next
    // level-two heading.
    const qsizetype from = all.indexOf(QStringLiteral("\n## Patterns"));
    ASSERT_GE(from, 0);
    const qsizetype to = all.indexOf(QStringLiteral("\n## "), from + 1);
    const std::vector<QStringList> readmeRows = tableRows(all.mid(from, to - from));

    const std::vector<DialectDifference>& rows = dialectDifferences();
    ASSERT_FALSE(rows.empty());
    // Counts are compared first, so the loop below never indexes past either list.
    ASSERT_EQ(readmeRows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(readmeRows[i], rows[i].english) << "row " << i + 1;
        // Every Chinese row must hold exactly four cells, none of them empty.
        ASSERT_EQ(rows[i].chinese.size(), 4) << "row " << i + 1;
        for (const QString& cell : rows[i].chinese) {
            EXPECT_FALSE(cell.isEmpty()) << "row " << i + 1;
        }
    }
    // plainCell drops the backticks and turns the escaped "\|" back into "|".
    EXPECT_EQ(plainCell(QStringLiteral("`(a\\|)+` 与 `b`")), QStringLiteral("(a|)+ 与 b"));
}

}  // namespace
