// Lines longer than a megabyte (a one-line page of many megabytes), alone, between normal lines
// and two of them: shown, scrolled, clicked, moved through and edited by keys as any other text,
// on a bare editor control.
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QtTest>

#include "EditorControl.h"
#include "TextDocument.h"
#include "TextQt.h"

namespace {

// Chinese, Korean, traditional characters, an emoji and a run without break opportunities.
const QString kUnit =
    QStringLiteral("网页 regex 0123456789 😀 한국어 與點 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa ");

QString hugeLine() {
    QString text;
    while (text.size() <= (1 << 20) + 1000) {
        text += kUnit;
    }
    return text;
}

}  // namespace

class HugeBlockTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EditorControl> editor_;
    EditorControl& e() { return *editor_; }

    // Replaces the whole text in one edit, as a fetched page does; the caret goes to the start.
    void load(const QString& text) {
        e().setPlainText(text);
        e().repaint();
    }

    int positionOf(const QString& needle, int from = 0) {
        return static_cast<int>(e().plainText().indexOf(needle, from));
    }
    int caret() { return e().cursorPosition(); }
    // The top visual line shown.
    VisualLine topLine() {
        const std::vector<VisualLine> lines = e().shownLines(0, 1);
        return lines.empty() ? VisualLine() : lines.front();
    }
    bool caretShown() { return e().viewport()->rect().intersects(e().positionRect(caret())); }

