// A line too long for one text layout (a one-line page of many megabytes): laid out in pieces,
// painted, clicked and moved through by keys as any other text, on a bare editor.
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "SuperEditor.h"
#include "TextQt.h"
#include "WordWrapLayout.h"
#include "WrapLines.h"

namespace {

// Chinese, Korean, traditional characters, an emoji and a run without break opportunities.
const QString kUnit =
    QStringLiteral("网页 regex 0123456789 😀 한국어 與點 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa ");

QString hugeLine() {
    QString text;
    while (text.size() <= WordWrapLayout::kHugeBlock + 1000) {
        text += kUnit;
    }
    return text;
}

}  // namespace

class HugeBlockTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SuperEditor> editor_;
    SuperEditor& e() { return *editor_; }

    // Replaces the whole text in one edit, as a fetched page does, and puts the cursor at the
    // start.
    void load(const QString& text) {
        QTextCursor edit(e().document());
        edit.beginEditBlock();
        edit.select(QTextCursor::Document);
        edit.insertText(text);
        edit.endEditBlock();
        e().moveCursor(QTextCursor::Start);
        e().repaint();
    }

    // Every line of block, laid out by the editor.
    std::vector<WordWrapLayout::Line> editorLines(const QTextBlock& block) {
        auto* layout = static_cast<WordWrapLayout*>(e().document()->documentLayout());
        std::vector<WordWrapLayout::Line> lines;
        for (WordWrapLayout::Line line = layout->lineAt(block, 0); line.valid();
             line = layout->lineAt(block, line.index + 1)) {
            lines.push_back(line);
        }
        return lines;
    }

    // The start of every line of text laid out as one layout at the editor's width.
    QList<int> oneLayoutLineStarts(const QString& text) {
        QTextLayout layout(text, e().document()->defaultFont(), e().viewport());
        const qreal margin = e().document()->documentMargin();
        wrapLines(layout, text, e().document()->defaultTextOption(),
                  e().viewport()->width() - 2 * margin, margin,
                  [](const QTextLine&, int) { return false; });
        QList<int> starts;
        for (int i = 0; i < layout.lineCount(); ++i) {
            starts << layout.lineAt(i).textStart();
        }
        return starts;
    }

    int positionOf(const QString& needle, int from = 0) {
        return static_cast<int>(e().plainText().indexOf(needle, from));
    }

