// Live matching and the status bar on the real main window: the switch 实时匹配, runs started by
// typing that leave the focus and the page alone, and the status bar's texts.
#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "CodePage.h"
#include "EditorControl.h"
#include "FakeDialogs.h"
#include "LiveMatch.h"
#include "MatchRunner.h"
#include "ProfileFile.h"
#include "ResultsModel.h"
#include "EditorControl.h"
#include "TextDocument.h"
#include "WindowHarness.h"

class LiveMatchTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    std::unique_ptr<QTemporaryDir> settings_;
    QSignalSpy* finished_ = nullptr;  // the harness's

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    MainWindow& window() const { return *ui_->window; }
    EditorControl* pattern() const { return control<EditorControl>("超级编辑框1"); }
    EditorControl* source() const { return control<EditorControl>("超级编辑框2"); }
    QString status() const { return control<QStatusBar>("状态条1")->currentMessage(); }
    int page() const { return control<QTabWidget>("选择夹1")->currentIndex(); }
    QAction* liveSwitch() const { return window().findChild<QAction*>(QStringLiteral("实时匹配")); }
    std::filesystem::path settingsDirectory() const {
        return QFile::encodeName(settings_->path()).toStdString();
    }

    void openWindow() {
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        window().liveMatch().setSettingsDirectory(settingsDirectory());
        finished_ = &ui_->finished;
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
    }

    // Clicks "匹配" and waits for its run to end.
    bool clickAndWait() { return ui_->clickAndWait(); }

    // Turns live matching on as the menu does, with the pattern editor focused, and waits for the
    // run that switching on starts.
    void switchOn() {
        pattern()->setFocus();
        const int before = static_cast<int>(finished_->count());
        liveSwitch()->trigger();
        QVERIFY(liveSwitch()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(finished_->count() > before || pattern()->toPlainText().isEmpty(),
                                 20000);
    }

    // Types into the focused pattern editor and waits for the live run after the last key.
    bool typeAndWait(const QString& keys) {
        const int before = static_cast<int>(finished_->count());
        QTest::keyClicks(QApplication::focusWidget(), keys);
        return QTest::qWaitFor([&] { return finished_->count() > before; }, 20000);
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        settings_ = std::make_unique<QTemporaryDir>();
        QVERIFY(settings_->isValid());
        openWindow();
    }

    void cleanup() {
        finished_ = nullptr;
        ui_.reset();
        settings_.reset();
    }

    void statusBarAfterEveryRun() {
        QCOMPARE(status(), QString());
        source()->setPlainText(QStringLiteral("中文 abc 😀 한국어 繁體\nxyz"));
        const QRegularExpression count(QStringLiteral("^3 个匹配 · \\d+ ms$"));
        pattern()->setPlainText(QStringLiteral("[a-z]+|繁體"));
        QVERIFY(clickAndWait());
        QVERIFY2(count.match(status()).hasMatch(), qPrintable(status()));

        pattern()->setPlainText(QStringLiteral("qq"));
        QVERIFY(clickAndWait());
        QVERIFY2(QRegularExpression(QStringLiteral("^无匹配的文本 · \\d+ ms$"))
                     .match(status())
                     .hasMatch(),
                 qPrintable(status()));

        pattern()->setPlainText(QStringLiteral("ab(c"));
        QVERIFY(clickAndWait());
        QCOMPARE(status(),
                 QStringLiteral("正则创建失败：缺少右括号 )（出错位置：第 2 个字符之后）"));
        QCOMPARE(dialogs_.shown.back().text, QStringLiteral("正则创建失败!"));

        // An empty pattern is no run: its message, and the status bar keeps the last run's text.
        pattern()->setPlainText(QString());
        ui_->click("按钮1");
        QCOMPARE(dialogs_.shown.back().text, QStringLiteral("匹配个狗狗！！还没内容呢！"));
        QVERIFY(status().startsWith(QStringLiteral("正则创建失败：")));
    }

    void switchIsOffByDefaultAndRemembered() {
        QVERIFY(liveSwitch() != nullptr);
        QVERIFY(liveSwitch()->isCheckable());
        QVERIFY(!liveSwitch()->isChecked());
        QVERIFY(!window().liveMatch().isOn());

        // Off: typing starts nothing (the run would have ended well before the click's).
        pattern()->setFocus();
        source()->setPlainText(QStringLiteral("abc"));
        QTest::keyClicks(pattern(), QStringLiteral("b"));
        QVERIFY(clickAndWait());
        QCOMPARE(finished_->count(), 1);

        switchOn();
        const std::filesystem::path file = window().liveMatch().settingsFile();
        QCOMPARE(file.parent_path(), settingsDirectory());
        const Text section = utf8ToText("配置文件");
        const Text key = utf8ToText("实时匹配");
        QCOMPARE(readProfileText(file, section, key), Text("1"));

        // A new window finds it on.
        openWindow();
        QVERIFY(liveSwitch()->isChecked());
        QVERIFY(window().liveMatch().isOn());
        liveSwitch()->trigger();
        QVERIFY(!window().liveMatch().isOn());
        QCOMPARE(readProfileText(file, section, key), Text("0"));
    }

    void typingRunsWithoutTakingTheFocusOrThePage() {
        source()->setPlainText(QStringLiteral("cat 猫 cab\ncar 😀 車"));
        switchOn();
        QVERIFY(typeAndWait(QStringLiteral("ca")));
        // Every key restarted the wait: one run for the two keys.
        QCOMPARE(finished_->count(), 1);
        QCOMPARE(window().resultsModel().rowCount(), 3);
        QCOMPARE(QApplication::focusWidget(), pattern());
        QCOMPARE(page(), 0);
        QVERIFY(status().startsWith(QStringLiteral("3 个匹配 · ")));

        // Errors and no match: the status bar only, with the error's place.
        QVERIFY(typeAndWait(QStringLiteral("(")));
        QCOMPARE(status(),
                 QStringLiteral("正则创建失败：缺少右括号 )（出错位置：第 2 个字符之后）"));
        QVERIFY(typeAndWait(QStringLiteral("x)")));
        QVERIFY(status().startsWith(QStringLiteral("无匹配的文本 · ")));
        QCOMPARE(QApplication::focusWidget(), pattern());
        QCOMPARE(page(), 0);
        QVERIFY(dialogs_.shown.empty());

        // On the results page the page stays as well; the table follows.
        control<QTabWidget>("选择夹1")->setCurrentIndex(1);
        pattern()->setFocus();
        QTest::keyClick(pattern(), Qt::Key_Backspace);
        QTest::keyClick(pattern(), Qt::Key_Backspace);
        QVERIFY(typeAndWait(QStringLiteral("r)")));
        QCOMPARE(window().resultsModel().rowCount(), 1);
        QCOMPARE(page(), 1);
        QCOMPARE(QApplication::focusWidget(), pattern());

        // Erasing the pattern says so in the status bar, without a message.
        pattern()->selectAll();
        QTest::keyClick(pattern(), Qt::Key_Delete);
        QTRY_COMPARE(status(), QStringLiteral("匹配个狗狗！！还没内容呢！"));
        QVERIFY(dialogs_.shown.empty());
    }

    void optionsAndSourceChangesRunToo() {
        source()->setPlainText(QStringLiteral("Abc abc"));
        pattern()->setPlainText(QStringLiteral("abc"));
        switchOn();
        QCOMPARE(window().resultsModel().rowCount(), 1);

        int before = static_cast<int>(finished_->count());
        control<QCheckBox>("选择框2")->click();  // 区分大小写 off
        QTRY_VERIFY_WITH_TIMEOUT(finished_->count() > before, 20000);
        QCOMPARE(window().resultsModel().rowCount(), 2);

        source()->setFocus();
        source()->setCursorPosition(source()->document().length());
        before = static_cast<int>(finished_->count());
        QTest::keyClicks(source(), QStringLiteral(" ABC"));
        QTRY_VERIFY_WITH_TIMEOUT(finished_->count() > before, 20000);
        QCOMPARE(window().resultsModel().rowCount(), 3);
        QCOMPARE(QApplication::focusWidget(), source());
        QCOMPARE(source()->toPlainText(), QStringLiteral("Abc abc ABC"));
    }

    // A key during a live run that would take minutes: the run is superseded and ends, and only
    // the newer run's result shows.
    void keysSupersedeTheLiveRunUnderWay() {
        source()->setPlainText(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        pattern()->setPlainText(QStringLiteral("(a+)+"));
        switchOn();
        pattern()->setCursorPosition(pattern()->document().length());
        QTest::keyClicks(pattern(), QStringLiteral("$"));
        QTRY_COMPARE(window().matchRunner().activeRuns(), 1);  // the runaway run
        QTest::keyClick(pattern(), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(window().matchRunner().activeRuns(), 0, 20000);
        QVERIFY2(status().startsWith(QStringLiteral("2000 个匹配 · ")), qPrintable(status()));
        QVERIFY(dialogs_.shown.empty());
    }
};

QTEST_MAIN(LiveMatchTest)
#include "live_match_test.moc"
