// Source navigation on the real main window: "前找", "后找" and the results table's actions.
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include "FakeDialogs.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SuperEditor.h"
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
    SuperEditor* source() const { return control<SuperEditor>("超级编辑框2"); }
    SuperEditor* search() const { return control<SuperEditor>("超级编辑框3"); }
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
        QSignalSpy finished(&ui_->window->matchRunner(), &MatchRunner::runFinished);
        control<SuperEditor>("超级编辑框1")->setPlainText(pattern);
        source()->setPlainText(text);
        ui_->click("按钮1");
        return finished.wait(20000) && tabs()->currentIndex() == 1;
    }

    // Types the whole source text again, as one edit: the text is the same, but the edit touches
    // every match, so a jump has to search for the row's match.
    void retypeSource() {
        QTextCursor cursor(source()->document());
        const QString text = source()->toPlainText();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    }
    void insertIntoSource(int position, const QString& text) {
        QTextCursor cursor(source()->document());
        cursor.setPosition(position);
        cursor.insertText(text);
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
        QTextCursor(source()->document()).insertText(QStringLiteral("中\n"));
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
            emit table()->activated(model().index(1, 0));
        });
        doubleClickRow(model().rowCount() - 1);
        QCOMPARE(selection(), QStringLiteral("24+2"));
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
        connect(source(), &QPlainTextEdit::selectionChanged, window, [&] { selected = true; });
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
