// The buttons of the pages "生成代码" and "贪婪模式" on the real main window.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SnippetGenerator.h"
#include "TextQt.h"
#include "WindowHarness.h"

// Each slot gets a fresh main window from init, which also waits for the window to become active,
// since some checks rely on keyboard focus.
class SnippetAndBuilderTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    MainWindow* window_ = nullptr;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    // Clicks a main-window button through the harness, by object name.
    void click(const char* name) { ui_->click(name); }
    EditorControl* editor(const char* name) const { return control<EditorControl>(name); }
    // Index of 选择夹1's current tab: generating code leads to tab 2, a finished match run to tab 1,
    // and the builder tests select tab 3 themselves.
    int page() const { return control<QTabWidget>("选择夹1")->currentIndex(); }
    QString expression() const { return control<QPlainTextEdit>("编辑框3")->toPlainText(); }
    // The line of the generated snippet that calls 创建.
    QString createLine() const {
        // Returns the first line that starts with 正则.创建, or an empty string if no line does.
        for (const QString& line : editor("超级编辑框4")->plainText().split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("正则.创建"))) {
                return line;
            }
        }
        return {};
    }
    void setKeywords(const QString& front, const QString& back) {
        control<QLineEdit>("编辑框1")->setText(front);
        control<QLineEdit>("编辑框2")->setText(back);
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        window_ = ui_->window;
        window_->activateWindow();
        // Without an active window the focus checks below could not succeed.
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }

    void cleanup() {
        ui_.reset();
        window_ = nullptr;
    }

    // ---- "生成代码" ----

    void snippetGoesIntoTheCodeEditorWithCrLfLines() {
        editor("超级编辑框1")->setPlainText(QStringLiteral("\\d+"));
        editor("超级编辑框2")->setPlainText(QStringLiteral("line 1\nline 2"));
        control<QCheckBox>("选择框2")->setChecked(true);
        click("按钮_生成代码");
        // Generating switches to tab 2; the code editor takes the focus later, hence QTRY.
        QCOMPARE(page(), 2);
        QTRY_VERIFY(editor("超级编辑框4")->hasFocus());
        const Text code = editor("超级编辑框4")->text();
        // The code must equal generateSnippet given the source with CR LF line breaks, so the
        // button converts the editor's line breaks before building the snippet.
        QCOMPARE(code, generateSnippet(toText(QStringLiteral("line 1\r\nline 2")),
                                       toText(QStringLiteral("\\d+")), true)
                           .code);
        // Lines of the generated code end in CR LF.
        QVERIFY(toQString(code).contains(
            QStringLiteral("正则.创建 (\"\\d+\", 被搜索的文本, 真, 真, 真, 假)\r\n")));
        QVERIFY(dialogs_.shown.empty());
    }

    void quoteIsRewrittenOnceAndTheOptionChecked() {
        editor("超级编辑框1")->setPlainText(QStringLiteral("a\"b"));
        control<QCheckBox>("选择框1")->setChecked(false);
        control<QCheckBox>("选择框2")->setChecked(false);
        click("按钮_生成代码");
        // The first click replaces the double quote with #引号 and checks 选择框1 even though it was
        // unchecked, and the last flag of 正则.创建 becomes 真.
        QCOMPARE(editor("超级编辑框1")->plainText(), QStringLiteral("a#引号b"));
        QVERIFY(control<QCheckBox>("选择框1")->isChecked());
        QCOMPARE(createLine(),
                 QStringLiteral("正则.创建 (\"a#引号b\", 被搜索的文本, 假, 真, 真, 真)"));

        // The second click finds no quote: pattern and option stay, the quote flag is 假.
        click("按钮_生成代码");
        QCOMPARE(editor("超级编辑框1")->plainText(), QStringLiteral("a#引号b"));
        QVERIFY(control<QCheckBox>("选择框1")->isChecked());
        QCOMPARE(createLine(),
                 QStringLiteral("正则.创建 (\"a#引号b\", 被搜索的文本, 假, 真, 真, 假)"));
    }

    void quoteRewriteKeepsWhatTheCodePageLacks() {
        editor("超级编辑框1")->setPlainText(QStringLiteral("\"한😀\u00A0x\ny\""));
        click("按钮_生成代码");
        // rawText keeps the Korean letter, the emoji and the no-break space, which code page 936
        // cannot hold, and gives the line break as CR LF.
        QCOMPARE(editor("超级编辑框1")->rawText(), QStringLiteral("#引号한😀\u00A0x\r\ny#引号"));
    }

    // ---- "贪婪模式" ----

    void addBuildsOneExpression() {
        control<QTabWidget>("选择夹1")->setCurrentIndex(3);
        setKeywords(QStringLiteral("a."), QStringLiteral("中b"));
        // Two clicks still leave one expression, so a second add does not append to the first.
        click("按钮2");
        click("按钮2");
        QCOMPARE(expression(), QStringLiteral("a.(.*?)中b"));
        QVERIFY(dialogs_.shown.empty());
    }

    // Each row leaves at least one keyword empty; adding must then show one message and leave 编辑框3
    // as it was.
    void addWithAMissingKeyword_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<QString>("back");
        QTest::newRow("no front") << QString() << "b";
        QTest::newRow("no back") << "a" << QString();
        QTest::newRow("neither") << QString() << QString();
    }

    void addWithAMissingKeyword() {
        QFETCH(QString, front);
        QFETCH(QString, back);
        control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("old"));
        setKeywords(front, back);
        click("按钮2");
        // 1u matches the unsigned type of size(), since QCOMPARE needs both sides to have the same
        // type.
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("缺少前/后关键词，无法生成表达式句"));
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::None);
        QVERIFY(!dialogs_.shown[0].modeless);
        QCOMPARE(expression(), QStringLiteral("old"));
    }

    void clearAndCopy() {
        control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("x(.*?)\ny"));
        click("按钮4");
        // Copying turns the expression's line break into CR LF.
        QCOMPARE(dialogs_.clipboard, QStringLiteral("x(.*?)\r\ny"));
        click("按钮3");
        QCOMPARE(expression(), QString());
        // An empty expression still replaces what the clipboard held.
        click("按钮4");
        // Two writes in all: copying an empty expression still writes to the clipboard and empties
        // it.
        QCOMPARE(dialogs_.clipboardWrites, 2);
        QCOMPARE(dialogs_.clipboard, QString());
        QVERIFY(dialogs_.shown.empty());
    }

    void addAndMatchWithoutAnExpression() {
        editor("超级编辑框1")->setPlainText(QStringLiteral("keep"));
        // With no keywords entered, 按钮5 shows the same message, leaves the pattern alone and
        // starts no match run.
        click("按钮5");
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].text, QStringLiteral("缺少前/后关键词，无法生成表达式句"));
        QCOMPARE(editor("超级编辑框1")->plainText(), QStringLiteral("keep"));
        QCOMPARE(window_->matchRunner().activeRuns(), 0);
    }

    void addAndMatchRunsTheExpression() {
        // The spy exists before the clicks, so a runFinished sent soon after 按钮5 is still counted.
        QSignalSpy finished(&window_->matchRunner(), &MatchRunner::runFinished);
        editor("超级编辑框2")->setPlainText(QStringLiteral("<b>one</b> <b>two</b>"));
        control<QTabWidget>("选择夹1")->setCurrentIndex(3);
        setKeywords(QStringLiteral("<b>"), QStringLiteral("</b>"));
        click("按钮2");
        click("按钮5");
        // 按钮5 puts the built expression into the pattern editor and starts a match, which switches
        // to tab 1 once it finishes.
        QCOMPARE(editor("超级编辑框1")->plainText(), QStringLiteral("<b>(.*?)</b>"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(page(), 1);
        const ResultsModel& model = window_->resultsModel();
        QCOMPARE(model.rowCount(), 2);
        // One row per match: column 1 holds the whole match and column 2 the captured group.
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.cellText(0, 2), QStringLiteral("one"));
        QCOMPARE(model.cellText(1, 1), QStringLiteral("<b>two</b>"));
    }
};

QTEST_MAIN(SnippetAndBuilderTest)
#include "snippet_and_builder_test.moc"
