// The replace window on the real main window: its preview's count and text, following the
// pattern and options, apply and undo, copy, failures and supersession.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "MainWindow.h"
#include "ReplaceRunner.h"
#include "ReplaceWindow.h"
#include "TextDocument.h"
#include "WindowHarness.h"

// Each slot runs on a fresh main window that init builds and opens to the replace window, and
// cleanup destroys it, so nothing typed, matched or copied carries over from one test to the next.
class ReplaceWindowTest : public QObject {
    Q_OBJECT

private:
    // init assigns a new FakeDialogs before each harness is built, so the clipboard and shown
    // records never hold what an earlier test left there.
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    // Set by open and cleared by cleanup; the replace window is found as a child of ui_'s window,
    // so it must not be used once ui_ is reset.
    ReplaceWindow* replace_ = nullptr;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    // Main-window controls looked up by object name: the tests type the pattern into 超级编辑框1 and
    // the source text into 超级编辑框2.
    EditorControl* pattern() const { return control<EditorControl>("超级编辑框1"); }
    EditorControl* source() const { return control<EditorControl>("超级编辑框2"); }
    // Unlike control, this searches only the replace window's children, and a missing name stops
    // the whole run with qFatal rather than failing one test.
    template <class W = QWidget>
    W* inWindow(const char* name) const {
        auto* w = replace_->findChild<W*>(QString::fromUtf8(name));
        if (w == nullptr) {
            qFatal("no control %s", name);
        }
        return w;
    }
    EditorControl* replacement() const { return inWindow<EditorControl>("替换文本"); }
    EditorControl* preview() const { return inWindow<EditorControl>("替换预览"); }
    QString count() const { return inWindow<QLabel>("替换数量")->text(); }
    QPushButton* applyButton() const { return inWindow<QPushButton>("应用到源文本"); }
    QPushButton* copyButton() const { return inWindow<QPushButton>("复制结果"); }