private slots:
    void init() {
        editor_ = std::make_unique<EditorControl>();
        e().resize(400, 300);
        e().show();
        QVERIFY(QTest::qWaitForWindowExposed(&e()));
        e().setFocus();
    }

    void cleanup() { editor_.reset(); }

    // Loaded in one edit: shown from the start, laid out only a little, undone in one step.
    void showsAHugeLineAndUndoesIt_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("replaces one line") << QStringLiteral("before");
        QTest::newRow("replaces several lines") << QStringLiteral("one\ntwo\nthree");
    }

    void showsAHugeLineAndUndoesIt() {
        QFETCH(QString, before);
        e().document().resetText(before);
        const QString text = hugeLine();
        load(text);
        QCOMPARE(e().plainText(), text);
        QCOMPARE(e().positionAt(QPoint(1, 1)), 0);
        QVERIFY(!e().positionRect(0).isEmpty());
        QScrollBar* bar = e().verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 10000);

        // Scrolled to the middle: the top line shown is the scroll bar's.
        const int top = bar->maximum() / 2;
        bar->setValue(top);
        e().repaint();
        QCOMPARE(e().visualLineOf(e().positionAt(QPoint(1, 1))), bar->value());

        // A selection at the end is brought into view.
        const int end = static_cast<int>(text.size());
        e().setSelectionStart(end - 5);
        e().setSelectedCount(5);
        QCOMPARE(e().selectedText(), toText(text.right(5)));
        QTRY_VERIFY(e().viewport()->rect().intersects(e().positionRect(end)));

        e().undo();
        QCOMPARE(e().plainText(), before);
    }

    // Keys move as in any other text: by characters (an emoji is one), words, lines and pages,
    // and the view follows the cursor.
    void keysMoveThroughAHugeLine() {
        load(QStringLiteral("first\n") + hugeLine() + QStringLiteral("\nlast"));
        const int emoji = positionOf(QStringLiteral("😀"), 100000);
        e().setCursorPosition(emoji);
        QTest::keyClick(&e(), Qt::Key_Right);
        QCOMPARE(caret(), emoji + 2);
        QTest::keyClick(&e(), Qt::Key_Left);
        QCOMPARE(caret(), emoji);
        QTest::keyClick(&e(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(e().selectedText(), toText(QStringLiteral("😀")));
        QTest::keyClick(&e(), Qt::Key_Left);
        QCOMPARE(caret(), emoji);
        QTest::keyClick(&e(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(caret(), positionOf(QStringLiteral("한국어"), emoji));

        // Home and End: the visual line's ends.
        QTest::keyClick(&e(), Qt::Key_Home);
        const int lineStart = caret();
        QVERIFY(lineStart <= emoji + 3);
        QCOMPARE(e().visualLineOf(lineStart), e().visualLineOf(emoji + 3));
        QTest::keyClick(&e(), Qt::Key_End);
        QCOMPARE(e().visualLineOf(caret()), e().visualLineOf(lineStart));
        QVERIFY(caret() > lineStart);

        // Down and Up keep the column; pages move the view along.
        const int line = e().visualLineOf(lineStart);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(e().visualLineOf(caret()), line + 1);
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(e().visualLineOf(caret()), line);
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(&e(), Qt::Key_PageDown);
        }
        QVERIFY(e().visualLineOf(caret()) > line + 50);
        QTRY_VERIFY(caretShown());

        // Into the line before and the line after.
        QTest::keyClick(&e(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(caret(), 6);
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(caret(), 0);
        QTest::keyClick(&e(), Qt::Key_End, Qt::ControlModifier);
        const int last = caret();
        QTest::keyClick(&e(), Qt::Key_Up);
        QCOMPARE(e().visualLineOf(caret()), e().visualLineOf(last) - 1);
        QCOMPARE(e().document().lineOf(caret()), 1);
        QTest::keyClick(&e(), Qt::Key_Down);
        QCOMPARE(e().document().lineOf(caret()), 2);
        QTRY_VERIFY(caretShown());
    }

    // Scrolling a line at a time shows the line above or below the top one, also far into the
    // line where nothing was laid out yet; a new width keeps the top line's text at the top.
    void scrollsLineByLine() {
        load(hugeLine());
        e().setTopLine(e().visualLineOf(700000));
        e().repaint();
        QScrollBar* bar = e().verticalScrollBar();
        for (int step = 0; step < 4; ++step) {
            const VisualLine top = topLine();
            QCoreApplication::processEvents();  // what follows a paint
            QCOMPARE(topLine().start, top.start);
            bar->setValue(bar->value() - 1);
            e().repaint();
            QCOMPARE(topLine().end(), top.start);
        }
        for (int step = 0; step < 8; ++step) {
            const VisualLine top = topLine();
            bar->setValue(bar->value() + 1);
            e().repaint();
            QCOMPARE(topLine().start, top.end());
        }

        const int shown = topLine().start;
        const int frame = e().width() - e().viewport()->width();
        e().resize(300, 300);
        QTRY_COMPARE(e().viewport()->width(), 300 - frame);
        e().repaint();
        const VisualLine top = topLine();
        QVERIFY2(top.start <= shown && shown < top.end() + 1, qPrintable(QString::number(shown)));
    }

    // Delete takes an emoji whole, typing goes where the caret is, and each is one undo step.
    void editsAtTheCaret() {
        const QString text = hugeLine();
        load(text);
        const int emoji = positionOf(QStringLiteral("😀"), 700000);
        e().setCursorPosition(emoji);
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
        e().setCursorPosition(emoji);
        QTest::keyClicks(&e(), QStringLiteral("abc"));
        QCOMPARE(e().plainText().mid(emoji, 5), QStringLiteral("abc😀"));
        QCOMPARE(caret(), emoji + 3);
        e().undo();
        QCOMPARE(e().plainText(), text);
        e().setCursorPosition(emoji + 2);
        QTest::keyClick(&e(), Qt::Key_Backspace);
        QTest::keyClick(&e(), Qt::Key_Backspace);
        QCOMPARE(e().plainText().size(), text.size() - 3);
        QCOMPARE(caret(), emoji - 1);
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
        const int clicked = caret();
        QCOMPARE(clicked, e().positionAt(point));
        const QRect caret = e().positionRect(clicked);
        QVERIFY(caret.top() <= point.y() && point.y() <= caret.bottom());
        QVERIFY(std::abs(caret.left() - point.x()) < 20);

        const QPoint below(60, point.y() + 3 * e().fontMetrics().lineSpacing());
        QTest::mouseClick(e().viewport(), Qt::LeftButton, Qt::ShiftModifier, below);
        QCOMPARE(e().selectionStart(), clicked);
        QCOMPARE(e().selectionStart() + e().selectedCount(), e().positionAt(below));

        const int word = positionOf(QStringLiteral("regex"), clicked);
        bar->setValue(e().visualLineOf(word));
        e().repaint();
        const QRect r = e().positionRect(word + 2);
        QTest::mouseDClick(e().viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(e().selectedText(), Text("regex"));
    }

    // Faults seen in lines of millions of characters: a line break typed into one (Enter,
    // Shift+Enter, keypad Enter, a paste holding one) and two such lines in one text.
    void lineBreaksInAHugeLine_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("paste") << 0 << 0;
    }

    void lineBreaksInAHugeLine() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString text = QStringLiteral("abcd ").repeated(250000) + QStringLiteral("MIDDLE") +
                             QStringLiteral(" abcd").repeated(250000);
        load(text);
        const int after = positionOf(QStringLiteral("MIDDLE")) + 6;
        e().setCursorPosition(after - 1);
        QTest::keyClick(&e(), Qt::Key_Right);
        QCOMPARE(caret(), after);
        if (key == 0) {
            QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
            QTest::keyClick(&e(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClick(&e(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        const QString inserted = key == 0 ? QStringLiteral("x\ny") : QStringLiteral("\n");
        QCOMPARE(e().plainText(), QString(text).insert(after, inserted));
        QCOMPARE(e().document().lineCount(), 2);
        QTest::keyClick(&e(), Qt::Key_Down);
        QTest::keyClick(&e(), Qt::Key_Up);
        e().repaint();
        QTRY_VERIFY(caretShown());
        e().undo();
        QCOMPARE(e().plainText(), text);
    }

    void twoHugeLinesBetweenNormalOnes() {
        QString text;
        for (int i = 0; i < 20; ++i) {
            text += QStringLiteral("line %1 中文\n").arg(i);
        }
        const QString huge = hugeLine();
        text += huge + QStringLiteral("\n") + huge + QStringLiteral("\nend");
        load(text);
        QTest::keyClick(&e(), Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(caretShown());
        QTest::keyClicks(&e(), QStringLiteral("!"));
        QCOMPARE(e().plainText(), text + QStringLiteral("!"));
        const int second = positionOf(huge, positionOf(huge) + 1) + 10;
        e().setCursorPosition(second);
        QTest::keyClick(&e(), Qt::Key_Return);
        QCOMPARE(e().document().lineCount(), 24);
        QCOMPARE(e().plainText().mid(second - 1, 3),
                 text.mid(second - 1, 1) + "\n" + text.mid(second, 1));
        e().undo();
        e().undo();
        QCOMPARE(e().plainText(), text);
    }

    // A middle click pastes the selection once, where it was clicked.
    void middleClickPastesOnce() {
        if (!QGuiApplication::clipboard()->supportsSelection()) {
            QSKIP("no selection clipboard on this platform");
        }
        const QString text = hugeLine();
        load(text);
        QGuiApplication::clipboard()->setText(QStringLiteral("XSEL"), QClipboard::Selection);
        const QPoint point(60, e().viewport()->height() / 2);
        const int at = e().positionAt(point);
        QTest::mouseClick(e().viewport(), Qt::MiddleButton, Qt::NoModifier, point);
        QCOMPARE(e().plainText(), QString(text).insert(at, QStringLiteral("XSEL")));
    }
};

QTEST_MAIN(HugeBlockTest)
#include "huge_block_test.moc"
