// The editor widget under the offscreen platform: caret, keys, mouse, clipboard, undo, paint,
// and the faults that long lines caused.

#include <random>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>

#include <QAccessible>
#include <QAction>
#include <QMimeData>
#include <QPainter>

#include "EditorScrollBar.h"
#include "ScrollBarMarks.h"
#include "TextDocument.h"
#include "TextEditor.h"

namespace {

// Builds `unit` repeated `times` times, reserving the whole size first so the appends do not
// regrow the string; for example repeat("abcd ", 250000) gives 1,250,000 units.
QString repeat(const QString& unit, int times) {
    QString s;
    s.reserve(unit.size() * times);
    for (int i = 0; i < times; ++i) {
        s += unit;
    }
    return s;
}

// Three code points above U+FFFF joined by two U+200D: 3 × 2 + 2 = 8 UTF-16 units that form one
// grapheme cluster, which is why the tests expect caret stops at multiples of 8.
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

// 'abcd ' * 250000 + 'MIDDLE' + ' abcd' * 250000: 2.5 M units in one line.
QString middleLine() {
    // 5 × 250000 + 6 + 5 × 250000 = 2,500,006 units. MIDDLE starts at 1,250,000, so the tests that
    // place the caret after it use position 1,250,006.
    return repeat(QStringLiteral("abcd "), 250000) + QStringLiteral("MIDDLE") +
           repeat(QStringLiteral(" abcd"), 250000);
}

}  // namespace

// Most tests build their editor through open, which keeps it in editor_. Qt Test calls cleanup
// after every test function and data row, so each test starts with a fresh widget. Tests that need
// two widgets or a window's shortcuts build their own QWidget window on the stack; that window
// deletes its child editors when it is destroyed.
class EditorViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TextEditor> editor_;

    // Replaces any earlier editor, which destroys it, and sizes the widget before showing it. It
    // loads the text through the document, then shows, activates and focuses the widget so that
    // later key clicks reach it. QVERIFY returns from the function it is in, which cannot compile
    // in a function returning a reference. The void lambda takes that return: a failed wait marks
    // the test failed, but open still hands back *editor_.
    TextEditor& open(const QString& text, QSize size = QSize(400, 300)) {
        editor_ = std::make_unique<TextEditor>();
        editor_->resize(size);
        editor_->document().resetText(text);
        editor_->show();
        editor_->activateWindow();
        editor_->setFocus();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(editor_.get())); }();
        return *editor_;
    }
    // Sends `times` clicks of key k with the given modifiers to the current editor. k is an int so
    // that data-driven rows can pass key codes; times 0 sends nothing.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(editor_.get(), static_cast<Qt::Key>(k), mods);
        }
    }
    // A point one pixel right of the centre of the rectangle the editor reports for `position`.
    // The mouse tests click there and expect the caret to land on that same position.
    QPoint pointOf(int position) {
        const QRect r = editor_->positionRect(position);
        return r.center() + QPoint(1, 0);
    }

