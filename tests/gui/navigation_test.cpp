// Source navigation on the real main window: "前找", "后找" and the results table's actions.
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "TextDocument.h"
#include "WindowHarness.h"

namespace {

const QString kCopied = QStringLiteral("\r\n已复制到剪切版");

}  // namespace

class NavigationTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    EditorControl* source() const { return control<EditorControl>("超级编辑框2"); }
    EditorControl* search() const { return control<EditorControl>("超级编辑框3"); }
    QTableView* table() const { return control<QTableView>("超级列表框1"); }
    QTabWidget* tabs() const { return control<QTabWidget>("选择夹1"); }
    ResultsModel& model() const { return ui_->window->resultsModel(); }

    // The source editor's selection as start+count.
    QString selection() const {
        return QStringLiteral("%1+%2")
            .arg(source()->selectionStart())
            .arg(source()->selectedCount());
    }
    void select(int start, int count) {
        source()->setSelectionStart(start);
        source()->setSelectedCount(count);
    }

    bool run(const QString& pattern, const QString& text) {
        return ui_->run(pattern, text) && tabs()->currentIndex() == 1;
    }

    // Types the whole source text again, as one edit: the text is the same, but the edit touches
    // every match, so a jump has to search for the row's match.
    void retypeSource() {
        TextDocument& doc = source()->document();
        doc.replace(0, doc.length(), doc.toPlainText());
    }
    void insertIntoSource(int position, const QString& text) {
        source()->document().replace(position, 0, text);
    }

    QRect rowRect(int row) const {
        table()->scrollTo(model().index(row, 1));
        return table()->visualRect(model().index(row, 1));
    }
    // A double click as the platform delivers it: a click, then the double click.
    void doubleClickRow(int row) {
        const QPoint at = rowRect(row).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, at);
    }
    void rightClick(QPoint at) { QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, at); }
    int selectedRow() const {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        ui_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui_->window));
    }

    void cleanup() { ui_.reset(); }

    // ---- "前找" ----

    void findBefore_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("start");  // the selection before the click
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // The nearest occurrence wholly before the selection start, also one ending right there.
        QTest::newRow("ends at the caret") << "abc abc"
                                           << "abc" << 7 << 0 << "4+3";
        QTest::newRow("ends one before the selection") << "abc abc"
                                                       << "abc" << 4 << 3 << "0+3";
        QTest::newRow("far before") << "abc" + QString(20, QLatin1Char('x')) + "abc"
                                    << "abc" << 23 << 3 << "0+3";
        QTest::newRow("overlapping, the later one") << "aaa"
                                                    << "aa" << 3 << 0 << "1+2";
        // Positions count a double-byte character and a line break as one.
        QTest::newRow("after wide characters and breaks") << "中文\n\n中abc x"
                                                          << "abc" << 9 << 0 << "5+3";
        QTest::newRow("wide needle") << "中文中文x"
                                     << "文中" << 5 << 0 << "1+2";
        // Characters the code page lacks are found as the user typed them, at the editor's own
        // positions (an emoji takes two); a hit never starts inside a character.
        QTest::newRow("after an emoji") << "😀 hello world"
                                        << "world" << 14 << 0 << "9+5";
        QTest::newRow("Korean") << "국 한 국"
                                << "국" << 5 << 0 << "4+1";
        QTest::newRow("an emoji, not a question mark") << "a😀b?c"
                                                       << "😀" << 6 << 0 << "1+2";
        QTest::newRow("traditional characters") << "與點c"
                                                << "c" << 3 << 0 << "2+1";
        QTest::newRow("caret steps over an emoji") << "a😀"
                                                   << "z" << 3 << 0 << "1+0";
        // Nothing found: the caret goes one position back, not below 0.
        QTest::newRow("case kept") << "abab"
                                   << "AB" << 4 << 0 << "3+0";
        QTest::newRow("caret at 1") << "abc abc"
                                    << "abc" << 1 << 0 << "0+0";
        QTest::newRow("caret at 0") << "abc abc"
                                    << "abc" << 0 << 0 << "0+0";
        QTest::newRow("not before the selection") << "xy abc"
                                                  << "abc" << 3 << 3 << "2+0";
        // An empty search text finds the start of the text.
        QTest::newRow("empty search text") << "abcdef"
                                           << "" << 5 << 0 << "0+0";
    }

    void findBefore() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, expected);
        source()->setPlainText(text);
        search()->setPlainText(needle);
        select(start, count);
        tabs()->setCurrentIndex(2);  // the click makes the source page current
        control<QPushButton>("按钮9")->click();
        QCOMPARE(selection(), expected);
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(source()->hasFocus());
        QVERIFY(dialogs_.shown.empty());
    }

    // ---- "后找" ----

    void findAfterStepsThroughTheOccurrences_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");  // after each click
        // From a bare caret an occurrence right at it is found; then one past each start.
        QTest::newRow("at the caret") << "abab"
                                      << "ab" << 0 << 0 << QStringList{"0+2", "2+2", "2+2"};
        QTest::newRow("overlapping") << "aaa"
                                     << "aa" << 0 << 2 << QStringList{"1+2", "1+2"};
        QTest::newRow("case kept") << "abab"
                                   << "AB" << 1 << 0 << QStringList{"1+0"};
        QTest::newRow("wide characters and breaks") << "中\n中ab ab"
                                                    << "ab" << 1 << 0 << QStringList{"3+2", "6+2"};
        QTest::newRow("over a line break") << "a\nb a\nb"
                                           << "a\r\nb" << 0 << 1 << QStringList{"4+3"};
        QTest::newRow("empty search text") << "abab"
                                           << "" << 1 << 1 << QStringList{"1+1"};
        QTest::newRow("after an emoji") << "😀 hello world"
                                        << "world" << 0 << 0 << QStringList{"9+5"};
        QTest::newRow("Korean") << "국 한 국"
                                << "국" << 0 << 1 << QStringList{"4+1", "4+1"};
        QTest::newRow("an emoji, not a question mark")
            << "a?b😀c😀"
            << "😀" << 0 << 0 << QStringList{"3+2", "6+2", "6+2"};
        QTest::newRow("traditional characters") << "與點c"
                                                << "c" << 0 << 0 << QStringList{"2+1"};
    }

    void findAfterStepsThroughTheOccurrences() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        source()->setPlainText(text);
        search()->setPlainText(needle);
        select(start, count);
        for (const QString& after : expected) {
            tabs()->setCurrentIndex(3);
            search()->setFocus();
            control<QPushButton>("按钮10")->click();
            QCOMPARE(selection(), after);
            QCOMPARE(tabs()->currentIndex(), 0);
            QVERIFY(source()->hasFocus());
        }
    }

    void findAfterPutsTheSearchCaretAtTheEnd() {
        source()->setPlainText(QStringLiteral("x中文"));
        search()->setPlainText(QStringLiteral("中文"));
        search()->setSelectionStart(0);
        control<QPushButton>("按钮10")->click();
        QCOMPARE(selection(), QStringLiteral("1+2"));
        QCOMPARE(search()->selectionStart(), 2);
        QCOMPARE(search()->selectedCount(), 0);
    }

    // ---- Jump to a row's match ----

    void jump_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("recorded");  // the editor unchanged since the run
        QTest::addColumn<QString>("searched");  // every match edited: n-th occurrence; "" none
        QTest::newRow("same text twice") << "a\\d"
                                         << "a1 b a1" << 1 << "5+2"
                                         << "5+2";
        // The run's matches do not overlap; the search counts overlapping occurrences.
        QTest::newRow("overlapping") << "aa"
                                     << "aaaa" << 1 << "2+2"
                                     << "1+2";
        // Rows cat, dog, cat in a text with two cats: the search's third pass finds nothing.
        QTest::newRow("text also where nothing matched") << "cat|dog"
                                                         << "cat dog cat" << 2 << "8+3"
                                                         << "";
        QTest::newRow("wide characters and breaks") << "ab"
                                                    << "中文\n\nx中ab" << 0 << "6+2"
                                                    << "6+2";
        QTest::newRow("match over a line break") << "b\\s+c"
                                                 << "ab\n\ncd" << 0 << "1+4"
                                                 << "1+4";
        // Fewer occurrences than the row number: the passes wrap after the one finding none.
        QTest::newRow("wrapped, second a") << "a|b"
                                           << "a b b b b b b b b b a" << 10 << "20+1"
                                           << "20+1";
        QTest::newRow("wrapped onto none") << "a|b"
                                           << "a b b b b b b b b b a" << 9 << "18+1"
                                           << "";
        QTest::newRow("empty match") << "x*"
                                     << "ab" << 1 << "1+0"
                                     << "";
        // Characters the code page lacks: an emoji takes two positions and is one '?' of the
        // run's text; a combining mark, a Korean syllable and U+2028 take one.
        QTest::newRow("after an emoji") << "world"
                                        << "😀 hello world" << 0 << "9+5"
                                        << "9+5";
        QTest::newRow("after two emoji") << "a"
                                         << "😀😀aaa" << 1 << "5+1"
                                         << "5+1";
        QTest::newRow("emoji inside the match") << "a.b"
                                                << "xa😀b" << 0 << "1+4"
                                                << "1+4";
        QTest::newRow("Korean") << "\\S"
                                << "국 한" << 1 << "2+1"
                                << "2+1";
        QTest::newRow("combining mark") << "x"
                                        << "e\u0301x" << 0 << "2+1"
                                        << "2+1";
        QTest::newRow("line separator") << "b"
                                        << "a\u2028b" << 0 << "2+1"
                                        << "2+1";
        // A hit never starts on the second byte of a double-byte character (點 ends in 'c').
        QTest::newRow("traditional characters") << "c"
                                                << "與點c" << 0 << "2+1"
                                                << "2+1";
        // A row of only the CR or only the LF of a line break selects that line break.
        QTest::newRow("CR alone") << "\\r"
                                  << "a\nb\nc" << 1 << "3+1"
                                  << "3+1";
        QTest::newRow("LF alone") << "\\n"
                                  << "a\nb\nc" << 1 << "3+1"
                                  << "3+1";
        QTest::newRow("CR and LF as two rows") << "\\s"
                                               << "a\nb" << 1 << "1+1"
                                               << "";
    }

    void jump() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QString, recorded);
        QFETCH(QString, searched);
        QVERIFY(run(pattern, text));
        select(0, 0);
        doubleClickRow(row);
        QCOMPARE(selection(), recorded);
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(source()->hasFocus());

        retypeSource();
        select(1, 0);
        tabs()->setCurrentIndex(1);
        doubleClickRow(row);
        QCOMPARE(selection(), searched.isEmpty() ? QStringLiteral("1+0") : searched);
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(source()->hasFocus());
        QVERIFY(dialogs_.shown.empty());
    }

    void jumpAfterAnEditSearchesTheNewText() {
        QVERIFY(run(QStringLiteral("a\\d"), QStringLiteral("a1 b a1")));
        source()->document().replace(0, 0, QStringLiteral("中\n"));
        tabs()->setCurrentIndex(1);
        table()->setFocus();
        table()->setCurrentIndex(model().index(1, 0));
        QTest::keyClick(table(), Qt::Key_Return);  // Enter activates the current row too
        QCOMPARE(selection(), QStringLiteral("7+2"));
    }

    // Edits outside a row's match move it along; one inside it leaves only the search.
    void jumpFollowsEditsOutsideTheMatch() {
        QVERIFY(run(QStringLiteral("aa"), QStringLiteral("aaaa")));
        const auto jump = [this](int row) {
            tabs()->setCurrentIndex(1);
            doubleClickRow(row);
            return selection();
        };
        insertIntoSource(4, QStringLiteral("a"));
        QCOMPARE(jump(1), QStringLiteral("2+2"));
        insertIntoSource(0, QStringLiteral("中\n"));
        QCOMPARE(jump(1), QStringLiteral("4+2"));
        QCOMPARE(jump(0), QStringLiteral("2+2"));
        insertIntoSource(5, QStringLiteral("b"));  // 中\naaabaa: row 2's match is touched
        QCOMPARE(jump(1), QStringLiteral("3+2"));  // the second occurrence of aa
        QCOMPARE(jump(0), QStringLiteral("2+2"));
        insertIntoSource(0, QStringLiteral("😀"));  // two positions
        QCOMPARE(jump(0), QStringLiteral("4+2"));
    }

    // Every row after edits before, inside and after the matches, in a text with characters the
    // code page lacks.
    void jumpAfterEditsOnEveryRow_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");  // per row
        // 😀ab 국ab ab: rows at 2, 6 and 9.
        QTest::newRow("before, an emoji") << 0 << 0 << "😀" << QStringList{"4+2", "8+2", "11+2"};
        QTest::newRow("between, removed") << 4 << 2 << "" << QStringList{"2+2", "4+2", "7+2"};
        QTest::newRow("inside the second") << 7 << 0 << "x" << QStringList{"2+2", "10+2", "10+2"};
        QTest::newRow("after the last") << 11 << 0 << "😀" << QStringList{"2+2", "6+2", "9+2"};
    }

    void jumpAfterEditsOnEveryRow() {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, added);
        QFETCH(QStringList, expected);
        QVERIFY(run(QStringLiteral("ab"), QStringLiteral("😀ab 국ab ab")));
        source()->document().replace(position, removed, added);
        for (int row = 0; row < expected.size(); ++row) {
            tabs()->setCurrentIndex(1);
            doubleClickRow(row);
            QCOMPARE(selection(), expected[row]);
        }
    }

    // The jump reads a long source text in pieces; an emoji may straddle two of them.
    void jumpSearchesALongTextInPieces() {
        const QString text = QString((1 << 20) - 1, QLatin1Char('a')) + QStringLiteral("😀b\n😀x");
        QVERIFY(run(QStringLiteral("x"), text));
        retypeSource();
        doubleClickRow(0);
        QCOMPARE(selection(), QStringLiteral("%1+1").arg((1 << 20) + 5));
    }

    void newerJumpTakesOverARunningOne() {
        QString text;
        for (int i = 0; i < 3000; ++i) {
            text += QStringLiteral("w%1 ").arg(i % 7);
        }
        QVERIFY(run(QStringLiteral("w\\d"), text));
        retypeSource();
        // While the jump to the last row searches, row 2 is activated; its jump, the second w1,
        // is what stays selected.
        QTimer::singleShot(0, table(), [this] {
            table()->selectRow(1);
            QTest::keyClick(table(), Qt::Key_Return);
        });
        doubleClickRow(model().rowCount() - 1);
        QCOMPARE(selection(), QStringLiteral("24+2"));
    }

    // Held Enter: every repeat arrives while the jump searches; none starts a search of its own,
    // and the row current at the last one is what gets selected.
    void heldEnterNeverNestsJumps() {
        QString text;
        for (int i = 0; i < 20000; ++i) {
            text += QStringLiteral("ab ");
        }
        QVERIFY(run(QStringLiteral("ab"), text));
        retypeSource();
        const int last = model().rowCount() - 1;
        table()->setFocus();
        table()->selectRow(last);
        int selections = 0;
        connect(source(), &TextEditor::selectionChanged, this, [&] { ++selections; });
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::postEvent(table(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                               Qt::NoModifier, QString(), true));
        }
        QCoreApplication::postEvent(table(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        QCoreApplication::postEvent(
            table(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(selection(), QStringLiteral("%1+2").arg(3 * (last - 1)));
        QVERIFY(selections <= 2);
    }

    void singleActivationDoesNotJump() {
        QVERIFY(run(QStringLiteral("\\w"), QStringLiteral("x y z w v")));
        select(1, 0);
        emit table()->activated(model().index(2, 0));  // a single click on some platforms
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(selection(), QStringLiteral("1+0"));
    }

    // The row double-clicked stays the table's current and selected row.
    void doubleClickedRowStaysCurrent() {
        QVERIFY(run(QStringLiteral("\\w"), QStringLiteral("x y z w v")));
        doubleClickRow(2);
        QCOMPARE(selection(), QStringLiteral("4+1"));
        tabs()->setCurrentIndex(1);
        QCOMPARE(table()->currentIndex().row(), 2);
        QCOMPARE(selectedRow(), 2);
    }

    // After a jump, "前找" and "后找" the selection's start is in view, with context lines above.
    void selectionStartComesIntoView() {
        QString text;
        for (int i = 0; i < 400; ++i) {
            text += QStringLiteral("line %1\n").arg(i);
        }
        text += QStringLiteral("start of a long match\n");
        for (int i = 0; i < 200; ++i) {
            text += QStringLiteral("more %1\n").arg(i);
        }
        text += QStringLiteral("end");
        QVERIFY(run(QStringLiteral("start[\\s\\S]*end"), text));
        const auto startInView = [this] {
            const QRect r = source()->positionRect(source()->selectionStart());
            const int line = source()->fontMetrics().lineSpacing();
            return r.top() >= 3 * line && r.bottom() <= source()->viewport()->height();
        };
        QVERIFY(source()->viewport()->height() > 12 * source()->fontMetrics().lineSpacing());
        doubleClickRow(0);
        QVERIFY(source()->selectedCount() > 1000);
        QVERIFY(startInView());

        search()->setPlainText(QStringLiteral("line 5\n"));
        select(0, 0);
        control<QPushButton>("按钮10")->click();
        QCOMPARE(source()->selectionStart(), text.indexOf(QStringLiteral("line 5\n")));
        QVERIFY(startInView());
        search()->setPlainText(QStringLiteral("line 399"));
        control<QPushButton>("按钮10")->click();
        QVERIFY(startInView());
        search()->setPlainText(QStringLiteral("line 3"));
        select(static_cast<int>(text.size()), 0);
        control<QPushButton>("按钮9")->click();
        QCOMPARE(source()->selectionStart(), text.indexOf(QStringLiteral("line 399")));
        QVERIFY(startInView());
    }

    // ---- Copy a row's match text ----

    void rightClickCopiesTheRowUnderThePointer() {
        QVERIFY(run(QStringLiteral("\\w+"), QStringLiteral("abc de")));
        // Dragging the text column first changes only the display order.
        table()->horizontalHeader()->moveSection(1, 0);
        rightClick(rowRect(1).center());
        QCOMPARE(selectedRow(), 1);
        QCOMPARE(dialogs_.clipboard, QStringLiteral("de"));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("de") + kCopied);
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Information);
        QVERIFY(!dialogs_.shown[0].modeless);

        // Below the last row: no row, an empty text.
        rightClick(QPoint(rowRect(1).center().x(), rowRect(1).bottom() + 40));
        QCOMPARE(selectedRow(), -1);
        QCOMPARE(dialogs_.clipboardWrites, 2);
        QCOMPARE(dialogs_.clipboard, QString());
        QCOMPARE(dialogs_.shown.back().text, kCopied);
    }

    // The box shows at most 20 lines of at most 200 characters; the clipboard gets it all.
    void copyBoxShowsAnExcerpt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString line200(200, QLatin1Char('x'));
        QString lines25;
        QString lines20;
        for (int i = 1; i <= 25; ++i) {
            lines25 += QStringLiteral("L%1\n").arg(i);
            if (i <= 20) {
                lines20 += QStringLiteral("L%1").arg(i) + (i < 20 ? QStringLiteral("\r\n") : "");
            }
        }
        QTest::newRow("short") << "abc"
                               << "abc";
        QTest::newRow("200 characters") << line200 << line200;
        QTest::newRow("201 characters") << line200 + "y" << line200 + "……";
        QTest::newRow("long lines")
            << line200 + "yy\n" + line200 + "zz" << line200 + "……\r\n" + line200 + "……";
        QTest::newRow("25 lines") << lines25 << lines20 + "……";
    }

    void copyBoxShowsAnExcerpt() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QVERIFY(run(QStringLiteral("[\\s\\S]+"), text));
        rightClick(rowRect(0).center());
        QCOMPARE(dialogs_.clipboard, model().cellText(0, 1));
        QCOMPARE(dialogs_.shown.back().text, shown + kCopied);
    }

    void copyOfAHugeMatch() {
        const QString text(1'900'000, QLatin1Char('a'));
        QVERIFY(run(QStringLiteral("a+"), text));
        rightClick(rowRect(0).center());
        QCOMPARE(dialogs_.clipboard.size(), text.size());
        QCOMPARE(dialogs_.shown.back().text,
                 QString(200, QLatin1Char('a')) + QStringLiteral("……") + kCopied);
    }

    void copiedMatchKeepsItsLineBreaks() {
        QVERIFY(run(QStringLiteral("a\\s+b"), QStringLiteral("xa\nb")));
        rightClick(rowRect(0).center());
        QCOMPARE(dialogs_.clipboard, QStringLiteral("a\r\nb"));
    }

    // ---- Go to a row: Ctrl+F ----

    void goToRow_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("expected");  // the selected row afterwards; row 1 before
        QTest::newRow("a number") << std::optional<QString>("3") << 2;
        QTest::newRow("full-width digits") << std::optional<QString>("１２") << 11;
        QTest::newRow("Cancel") << std::optional<QString>() << -1;
        QTest::newRow("empty") << std::optional<QString>("") << -1;
        QTest::newRow("zero") << std::optional<QString>("0") << -1;
        QTest::newRow("not a number") << std::optional<QString>("abc") << -1;
        QTest::newRow("negative") << std::optional<QString>("-4") << -1;
        QTest::newRow("past the last row") << std::optional<QString>("41") << 1;
        // Numbers at the ends of the int range (textToInt wraps) neither overflow nor select.
        QTest::newRow("2^31") << std::optional<QString>("2147483648") << -1;
        QTest::newRow("-2^31") << std::optional<QString>("-2147483648") << -1;
        QTest::newRow("int max") << std::optional<QString>("2147483647") << 1;
    }

    void goToRow() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, expected);
        QString text;
        for (int i = 1; i <= 40; ++i) {
            text += QStringLiteral("w%1 ").arg(i);
        }
        QVERIFY(run(QStringLiteral("w\\d+"), text));
        table()->setFocus();
        table()->selectRow(1);
        table()->scrollToTop();
        dialogs_.inputAnswers.push_back(answer);
        QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dialogs_.asked.size(), 1u);
        QCOMPARE(dialogs_.asked[0].title, QStringLiteral("跳转第几个"));
        QCOMPARE(dialogs_.asked[0].prompt, QStringLiteral("跳转第几个"));
        QCOMPARE(dialogs_.asked[0].initial, QStringLiteral("1"));
        QCOMPARE(selectedRow(), expected);
        if (expected >= 0) {
            QVERIFY(table()->viewport()->rect().contains(rowRect(expected)));
        }
    }

    void onlyCtrlAloneWithFAsks() {
        QVERIFY(run(QStringLiteral("\\d"), QStringLiteral("1 2 3")));
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(table(), Qt::Key_F);
        QVERIFY(dialogs_.asked.empty());
        // Keys still reach the table.
        QTest::keyClick(table(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(table()->currentIndex().row(), 2);
    }

    // ---- Shift+Enter ----

    // Shift+Enter breaks the line as Enter does, so "后找" finds a search text typed with it.
    void shiftEnterBreaksTheLine() {
        for (const char* name : {"超级编辑框1", "超级编辑框2", "超级编辑框3", "超级编辑框4"}) {
            auto* editor = control<EditorControl>(name);
            editor->setPlainText(QString());
            editor->setFocus();
            QTest::keyClicks(editor, QStringLiteral("a"));
            QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
            QTest::keyClicks(editor, QStringLiteral("b"));
            QCOMPARE(editor->document().lineCount(), 2);
            QCOMPARE(editor->text(), Text("a\r\nb"));
        }
        source()->setPlainText(QStringLiteral("xa\nb"));
        select(0, 0);
        control<QPushButton>("按钮10")->click();
        QCOMPARE(selection(), QStringLiteral("1+3"));
    }

    // ---- Closing the window during a long search ----

    void closingTheWindowDuringTheSearchEndsTheProgramCleanly() {
        QString text;
        text.reserve(2'000'000);
        while (text.size() < 1'500'000) {
            text += QStringLiteral("alpha beta gamma\n");
        }
        QVERIFY(run(QStringLiteral("\\w+"), text));
        retypeSource();
        MainWindow* window = ui_->window;
        bool selected = false;
        connect(source(), &TextEditor::selectionChanged, window, [&] { selected = true; });
        const int last = model().rowCount() - 1;
        QTimer::singleShot(0, window, [&] {
            QTimer::singleShot(0, window, &QWidget::close);
            doubleClickRow(last);
        });
        QCOMPARE(ui_->frame.run(), 0);
        QCOMPARE(ui_->frame.windowCount(), 0);
        QVERIFY(!selected);
    }
};

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
