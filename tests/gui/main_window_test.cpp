// The main window's definition, layout rule and the handlers that touch nothing but the window.
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "Frame.h"
#include "MainWindow.h"
#include "ResultsModel.h"
#include "TextDocument.h"
#include "TextQt.h"
#include "WindowHarness.h"

// Checks the main window that WindowHarness builds over FakeDialogs: each control's kind, parent,
// page and rectangle, the layout rule at first show and after a resize, page switching, the copy
// handlers, and the editor's wrapping, edit tracking, line-break reading and whitespace marks.
// init gives every test a fresh dialogs record and a fresh harness, and waits until the window is
// exposed so geometry and painting are settled; cleanup destroys the harness before the next test.
// FakeDialogs stands in for message boxes and the clipboard, so handlers are judged by what it
// recorded. The shared helpers look controls up by object name, lay out an editor line twice for
// comparison, and check the bottom margins.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Reset in init before the harness is built, so the shown messages and clipboard writes of one
    // test never leak into the next; the harness keeps using this object, so it must outlive ui_.
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    // Owned by the harness, so it is valid only between init and cleanup.
    MainWindow* window_ = nullptr;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    QTabWidget* tabs() const { return control<QTabWidget>("选择夹1"); }

    // Where each visual line of the editor's first line starts, all of them shown at once, and
    // where Qt's own layout of that line starts them at the same width, wrapped at word
    // boundaries or anywhere.
    static std::pair<QList<int>, QList<int>> lineStarts(EditorControl* editor) {
        // Kept so the editor can be put back at its own size once every visual line has been
        // collected.
        const QSize size = editor->size();
        // A height of 4000 lets shownLines cover the whole first line, so no wrapped part is left
        // out because it lies below the viewport.
        editor->resize(size.width(), 4000);
        editor->setTopLine(0);
        QList<int> starts;
        qreal width = 0;
        for (const VisualLine& line : editor->shownLines(0, 4000)) {
            if (line.line == 0) {
                starts << line.start;
                width = line.textLine.width();
            }
        }
        editor->resize(size);

        const TextDocument& doc = editor->document();
        // The reference layout uses the editor's font and viewport, so Qt measures the glyphs as
        // the editor does.
        QTextLayout layout(doc.text(0, doc.lineEnd(0)), editor->font(), editor->viewport());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QList<int> reference;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            // Every reference line gets the editor's width, so the two lists of starts differ only
            // if the wrapping rule differs.
            line.setLineWidth(width);
            reference << line.textStart();
        }
        layout.endLayout();
        return {starts, reference};
    }
    void click(const char* name) { ui_->click(name); }

    // The tab control ends at the status bar's top edge, and each big page control keeps its
    // design distance to the tab control's bottom (so its last line and scroll bar end show).
    void checkBottoms() {
        const QRect tab = control("选择夹1")->geometry();
        QCOMPARE(tab.top(), 129);
        // The tab control's bottom + 1 must equal the status bar's top: no gap and no overlap.
        QCOMPARE(tab.bottom() + 1, control("状态条1")->y());
        const struct {
            const char* name;
            int designMargin;  // design distance from its bottom to the tab control's bottom
        } pageControls[] = {
            {"超级编辑框2", 8}, {"超级列表框1", 16}, {"超级编辑框4", 14}, {"编辑框3", 46}};
        for (const auto& [name, margin] : pageControls) {
            const QRect r = control(name)->geometry();
            // Page controls are children of the tab control, so their geometry is in its
            // coordinates. For example 超级编辑框2 is defined at y 62 with height 192, so its bottom +
            // 1 is 254, and the design height 262 leaves 8; 编辑框3 gives 262 − (126 + 90) = 46.
            QCOMPARE(tab.height() - (r.bottom() + 1), margin);
        }
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        window_ = ui_->window;
        // Geometry and grabbed images are only meaningful once the window has been shown and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanup() {
        // The harness goes first, while the raw window pointer is still set.
        ui_.reset();
        window_ = nullptr;
    }

    void definitionOfEveryControl() {
        struct Def {
            const char* name;
            const char* kind;
            const char* parent;
            // Page index within 选择夹1, as used by the visibility check below.
            int page;  // -1: not on a tab page
            QRect rect;
            // For a stretched control only its y is compared, since the rule changes width, x or
            // height with the client size.
            bool stretched;  // the layout rule changes its size or place
        };
        const Def defs[] = {
            {"选择框1", "QCheckBox", "分组框2", -1, {102, 14, 71, 16}, false},
            {"选择框2", "QCheckBox", "分组框2", -1, {8, 13, 87, 16}, false},
            {"分组框2", "QGroupBox", "client", -1, {489, -2, 176, 40}, true},
            {"状态条1", "QStatusBar", "client", -1, {}, true},
            {"透明标签1", "QLabel", "分组框1", -1, {7, 10, 56, 16}, false},
            {"单选框_模式3", "QRadioButton", "分组框1", -1, {182, 11, 56, 16}, false},
            {"单选框_模式1", "QRadioButton", "分组框1", -1, {66, 11, 56, 16}, false},
            {"单选框_模式2", "QRadioButton", "分组框1", -1, {124, 11, 56, 16}, false},
            {"分组框1", "QGroupBox", "选择夹1", 0, {414, 25, 240, 32}, true},
            {"透明标签_提示", "QLabel", "client", -1, {180, 4, 192, 32}, false},
            {"按钮7", "QPushButton", "client", -1, {96, 2, 64, 32}, false},
            {"按钮_生成代码", "QPushButton", "选择夹1", 2, {573, 27, 80, 24}, true},
            {"按钮10", "QPushButton", "选择夹1", 0, {227, 32, 72, 24}, false},
            {"超级编辑框3", "EditorControl", "选择夹1", 0, {8, 32, 120, 24}, false},
            {"按钮9", "QPushButton", "选择夹1", 0, {142, 32, 72, 24}, false},
            {"按钮6", "QPushButton", "选择夹1", 0, {309, 32, 72, 24}, false},
            {"按钮5", "QPushButton", "选择夹1", 3, {356, 85, 88, 24}, false},
            {"按钮4", "QPushButton", "选择夹1", 3, {240, 85, 88, 24}, false},
            {"按钮3", "QPushButton", "选择夹1", 3, {128, 85, 88, 24}, false},
            {"按钮2", "QPushButton", "选择夹1", 3, {16, 85, 88, 24}, false},
            {"编辑框3", "QPlainTextEdit", "选择夹1", 3, {13, 126, 632, 90}, true},
            {"编辑框2", "QLineEdit", "选择夹1", 3, {355, 38, 297, 24}, false},
            {"编辑框1", "QLineEdit", "选择夹1", 3, {83, 38, 168, 24}, false},
            {"透明标签3", "QLabel", "选择夹1", 3, {283, 38, 64, 24}, false},
            {"透明标签2", "QLabel", "选择夹1", 3, {11, 38, 64, 24}, false},
            {"按钮12", "QPushButton", "选择夹1", 2, {8, 26, 48, 24}, false},
            {"超级编辑框4", "EditorControl", "选择夹1", 2, {8, 57, 648, 191}, true},
            {"超级编辑框2", "EditorControl", "选择夹1", 0, {8, 62, 648, 192}, true},
            {"超级编辑框1", "EditorControl", "client", -1, {8, 40, 664, 72}, true},
            {"超级列表框1", "QTableView", "选择夹1", 1, {8, 32, 648, 214}, true},
            {"选择夹1", "QTabWidget", "client", -1, {8, 129, 664, 262}, true},
            {"按钮1", "QPushButton", "client", -1, {8, 2, 64, 32}, false},
        };
        for (const Def& d : defs) {
            QWidget* w = control(d.name);
            QVERIFY2(w->inherits(d.kind), d.name);
            QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(d.parent));
            if (!d.stretched) {
                QCOMPARE(w->geometry(), d.rect);
            } else if (d.rect.isValid()) {
                QCOMPARE(w->y(), d.rect.y());
            }
            // Controls of the current page (0) and of no page are visible.
            const bool pageShown = d.page == -1 || d.page == 0;
            // Only controls on a page are checked: those on page 0 must be visible and those on
            // any other page hidden. Controls not on a page are not checked.
            if (d.page != -1) {
                QCOMPARE(w->isVisible(), pageShown);
            }
        }

        // Captions and initial content.
        QCOMPARE(window_->windowTitle(), QStringLiteral("正则匹配工具"));
        QVERIFY(!window_->windowIcon().isNull());
        QCOMPARE(control<QPushButton>("按钮1")->text(), QStringLiteral("匹配"));
        QCOMPARE(control<QPushButton>("按钮6")->text(), QStringLiteral("网络URL"));
        QVERIFY(control<QPushButton>("按钮_生成代码")->isDefault());
        QCOMPARE(control<QCheckBox>("选择框1")->text(), QStringLiteral("替换引号"));
        QVERIFY(control<QCheckBox>("选择框1")->isChecked());
        QVERIFY(control<QCheckBox>("选择框2")->isChecked());
        QVERIFY(control<QRadioButton>("单选框_模式1")->isChecked());
        QVERIFY(!control<QRadioButton>("单选框_模式2")->isChecked());
        QVERIFY(!control<QRadioButton>("单选框_模式3")->isChecked());
        QCOMPARE(control<QLabel>("透明标签1")->text(), QStringLiteral("取码模式:"));
        QCOMPARE(control<QLabel>("透明标签_提示")->text(), QString());
        QCOMPARE(control<QLabel>("透明标签_提示")->palette().color(QPalette::WindowText),
                 QColor(192, 192, 192));
        QCOMPARE(control<QLabel>("透明标签2")->palette().color(QPalette::WindowText),
                 QColor(88, 48, 224));
        QCOMPARE(control<EditorControl>("超级编辑框4")->plainText(),
                 QStringLiteral("当前未生成代码"));
        QCOMPARE(control<EditorControl>("超级编辑框2")->plainText(), QString());
        QCOMPARE(tabs()->count(), 4);
        const QStringList titles = {QStringLiteral("源文本"), QStringLiteral("匹配结果"),
                                    QStringLiteral("生成代码"), QStringLiteral("贪婪模式")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(tabs()->tabText(i), titles[i]);
        }
        QCOMPARE(tabs()->currentIndex(), 0);
        // "关于作者", "导出" beside it; the menus of later additions follow them.
        QVERIFY(window_->menuBar()->actions().size() >= 2);
        QCOMPARE(window_->menuBar()->actions()[0]->text(), QStringLiteral("关于作者"));
        QCOMPARE(window_->menuBar()->actions()[1]->text(), QStringLiteral("导出"));
        QCOMPARE(window_->menuBar()->actions()[0]->menu()->actions()[0]->text(),
                 QStringLiteral("作者"));

        // The results table: two fixed columns, no rows.
        auto* table = control<QTableView>("超级列表框1");
        QCOMPARE(table->model()->columnCount(), 2);
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("匹配文本 "));
        // Column widths are the definition's fixed values, independent of the window size.
        QCOMPARE(table->columnWidth(0), 50);
        QCOMPARE(table->columnWidth(1), 200);
        QVERIFY(table->horizontalHeader()->sectionsMovable());

        // Stacking: an earlier control of the definition lies in front of a later sibling.
        const QObjectList siblings = control("client")->children();
        // Requires the status bar to come after the tab control in the client's children list.
        QVERIFY(siblings.indexOf(control("状态条1")) > siblings.indexOf(control("选择夹1")));
    }

    void firstLayoutAndCentre() {
        // The rule has run before the first show, with the client size of that moment.
        const QSize client = window_->clientArea()->size();
        // Read after the first show, with no resize, so these widths come from the rule's first
        // run.
        QCOMPARE(control("超级编辑框1")->width(), client.width() - 15);
        QCOMPARE(control("选择夹1")->width(), client.width() - 15);
        checkBottoms();
        // Anchored to the right edge, so x follows the client width rather than the definition's
        // 489.
        QCOMPARE(control("分组框2")->x(), client.width() - 184);
        QCOMPARE(control("状态条1")->geometry().bottom(), client.height() - 1);
        QCOMPARE(control("状态条1")->width(), client.width());
        const QRect screen = window_->screen()->geometry();
        // Centred on the screen by integer halving. For example a 1920×1080 screen gives ((1920 −
        // 689) / 2, (1080 − 477) / 2) = (615, 301).
        QCOMPARE(window_->frameGeometry().topLeft(),
                 QPoint((screen.width() - 689) / 2, (screen.height() - 477) / 2));
        QCOMPARE(window_->frameGeometry().size(), QSize(689, 477));
    }

    void layoutRuleFollowsTheSize() {
        const QSize before = window_->clientArea()->size();
        window_->resize(window_->width() + 100, window_->height() + 50);
        // The rule runs on the client area's resize, which can arrive after resize() returns,
        // hence the wait.
        QTRY_COMPARE(window_->clientArea()->width(), before.width() + 100);
        const int w = window_->clientArea()->width();
        const int h = window_->clientArea()->height();
        QCOMPARE(control("超级编辑框1")->width(), w - 15);
        QCOMPARE(control("超级编辑框1")->height(), 72);
        // The big page controls stay 15 pixels narrower than the tab control that holds them.
        for (const char* name : {"超级编辑框2", "超级列表框1", "超级编辑框4", "编辑框3"}) {
            QCOMPARE(control(name)->width(), w - 30);
        }
        QCOMPARE(control("选择夹1")->width(), w - 15);
        checkBottoms();
        // Right-anchored controls keep a fixed distance from the right edge; the left-anchored
        // ones below keep their definition positions.
        QCOMPARE(control("分组框1")->pos(), QPoint(w - 270, 25));
        QCOMPARE(control("分组框2")->pos(), QPoint(w - 184, -2));
        QCOMPARE(control("按钮_生成代码")->pos(), QPoint(w - 100, 27));
        QCOMPARE(control("按钮1")->pos(), QPoint(8, 2));
        QCOMPARE(control("按钮6")->pos(), QPoint(309, 32));
        QCOMPARE(control("按钮9")->pos(), QPoint(142, 32));
        QCOMPARE(control("状态条1")->geometry().bottom(), h - 1);
    }

    void pageFromCodeShowsItsControls() {
        // Setting the page from code, not by a click, must still show that page's controls and
        // hide the others.
        tabs()->setCurrentIndex(1);
        QVERIFY(control("超级列表框1")->isVisible());
        QVERIFY(!control("超级编辑框2")->isVisible());
        // 分组框1 is a page 0 control, so it hides with the source editor.
        QVERIFY(!control("分组框1")->isVisible());
        tabs()->setCurrentIndex(3);
        QVERIFY(control("编辑框3")->isVisible());
        QVERIFY(!control("超级列表框1")->isVisible());
    }

    void copyPattern_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("copied");  // empty: the message instead
        // An empty pattern is the only case expected to produce the message instead of a copy.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("   ");
        // Each LF in the pattern is copied as CR LF.
        QTest::newRow("line breaks as CR LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("chinese") << QStringLiteral("中文\\d+") << QStringLiteral("中文\\d+");
        // Characters the code page lacks, and a no-break space, are copied as they stand.
        QTest::newRow("outside the code page")
            << QStringLiteral("\"한😀\u00A0") << QStringLiteral("\"한😀\u00A0");
    }

    void copyPattern() {
        QFETCH(QString, pattern);
        QFETCH(QString, copied);
        control<EditorControl>("超级编辑框1")->setPlainText(pattern);
        click("按钮7");
        if (copied.isEmpty()) {
            // One message with no icon, no clipboard write at all, and the tip label left empty.
            QCOMPARE(dialogs_.shown.size(), 1u);
            QCOMPARE(dialogs_.shown[0].text, QStringLiteral("复制个猫猫！！内容都没！"));
            QCOMPARE(dialogs_.shown[0].icon, MessageIcon::None);
            QCOMPARE(dialogs_.clipboardWrites, 0);
            QCOMPARE(control<QLabel>("透明标签_提示")->text(), QString());
        } else {
            QVERIFY(dialogs_.shown.empty());
            QCOMPARE(dialogs_.clipboard, copied);
            // A successful copy is reported in the tip label, not by a message box.
            QCOMPARE(control<QLabel>("透明标签_提示")->text(), QStringLiteral("复制成功！"));
        }
    }

    void copyCode() {
        // Before any code is generated the editor's initial text is copied.
        click("按钮12");
        // The first click copies the initial text, so clipboardWrites is 1 after it.
        QCOMPARE(dialogs_.clipboard, QStringLiteral("当前未生成代码"));
        control<EditorControl>("超级编辑框4")->setPlainText(QString());
        click("按钮12");
        // The count stays at 1: copying an empty code editor writes nothing and shows no message,
        // and the tip label is not set by either click.
        QCOMPARE(dialogs_.clipboardWrites, 1);
        QVERIFY(dialogs_.shown.empty());
        QCOMPARE(control<QLabel>("透明标签_提示")->text(), QString());
    }

    void sourceEditorWrapsAtWordsAndAnywhereOtherwise() {
        // Words, a run without break opportunities longer than any line, words again, in a line
        // the editor lays out whole: its lines are those of Qt's own word-or-anywhere wrapping,
        // also after an edit inside the line.
        auto* editor = control<EditorControl>("超级编辑框2");
        QString text;
        for (int i = 0; text.size() < 2000; ++i) {
            // Multiplying by 7919 modulo 1000 varies word lengths, for example i = 1 gives word919
            // and i = 2 gives word838; the loop stops once the text reaches 2000 characters.
            text += QStringLiteral("word%1 中文 ").arg(i * 7919 % 1000);
        }
        // The 5000 letters have no break opportunity, so they can only be wrapped anywhere.
        text += QString(5000, QLatin1Char('a')) + QStringLiteral(" tail, words (and) more words");
        editor->setPlainText(text);
        const auto [starts, reference] = lineStarts(editor);
        QCOMPARE(starts, reference);
        // The unbroken run alone needs more than 50 visual lines at any plausible width, so the
        // editor must have broken it in places other than spaces.
        QVERIFY(starts.size() > 5000 / 100);
        // The first visual line ends just after a space, so words are wrapped at their boundary
        // rather than cut.
        QCOMPARE(text[starts[1] - 1], QLatin1Char(' '));  // the first line ends after a word

        // Position 3000 lies inside the run of letters, so the inserted spaces add break
        // opportunities in the middle of it and the layout must be redone from there.
        editor->document().replace(3000, 0, QStringLiteral("b c "));
        const auto [edited, editedReference] = lineStarts(editor);
        QCOMPARE(edited, editedReference);
    }

    void plainTextFollowsEveryEdit() {
        // Each edit, beside the same edit of a plain string; every line break reads as LF.
        EditorControl editor;
        TextDocument& doc = editor.document();
        QString model;
        // Applies the edit to the document and the same edit to a string with CR LF and lone CR
        // turned into LF; offsets agree because a line break counts as one position in both.
        const auto replace = [&](int from, int removed, const QString& text) {
            doc.replace(from, removed, text);
            QString lf = text;
            lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            lf.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            model.replace(from, removed, lf);
        };
        struct Edit {
            const char* name;
            std::function<void()> apply;
        };
        const Edit edits[] = {
            {"set", [&] { replace(0, 0, QStringLiteral("first\nsecond 中文\n\nlast")); }},
            {"type at the end", [&] { replace(static_cast<int>(model.size()), 0, "x"); }},
            {"a CR LF and a no-break space",
             [&] { replace(3, 0, QStringLiteral("a\r\nb\u00A0c")); }},
            {"delete across lines", [&] { replace(4, 8, QString()); }},
            {"replace a selection", [&] { replace(1, 5, "yz"); }},
            {"emoji and Hangul", [&] { replace(2, 0, QStringLiteral("😀한국어")); }},
            {"delete everything", [&] { replace(0, static_cast<int>(model.size()), QString()); }},
            {"set a large text",
             [&] { replace(0, 0, QStringLiteral("line of text\r\n").repeated(20000)); }},
            {"type into the large text", [&] { replace(130, 0, "z"); }},
        };
        // After each edit the plain text and the editor's Text must both match the string kept
        // alongside.
        for (const Edit& edit : edits) {
            edit.apply();
            QVERIFY2(editor.plainText() == model, edit.name);
            QVERIFY2(editor.text() == toText(model, true), edit.name);
        }
        // Undo removes only the last edit, the 'z' typed at 130; redo puts it back at the same
        // place.
        editor.undo();
        model.remove(130, 1);
        QCOMPARE(editor.plainText(), model);
        editor.redo();
        model.insert(130, QLatin1Char('z'));
        QCOMPARE(editor.plainText(), model);
    }

    void editorTextReadsLineBreaksAsCrLf() {
        auto* editor = control<EditorControl>("超级编辑框2");
        // A CR LF, a lone LF and a lone CR each read as one line break.
        editor->setText(toText(QStringLiteral("a\r\nb\nc\rd中")));
        QCOMPARE(editor->plainText(), QStringLiteral("a\nb\nc\nd中"));
        // text() writes every line break as CR LF, whatever form it had when set.
        QCOMPARE(editor->text(), toText(QStringLiteral("a\r\nb\r\nc\r\nd中")));
    }

    // The pattern editor marks a tab, trailing spaces and a line break, painted only: the text
    // stays as typed, a space between words has no mark, and the source editor shows none.
    void patternEditorMarksWhitespace() {
        auto* pattern = control<EditorControl>("超级编辑框1");
        QVERIFY(pattern->showWhitespaceMarks());
        QVERIFY(!control<EditorControl>("超级编辑框2")->showWhitespaceMarks());
        pattern->setPlainText(QStringLiteral("a b\tc  \nd"));
        control<EditorControl>("超级编辑框2")->setFocus();  // no caret in the pattern editor
        QTRY_VERIFY(!pattern->hasFocus());
        // The same view is grabbed with marks on and off, so any pixel difference comes from the
        // marks alone.
        const QImage marked = pattern->viewport()->grab().toImage();
        pattern->setShowWhitespaceMarks(false);
        const QImage plain = pattern->viewport()->grab().toImage();
        pattern->setShowWhitespaceMarks(true);
        // The marks are painted only: tab and spaces stay in the text, and the break reads as CR
        // LF.
        QCOMPARE(pattern->text(), Text("a b\tc  \r\nd"));
        // 7 characters of the first line, one for the break and one for d: 9 positions.
        QCOMPARE(pattern->document().length(), 9);

        // Whether any pixel differs between the two images from x on in position's line, up to
        // the next position (or to the viewport's edge).
        const auto differs = [&](int position, bool toEdge) {
            const QRect from = pattern->positionRect(position);
            const int right = toEdge ? marked.width() : pattern->positionRect(position + 1).left();
            for (int y = from.top(); y <= from.bottom(); ++y) {
                for (int x = from.left() + 1; x < right; ++x) {
                    if (marked.pixel(x, y) != plain.pixel(x, y)) {
                        return true;
                    }
                }
            }
            return false;
        };
        // Positions run a 0, space 1, b 2, tab 3, c 4, spaces 5 and 6, break 7, d 8.
        QVERIFY(!differs(0, false));  // a
        QVERIFY(!differs(1, false));  // the space between a and b
        QVERIFY(differs(3, false));   // the tab
        QVERIFY(differs(5, false));   // the trailing spaces
        QVERIFY(differs(6, false));
        // The break has no glyph width of its own, so its mark is looked for up to the viewport's
        // edge.
        QVERIFY(differs(7, true));    // the line break
        QVERIFY(!differs(8, false));  // d
    }
};

// Runs every private slot in order, with init before and cleanup after each one.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