private slots:
    // Runs after every test and data row, deleting the editor that open created.
    void cleanup() { editor_.reset(); }

    // Moving the caret.

    void arrowsStepByGrapheme_data() {
        // Each row gives the caret positions, in UTF-16 units, that successive Right presses must
        // reach. Two regional-indicator pairs take 4 units each. e plus U+0301 is one 2-unit
        // grapheme. The conjoining jamo L, V and T make one 3-unit syllable before the precomposed
        // 한. The line feed is a stop of its own.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stops");
        QTest::newRow("ascii") << QStringLiteral("ab") << QList<int>{0, 1, 2};
        QTest::newRow("family") << (kFamily + QStringLiteral("x")) << QList<int>{0, 8, 9};
        QTest::newRow("flags") << QStringLiteral("\U0001F1E8\U0001F1F3\U0001F1EF\U0001F1F5")
                               << QList<int>{0, 4, 8};
        QTest::newRow("combining") << QStringLiteral("e\u0301a") << QList<int>{0, 2, 3};
        QTest::newRow("surrogate pair") << QStringLiteral("\U00020000中") << QList<int>{0, 2, 3};
        QTest::newRow("Hangul jamo")
            << QStringLiteral("\u1100\u1161\u11A8한") << QList<int>{0, 3, 4};
        QTest::newRow("line break") << QStringLiteral("a\nb") << QList<int>{0, 1, 2, 3};
    }
    // Right from 0 must visit every stop in order. Left must then visit them in reverse, so both
    // directions agree on the grapheme boundaries.
    void arrowsStepByGrapheme() {
        QFETCH(QString, text);
        QFETCH(QList<int>, stops);
        TextEditor& e = open(text);
        for (int stop : stops) {
            QCOMPARE(e.cursorPosition(), stop);
            key(Qt::Key_Right);
        }
        // The extra Right pressed at the last stop leaves the caret at the end of the text.
        QCOMPARE(e.cursorPosition(), stops.back());
        for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
            QCOMPARE(e.cursorPosition(), *it);
            key(Qt::Key_Left);
        }
    }

    void keysMoveAndShiftExtends() {
        TextEditor& e = open(QStringLiteral("alpha beta gamma\nsecond line\nthird"));
        key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(e.cursorPosition(), 6);
        key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.selectedText(), QStringLiteral("beta "));
        key(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(e.cursorPosition(), 6);
        QVERIFY(!e.hasSelection());
        key(Qt::Key_End);
        QCOMPARE(e.cursorPosition(), 16);
        key(Qt::Key_Down);
        QCOMPARE(e.cursorPosition(), 28);  // end of "second line" (shorter)
        key(Qt::Key_Down);
        QCOMPARE(e.cursorPosition(), 34);
        key(Qt::Key_Up, Qt::NoModifier, 2);
        QCOMPARE(e.cursorPosition(), 16);  // the column was kept
        key(Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(e.selectedText(), QStringLiteral("alpha beta gamma"));
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(e.cursorPosition(), e.document().length());
        key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.selectionStart(), 0);
        QCOMPARE(e.selectionEnd(), e.document().length());
    }

    void pageDownScrollsAndMoves() {
        QStringList lines;
        for (int i = 0; i < 500; ++i) {
            lines << QStringLiteral("line %1").arg(i);
        }
        TextEditor& e = open(lines.join(QLatin1Char('\n')));
        const int page = e.editorScrollBar()->pageStep();
        QVERIFY(page > 3);
        key(Qt::Key_PageDown);
        QVERIFY(e.topLine() > 0);
        QCOMPARE(e.document().lineOf(e.cursorPosition()), page - 1);
        key(Qt::Key_PageUp);
        QCOMPARE(e.cursorPosition(), 0);
        key(Qt::Key_End, Qt::ControlModifier);
        // After Ctrl+End the caret must be inside the view, and the scroll bar must agree with the
        // top line.
        QVERIFY(!e.positionRect(e.cursorPosition()).isEmpty());
        QCOMPARE(e.editorScrollBar()->value(), e.topLine());
    }

    // Up across a piece start with a column wider than the last visual line of the piece above.
    void upCrossesPieceStarts() {
        // One line of 30,000 units with no line break, so the editor shows it as many visual
        // lines. Each Up must move the caret strictly backwards and keep it on screen. The caps of
        // 2000 and 4000 steps stop a caret that fails to move from looping forever.
        const QString line = repeat(QStringLiteral("abcdefghi "), 3000);
        TextEditor& e = open(line);
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_Home);
        key(Qt::Key_End);  // the widest column of a line
        int previous = e.cursorPosition();
        int steps = 0;
        while (e.cursorPosition() > 0 && steps < 2000) {
            key(Qt::Key_Up);
            QVERIFY2(e.cursorPosition() < previous, qPrintable(QString::number(previous)));
            QVERIFY(!e.positionRect(e.cursorPosition()).isEmpty());
            previous = e.cursorPosition();
            ++steps;
        }
        QCOMPARE(e.cursorPosition(), e.cursorPosition() < 20 ? e.cursorPosition() : 0);
        // Down must then walk all the way back to the end of the text within the same step cap.
        while (e.cursorPosition() < e.document().length() && steps < 4000) {
            key(Qt::Key_Down);
            ++steps;
        }
        QCOMPARE(e.cursorPosition(), e.document().length());
    }

    // A line of emoji sequences long enough to be cut in pieces: Right never lands inside one.
    void caretNeverInsideAnEmojiSequence() {
        TextEditor& e = open(repeat(kFamily, 1500));  // 12000 units, several pieces
        // The caret is checked before each press: it must be a multiple of 8, so every Right
        // crosses exactly one whole sequence. After 1500 presses it reaches the end at 12000.
        for (int i = 0; i < 1500; i += 1) {
            QCOMPARE(e.cursorPosition() % 8, 0);
            key(Qt::Key_Right);
        }
        QCOMPARE(e.cursorPosition(), e.document().length());
        key(Qt::Key_Home, Qt::ControlModifier);
        // Down from the top must also land only on sequence boundaries, however the visual lines
        // wrap.
        for (int i = 0; i < 300; ++i) {
            key(Qt::Key_Down);
            QCOMPARE(e.cursorPosition() % 8, 0);
        }
    }

    // Editing.

    void typingErasingAndUndoGroups() {
        // The typed " three" is one undo group and the two Backspaces are another. The first
        // Ctrl+Z restores "three", and the second removes all six typed units. Ctrl+Y and
        // Ctrl+Shift+Z each redo one group. Ctrl+Backspace removes the word "thr". At the start of
        // the line, Ctrl+Delete removes "one " with its trailing space, and a plain Delete removes
        // one unit.
        TextEditor& e = open(QStringLiteral("one two"));
        key(Qt::Key_End);
        QTest::keyClicks(&e, QStringLiteral(" three"));
        QCOMPARE(e.toPlainText(), QStringLiteral("one two three"));
        key(Qt::Key_Backspace, Qt::NoModifier, 2);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two thr"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two three"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two"));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two three"));
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two thr"));
        key(Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("one two "));
        key(Qt::Key_Home);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), QStringLiteral("two "));
        key(Qt::Key_Delete);
        QCOMPARE(e.toPlainText(), QStringLiteral("wo "));
    }

    void enterKeysInsertOneLineFeed_data() {
        // The modifiers are stored as an int and turned back into Qt::KeyboardModifiers when the
        // key is sent.
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("mods");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    // Each in the middle of a 2.5 M-unit line, the caret after MIDDLE.
    void enterKeysInsertOneLineFeed() {
        QFETCH(int, k);
        QFETCH(int, mods);
        const QString text = middleLine();
        TextEditor& e = open(text);
        const int at = static_cast<int>(text.indexOf(QStringLiteral("MIDDLE"))) + 6;
        e.setCursorPosition(at);
        // Scrolls the view to the middle of the line before the key is sent, so the break is made
        // in a shown part.
        e.ensureCursorVisible();
        key(k, Qt::KeyboardModifiers(mods));
        QCOMPARE(e.document().lineCount(), 2);
        QCOMPARE(e.document().lineStart(1), at + 1);
        QCOMPARE(e.cursorPosition(), at + 1);
        QVERIFY(!e.positionRect(e.cursorPosition()).isEmpty());
        // The caret is moved and "x" is typed so that two undo groups exist. The two Ctrl+Z
        // presses must remove the x and then the line break, giving back exactly the original
        // text.
        key(Qt::Key_Up);
        key(Qt::Key_Right);
        QTest::keyClicks(&e, QStringLiteral("x"));
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.toPlainText(), text);
    }

    void pasteWithALineBreakInAHugeLine() {
        const QString text = middleLine();
        TextEditor& e = open(text);
        const int at = static_cast<int>(text.indexOf(QStringLiteral("MIDDLE"))) + 6;
        e.setCursorPosition(at);
        QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\rthree"));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.document().lineCount(), 3);
        // The clipboard's CR LF and its lone CR both arrive as a single line feed: 3 + 1 + 3 + 1 +
        // 5 = 13 units, and 3 lines in all.
        QCOMPARE(e.document().text(at, 13), QStringLiteral("one\ntwo\nthree"));
        // Shift+Insert pastes the same text again, adding two more breaks, so 3 lines become 5.
        key(Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e.document().lineCount(), 5);
        key(Qt::Key_Down);
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(e.cursorPosition(), e.document().length());
    }

    // Two lines of more than 1,048,576 units each: shown, walked and edited.
    void twoHugeLines() {
        // 5 × 220000 = 1,100,000 units per line.
        const QString huge = repeat(QStringLiteral("word "), 220000);
        TextEditor& e = open(huge + QStringLiteral("\n") + huge);
        key(Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&e, QStringLiteral("end"));
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Return);
        key(Qt::Key_PageDown, Qt::NoModifier, 3);
        // Expected length: 2 × 1,100,000 for the two huge lines, + 1 for the break between them, +
        // 3 for "end", + 1 for the Return typed at the start = 2,200,005.
        QCOMPARE(e.document().length(), 2 * huge.size() + 1 + 3 + 1);
        QVERIFY(e.document().toPlainText().endsWith(QStringLiteral("word end")));
        e.setCursorPosition(static_cast<int>(huge.size()) + 1);
        e.ensurePositionVisible(e.cursorPosition(), 3);
        QVERIFY(!e.positionRect(e.cursorPosition()).isEmpty());
    }

    // 20 lines, a huge line and 20 lines pasted, then typing: every line shown follows the one
    // before it, down to the end of the text.
    void shownLinesFollowEachOther() {
        TextEditor& e = open(QString());
        const QString lines = repeat(QStringLiteral("a normal line\n"), 20);
        QApplication::clipboard()->setText(lines + repeat(QStringLiteral("huge "), 300000) +
                                           QStringLiteral("\n") + lines);
        key(Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(&e, QStringLiteral("typed"));
        for (int top : {0, 15, 19, 20, 25}) {
            e.setTopLine(top);
            e.viewport()->repaint();
            const std::vector<VisualLine> shown = e.shownLines(0, e.viewport()->height());
            QVERIFY(shown.size() > 5);
            for (std::size_t i = 1; i < shown.size(); ++i) {
                // A visual line starts where the one above ended, plus one when that line ended at
                // a line break, since the break belongs to no visual line. There must be no
                // vertical gap between the two lines either.
                QCOMPARE(shown[i].start, shown[i - 1].end() + (shown[i - 1].breakAfter ? 1 : 0));
                QCOMPARE(shown[i].top(), shown[i - 1].bottom());
            }
        }
        key(Qt::Key_End, Qt::ControlModifier);
        const std::vector<VisualLine> shown = e.shownLines(0, e.viewport()->height());
        // At the end of the text, the last shown line must reach the document's length and hold
        // the typed word.
        QCOMPARE(shown.back().end(), e.document().length());
        QCOMPARE(e.document().text(shown.back().start, 5), QStringLiteral("typed"));
    }

    void tabMovesTheFocus() {
        QWidget window;
        auto* editor = new TextEditor(&window);
        auto* other = new TextEditor(&window);
        other->move(0, 200);
        window.show();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(editor->hasFocus());
        // Tab and Backtab move the focus instead of inserting anything, as the empty texts below
        // confirm. QTRY_VERIFY waits because focus changes arrive through the event loop.
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_VERIFY(other->hasFocus());
        QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(editor->hasFocus());
        QVERIFY(editor->toPlainText().isEmpty());
        QVERIFY(other->toPlainText().isEmpty());
    }

    // Editing keys go to the editor before a window's shortcuts; other keys do not.
    void editingKeysBeatWindowShortcuts() {
        QWidget window;
        auto* e = new TextEditor(&window);
        e->document().resetText(QStringLiteral("abc"));
        int undoShortcut = 0;
        int refresh = 0;
        // Ctrl+Z is also bound as a window shortcut. The editor must undo the typed x itself,
        // leaving the action untouched, while F5, not an editing key, still reaches the window's
        // action once.
        auto* undo = new QAction(&window);
        undo->setShortcut(QKeySequence::Undo);
        QObject::connect(undo, &QAction::triggered, [&] { ++undoShortcut; });
        auto* f5 = new QAction(&window);
        f5->setShortcut(Qt::Key_F5);
        QObject::connect(f5, &QAction::triggered, [&] { ++refresh; });
        window.addActions({undo, f5});
        window.show();
        e->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(e->hasFocus());
        QTest::keyClicks(e, QStringLiteral("x"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e->toPlainText(), QStringLiteral("abc"));
        QCOMPARE(undoShortcut, 0);
        QTest::keyClick(e, Qt::Key_F5);
        QCOMPARE(refresh, 1);
    }

    void plainTextPropertyReadOnlyAndSignals() {
        TextEditor& e = open(QStringLiteral("old"));
        QSignalSpy changed(&e, &TextEditor::textChanged);
        // setProperty returns true only if the property exists and was written. The CR LF is
        // stored as a single line feed, textChanged fires once, and the change can be undone like
        // any edit.
        QVERIFY(e.setProperty("plainText", QStringLiteral("new\r\ntext")));
        QCOMPARE(e.property("plainText").toString(), QStringLiteral("new\ntext"));
        QCOMPARE(changed.count(), 1);
        e.undo();
        QCOMPARE(e.toPlainText(), QStringLiteral("old"));
        QSignalSpy moved(&e, &TextEditor::cursorPositionChanged);
        QSignalSpy selected(&e, &TextEditor::selectionChanged);
        // Anchor 3 with the caret at 1 is a backward selection, and each of the two signals fires
        // once. After readOnly is set, neither typing nor Backspace changes the text.
        e.setSelection(3, 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(e.anchor(), 3);
        QCOMPARE(e.cursorPosition(), 1);
        e.setProperty("readOnly", true);
        QTest::keyClicks(&e, QStringLiteral("xy"));
        key(Qt::Key_Backspace);
        QCOMPARE(e.toPlainText(), QStringLiteral("old"));
    }

    // The mouse.

    void clicksAndDragsSelect() {
        TextEditor& e = open(QStringLiteral("first line here\nsecond line\nthird line"));
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, pointOf(6));
        QCOMPARE(e.cursorPosition(), 6);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, Qt::ShiftModifier, pointOf(20));
        QCOMPARE(e.selectionStart(), 6);
        QCOMPARE(e.selectionEnd(), 20);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, pointOf(2));
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, pointOf(17));
        QTest::mouseMove(e.viewport(), pointOf(30));
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, pointOf(30));
        QCOMPARE(e.anchor(), 17);
        QCOMPARE(e.cursorPosition(), 30);
        QTest::mouseDClick(e.viewport(), Qt::LeftButton, {}, pointOf(18));
        QCOMPARE(e.selectedText(), QStringLiteral("second"));
        // This click follows the double-click closely enough to count as a third click, which
        // selects the whole line together with its line break.
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, pointOf(18));
        QCOMPARE(e.selectedText(), QStringLiteral("second line\n"));
    }

    void middleClickPastesOnce() {
        QClipboard* clipboard = QApplication::clipboard();
        TextEditor& e = open(middleLine());
        // Without a selection clipboard a middle-click must leave the text as it was, and the rest
        // of the test is skipped.
        if (!clipboard->supportsSelection()) {
            // Nothing to paste from: the text stays as it is.
            QTest::mouseClick(e.viewport(), Qt::MiddleButton, {}, QPoint(40, 40));
            QCOMPARE(e.document().length(), middleLine().size());
            QSKIP("no X11 selection on this platform (run with QT_QPA_PLATFORM=xcb to see it)");
        }
        clipboard->setText(QStringLiteral("PASTED"), QClipboard::Selection);
        // The position under the click is taken before the paste. The text must then appear
        // exactly there, once: six units longer, with the start of the text unchanged.
        const int at = e.positionAt(QPoint(40, 40));
        QTest::mouseClick(e.viewport(), Qt::MiddleButton, {}, QPoint(40, 40));
        QCOMPARE(e.document().length(), middleLine().size() + 6);
        QCOMPARE(e.document().text(at, 6), QStringLiteral("PASTED"));
        QCOMPARE(e.document().text(0, 6), QStringLiteral("abcd a"));
    }

    // A one-line page: the wheel and the scroll bar move the view.
    void wheelAndScrollBarInAOneLinePage() {
        // 5 × 400000 = 2,000,000 units in one line. The scroll bar counts visual lines, so its
        // maximum goes far above the single logical line.
        TextEditor& e = open(repeat(QStringLiteral("abcd "), 400000));
        EditorScrollBar* bar = e.editorScrollBar();
        QVERIFY(bar->pageStep() > 0);
        QVERIFY(bar->maximum() > 1000);
        // An angle delta of −120 on y is one standard wheel notch downwards, which must scroll by
        // wheelScrollLines visual lines.
        QWheelEvent wheel(QPointF(50, 50), e.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(e.viewport(), &wheel);
        QCOMPARE(e.topLine(), QApplication::wheelScrollLines());
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(e.topLine(), QApplication::wheelScrollLines() + bar->pageStep());
        // Dragging the bar to half its range must put the top within 5 lines of that value and
        // show text more than 100,000 units in. At the maximum, the top-left must be past
        // 1,800,000 of the 2,000,000 units.
        bar->setValue(bar->maximum() / 2);
        QVERIFY(qAbs(e.topLine() - bar->maximum() / 2) < 5);
        const int shown = e.positionAt(QPoint(10, 10));
        QVERIFY(shown > 100000);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(e.positionAt(QPoint(10, 10)) > 1800000);
    }

    // Painting.

    void selectionShownOnlyWithFocus() {
        QWidget window;
        auto* e = new TextEditor(&window);
        auto* other = new TextEditor(&window);
        other->move(0, 320);
        e->resize(300, 300);
        e->setPlainText(QStringLiteral("select me please"));
        window.show();
        e->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(e->hasFocus());
        e->selectAll();
        const QColor highlight = e->palette().color(QPalette::Highlight);
        // Scans the top-left 100 × 30 pixels of the grabbed viewport for the palette's exact
        // highlight colour. That colour must be there while the editor has focus and gone once
        // focus leaves, yet the selection itself is kept.
        const auto hasHighlight = [&] {
            const QImage image = e->viewport()->grab().toImage();
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 100; ++x) {
                    if (image.pixelColor(x, y) == highlight) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(hasHighlight());
        other->setFocus();
        QTRY_VERIFY(!e->hasFocus());
        QVERIFY(!hasHighlight());
        QCOMPARE(e->selectedText(), QStringLiteral("select me please"));
    }

    void whitespaceMarksArePaintedOnly() {
        TextEditor& e = open(QStringLiteral("a\tb  \nc"));
        const QImage plain = e.viewport()->grab().toImage();
        e.setShowWhitespaceMarks(true);
        // The marks must change the painted image while the text stays the same, so they are
        // drawn, not inserted.
        QVERIFY(e.viewport()->grab().toImage() != plain);
        QCOMPARE(e.toPlainText(), QStringLiteral("a\tb  \nc"));
    }

    void contextMenuHasTheStandardActions() {
        TextEditor& e = open(QStringLiteral("text"));
        // The menu is owned here and deleted when the test ends. Shortcut text after a tab is cut
        // off, separators are skipped, and the labels must come in exactly this order.
        std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) {
                texts << a->text().section(QLatin1Char('\t'), 0, 0);
            }
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("&Undo"), QStringLiteral("&Redo"),
                                     QStringLiteral("Cu&t"), QStringLiteral("&Copy"),
                                     QStringLiteral("&Paste"), QStringLiteral("Delete"),
                                     QStringLiteral("Select All")}));
    }

    void inputMethodsPreeditAndCommit() {
        TextEditor& e = open(repeat(QStringLiteral("abc "), 300000));
        // 4 × 300000 = 1,200,000 units. The preedit "zhong" must not enter the document, so the
        // length stays 1,200,000.
        e.setCursorPosition(600000);
        e.ensureCursorVisible();
        QInputMethodEvent preedit(QStringLiteral("zhong"), {});
        QApplication::sendEvent(&e, &preedit);
        QCOMPARE(e.document().length(), 1200000);
        const QString surrounding = e.inputMethodQuery(Qt::ImSurroundingText).toString();
        // The surrounding text is a window of at most 4096 units, not the whole line. The cursor
        // position indexes into that window, and since 600000 is a multiple of 4 the next four
        // units are "abc ".
        QVERIFY(surrounding.size() <= 4096);
        QCOMPARE(surrounding.mid(e.inputMethodQuery(Qt::ImCursorPosition).toInt(), 4),
                 QStringLiteral("abc "));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中"));
        // Committing replaces the preedit with one unit at 600000, leaving the caret after it at
        // 600001.
        QApplication::sendEvent(&e, &commit);
        QCOMPARE(e.document().text(600000, 5), QStringLiteral("中abc "));
        QCOMPARE(e.cursorPosition(), 600001);
    }

    void jumpsAndVisualLineNumbers() {
        QStringList lines;
        for (int i = 0; i < 300; ++i) {
            lines << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
        }
        TextEditor& e = open(lines.join(QLatin1Char('\n')));
        const int target = e.document().lineStart(200);
        QVERIFY(e.positionRect(target).isEmpty());
        e.ensurePositionVisible(target, 3);
        QCOMPARE(e.topLine(), 197);
        QVERIFY(!e.positionRect(target).isEmpty());
        QCOMPARE(e.positionAt(e.positionRect(target).center()), target);
        QCOMPARE(e.visualLineOf(target), 200);
        QCOMPARE(e.estimatedVisualLineOf(target), 200);
        QCOMPARE(e.estimatedPositionOfVisualLine(200), target);
        e.ensurePositionVisible(target + 2, 3);  // already shown: stays
        QCOMPARE(e.topLine(), 197);
        e.setTopLine(10);
        QCOMPARE(e.editorScrollBar()->value(), 10);
        QCOMPARE(e.shownLines(0, 20).front().start, e.document().lineStart(10));
    }

    // Laying out a long line above the top changes the number of lines above it, not the text
    // shown at the top.
    void topTextStaysWhenLinesAboveAreLaidOut() {
        // Each repeat is 13 units, so the first line is 52,000 units. The visual line count before
        // it is laid out is an estimate, and the top is placed 100 lines above that estimate.
        const QString huge = repeat(QStringLiteral("中文 and words "), 4000);
        TextEditor& e = open(huge + QStringLiteral("\n") + repeat(QStringLiteral("row\n"), 200));
        const int estimated = e.visualLineCount();
        e.setTopLine(estimated - 100);
        const int topStart = e.shownLines(0, 20).front().start;
        for (int p = 0; p < huge.size(); p += 3000) {
            e.visualLineOf(p);  // lays out every piece of the huge line
        }
        // Laying out every piece must change the count; otherwise the check below would prove
        // nothing. The first shown line must still start at the same place, and the scroll bar
        // must catch up with the new top line.
        QVERIFY(e.visualLineCount() != estimated);
        e.viewport()->repaint();
        QCOMPARE(e.shownLines(0, 20).front().start, topStart);
        QTRY_COMPARE(e.editorScrollBar()->value(), e.topLine());
        // PageDown at the end keeps the last line at the bottom of the view.
        key(Qt::Key_End, Qt::ControlModifier);
        key(Qt::Key_PageDown, Qt::NoModifier, 3);
        QVERIFY(e.shownLines(0, e.viewport()->height()).size() > 5);
    }

    void underlayAndScrollBarMarks() {
        // The underlay records where each painted visual line starts and paints a 5-pixel bar at
        // its left. The marks count their paints, claim a 3-pixel strip at the groove's left edge
        // and record where it is pressed.
        struct Underlay : EditorUnderlay {
            std::vector<int> starts;
            void paintUnder(QPainter& painter, const QRect&,
                            const std::vector<VisualLine>& lines) override {
                starts.clear();
                for (const VisualLine& l : lines) {
                    starts.push_back(l.start);
                    painter.fillRect(QRectF(l.xOf(l.start), l.top(), 5, l.height()), Qt::red);
                }
            }
        } underlay;
        struct Marks : ScrollBarMarks {
            int painted = 0;
            int pressedAt = -1;
            void paintMarks(QPainter&, const QRect&) override { ++painted; }
            QRect strip(const QRect& groove) const override {
                return QRect(groove.left(), groove.top(), 3, groove.height());
            }
            void pressStrip(int y, const QRect&) override { pressedAt = y; }
        } marks;
        TextEditor& e = open(repeat(QStringLiteral("row\n"), 400));
        e.setUnderlay(&underlay);
        e.editorScrollBar()->setMarks(&marks);
        e.viewport()->repaint();
        e.editorScrollBar()->repaint();
        QCOMPARE(underlay.starts.front(), 0);
        // Each row is "row\n", 4 units long, so the second visual line starts at 4.
        QCOMPARE(underlay.starts[1], 4);
        QVERIFY(marks.painted > 0);
        const QRect groove = e.editorScrollBar()->groove();
        // The click falls one pixel inside the groove's left edge, within the 3-pixel strip, at
        // the groove's vertical centre.
        QTest::mouseClick(e.editorScrollBar(), Qt::LeftButton, {},
                          groove.center() - QPoint(groove.width() / 2 - 1, 0));
        QCOMPARE(marks.pressedAt, groove.center().y());
        QCOMPARE(e.topLine(), 0);  // the strip took the click, not the bar
        // Both objects are locals that are gone once this function returns, while the editor lives
        // on until cleanup, so they are detached first.
        e.setUnderlay(nullptr);
        e.editorScrollBar()->setMarks(nullptr);
    }

    void dragSelectionScrollsAtTheEdge() {
        TextEditor& e = open(repeat(QStringLiteral("some line of text\n"), 300));
        QTest::mousePress(e.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        // The move carries the left button as held and goes 30 pixels below the viewport.
        // QTRY_VERIFY waits until the view has scrolled past 5 lines on its own.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, e.viewport()->height() + 30),
                         e.viewport()->mapToGlobal(QPointF(30, e.viewport()->height() + 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.viewport(), &move);
        QTRY_VERIFY(e.topLine() > 5);
        QTest::mouseRelease(e.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(e.selectionEnd() > e.document().lineStart(5));
        QCOMPARE(e.anchor(), e.document().lineStart(0) + 2);
    }

    void dropInsertsText() {
        TextEditor& e = open(QStringLiteral("hello world"));
        QMimeData data;
        data.setText(QStringLiteral("big "));
        const QPoint at = pointOf(6);
        // The drag must be entered before the drop. The dropped text must be inserted at position
        // 6 and selected, and a single undo must remove all of it.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.viewport(), &drop);
        QCOMPARE(e.toPlainText(), QStringLiteral("hello big world"));
        QCOMPARE(e.selectedText(), QStringLiteral("big "));
        e.undo();
        QCOMPARE(e.toPlainText(), QStringLiteral("hello world"));
    }

    void accessibleTextReadsThroughTheDocument() {
        TextEditor& e = open(QStringLiteral("first line\nsecond 中文"));
        e.setSelection(6, 10);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&e);
        QVERIFY(a != nullptr);
        QAccessibleTextInterface* text = a->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), e.document().length());
        // "first line\n" is 11 units, so "second" spans 11 to 17. The setSelection(6, 10) above
        // leaves the caret at 10.
        QCOMPARE(text->text(11, 17), QStringLiteral("second"));
        QCOMPARE(text->cursorPosition(), 10);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 6);
        QCOMPARE(end, 10);
        QCOMPARE(text->textAtOffset(13, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("second"));
        // The line found at an offset includes its line break. Setting the cursor through the
        // interface must move the editor's own caret.
        QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("first line\n"));
        text->setCursorPosition(3);
        QCOMPARE(e.cursorPosition(), 3);
    }

    // Random edits through the view, checked against a plain string after every step.
    void randomEditsMatchAPlainModel() {
        // Each repeat is 5 + 8 + 2 = 15 units, so each huge line is 18,000 units.
        const QString huge =
            repeat(QStringLiteral("abcd ") + kFamily + QStringLiteral("中 "), 1200);
        QString start = QStringLiteral("one\n") + huge + QStringLiteral("\nshort\n") + huge;
        TextEditor& e = open(start);
        std::u16string model(reinterpret_cast<const char16_t*>(start.utf16()), start.size());
        std::vector<std::u16string> undoModels;  // not used for undo steps: the document's own
        // The fixed seed gives the same 400 steps on every run. pick(n) returns 0 to n − 1 and
        // treats n ≤ 0 as 1.
        std::mt19937 random(23);
        const auto pick = [&](int n) { return static_cast<int>(random() % std::max(1, n)); };
        const QStringList pastes{QStringLiteral("x"), QStringLiteral("line\nbreak"),
                                 QStringLiteral("\n"), kFamily, QStringLiteral("e\u0301")};
        for (int step = 0; step < 400; ++step) {
            const int length = e.document().length();
            int at = pick(length + 1);
            // Often right at a piece edge.
            if (step % 3 == 0 && length > 4096) {
                // Every third step rounds the position down to a multiple of 4096.
                at = (at / 4096) * 4096;
            }
            e.setCursorPosition(at);
            // The editor may place the caret elsewhere than asked, for example off the middle of a
            // grapheme, so the model uses where it really went.
            at = e.cursorPosition();
            const int action = pick(7);
            if (action == 0) {
                QTest::keyClicks(&e, QStringLiteral("ab"));
                model.insert(at, u"ab");
            } else if (action == 1) {
                const int before = e.cursorPosition();
                key(Qt::Key_Backspace);
                // Backspace can remove a whole grapheme, so the model erases exactly the units the
                // caret moved back over.
                model.erase(e.cursorPosition(), before - e.cursorPosition());
            } else if (action == 2) {
                const int before = e.cursorPosition();
                key(Qt::Key_Delete);
                // Delete's removed count is read from how much shorter the document became.
                const int removed = static_cast<int>(model.size()) - e.document().length();
                model.erase(before, removed);
            } else if (action == 3) {
                key(Qt::Key_Return);
                model.insert(at, u"\n");
            } else if (action == 4) {
                const QString text = pastes[pick(pastes.size())];
                QApplication::clipboard()->setText(text);
                key(Qt::Key_V, Qt::ControlModifier);
                model.insert(at, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
            } else {
                // Undo, then redo half the time: the model follows the document's own text.
                key(Qt::Key_Z, Qt::ControlModifier);
                if (action == 6) {
                    key(Qt::Key_Y, Qt::ControlModifier);
                }
                const QString now = e.toPlainText();
                // After undo or redo the model simply copies the document, and the comparison
                // below is skipped.
                model.assign(reinterpret_cast<const char16_t*>(now.utf16()), now.size());
                continue;
            }
            const QString now = e.toPlainText();
            QVERIFY2(now.size() == static_cast<qsizetype>(model.size()) &&
                         std::equal(model.begin(), model.end(),
                                    reinterpret_cast<const char16_t*>(now.utf16())),
                     qPrintable(
                         QStringLiteral("step %1 action %2 at %3").arg(step).arg(action).arg(at)));
            // Every 25 steps the caret must also be shown on screen, and the whole view is
            // painted.
            if (step % 25 == 0) {
                e.ensureCursorVisible();
                QVERIFY(!e.positionRect(e.cursorPosition()).isEmpty());
                e.viewport()->grab();
            }
        }
        // Every edit undone gives the first text back.
        while (e.document().isUndoAvailable()) {
            e.undo();
        }
        QCOMPARE(e.toPlainText(), start);
    }
};

QTEST_MAIN(EditorViewTest)
#include "editor_view_test.moc"
