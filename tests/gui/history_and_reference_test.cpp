// The pattern history and the syntax reference on the real main window.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "CodePage.h"
#include "FakeDialogs.h"
#include "FetchRunner.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "PatternHistory.h"
#include "ProfileFile.h"
#include "EditorControl.h"
#include "SyntaxReference.h"
#include "SyntaxReferenceWindow.h"
#include "TextQt.h"
#include "WindowHarness.h"

// Each test gets a fresh main window built over the fake dialogs and a temporary settings
// directory in init, and both are dropped again in cleanup.
class HistoryAndReferenceTest : public QObject {
    Q_OBJECT

private:
    // Declared before ui_, so it outlives the window that init hands it to.
    FakeDialogs dialogs_;
    // Holds the settings directory the window is pointed at; it is recreated for every test, so
    // history entries never carry over from one test to the next.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<WindowHarness> ui_;

    EditorControl* pattern() const { return ui_->control<EditorControl>("超级编辑框1"); }
    QCheckBox* caseBox() const { return ui_->control<QCheckBox>("选择框2"); }
    QCheckBox* quotesBox() const { return ui_->control<QCheckBox>("选择框1"); }
    QWidget* popup() const { return ui_->control("历史列表框"); }
    QLineEdit* filter() const { return ui_->control<QLineEdit>("历史筛选"); }
    QListWidget* list() const { return ui_->control<QListWidget>("历史列表"); }
    // The file the history and the profile are kept in, as the fetch runner derives it from the
    // directory set in init.
    std::filesystem::path settingsFile() const { return ui_->window->fetchRunner().settingsFile(); }

    // Only the text before a tab is compared, so an item whose text also carries a shortcut after
    // a tab still matches.
    QAction* menuItem(const QString& menu, const QString& item) const {
        for (QAction* m : ui_->window->menuBar()->actions()) {
            if (m->text() == menu) {
                for (QAction* a : m->menu()->actions()) {
                    if (a->text().section(QLatin1Char('\t'), 0, 0) == item) {
                        return a;
                    }
                }
            }
        }
        // qFatal aborts the whole test run, so a renamed menu or item stops every later test
        // instead of returning null.
        qFatal("no menu item");
    }

    // QVERIFY inside a helper only returns from the helper; the failure is still recorded for the
    // calling test.
    void run(const QString& text, bool caseSensitive, bool replaceQuotes) {
        pattern()->setPlainText(text);
        caseBox()->setChecked(caseSensitive);
        quotesBox()->setChecked(replaceQuotes);
        QVERIFY(ui_->clickAndWait());
    }

