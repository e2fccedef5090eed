// The main window used from the keyboard: where the focus goes, the Tab order, and what the
// user reads: message boxes, superseded boxes, tool tips, the number column, the editors' font and
// the smallest window.
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "Frame.h"
#include "MainControls.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "WindowHarness.h"

namespace {

// Every control that holds a text the user typed, with its page (-1: on no page).
const struct {
    const char* name;
    int page;
} kTextControls[] = {{"超级编辑框1", -1}, {"超级编辑框2", 0}, {"超级编辑框3", 0},
                     {"超级编辑框4", 2},  {"编辑框1", 3},     {"编辑框2", 3},
                     {"编辑框3", 3}};

// Every control of the window's definition.
const char* const kControls[] = {
    "选择框1",      "选择框2",      "分组框2",     "状态条1",       "透明标签1",   "单选框_模式3",
    "单选框_模式1", "单选框_模式2", "分组框1",     "透明标签_提示", "按钮7",       "按钮_生成代码",
    "按钮10",       "超级编辑框3",  "按钮9",       "按钮6",         "按钮5",       "按钮4",
    "按钮3",        "按钮2",        "编辑框3",     "编辑框2",       "编辑框1",     "透明标签3",
    "透明标签2",    "按钮12",       "超级编辑框4", "超级编辑框2",   "超级编辑框1", "超级列表框1",
    "选择夹1",      "按钮1"};

// The control each page focuses when it is shown.
const char* const kPageFocus[] = {"超级编辑框2", "超级列表框1", "超级编辑框4", "编辑框1"};

}  // namespace

class KeyboardAndMessagesTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    QTabWidget* tabs() const { return control<QTabWidget>("选择夹1"); }
    QTableView* table() const { return control<QTableView>("超级列表框1"); }
    ResultsModel& model() const { return ui_->window->resultsModel(); }

    // The focus widget's control name; the tab bar stands for its tab control.
    static QString focusName() {
        QWidget* w = QApplication::focusWidget();
        if (w == nullptr) {
            return QStringLiteral("(none)");
        }
        if (qobject_cast<QTabBar*>(w) != nullptr) {
            w = w->parentWidget();
        }
        return w->objectName();
    }

    QString textOf(const char* name) const {
        QWidget* w = control(name);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            return line->text();
        }
        return w->property("plainText").toString();  // a QPlainTextEdit or an editor control
    }

    void fillTexts() {
        for (const auto& [name, page] : kTextControls) {
            QWidget* w = control(name);
            const QString text = QStringLiteral("text of ") + QString::fromUtf8(name);
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                line->setText(text);
            } else {
                w->setProperty("plainText", text);
            }
        }
    }

    // Keys that would insert, replace or delete text, sent to whatever has the focus.
    static void typeIntoTheFocus() {
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_Down, Qt::NoModifier},
                                             {Qt::Key_Return, Qt::NoModifier},
                                             {Qt::Key_X, Qt::NoModifier},
                                             {Qt::Key_A, Qt::ControlModifier},
                                             {Qt::Key_Delete, Qt::NoModifier}}) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr);
            QTest::keyClick(focus, key, modifiers);
        }
    }

    // Switches to page as the user does: a click on its tab, or Ctrl+Tab from the current page.
    void showPage(int page, bool byKeyboard) {
        if (!byKeyboard) {
            QTabBar* bar = tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
            return;
        }
        for (int i = 0; i < 4 && tabs()->currentIndex() != page; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
    }

    bool run(const QString& pattern, const QString& source) { return ui_->run(pattern, source); }

    // Asks the table for the tool tip of a cell as a hovering pointer does; the text shown, or
    // the empty text when none shows.
    QString toolTipOf(int row, int column) {
        QToolTip::hideText();
        const QModelIndex index = model().index(row, column);
        table()->scrollTo(index);
        const QPoint at = table()->visualRect(index).center();
        QHelpEvent event(QEvent::ToolTip, at, table()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table()->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The text a reader sees in a tool tip.
    static QString readable(const QString& toolTip) {
        QTextDocument doc;
        if (Qt::mightBeRichText(toolTip)) {
            doc.setHtml(toolTip);
        } else {
            doc.setPlainText(toolTip);
        }
        return doc.toPlainText();
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        ui_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui_->window));
    }

    void cleanup() {
        QToolTip::hideText();
        ui_.reset();
    }

    // ---- Focus ----

    void patternEditorHasTheFocusAtStart() { QCOMPARE(focusName(), QStringLiteral("超级编辑框1")); }

    void pageSwitchFocusesThePageAndKeysNeverReachHiddenTexts_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("tab click") << false;
        QTest::newRow("Ctrl+Tab") << true;
    }

    void pageSwitchFocusesThePageAndKeysNeverReachHiddenTexts() {
        QFETCH(bool, byKeyboard);
        fillTexts();
        // Each page in turn, starting from the focus in one of its editors, then back to the first.
        for (int page : {0, 1, 2, 3, 0, 3, 1}) {
            if (tabs()->currentIndex() == page) {
                continue;
            }
            showPage(page, byKeyboard);
            QCOMPARE(tabs()->currentIndex(), page);
            QCOMPARE(focusName(), QString::fromUtf8(kPageFocus[page]));
            QVERIFY(QApplication::focusWidget()->isVisible());
            typeIntoTheFocus();
            for (const auto& [name, onPage] : kTextControls) {
                if (QString::fromUtf8(name) != focusName()) {
                    QCOMPARE(textOf(name), QStringLiteral("text of ") + QString::fromUtf8(name));
                }
            }
            // The keys went to the page's control; put its text back for the next rounds.
            fillTexts();
        }
    }

    void tabBarKeepsTheFocusWhileArrowsStepThroughThePages() {
        tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tabs()->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(focusName(), QStringLiteral("选择夹1"));
    }

    void everyActionFocusesTheControlItShows() {
        // A run that lists rows: the table, with the first row current, so Ctrl+End works at once.
        QVERIFY(run(QStringLiteral("\\w"), QStringLiteral("a b c")));
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(focusName(), QStringLiteral("超级列表框1"));
        // Ctrl moves the current row without selecting, as in every list with several selected
        // rows; plain arrows select.
        QTest::keyClick(table(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(table()->currentIndex().row(), 2);
        QTest::keyClick(table(), Qt::Key_Up);
        QTest::keyClick(table(), Qt::Key_Down);
        QCOMPARE(table()->selectionModel()->selectedRows().size(), 1);

        // Back on 匹配结果 the table has the focus again, so its selected row shows.
        showPage(0, false);
        showPage(1, false);
        QCOMPARE(focusName(), QStringLiteral("超级列表框1"));
        QCOMPARE(table()->selectionModel()->selectedRows().front().row(), 2);

        // A run that lists rows while 匹配结果 is current already.
        control<EditorControl>("超级编辑框1")->setFocus();
        QVERIFY(run(QStringLiteral("\\w"), QStringLiteral("d e")));
        QCOMPARE(focusName(), QStringLiteral("超级列表框1"));

        // The jump: the source editor.
        QTest::keyClick(table(), Qt::Key_Down);
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(focusName(), QStringLiteral("超级编辑框2"));

        // 生成代码: the code editor.
        showPage(2, false);
        control<EditorControl>("超级编辑框1")->setFocus();
        ui_->click("按钮_生成代码");
        QCOMPARE(focusName(), QStringLiteral("超级编辑框4"));

        // A run that matches nothing: the source page and editor once the box is dismissed.
        dialogs_.holdModeless = true;
        QSignalSpy finished(&ui_->window->matchRunner(), &MatchRunner::runFinished);
        control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("xyz"));
        ui_->click("按钮1");
        QTRY_COMPARE(dialogs_.open.size(), 1u);
        dialogs_.dismissAll();
        QVERIFY(finished.wait(20000));
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(focusName(), QStringLiteral("超级编辑框2"));

        // 前找 and 后找, pressed from the keyboard.
        for (const char* button : {"按钮9", "按钮10"}) {
            control(button)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control(button), Qt::Key_Space);
            QCOMPARE(focusName(), QStringLiteral("超级编辑框2"));
        }

        // 加入匹配 runs the built expression: the table.
        showPage(3, false);
        control<QLineEdit>("编辑框1")->setText(QStringLiteral("a"));
        control<QLineEdit>("编辑框2")->setText(QStringLiteral("c"));
        control<EditorControl>("超级编辑框2")->setPlainText(QStringLiteral("abc"));
        ui_->click("按钮2");
        ui_->click("按钮5");
        QVERIFY(finished.wait(20000));
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(focusName(), QStringLiteral("超级列表框1"));
    }

    // ---- Tab order ----

    void tabFollowsTheVisualOrder_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("pageControls");
        QTest::newRow("源文本") << 0 << QStringList{"超级编辑框3", "按钮9",        "按钮10",
                                                    "按钮6",       "单选框_模式1", "超级编辑框2"};
        QTest::newRow("匹配结果") << 1 << QStringList{"超级列表框1"};
        QTest::newRow("生成代码") << 2 << QStringList{"按钮12", "按钮_生成代码", "超级编辑框4"};
        QTest::newRow("贪婪模式") << 3 << QStringList{"编辑框1", "编辑框2", "按钮2",  "按钮3",
                                                      "按钮4",   "按钮5",   "编辑框3"};
    }

    void tabFollowsTheVisualOrder() {
        QFETCH(int, page);
        QFETCH(QStringList, pageControls);
        tabs()->setCurrentIndex(page);
        fillTexts();
        const QStringList expected =
            QStringList{"按钮1", "按钮7", "选择框2", "选择框1", "超级编辑框1", "选择夹1"} +
            pageControls + QStringList{"按钮1"};
        control("按钮1")->setFocus(Qt::TabFocusReason);
        QStringList forward{focusName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << focusName();
        }
        QCOMPARE(forward, expected);
        QStringList backward{focusName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << focusName();
        }
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, expected);
        // No editor took a tab character on the way.
        for (const auto& [name, onPage] : kTextControls) {
            QVERIFY(!textOf(name).contains(QLatin1Char('\t')));
        }
    }

    void enterStillBreaksTheLineInThePatternAndSearchEditors() {
        for (const char* name : {"超级编辑框1", "超级编辑框3"}) {
            auto* editor = control<EditorControl>(name);
            editor->setFocus();
            QTest::keyClicks(editor, QStringLiteral("ab"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, QStringLiteral("c"));
            QCOMPARE(editor->toPlainText(), QStringLiteral("ab\nc"));
        }
    }

    // ---- Messages ----

    void supersededRunsBoxesClose() {
        // Four quick runs that each end in a box: only the newest stays open.
        dialogs_.holdModeless = true;
        control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("xyz"));
        control<EditorControl>("超级编辑框2")->setPlainText(QStringLiteral("abc"));
        QSignalSpy finished(&ui_->window->matchRunner(), &MatchRunner::runFinished);
        for (int i = 1; i <= 4; ++i) {
            ui_->click("按钮1");
            QTRY_COMPARE(dialogs_.shown.size(), std::size_t(i));
        }
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(dialogs_.open.size(), 1u);
        QCOMPARE(dialogs_.closedByProgram, 3);
        // The superseded runs did not touch the page; the newest one still waits for its box.
        tabs()->setCurrentIndex(2);
        dialogs_.dismissAll();
        QTRY_COMPARE(finished.count(), 4);
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    void realBoxesShowPlainTextAndASupersededOneCloses() {
        QtUserDialogs real;
        WindowHarness ui(real);
        real.setOwner(ui.window);
        QSignalSpy finished(&ui.window->matchRunner(), &MatchRunner::runFinished);
        // The pattern's excerpt in the box looks like markup.
        ui.control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("<b>x</b>("));
        ui.click("按钮1");
        QPointer<QMessageBox> first;
        QTRY_VERIFY((first = ui.window->findChild<QMessageBox*>()) != nullptr &&
                    first->isVisible());
        const QList<QLabel*> labels = first->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text().contains(QStringLiteral("<b>x</b>"));
        }));
        for (QLabel* label : labels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }

        ui.click("按钮1");
        QTRY_VERIFY(first.isNull());
        QTRY_COMPARE(finished.count(), 1);
        QTRY_COMPARE(ui.window->findChildren<QMessageBox*>().size(), 1);
        ui.window->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(finished.count(), 2);
    }

    void copiedMarkupShowsAsTextWithItsLineBreak() {
        QtUserDialogs real;
        WindowHarness ui(real);
        QSignalSpy finished(&ui.window->matchRunner(), &MatchRunner::runFinished);
        ui.control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("<.*>"));
        ui.control<EditorControl>("超级编辑框2")->setPlainText(QStringLiteral("<b>bold</b>"));
        ui.click("按钮1");
        QVERIFY(finished.wait(20000));
        auto* results = ui.control<QTableView>("超级列表框1");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                shown = label->text();
                format = label->textFormat();
                box->accept();
            }
        });
        QTest::mouseClick(results->viewport(), Qt::RightButton, {},
                          results->visualRect(results->model()->index(0, 1)).center());
        QCOMPARE(shown, QStringLiteral("<b>bold</b>\n已复制到剪切版"));
        QCOMPARE(format, Qt::PlainText);
    }

    // ---- Results ----

    void toolTipShowsTheWholeMatchAsPlainText() {
        const QString multiLine = QStringLiteral("<b>x</b> &amp;\n  second line <img src=a>");
        const QString longer = QString(3000, QLatin1Char('w'));
        QVERIFY(run(QStringLiteral("<b>[^]*a>|w+|(v+)"), multiLine + QStringLiteral(" ") + longer +
                                                             QStringLiteral(" ") +
                                                             QString(5000, QLatin1Char('v'))));
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(readable(toolTipOf(0, 1)), multiLine);
        QCOMPARE(readable(toolTipOf(1, 1)), longer);
        // Beyond a few thousand characters the tip is cut, and says so.
        const QString cut = readable(toolTipOf(2, 2));
        QCOMPARE(cut, QString(ResultsModel::kDisplayLimit, QLatin1Char('v')) + QChar(0x2026));
        // No tip for a number or an empty cell.
        QVERIFY(model().data(model().index(0, 0), Qt::ToolTipRole).isNull());
        QVERIFY(model().data(model().index(0, 2), Qt::ToolTipRole).isNull());
    }

    void numberColumnShowsEveryDigit() {
        QVERIFY(run(QStringLiteral("a"), QString(100001, QLatin1Char('a'))));
        QCOMPARE(model().rowCount(), 100001);
        table()->scrollToBottom();
        // What the table itself finds its visible numbers need.
        QAbstractItemView* view = table();
        QVERIFY(view->sizeHintForColumn(0) <= table()->columnWidth(0));
        // A run with few rows gives the column a narrower width again.
        const int wide = table()->columnWidth(0);
        QVERIFY(run(QStringLiteral("a"), QStringLiteral("aa")));
        QTRY_VERIFY(table()->columnWidth(0) < wide);
    }

    // ---- Font and size ----

    void editorsUseAFixedPitchFont() {
        for (const char* name : {"超级编辑框1", "超级编辑框2", "超级编辑框3", "超级编辑框4"}) {
            const QFont font = control(name)->font();
            const QFontInfo info(font);
            QVERIFY2(
                QStringList({"宋体", "SimSun", "WenQuanYi Micro Hei Mono"}).contains(info.family()),
                qPrintable(info.family()));
            const QFontMetrics metrics(font);
            for (const QChar c : QStringLiteral("lI|W.m")) {
                QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('1')));
            }
        }
    }

    void windowKeepsASizeAtWhichNoControlsOverlap() {
        MainWindow* window = ui_->window;
        window->resize(200, 150);
        QVERIFY(window->width() > 200 && window->height() > 150);
        QCOMPARE(window->size(), window->minimumSize());
        QTRY_COMPARE(window->clientArea()->size(), window->clientArea()->minimumSize());
        // The design size is above the minimum.
        QVERIFY(window->minimumSize().width() <= 689 && window->minimumSize().height() <= 477);
        for (int page = 0; page < 4; ++page) {
            tabs()->setCurrentIndex(page);
            QList<QWidget*> shown;
            for (const char* name : kControls) {
                if (control(name)->isVisible()) {
                    shown << control(name);
                }
            }
            for (QWidget* a : shown) {
                QVERIFY2(a->width() > 0 && a->height() > 0, qPrintable(a->objectName()));
                for (QWidget* b : shown) {
                    if (a != b && a->parentWidget() == b->parentWidget()) {
                        QVERIFY2(!a->geometry().intersects(b->geometry()),
                                 qPrintable(a->objectName() + " / " + b->objectName()));
                    }
                }
                // Inside its parent, but for the group box whose design top lies above it.
                if (a->objectName() != "分组框2") {
                    QVERIFY2(a->parentWidget()->rect().contains(a->geometry()),
                             qPrintable(a->objectName()));
                }
            }
        }
    }
};

QTEST_MAIN(KeyboardAndMessagesTest)
#include "keyboard_and_messages_test.moc"
