// Daily work by keyboard on the real main window: the keys that run a match, Enter after a run,
// the table's selection and Ctrl+C, fitted columns, the menus by keyboard, Ctrl+F out of range,
// and the menu 导出 down to the files it writes.
#include <future>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CodePage.h"
#include "ExportHandler.h"
#include "FakeDialogs.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "EditorControl.h"
#include "WindowHarness.h"

class KeysAndExportTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    QSignalSpy* finished_ = nullptr;  // the harness's

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    QTableView* table() const { return control<QTableView>("超级列表框1"); }
    EditorControl* editor(const char* name) const { return control<EditorControl>(name); }
    ResultsModel& model() const { return ui_->window->resultsModel(); }
    ExportHandler& exporter() const { return ui_->window->exportHandler(); }
    int page() const { return control<QTabWidget>("选择夹1")->currentIndex(); }

    void setInputs(const QString& pattern, const QString& source) {
        ui_->setInputs(pattern, source);
    }

    // Waits for runs more ends of workers than before.
    bool waitForRuns(int before, int runs = 1) const {
        return QTest::qWaitFor([&] { return finished_->count() >= before + runs; }, 20000);
    }

    bool run(const QString& pattern, const QString& source) { return ui_->run(pattern, source); }

    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& i : table()->selectionModel()->selectedRows()) {
            rows << i.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QPoint rowCentre(int row) const { return table()->visualRect(model().index(row, 1)).center(); }

    QMenu* menu(const QString& title) const {
        for (QAction* a : ui_->window->menuBar()->actions()) {
            if (a->text() == title) {
                return a->menu();
            }
        }
        qFatal("no menu");
    }

    QAction* exportItem(const QString& text) const {
        for (QAction* a : menu(QStringLiteral("导出"))->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        qFatal("no item");
    }

    // Chooses an item of 导出 and waits until its job has ended.
    bool exportThrough(const QString& item) {
        QSignalSpy ended(&exporter(), &ExportHandler::jobEnded);
        exportItem(item)->trigger();
        return !exporter().busy() || ended.wait(20000);
    }

    static QString readFile(const QString& path, bool gbk) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            return QStringLiteral("(none)");
        }
        const QByteArray bytes = f.readAll();
        if (!gbk) {
            return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                    : QStringLiteral("(no BOM)");
        }
        return QString::fromStdU16String(
            textToUtf16(Text(std::string_view(bytes.data(), bytes.size()))));
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        finished_ = &ui_->finished;
        ui_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui_->window));
    }

    void cleanup() {
        finished_ = nullptr;
        ui_.reset();
    }

    // Ctrl+Enter and F5 run from anywhere in the window, Enter on a focused button presses it;
    // in the pattern editor Ctrl+Enter adds no line break, and Enter still does.
    void runKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Enter in the pattern")
            << "超级编辑框1" << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("keypad Ctrl+Enter in the pattern")
            << "超级编辑框1" << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("F5 in the pattern") << "超级编辑框1" << int(Qt::Key_F5) << 0;
        QTest::newRow("Ctrl+Enter in the source")
            << "超级编辑框2" << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("F5 on 区分大小写") << "选择框2" << int(Qt::Key_F5) << 0;
        QTest::newRow("Enter on 匹配") << "按钮1" << int(Qt::Key_Return) << 0;
    }

    void runKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        setInputs(QStringLiteral("\\d+"), QStringLiteral("甲 12 乙 345\r\n😀 6"));
        QWidget* target = control(focus.toUtf8().constData());
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        const int before = finished_->count();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(waitForRuns(before));
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(editor("超级编辑框1")->plainText(), QStringLiteral("\\d+"));
    }

    void enterInThePatternStillBreaksTheLine() {
        setInputs(QStringLiteral("a"), QStringLiteral("a"));
        EditorControl* pattern = editor("超级编辑框1");
        pattern->setFocus();
        pattern->setCursorPosition(pattern->document().length());
        QTest::keyClick(pattern, Qt::Key_Return);
        QCOMPARE(pattern->plainText(), QStringLiteral("a\n"));
        QTest::qWait(0);
        QCOMPARE(finished_->count(), 0);
        QCOMPARE(ui_->window->matchRunner().activeRuns(), 0);
    }

    // After a run with rows, row 1 is current and selected, and Enter selects match 1.
    void enterAfterARunJumpsToMatchOne() {
        QVERIFY(run(QStringLiteral("a\\d"), QStringLiteral("한국 a1 b a2")));
        QCOMPARE(table()->currentIndex().row(), 0);
        QCOMPARE(selectedRows(), QList<int>{0});
        QCOMPARE(QApplication::focusWidget(), table());
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(page(), 0);
        QCOMPARE(editor("超级编辑框2")->selectionStart(), 3);
        QCOMPARE(editor("超级编辑框2")->TextEditor::selectedText(), QStringLiteral("a1"));
    }

    // Shift/Ctrl+click, Shift+arrows and Ctrl+A select rows; Ctrl+C copies them as tab-separated
    // lines; the row actions still work on the current row, and the right click copies one row.
    void selectionAndCtrlC() {
        QVERIFY(run(QStringLiteral("(\\S+)=(\\S*)"),
                    QStringLiteral("k1=v1 k2=\"q\" 繁體=中文 k4=a,b k5= k6=😀")));
        QCOMPARE(model().rowCount(), 6);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCentre(1));
        QTest::keyClick(table(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(4));
        QCOMPARE(selectedRows(), QList<int>({1, 2, 4}));
        QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(dialogs_.clipboardWrites, 1);
        QCOMPARE(dialogs_.clipboard, QStringLiteral("2\t\"k2=\"\"q\"\"\"\tk2\t\"\"\"q\"\"\"\r\n"
                                                    "3\t繁體=中文\t繁體\t中文\r\n"
                                                    "5\tk5=\tk5\t\r\n"));
        // Enter jumps to the current row's match (row 5).
        QTest::keyClick(table(), Qt::Key_Return);
        QCOMPARE(editor("超级编辑框2")->TextEditor::selectedText(), QStringLiteral("k5="));
        control<QTabWidget>("选择夹1")->setCurrentIndex(1);

        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
        QCOMPARE(selectedRows(), QList<int>({0, 1, 2}));
        QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>({0, 1, 2, 3, 4, 5}));
        QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(dialogs_.clipboardWrites, 2);
        QCOMPARE(dialogs_.clipboard.count(QStringLiteral("\r\n")), 6);
        QVERIFY(dialogs_.clipboard.endsWith(QStringLiteral("6\tk6=?\tk6\t?\r\n")));

        // 复制全部匹配文本: the match texts as they are.
        QVERIFY(exportThrough(QStringLiteral("复制全部匹配文本")));
        QCOMPARE(dialogs_.clipboard, QStringLiteral("k1=v1\r\nk2=\"q\"\r\n繁體=中文\r\nk4=a,b\r\n"
                                                    "k5=\r\nk6=?\r\n"));

        // The right click: one row, its match text, and the box.
        QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, rowCentre(3));
        QCOMPARE(selectedRows(), QList<int>{3});
        QCOMPARE(dialogs_.clipboard, QStringLiteral("k4=a,b"));
        QCOMPARE(dialogs_.shown.back().text, QStringLiteral("k4=a,b\r\n已复制到剪切版"));
    }

    // Columns fit their texts after a run, a long one up to half the view, and the last column
    // takes what is left; at another window size they fit again, until the user resizes one.
    void columnsFitTheirContent() {
        ui_->window->resize(760, 520);
        const QString longText = QStringLiteral("长").repeated(300);
        QVERIFY(run(QStringLiteral("(\\w)长*"), QStringLiteral("a b c") + longText));
        QHeaderView* header = table()->horizontalHeader();
        const auto check = [&] {
            const int view = table()->viewport()->width();
            int sum = 0;
            for (int c = 0; c < model().columnCount(); ++c) {
                sum += table()->columnWidth(c);
            }
            QCOMPARE(sum, view);                          // the last column takes what is left
            QCOMPARE(table()->columnWidth(1), view / 2);  // the long text is capped
            QVERIFY(table()->columnWidth(2) >= header->sectionSizeHint(2));
            QVERIFY(table()->columnWidth(0) < 100);
        };
        QTRY_VERIFY(table()->columnWidth(1) != 200);
        check();
        const int narrow = table()->columnWidth(1);

        ui_->window->resize(1400, 800);
        QTRY_VERIFY(table()->columnWidth(1) > narrow);
        check();

        // The user's width stays.
        QTest::mousePress(header->viewport(), Qt::LeftButton);
        header->resizeSection(1, 123);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton);
        ui_->window->resize(1000, 700);
        QTest::qWait(50);
        QCOMPARE(table()->columnWidth(1), 123);
        // The next run fits again.
        QVERIFY(run(QStringLiteral("(\\w)"), QStringLiteral("x y")));
        QTRY_VERIFY(table()->columnWidth(1) != 123);
    }

    // Alt alone, F10, Alt+A and Alt+E open the menus; Escape closes the about window.
    void menusByKeyboard() {
        editor("超级编辑框1")->setFocus();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focus, Qt::Key_Alt);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu(QStringLiteral("关于作者")));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);

        // Alt as part of a combination opens nothing.
        QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(focus, Qt::Key_Alt);
        QTest::qWait(20);
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        for (const auto& [key, modifiers, title] :
             {std::tuple{Qt::Key_F10, Qt::NoModifier, QStringLiteral("关于作者")},
              std::tuple{Qt::Key_E, Qt::AltModifier, QStringLiteral("导出")},
              std::tuple{Qt::Key_A, Qt::AltModifier, QStringLiteral("关于作者")}}) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QTRY_COMPARE(QApplication::activePopupWidget(), menu(title));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        }

        // 作者 by keyboard opens the about window, modal; Escape closes it.
        bool closed = false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu(QStringLiteral("关于作者")));
        QTimer::singleShot(0, this, [&] {
            QWidget* about = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QStringLiteral("关于窗口") && w->isVisible()) {
                    about = w;
                }
            }
            QVERIFY(about != nullptr);
            QVERIFY(!ui_->window->isEnabled());
            about->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(about));
            QTest::keyClick(about, Qt::Key_Escape);
            closed = true;
        });
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QTRY_VERIFY(closed);
        QTRY_VERIFY(ui_->window->isEnabled());
    }

    // Ctrl+F with a number past the last row says so and leaves the selection.
    void ctrlFOutOfRangeSaysSo() {
        QVERIFY(run(QStringLiteral("\\w+@\\w+"), QStringLiteral("a@b c@d e@f")));
        QTest::keyClick(table(), Qt::Key_Down);
        dialogs_.inputAnswers = {QStringLiteral("99999999"), QStringLiteral("4"),
                                 QStringLiteral("3")};
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
            QCOMPARE(dialogs_.shown.size(), std::size_t(i + 1));
            QCOMPARE(selectedRows(), QList<int>{1});
        }
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("没有第 99999999 行，共 3 行"));
        QCOMPARE(dialogs_.shown[1].text, QStringLiteral("没有第 4 行，共 3 行"));
        QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(selectedRows(), QList<int>{2});
        QCOMPARE(dialogs_.shown.size(), 2u);
    }

    // The files of 导出: header and rows, UTF-8 with a BOM or GBK as chosen, texts past the
    // display limit whole; a folder that does not exist is reported and leaves nothing.
    void exportFiles() {
        QTemporaryDir dir;
        const QString longText = QStringLiteral("x").repeated(ResultsModel::kDisplayLimit + 10);
        QVERIFY(run(QStringLiteral("<(.*?)>"),
                    QStringLiteral("<a,b> <\"引号\"> <\t> <") + longText + QStringLiteral(">")));
        QCOMPARE(model().rowCount(), 4);
        const QString csv = dir.filePath(QStringLiteral("结果.csv"));
        dialogs_.saveAnswers = {UserDialogs::SaveChoice{csv, 0}};
        QVERIFY(exportThrough(QStringLiteral("导出 CSV 文件…")));
        QCOMPARE(dialogs_.asked.back().title, QStringLiteral("导出 CSV 文件"));
        QCOMPARE(dialogs_.asked.back().initial,
                 QStringLiteral("CSV 文件，UTF-8 (*.csv)\nCSV 文件，GBK (*.csv)"));
        QCOMPARE(
            readFile(csv, false),
            QStringLiteral("序号,匹配文本 ,子匹配文本1\r\n1,\"<a,b>\",\"a,b\"\r\n"
                           "2,\"<\"\"引号\"\">\",\"\"\"引号\"\"\"\r\n3,\"<\t>\",\"\t\"\r\n4,<") +
                longText + QStringLiteral(">,") + longText + QStringLiteral("\r\n"));
        QVERIFY(ui_->window->findChild<QStatusBar*>(QStringLiteral("状态条1"))
                    ->currentMessage()
                    .startsWith(QStringLiteral("已导出 4 行")));

        const QString tsv = dir.filePath(QStringLiteral("结果.tsv"));
        dialogs_.saveAnswers = {UserDialogs::SaveChoice{tsv, 1}};
        QVERIFY(exportThrough(QStringLiteral("导出 TSV 文件…")));
        QVERIFY(readFile(tsv, true).startsWith(
            QStringLiteral("序号\t匹配文本 \t子匹配文本1\r\n1\t\"<a,b>\"\t\"a,b\"\r\n2\t")));

        // Cancel in the save dialog writes nothing.
        QVERIFY(exportThrough(QStringLiteral("导出 TSV 文件…")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        const QString missing = dir.filePath(QStringLiteral("没有/x.csv"));
        dialogs_.saveAnswers = {UserDialogs::SaveChoice{missing, 0}};
        QVERIFY(exportThrough(QStringLiteral("导出 CSV 文件…")));
        QCOMPARE(dialogs_.shown.back().text,
                 QStringLiteral("导出失败：文件夹“%1”不存在")
                     .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("没有")))));
        QCOMPARE(dialogs_.shown.back().icon, MessageIcon::Error);
        QVERIFY(!QFile::exists(missing));
    }

    // Past the delay a progress box shows; its Cancel leaves the old file and no temporary one.
    void cancelInTheProgressBox() {
        QTemporaryDir dir;
        QVERIFY(run(QStringLiteral("\\w+"), QStringLiteral("ab ").repeated(2000)));
        const QString path = dir.filePath(QStringLiteral("old.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The worker waits after its first chunk until the test lets it go on.
        std::promise<void> gate;
        std::shared_future<void> open = gate.get_future().share();
        ExportJob::Options options;
        options.chunkRows = 100;
        options.afterChunk = [open](int) { open.wait(); };
        exporter().setJobOptions(options);
        exporter().setProgressDelay(std::chrono::milliseconds(0));
        dialogs_.saveAnswers = {UserDialogs::SaveChoice{path, 0}};
        QSignalSpy ended(&exporter(), &ExportHandler::jobEnded);
        exportItem(QStringLiteral("导出 CSV 文件…"))->trigger();
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY((progress = ui_->window->findChild<QProgressDialog*>(
                         QStringLiteral("导出进度"))) != nullptr &&
                    progress->isVisible());
        QCOMPARE(progress->maximum(), 2000);
        // The menu offers nothing while a job runs.
        emit menu(QStringLiteral("导出"))->aboutToShow();
        QVERIFY(!exportItem(QStringLiteral("导出 CSV 文件…"))->isEnabled());
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        gate.set_value();
        QVERIFY(ended.wait(20000));
        QCOMPARE(readFile(path, true), QStringLiteral("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});
        QVERIFY(dialogs_.shown.empty());
    }
};

QTEST_MAIN(KeysAndExportTest)
#include "keys_and_export_test.moc"
