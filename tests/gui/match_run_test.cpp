// The match run on the real main window: click handler, worker, messages and the results table.
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "TextDocument.h"
#include "WindowHarness.h"

class MatchRunTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    MainWindow* window_ = nullptr;
    QSignalSpy* finished_ = nullptr;  // the harness's

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    ResultsModel& model() const { return window_->resultsModel(); }
    int page() const { return control<QTabWidget>("选择夹1")->currentIndex(); }

    void setInputs(const QString& pattern, const QString& source) {
        ui_->setInputs(pattern, source);
    }

    // Clicks "匹配" and waits until that many more workers have ended.
    bool clickAndWait(int runs = 1) { return ui_->clickAndWait("按钮1", runs); }
    bool run(const QString& pattern, const QString& source) { return ui_->run(pattern, source); }
    QStringList headers() const { return ui_->headers(); }
    QStringList row(int r) const { return ui_->row(r); }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        window_ = ui_->window;
        finished_ = &ui_->finished;
    }

    void cleanup() {
        finished_ = nullptr;
        ui_.reset();
        window_ = nullptr;
    }

    void rowsAndSubMatchColumns() {
        QVERIFY(run(QStringLiteral("(\\d+)-(\\d+)"), QStringLiteral("1-2 x 30-40\n5-6")));
        QVERIFY(dialogs_.shown.empty());
        QCOMPARE(page(), 1);
        QCOMPARE(headers(), QStringList({"序号", "匹配文本 ", "子匹配文本1", "子匹配文本2"}));
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(row(0), QStringList({"1", "1-2", "1", "2"}));
        QCOMPARE(row(1), QStringList({"2", "30-40", "30", "40"}));
        QCOMPARE(row(2), QStringList({"3", "5-6", "5", "6"}));
        // A pattern without groups leaves the two fixed columns; five groups give seven.
        QVERIFY(run(QStringLiteral("\\d+"), QStringLiteral("7 8")));
        QCOMPARE(headers(), QStringList({"序号", "匹配文本 "}));
        QCOMPARE(model().rowCount(), 2);
        QVERIFY(run(QStringLiteral("(a)(b)(c)(d)(e)"), QStringLiteral("abcde")));
        QCOMPARE(model().columnCount(), 7);
        QCOMPARE(headers().last(), QStringLiteral("子匹配文本5"));
        QCOMPARE(row(0), QStringList({"1", "abcde", "a", "b", "c", "d", "e"}));
    }

    // A run of several row batches: each batch appends after the last and is as large as the rows
    // before it, and together they give every row, in match order, with the worker released after
    // each one.
    void rowsComeInBatches() {
        const int first = MatchRunner::kFirstRowBatch;
        const int rows = first * 4 + 5;
        const QString source = QStringLiteral("ab ").repeated(rows);
        QList<int> firstRowOfBatch;
        connect(&model(), &QAbstractItemModel::rowsInserted, window_,
                [&](const QModelIndex&, int start) { firstRowOfBatch << start; });
        QVERIFY(run(QStringLiteral("\\w+"), source));
        QCOMPARE(firstRowOfBatch, QList<int>({0, first, 2 * first, 4 * first}));
        QCOMPARE(model().rowCount(), rows);
        QCOMPARE(row(rows - 1), QStringList({QString::number(rows), "ab"}));
        QCOMPARE(model().span(rows - 1).start, 3 * (rows - 1));
    }

    void groupThatTookNoPartIsEmpty() {
        QVERIFY(run(QStringLiteral("(a)|(b)"), QStringLiteral("ab")));
        QCOMPARE(row(0), QStringList({"1", "a", "a", ""}));
        QCOMPARE(row(1), QStringList({"2", "b", "", "b"}));
    }

    void options_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("replaceQuotes");
        QTest::addColumn<int>("rows");
        QTest::newRow("case ignored") << "abc"
                                      << "ABC" << false << true << 1;
        QTest::newRow("case kept") << "abc"
                                   << "ABC" << true << true << 0;
        QTest::newRow("quote marker") << "a#引号b"
                                      << "a\"b" << true << true << 1;
        QTest::newRow("marker taken literally") << "a#引号b"
                                                << "a\"b" << true << false << 0;
    }

    void options() {
        QFETCH(QString, pattern);
        QFETCH(QString, source);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, replaceQuotes);
        QFETCH(int, rows);
        control<QCheckBox>("选择框2")->setChecked(caseSensitive);
        control<QCheckBox>("选择框1")->setChecked(replaceQuotes);
        QVERIFY(run(pattern, source));
        QCOMPARE(model().rowCount(), rows);
        QCOMPARE(dialogs_.shown.size(), rows == 0 ? 1u : 0u);
    }

    void emptyPatternLeavesTheTable_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("empty") << QString();
        // Emptiness is that of the code-page text, which ends at the first U+0000.
        QTest::newRow("NUL characters") << QString(3, QChar(0));
        QTest::newRow("NUL before text") << QString(QChar(0)) + QStringLiteral("a");
    }

    void emptyPatternLeavesTheTable() {
        QFETCH(QString, pattern);
        QVERIFY(run(QStringLiteral("(\\w)"), QStringLiteral("ab")));
        control<EditorControl>("超级编辑框1")->setPlainText(pattern);
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("匹配个狗狗！！还没内容呢！"));
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::None);
        QVERIFY(!dialogs_.shown[0].modeless);
        QCOMPARE(model().rowCount(), 2);
        QCOMPARE(model().columnCount(), 3);
        QCOMPARE(finished_->count(), 1);  // no worker started
    }

    void failedCompileEmptiesTableAndKeepsPage() {
        QVERIFY(run(QStringLiteral("(a)(b)(c)(d)(e)"), QStringLiteral("abcde")));
        control<QTabWidget>("选择夹1")->setCurrentIndex(3);
        QVERIFY(run(QStringLiteral("a(b"), QStringLiteral("abc")));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("正则创建失败!"));
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
        QVERIFY(dialogs_.shown[0].modeless);
        // The reason in Chinese, and the place: the "(" left open, after the 1st character.
        const QString detail = dialogs_.shown[0].detail;
        QVERIFY2(detail.contains(QStringLiteral("缺少右括号")) &&
                     detail.contains(QStringLiteral("第 1 个字符之后")) &&
                     detail.contains(QStringLiteral("a【此处】(b")),
                 qPrintable(detail));
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().columnCount(), 2);
        QCOMPARE(page(), 3);
    }

    // A missing ")" or "]" points at the bracket left open, in the place and in the excerpt.
    void unclosedBracketIsPlacedAtItsOpening_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("(abc") << "(abc" << "缺少右括号 )" << "出错位置：开头" << "【此处】(abc";
        QTest::newRow("a[bc") << "a[bc" << "字符类缺少结尾的 ]" << "出错位置：第 1 个字符之后"
                              << "a【此处】[bc";
        QTest::newRow("((a)") << "((a)" << "缺少右括号 )" << "出错位置：开头" << "【此处】((a)";
        QTest::newRow("中文 (") << "中文\\((中" << "缺少右括号 )" << "出错位置：第 4 个字符之后"
                                << "中文\\(【此处】(中";
    }

    void unclosedBracketIsPlacedAtItsOpening() {
        QFETCH(QString, pattern);
        QVERIFY(run(pattern, QStringLiteral("abc")));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("正则创建失败!"));
        const QStringList lines = dialogs_.shown[0].detail.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QTEST(lines[0], "reason");
        QTEST(lines[1], "place");
        QTEST(lines[2], "excerpt");
    }

    void patternWithACharacterOutsideTheCodePageIsRefused() {
        // Converted, the emoji would become "?", a quantifier: every position would match.
        QVERIFY(run(QStringLiteral("a\U0001F600"), QStringLiteral("abc")));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("正则创建失败!"));
        const QString detail = dialogs_.shown[0].detail;
        QVERIFY2(detail.contains(QStringLiteral("“\U0001F600”")) &&
                     detail.contains(QStringLiteral("第 1 个字符之后")),
                 qPrintable(detail));
        QCOMPARE(model().rowCount(), 0);
    }

    void runawayPatternFailsWithItsReasonAndPlace_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("detail");
        // The b at the end keeps the engine from ruling the match out before it backtracks.
        const QString runaway = QString(40, QLatin1Char('a')) + QStringLiteral("!b");
        QTest::newRow("first line")
            << "(a+)+b" << runaway << QStringLiteral("回溯次数超出上限：在第 1 行第 1 列处放弃");
        // Columns count characters, double-byte ones too; a line break ends a line.
        QTest::newRow("known line")
            << "(a+)+b" << QStringLiteral("ab\n\n中文 x") + runaway + QStringLiteral("\nlast")
            << QStringLiteral("回溯次数超出上限：在第 3 行第 5 列处放弃");
        QTest::newRow("depth") << "(*NO_JIT)b(.)+$"
                               << QStringLiteral("x\n中b") + QString(2'000'000, QLatin1Char('a'))
                               << QStringLiteral(
                                      "匹配所需的栈空间超出上限：在第 2 行第 2 列处放弃");
    }

    void runawayPatternFailsWithItsReasonAndPlace() {
        QFETCH(QString, pattern);
        QFETCH(QString, source);
        QFETCH(QString, detail);
        QVERIFY(run(pattern, source));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("正则创建失败!"));
        QCOMPARE(dialogs_.shown[0].detail, detail);
    }

    void noMatchShowsSourcePageAfterTheMessage() {
        dialogs_.holdModeless = true;
        control<QTabWidget>("选择夹1")->setCurrentIndex(2);
        setInputs(QStringLiteral("xyz"), QStringLiteral("abc"));
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QTRY_COMPARE(dialogs_.open.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("无匹配的文本,请尝试检查"));
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
        // The window stays usable while the worker waits for the box.
        QVERIFY(window_->isEnabled());
        control<QTabWidget>("选择夹1")->setCurrentIndex(3);
        QCOMPARE(page(), 3);
        dialogs_.dismissAll();
        QTRY_COMPARE(finished_->count(), 1);
        QCOMPARE(page(), 0);
        QCOMPARE(model().rowCount(), 0);
    }

    void newRunSupersedesTheOneUnderWay() {
        // The first run waits on its message; the second replaces it; dismissing the first
        // box afterwards must not touch the page or the table.
        dialogs_.holdModeless = true;
        setInputs(QStringLiteral("xyz"), QStringLiteral("abc"));
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QTRY_COMPARE(dialogs_.open.size(), 1u);
        QVERIFY(run(QStringLiteral("(b)"), QStringLiteral("abcb")));
        QTRY_COMPARE(finished_->count(), 2);
        dialogs_.dismissAll();
        QCOMPARE(page(), 1);
        QCOMPARE(model().rowCount(), 2);
        QCOMPARE(model().columnCount(), 3);
    }

    void secondClickDuringALongRunShowsOnlyTheSecondRun() {
        QString big;
        for (int i = 0; i < 200000; ++i) {
            big += QStringLiteral("w%1 ").arg(i);
        }
        setInputs(QStringLiteral("(w)(\\d+)"), big);
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QTest::qWait(0);
        setInputs(QStringLiteral("w1(\\d)"), QStringLiteral("w10 w11 w12"));
        QVERIFY(clickAndWait(2));
        QTRY_COMPARE(finished_->count(), 2);
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(headers(), QStringList({"序号", "匹配文本 ", "子匹配文本1"}));
        QCOMPARE(row(2), QStringList({"3", "w12", "2"}));
    }

    void repeatRunReusesTheSourceUntilTheEditorChanges() {
        QVERIFY(run(QStringLiteral("a"), QStringLiteral("a\nba")));
        const std::shared_ptr<const std::u16string> first = model().matches()->subject();
        QCOMPARE(*first, std::u16string(u"a\r\nba"));
        // Another pattern over the same source: the text is not read or converted again.
        control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("b"));
        QVERIFY(clickAndWait());
        QCOMPARE(model().rowCount(), 1);
        QCOMPARE(model().matches()->subject(), first);

        // Typing into the source, as a user does, is seen by the next run, positions included.
        TextDocument& doc = control<EditorControl>("超级编辑框2")->document();
        doc.replace(doc.length(), 0, QStringLiteral("中a"), TextDocument::EditKind::Typing);
        control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("a"));
        QVERIFY(clickAndWait());
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(*model().matches()->subject(), std::u16string(u"a\r\nba中a"));
        QCOMPARE(model().span(2).start, 6);
        QCOMPARE(model().span(2).editorStart, 5);
    }

    void longLineWithoutBreakOpportunitiesLoadsAndMatches() {
        // One line of a million letters, laid out as showing it does, then matched. How long
        // it takes is measured by the benchmark.
        auto* source = control<EditorControl>("超级编辑框2");
        source->setPlainText(QString(1'000'000, QLatin1Char('a')));
        source->repaint();
        QVERIFY(source->visualLineCount() > 1000);
        control<EditorControl>("超级编辑框1")->setPlainText(QStringLiteral("a{1000}"));
        QVERIFY(clickAndWait());
        QCOMPARE(model().rowCount(), 1000);
    }

    // Lines on which "(a+)+$" backtracks without end: a run over them ends only when stopped.
    static QString runawaySource(int lines) {
        return QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(lines);
    }

    void supersededWorkersStopInsideTheEngine() {
        // Ten clicks during runs that would take minutes: every superseded worker ends, and
        // only the last run is left. (How fast they end is measured by the benchmark.)
        setInputs(QStringLiteral("(a+)+$"), runawaySource(2000));
        for (int i = 0; i < 10; ++i) {
            QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        }
        QTRY_COMPARE(finished_->count(), 9);
        QCOMPARE(window_->matchRunner().activeRuns(), 1);

        // A quick run supersedes the last one as well.
        setInputs(QStringLiteral("x"), QStringLiteral("x x"));
        QVERIFY(clickAndWait(2));
        QTRY_COMPARE(window_->matchRunner().activeRuns(), 0);
        QCOMPARE(model().rowCount(), 2);
    }

    void busyPointerWhileARunIsUnderWay() {
        QWidget* client = window_->clientArea();
        setInputs(QStringLiteral("(a+)+$"), runawaySource(2000));
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QTRY_COMPARE(client->cursor().shape(), Qt::BusyCursor);
        // The window still takes input.
        QTest::mouseClick(control<QPushButton>("按钮7"), Qt::LeftButton);
        QCOMPARE(dialogs_.clipboard, QStringLiteral("(a+)+$"));

        // Superseded: the usual pointer at once, and after the new run too.
        setInputs(QStringLiteral("x"), QStringLiteral("x x"));
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        QVERIFY(!client->testAttribute(Qt::WA_SetCursor));
        QTRY_COMPARE(finished_->count(), 2);
        QCOMPARE(model().rowCount(), 2);
        QVERIFY(!client->testAttribute(Qt::WA_SetCursor));
    }

    void rowsKnowTheirPositions() {
        // Editor positions count a double-byte character and a line break as one.
        QVERIFY(run(QStringLiteral("中(\\w)"), QStringLiteral("中a\n\n中b")));
        QCOMPARE(model().rowCount(), 2);
        const ResultsModel::Span second = model().span(1);
        QCOMPARE(second.start, 6);  // 中 a CR LF CR LF
        QCOMPARE(second.length, 2);
        QCOMPARE(second.editorStart, 4);
        QCOMPARE(second.editorLength, 2);
        QCOMPARE(model().span(5).start, -1);
    }

    void realMessageBoxOfAWorkerLeavesTheWindowUsable() {
        QtUserDialogs real;
        WindowHarness ui(real);
        MainWindow* window = ui.window;
        real.setOwner(window);
        QSignalSpy finished(&window->matchRunner(), &MatchRunner::runFinished);
        ui.control<EditorControl>("超级编辑框1")->setPlainText("(");
        ui.click("按钮1");
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window->findChild<QMessageBox*>()) != nullptr && box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("正则创建失败!"));
        QCOMPARE(box->windowTitle(), QStringLiteral("信息："));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QVERIFY(!box->informativeText().isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(finished.count(), 0);  // the worker waits for the box
        box->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(MatchRunTest)
#include "match_run_test.moc"