    // Opens the window from the menu.
    void open() {
        // The action is found by object name and its shown text is checked too; the window must
        // come up visible and non-modal so the tests can keep editing main-window controls while
        // it is open.
        QAction* item = ui_->window->findChild<QAction*>(QStringLiteral("替换…"));
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(), QStringLiteral("替换…"));
        item->trigger();
        replace_ = ui_->window->findChild<ReplaceWindow*>();
        QVERIFY(replace_ != nullptr);
        QVERIFY(replace_->isVisible());
        QVERIFY(!replace_->isModal());
    }

    // Waits until no run is under way and the preview follows the inputs (or failed).
    bool settled() const {
        // Returns false if the runner is still busy or the copy button is still disabled after
        // 20000 ms. A failed preview keeps copy disabled (see failuresSayWhy), so those checks
        // wait with QTRY instead of this.
        return QTest::qWaitFor(
            [&] { return replace_->runner().activeRuns() == 0 && copyButton()->isEnabled(); },
            20000);
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        open();
    }

    void cleanup() {
        ui_.reset();
        replace_ = nullptr;
    }

    void previewShowsTheReplacedTextAndTheCount() {
        // The source mixes Chinese, Korean and an emoji, so the preview checks that the
        // replacement lands on characters, not bytes. cat, car and cab all match ca(\w), which
        // gives the count 3.
        source()->setPlainText(QStringLiteral("中文 cat 😀 한국 繁體 car\ncab"));
        pattern()->setPlainText(QStringLiteral("ca(\\w)"));
        replacement()->setFocus();
        // Typed key by key, so the preview must show the result for the final input. $1 is the
        // captured letter and $& the whole match: cat becomes [t|cat].
        QTest::keyClicks(replacement(), QStringLiteral("[$1|$&]"));
        QVERIFY(settled());
        QCOMPARE(preview()->toPlainText(),
                 QStringLiteral("中文 [t|cat] 😀 한국 繁體 [r|car]\n[b|cab]"));
        // Only the prefix is fixed, so the whole label is printed if the check fails.
        QVERIFY2(count().startsWith(QStringLiteral("替换 3 处 · ")), qPrintable(count()));
        QVERIFY(preview()->isReadOnly());
        // Typing in the replacement leaves the focus there.
        QCOMPARE(QApplication::focusWidget(), replacement());
    }

    void followsThePatternAndTheOptions() {
        source()->setPlainText(QStringLiteral("Abc abc \"q\""));
        pattern()->setPlainText(QStringLiteral("abc"));
        replacement()->setPlainText(QStringLiteral("x"));
        QVERIFY(settled());
        QCOMPARE(preview()->toPlainText(), QStringLiteral("Abc x \"q\""));
        // With case sensitivity off, Abc matches as well, so both words become x.
        control<QCheckBox>("选择框2")->click();  // 区分大小写 off
        QVERIFY(settled());
        QCOMPARE(preview()->toPlainText(), QStringLiteral("x x \"q\""));
        // While 选择框1 is checked, #引号 stands for a double quote, so the pattern matches "q"
        // together with its quotes.
        pattern()->setPlainText(QStringLiteral("#引号q#引号"));
        QVERIFY(settled());
        QCOMPARE(preview()->toPlainText(), QStringLiteral("Abc abc x"));
        // Once the marker is taken literally nothing matches, and apply is disabled for a result
        // with zero replacements.
        control<QCheckBox>("选择框1")->click();  // 替换引号 off: the marker is literal
        QVERIFY(settled());
        QVERIFY(count().startsWith(QStringLiteral("替换 0 处")));
        QVERIFY(!applyButton()->isEnabled());
    }

    void applyIsOneUndoStepAndKeepsTheView() {
        QString text;
        for (int i = 0; i < 3000; ++i) {
            text += QStringLiteral("第%1行 word 😀\n").arg(i);
        }
        source()->setPlainText(text);
        source()->setTopLine(1500);
        source()->setCursorPosition(text.indexOf(QStringLiteral("第1600行")));
        const int top = source()->topLine();
        const int caret = source()->cursorPosition();
        pattern()->setPlainText(QStringLiteral("word"));
        replacement()->setPlainText(QStringLiteral("<$&>"));
        QVERIFY(settled());
        const QString replaced = preview()->toPlainText();
        QVERIFY(applyButton()->isEnabled());
        QTest::mouseClick(applyButton(), Qt::LeftButton);
        QCOMPARE(source()->toPlainText(), replaced);
        QCOMPARE(source()->topLine(), top);
        QCOMPARE(source()->cursorPosition(), caret + 2 * 1600);
        // The preview follows the new source text.
        QVERIFY(settled());
        // The source now holds <word>, and the same pattern and replacement wrap it again into
        // <<word>>.
        QCOMPARE(preview()->toPlainText(),
                 QString(replaced).replace(QStringLiteral("<word>"), QStringLiteral("<<word>>")));
        // One undo step gives the text back.
        source()->undo();
        QCOMPARE(source()->toPlainText(), text);
    }

    void copyPutsTheResultOnTheClipboard() {
        source()->setPlainText(QStringLiteral("a1b22"));
        pattern()->setPlainText(QStringLiteral("\\d+"));
        replacement()->setPlainText(QStringLiteral("($&)"));
        QVERIFY(settled());
        QTest::mouseClick(copyButton(), Qt::LeftButton);
        // \d+ matches 1 and 22, and $& wraps each one; the fake records the full result that copy
        // writes.
        QCOMPARE(dialogs_.clipboard, QStringLiteral("a(1)b(22)"));
    }

    void failuresSayWhy() {
        source()->setPlainText(QStringLiteral("abc"));
        replacement()->setPlainText(QStringLiteral("x"));
        // An unclosed group. Copy stays disabled on failure, so this waits with QTRY, and the
        // reason goes to the count label rather than to a dialog.
        pattern()->setPlainText(QStringLiteral("a(b"));
        QTRY_VERIFY(count().startsWith(QStringLiteral("正则创建失败：")));
        QVERIFY(count().contains(QStringLiteral("第 1 个字符之后")));
        QVERIFY(!applyButton()->isEnabled());
        QVERIFY(!copyButton()->isEnabled());
        QVERIFY(dialogs_.shown.empty());
        // An empty pattern shows this fixed message in the count label instead of a result.
        pattern()->setPlainText(QString());
        QTRY_COMPARE(count(), QStringLiteral("匹配个狗狗！！还没内容呢！"));
    }

    void newerInputsSupersedeTheRunUnderWay() {
        // On each line (a+)+ can split the 22 a's in very many ways, and $ never follows them, so
        // the run stays active long enough to be overtaken.
        source()->setPlainText(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        replacement()->setPlainText(QStringLiteral("-"));
        pattern()->setPlainText(QStringLiteral("(a+)+$"));  // runs for minutes
        QTRY_COMPARE(replace_->runner().activeRuns(), 1);
        // Changing the pattern while that run is active must lead to a result for the new pattern:
        // x matches once per line, 2000 in all.
        pattern()->setPlainText(QStringLiteral("x"));
        QVERIFY(settled());
        QVERIFY(count().startsWith(QStringLiteral("替换 2000 处")));
        QVERIFY(preview()->toPlainText().startsWith(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa -\n")));
    }

    void closingTheMainWindowDuringARunEndsIt() {
        source()->setPlainText(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        pattern()->setPlainText(QStringLiteral("(a+)+$"));
        QTRY_COMPARE(replace_->runner().activeRuns(), 1);
        // This passes if destroying the harness returns and nothing crashes while a run is active;
        // cleanup's reset then finds nothing left to destroy.
        ui_.reset();  // must neither hang nor touch freed controls
    }
};

QTEST_MAIN(ReplaceWindowTest)
#include "replace_window_test.moc"