    // The focus goes to the pattern editor first because Alt+Down is sent to it; the list must
    // open with the typing focus in its filter.
    void openWithAltDown() {
        pattern()->setFocus();
        QTest::keyClick(pattern(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(popup()->isVisible());
        QCOMPARE(QApplication::focusWidget(), filter());
    }

private slots:
    // The settings directory is set before the window is activated and before any run, so every
    // history and profile access in a test uses the fresh directory.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        ui_->window->fetchRunner().setSettingsDirectory(
            QFile::encodeName(dir_->path()).toStdString());
        ui_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui_->window));
    }

    // The window goes before the directory it was pointed at.
    void cleanup() {
        ui_.reset();
        dir_.reset();
    }

    // Runs record their pattern and options; the list shows them newest first, and Enter puts one
    // back as one undoable edit with its options.
    void runsAreRecordedAndEnterPutsOneBack() {
        // The settings file's URL stays where it is.
        QVERIFY(writeProfileText(settingsFile(), utf8ToText("配置文件"), utf8ToText("网址"),
                                 Text("http://a")));
        ui_->control<EditorControl>("超级编辑框2")->setPlainText(QStringLiteral("第一行\n繁體 x"));
        // Four runs with one pattern repeated leave three entries, newest first: y, then the
        // two-line pattern, then x.
        run(QStringLiteral("第一行\n(繁體)"), false, true);
        run(QStringLiteral("x"), true, false);
        run(QStringLiteral("第一行\n(繁體)"), false, true);  // moves to the top again
        run(QStringLiteral("y"), true, true);
        // Written on a thread of their own.
        QTRY_COMPARE(PatternHistory(settingsFile()).entries().size(), 3u);
        QCOMPARE(readProfileText(settingsFile(), utf8ToText("配置文件"), utf8ToText("网址")),
                 Text("http://a"));

        openWithAltDown();
        QCOMPARE(list()->count(), 3);
        QCOMPARE(list()->currentRow(), 0);
        // Row 1 is the two-line pattern: the line break is shown as ↵ and the case-insensitive
        // option as a suffix.
        QCOMPARE(list()->item(1)->text(), QStringLiteral("第一行↵(繁體)　（不区分大小写）"));
        // From row 0, Down, Down, Up ends on row 1.
        QTest::keyClick(filter(), Qt::Key_Down);
        QTest::keyClick(filter(), Qt::Key_Down);
        QTest::keyClick(filter(), Qt::Key_Up);
        QCOMPARE(list()->currentRow(), 1);
        QTest::keyClick(filter(), Qt::Key_Return);
        QVERIFY(!popup()->isVisible());
        QCOMPARE(QApplication::focusWidget(), pattern());
        QCOMPARE(pattern()->plainText(), QStringLiteral("第一行\n(繁體)"));
        QVERIFY(!caseBox()->isChecked());
        QVERIFY(quotesBox()->isChecked());
        // A single undo brings back y, the text present before Enter, so the pattern and nothing
        // else came back as one edit.
        pattern()->undo();
        QCOMPARE(pattern()->plainText(), QStringLiteral("y"));
    }

    // Typing filters the list, Delete removes the current entry from the file too, Escape closes
    // the list; the menu item opens it as Alt+Down does.
    void typingFiltersDeleteRemovesEscapeCloses() {
        // Entries are added straight to the file, abc oldest and 中文 newest, all with both options
        // on.
        const PatternHistory history(settingsFile());
        for (const char* p : {"abc", "ABD", "x\r\ny", "中文"}) {
            QVERIFY(history.add({utf8ToText(p), true, true}));
        }
        pattern()->setPlainText(QStringLiteral("kept"));
        menuItem(QStringLiteral("历史"), QStringLiteral("匹配历史"))->trigger();
        QVERIFY(popup()->isVisible());
        QCOMPARE(list()->count(), 4);
        // ab keeps abc and ABD, so the filter ignores case; ABD comes first as the newer of the
        // two.
        QTest::keyClicks(filter(), QStringLiteral("ab"));
        QCOMPARE(list()->count(), 2);
        QCOMPARE(list()->item(0)->text(), QStringLiteral("ABD"));
        // Delete in the filter removes the current row, ABD, keeps the filter text and leaves abc
        // current.
        QTest::keyClick(filter(), Qt::Key_Delete);
        QCOMPARE(list()->count(), 1);
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("abc"));
        QCOMPARE(filter()->text(), QStringLiteral("ab"));
        QTRY_COMPARE(PatternHistory(settingsFile()).entries().size(), 3u);
        // Clearing the filter shows the three remaining entries.
        QTest::keyClick(filter(), Qt::Key_Backspace);
        QTest::keyClick(filter(), Qt::Key_Backspace);
        QCOMPARE(list()->count(), 3);

        QTest::keyClick(filter(), Qt::Key_Escape);
        QVERIFY(!popup()->isVisible());
        QCOMPARE(QApplication::focusWidget(), pattern());
        // Escape leaves the pattern as it was before the list opened.
        QCOMPARE(pattern()->plainText(), QStringLiteral("kept"));

        // The focus going elsewhere closes it too.
        openWithAltDown();
        // Moving the focus to the source editor is enough to hide the list.
        ui_->control("超级编辑框2")->setFocus();
        QVERIFY(!popup()->isVisible());
    }

    // A piece goes to the caret, around the selection or makes it a literal, each one undoable
    // edit; the window stays open beside the main window.
    void referencePiecesGoToThePatternEditor() {
        menuItem(QStringLiteral("语法"), QStringLiteral("语法速查"))->trigger();
        auto* window = ui_->window->findChild<SyntaxReferenceWindow*>(QStringLiteral("语法速查"));
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("语法列表"));
        // Searches every level of column 0 for an exact match; null when none is found.
        const auto itemOf = [&](const QString& shown) -> QTreeWidgetItem* {
            const auto found = tree->findItems(shown, Qt::MatchExactly | Qt::MatchRecursive, 0);
            return found.isEmpty() ? nullptr : found.first();
        };

        pattern()->setPlainText(QStringLiteral("中b"));
        pattern()->setSelectionStart(1);
        // An empty selection at 1 puts the caret between 中 and b.
        pattern()->setSelectedCount(0);
        // A double click on \d.
        QTreeWidgetItem* digit = itemOf(QStringLiteral("\\d"));
        QVERIFY(digit != nullptr);
        tree->scrollToItem(digit);
        const QPoint at = tree->visualItemRect(digit).center();
        // The single click makes the item current before the double click inserts it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(pattern()->plainText(), QStringLiteral("中\\db"));
        // \d is two characters inserted at 1, so the caret ends at 1 + 2 = 3.
        QCOMPARE(pattern()->selectionStart(), 3);

        // Enter on (?:…) with 中 selected wraps it.
        pattern()->setSelectionStart(0);
        // Selects 中, the single character at 0.
        pattern()->setSelectedCount(1);
        tree->setCurrentItem(itemOf(QStringLiteral("(?:…)")));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(pattern()->plainText(), QStringLiteral("(?:中)\\db"));

        // The literal: the selection's special characters escaped, the result selected.
        pattern()->setPlainText(QStringLiteral("x[a.b]"));
        pattern()->setSelectionStart(1);
        // Selects [a.b]; escaping [, . and ] adds three backslashes, turning 5 characters into 8,
        // and those 8 stay selected.
        pattern()->setSelectedCount(5);
        tree->setCurrentItem(itemOf(QStringLiteral("转为字面文本")));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(pattern()->plainText(), QStringLiteral("x\\[a\\.b\\]"));
        QCOMPARE(toQString(pattern()->selectedText()), QStringLiteral("\\[a\\.b\\]"));
        pattern()->undo();
        QCOMPARE(pattern()->plainText(), QStringLiteral("x[a.b]"));

        // Without a selection the literal changes nothing and says why.
        pattern()->setSelectedCount(0);
        // With nothing selected, the literal item leaves the text alone and the hint label
        // explains that a selection is needed.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(pattern()->plainText(), QStringLiteral("x[a.b]"));
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("语法提示"))
                    ->text()
                    .contains(QStringLiteral("选中")));
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(HistoryAndReferenceTest)
#include "history_and_reference_test.moc"