private slots:
    void init() {
        editor_ = std::make_unique<SuperEditor>();
        e().resize(400, 300);
        e().show();
        QVERIFY(QTest::qWaitForWindowExposed(&e()));
        e().setFocus();
    }

    void cleanup() { editor_.reset(); }

    // Each piece's lines are those of one layout of the piece's text, the pieces follow each
    // other to the line's end, also after edits, and the block's own layout is never laid out (it
    // would take some 34 bytes a character). An edit lays out again only the piece it falls in.
    void piecesCoverTheLine_data() {
        QTest::addColumn<int>("editAt");  // -1: no edit
        QTest::addColumn<QString>("inserted");
        QTest::newRow("as loaded") << -1 << QString();
        QTest::newRow("typed near the start") << 10 << QStringLiteral("x");
        QTest::newRow("pasted at a piece's end")
            << HugeBlockLayout::kPiece - 40 << QStringLiteral("長い 😀 paste");
        QTest::newRow("deleted far in") << 500000 << QString();
        QTest::newRow("pasted a piece's worth") << 70000 << kUnit.repeated(1500);
    }

    void piecesCoverTheLine() {
        QFETCH(int, editAt);
        QFETCH(QString, inserted);
        load(hugeLine());
        const QTextBlock block = e().document()->firstBlock();
        const auto* huge = dynamic_cast<const HugeBlockLayout*>(block.userData());
        QVERIFY(huge != nullptr);
        if (editAt >= 0) {
            editorLines(block);  // all laid out first
            const int pieces = huge->piecesLaidOut();
            QTextCursor edit(e().document());
            edit.setPosition(editAt);
            if (inserted.isEmpty()) {
                edit.setPosition(editAt + 7, QTextCursor::KeepAnchor);
                edit.removeSelectedText();
            } else {
                edit.insertText(inserted);
            }
            QVERIFY(huge->piecesLaidOut() >= pieces - 1);
        }
        const std::vector<WordWrapLayout::Line> lines = editorLines(block);
        QVERIFY(lines.size() > 1000);
        QCOMPARE(lines.front().start(), block.position());
        QCOMPARE(lines.back().end(), block.position() + block.length() - 1);
        QCOMPARE(block.lineCount(), static_cast<int>(lines.size()));
        int pieces = 0;
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t j = i;
            QList<int> starts;
            while (j < lines.size() && lines[j].layoutPosition == lines[i].layoutPosition) {
                starts << lines[j].start() - lines[i].layoutPosition;
                ++j;
            }
            const int from = lines[i].layoutPosition - block.position();
            const int to = lines[j - 1].end() - block.position();
            QVERIFY(to - from <= 2 * HugeBlockLayout::kPiece);
            QCOMPARE(starts, oneLayoutLineStarts(block.text().mid(from, to - from)));
            if (j < lines.size()) {
                QCOMPARE(lines[j].start(), lines[j - 1].end());  // the next piece goes on there
            }
            ++pieces;
            i = j;
        }
        QVERIFY(pieces > 20);
        QCOMPARE(block.layout()->lineCount(), 0);
    }

    // Loaded in one edit: shown from the start, laid out only a little, undone in one step.
    void showsAHugeLineAndUndoesIt_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("replaces one line") << QStringLiteral("before");
        QTest::newRow("replaces several lines") << QStringLiteral("one\ntwo\nthree");
    }

    void showsAHugeLineAndUndoesIt() {
        QFETCH(QString, before);
        e().setPlainText(before);
        const QString text = hugeLine();
        load(text);
        QCOMPARE(e().plainText(), text);
        const QTextBlock block = e().document()->firstBlock();
        QCOMPARE(block.layout()->lineCount(), 0);
        QCOMPARE(e().positionAt(QPoint(1, 1)), 0);
        QVERIFY(!e().positionRect(0).isEmpty());
        QScrollBar* bar = e().verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 10000);

        // Scrolled to the middle: the top line shown is the scroll bar's.
        const int top = bar->maximum() / 2;
        bar->setValue(top);
        e().repaint();
        QCOMPARE(e().lineNumberOf(e().positionAt(QPoint(1, 1))), bar->value());

        // A selection at the end: shown once the action is done, laying out a few pieces only.
        const int end = static_cast<int>(text.size());
        e().setSelectionStart(end - 5);
        e().setSelectedCount(5);
        QCOMPARE(e().selectedText(), toText(text.right(5)));
        QTRY_VERIFY(e().viewport()->rect().intersects(e().positionRect(end)));
        QVERIFY(dynamic_cast<const HugeBlockLayout*>(block.userData())->piecesLaidOut() <= 6);

        e().undo();
        QCOMPARE(e().plainText(), before);
        QCOMPARE(e().document()->firstBlock().layout()->lineCount() > 0, true);
    }

    // Keys move as in any other text: by characters (an emoji is one), words, lines and pages,
    // and the view follows the cursor.
    void keysMoveThroughAHugeLine() {
        load(QStringLiteral("first\n") + hugeLine() + QStringLiteral("\nlast"));
        const int emoji = positionOf(QStringLiteral("😀"), 100000);
        QTextCursor at(e().document());
        at.setPosition(emoji);
        e().setTextCursor(at);
        QTest::keyClick(&e(), Qt::Key_Right);
        QCOMPARE(e().textCursor().position(), emoji + 2);
        QTest::keyClick(&e(), Qt::Key_Left);
        QCOMPARE(e().textCursor().position(), emoji);
        QTest::keyClick(&e(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(e().selectedText(), toText(QStringLiteral("😀")));
        QTest::keyClick(&e(), Qt::Key_Left);
        QCOMPARE(e().textCursor().position(), emoji);
        QTest::keyClick(&e(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(e().textCursor().position(), positionOf(QStringLiteral("한국어"), emoji));

        // Home and End: the visual line's ends.
        QTest::keyClick(&e(), Qt::Key_Home);
        const int lineStart = e().textCursor().position();
        QVERIFY(lineStart <= emoji + 3);
        QCOMPARE(e().lineNumberOf(lineStart), e().lineNumberOf(emoji + 3));
        QTest::keyClick(&e(), Qt::Key_End);
        QCOMPARE(e().lineNumberOf(e().textCursor().position()), e().lineNumberOf(lineStart));
        QVERIFY(e().textCursor().position() > lineStart);

        // Down and Up keep the column; pages move the view along.
        const int line = e().lineNumberOf(lineStart);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(e().lineNumberOf(e().textCursor().position()), line + 1);
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(e().lineNumberOf(e().textCursor().position()), line);
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(&e(), Qt::Key_PageDown);
        }
        QVERIFY(e().lineNumberOf(e().textCursor().position()) > line + 50);
        QTRY_VERIFY(
            e().viewport()->rect().intersects(e().positionRect(e().textCursor().position())));

        // Into the line before and the line after.
        QTest::keyClick(&e(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(e().textCursor().position(), 6);
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(e().textCursor().position(), 0);
        QTest::keyClick(&e(), Qt::Key_End, Qt::ControlModifier);
        const int last = e().textCursor().position();
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(e().lineNumberOf(e().textCursor().position()), e().lineNumberOf(last) - 1);
        QVERIFY(e().document()->findBlock(e().textCursor().position()).length() > 1000000);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(e().document()->findBlock(e().textCursor().position()).text(),
                 QStringLiteral("last"));
        QTRY_VERIFY(
            e().viewport()->rect().intersects(e().positionRect(e().textCursor().position())));
    }

    // Scrolling a line at a time shows the line above or below the top one, also where it
    // crosses into a piece not laid out yet; a new width keeps the top line's text at the top.
    void scrollsLineByLine() {
        load(hugeLine());
        auto* layout = static_cast<WordWrapLayout*>(e().document()->documentLayout());
        const WordWrapLayout::Line far = layout->lineFor(20 * HugeBlockLayout::kPiece + 100);
        e().setTopLine(e().lineNumberOf(far.layoutPosition + 2));  // the top line starts a piece
        e().repaint();
        QScrollBar* bar = e().verticalScrollBar();
        QCOMPARE(e().positionAt(QPoint(1, 1)), far.layoutPosition);
        for (int step = 0; step < 4; ++step) {
            const WordWrapLayout::Line top = layout->lineFor(e().positionAt(QPoint(1, 1)));
            QCoreApplication::processEvents();  // what follows a paint
            QCOMPARE(layout->lineFor(e().positionAt(QPoint(1, 1))).start(), top.start());
            bar->setValue(bar->value() - 1);
            e().repaint();
            QCOMPARE(layout->lineFor(e().positionAt(QPoint(1, 1))).end(), top.start());
        }
        for (int step = 0; step < 8; ++step) {
            const WordWrapLayout::Line top = layout->lineFor(e().positionAt(QPoint(1, 1)));
            bar->setValue(bar->value() + 1);
            e().repaint();
            QCOMPARE(layout->lineFor(e().positionAt(QPoint(1, 1))).start(), top.end());
        }

        const int shown = e().positionAt(QPoint(1, 1));
        const int frame = e().width() - e().viewport()->width();
        e().resize(300, 300);
        QTRY_COMPARE(e().viewport()->width(), 300 - frame);
        e().repaint();
        QCOMPARE(layout->lineFor(e().positionAt(QPoint(1, 1))).start(),
                 layout->lineFor(shown).start());
    }

    // Delete takes an emoji whole, typing goes where the caret is, and each is one undo step.
    void editsAtTheCaret() {
        const QString text = hugeLine();
        load(text);
        const int emoji = positionOf(QStringLiteral("😀"), 700000);
        QTextCursor at(e().document());
        at.setPosition(emoji);
        e().setTextCursor(at);
        QTest::keyClick(&e(), Qt::Key_Delete);
        QCOMPARE(e().plainText().size(), text.size() - 2);
        QTest::keyClicks(&e(), QStringLiteral("x"));
        QCOMPARE(e().plainText().mid(emoji - 1, 3), QStringLiteral(" x "));
        QTest::keyClick(&e(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(e().plainText().mid(emoji - 1, 2), QStringLiteral("  "));
        e().undo();
        e().undo();
        e().undo();
        QCOMPARE(e().plainText(), text);

        // A run of typing, and one of Backspace, are one undo step each, as in other lines.
        at.setPosition(emoji);
        e().setTextCursor(at);
        QTest::keyClicks(&e(), QStringLiteral("abc"));
        QCOMPARE(e().plainText().mid(emoji, 5), QStringLiteral("abc😀"));
        QCOMPARE(e().textCursor().position(), emoji + 3);
        e().undo();
        QCOMPARE(e().plainText(), text);
        at.setPosition(emoji + 2);
        e().setTextCursor(at);
        QTest::keyClick(&e(), Qt::Key_Backspace);
        QTest::keyClick(&e(), Qt::Key_Backspace);
        QCOMPARE(e().plainText().size(), text.size() - 3);
        QCOMPARE(e().textCursor().position(), emoji - 1);
        e().undo();
        QCOMPARE(e().plainText(), text);
    }

    // A click puts the caret under the pointer, Shift+click selects to it, a double click
    // selects a word.
    void clicksSelect() {
        const QString text = hugeLine();
        load(text);
        QScrollBar* bar = e().verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(1000);
        e().repaint();
        const QPoint point(60, e().viewport()->height() / 2);
        QTest::mouseClick(e().viewport(), Qt::LeftButton, Qt::NoModifier, point);
        const int clicked = e().textCursor().position();
        QCOMPARE(clicked, e().positionAt(point));
        const QRect caret = e().positionRect(clicked);
        QVERIFY(caret.top() <= point.y() && point.y() <= caret.bottom());
        QVERIFY(std::abs(caret.left() - point.x()) < 20);

        const QPoint below(60, point.y() + 3 * e().fontMetrics().lineSpacing());
        QTest::mouseClick(e().viewport(), Qt::LeftButton, Qt::ShiftModifier, below);
        QCOMPARE(e().selectionStart(), clicked);
        QCOMPARE(e().selectionStart() + e().selectedCount(), e().positionAt(below));

        const int word = positionOf(QStringLiteral("regex"), clicked);
        bar->setValue(e().lineNumberOf(word));
        e().repaint();
        const QRect r = e().positionRect(word + 2);
        QTest::mouseDClick(e().viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(e().selectedText(), Text("regex"));
    }
};

QTEST_MAIN(HugeBlockTest)
#include "huge_block_test.moc"
