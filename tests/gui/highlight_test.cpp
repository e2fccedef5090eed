// The matches of a run highlighted in the source editor of the real main window, checked on the
// pixels the editor paints.
#include <map>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "EditorControl.h"
#include "FakeDialogs.h"
#include "MainWindow.h"
#include "MatchHighlight.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "TextDocument.h"
#include "WindowHarness.h"

namespace {

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

}  // namespace

class HighlightTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;

    EditorControl* source() const { return ui_->control<EditorControl>("超级编辑框2"); }
    QTableView* table() const { return ui_->control<QTableView>("超级列表框1"); }
    QTabWidget* tabs() const { return ui_->control<QTabWidget>("选择夹1"); }
    ResultsModel& model() const { return ui_->window->resultsModel(); }

    // Runs pattern over the editor's text and shows the source page again, with no current row
    // (a run makes the first row current): the tests choose the current row themselves.
    bool run(const QString& pattern) {
        const bool ended = ui_->run(pattern);
        table()->selectionModel()->clearCurrentIndex();
        tabs()->setCurrentIndex(0);
        table()->setFocus();  // no caret in the source editor
        return ended;
    }
    void insertIntoSource(int position, const QString& text) {
        source()->document().replace(position, 0, text);
    }

    // The colour that fills most of the character cell at position (a character of one line):
    // the background behind its glyph.
    QColor cellBackground(const QImage& image, int position) const {
        const QRect left = source()->positionRect(position);
        const QRect right = source()->positionRect(position + 1);
        std::map<QRgb, int> counts;
        for (int y = left.top(); y <= left.bottom(); ++y) {
            for (int x = left.left() + 1; x < right.left(); ++x) {
                ++counts[image.pixel(x, y)];
            }
        }
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](auto a, auto b) { return a.second < b.second; });
        return most == counts.end() ? QColor() : QColor(most->first);
    }
    QImage viewportImage() const { return source()->viewport()->grab().toImage(); }

    QColor base() const { return source()->palette().color(QPalette::Base); }
    QColor soft() const { return MatchHighlight::matchBackground(source()->palette(), false); }
    QColor strong() const { return MatchHighlight::matchBackground(source()->palette(), true); }

private slots:
    void init() {
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        QVERIFY(QTest::qWaitForWindowExposed(ui_->window));
    }
    void cleanup() { ui_.reset(); }

    // A one-line page too long for one text layout: its matches are highlighted as any others,
    // also far into the line, and the current row's more strongly.
    void matchesInAHugeLine() {
        const QString unit = QStringLiteral("网页 regex 😀 ");
        QString text;
        while (text.size() <= (1 << 20) + 1000) {  // longer than a megabyte
            text += unit;
        }
        source()->setPlainText(text);
        QVERIFY(run(QStringLiteral("regex")));
        QScrollBar* bar = source()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(bar->maximum() / 2);
        const int match = static_cast<int>(
            text.indexOf(QStringLiteral("regex"), source()->positionAt(QPoint(1, 1))));
        QVERIFY(!source()->positionRect(match).isEmpty());
        QImage image = viewportImage();
        QCOMPARE(cellBackground(image, match), soft());
        QCOMPARE(cellBackground(image, match + 4), soft());
        QCOMPARE(cellBackground(image, match + 5), base());  // the space after it
        QCOMPARE(cellBackground(image, match - 2), base());  // 页
        table()->setCurrentIndex(model().index(static_cast<int>(match / unit.size()), 0));
        QTRY_COMPARE(cellBackground(viewportImage(), match + 2), strong());
    }

    // Both backgrounds keep the text readable, differ from each other and from the base, with
    // the default palette and with a dark one.
    void coloursReadOnLightAndDark() {
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        for (const QPalette& palette : {QApplication::palette(), dark}) {
            const QColor text = palette.color(QPalette::Text);
            const QColor back = palette.color(QPalette::Base);
            const QColor soft = MatchHighlight::matchBackground(palette, false);
            const QColor strong = MatchHighlight::matchBackground(palette, true);
            QVERIFY2(contrast(text, soft) >= 4.5, qPrintable(soft.name()));
            QVERIFY2(contrast(text, strong) >= 4.5, qPrintable(strong.name()));
            QVERIFY(contrast(soft, back) >= 1.1);
            QVERIFY(contrast(strong, soft) >= 1.1);
        }
    }

    // Every match gets the soft background, the current row's match the strong one; text between
    // matches keeps the editor's base.
    void matchesAndCurrentRow() {
        source()->setPlainText(QStringLiteral("foo bar foo\nbaz foo"));
        QVERIFY(run(QStringLiteral("foo|ba")));
        QCOMPARE(model().rowCount(), 5);
        QImage image = viewportImage();
        QCOMPARE(cellBackground(image, 0), soft());  // foo
        QCOMPARE(cellBackground(image, 2), soft());
        QCOMPARE(cellBackground(image, 3), base());   // the space after it
        QCOMPARE(cellBackground(image, 4), soft());   // ba of bar
        QCOMPARE(cellBackground(image, 6), base());   // r
        QCOMPARE(cellBackground(image, 8), soft());   // foo
        QCOMPARE(cellBackground(image, 12), soft());  // ba of baz, on the second line
        QCOMPARE(cellBackground(image, 14), base());  // z
        QCOMPARE(cellBackground(image, 16), soft());  // foo
        QCOMPARE(cellBackground(image, 18), soft());

        table()->setCurrentIndex(model().index(4, 0));
        image = viewportImage();
        QCOMPARE(cellBackground(image, 16), strong());
        QCOMPARE(cellBackground(image, 0), soft());
    }

    // A match over a line break is marked on both lines, the line break included.
    void matchOverLineBreak() {
        source()->setPlainText(QStringLiteral("one two\nthree four"));
        QVERIFY(run(QStringLiteral("two\\s+thr")));
        QCOMPARE(model().rowCount(), 1);
        const QImage image = viewportImage();
        QCOMPARE(cellBackground(image, 0), base());
        QCOMPARE(cellBackground(image, 5), soft());   // w
        QCOMPARE(cellBackground(image, 8), soft());   // t of three
        QCOMPARE(cellBackground(image, 10), soft());  // r
        QCOMPARE(cellBackground(image, 11), base());  // e
    }

    // Eight group colours that keep the text readable on the light and the dark palette, differ
    // from each other, from the base and from the match colours; the ninth group takes the first
    // colour again.
    void groupColoursReadOnLightAndDark() {
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        for (const QPalette& palette : {QApplication::palette(), dark}) {
            const QColor text = palette.color(QPalette::Text);
            std::vector<QColor> seen = {palette.color(QPalette::Base),
                                        MatchHighlight::matchBackground(palette, false),
                                        MatchHighlight::matchBackground(palette, true)};
            for (int g = 1; g <= MatchHighlight::kGroupColours; ++g) {
                const QColor c = MatchHighlight::groupBackground(palette, g);
                QVERIFY2(contrast(text, c) >= 4.5, qPrintable(c.name()));
                for (const QColor& other : seen) {
                    const int distance = std::abs(c.red() - other.red()) +
                                         std::abs(c.green() - other.green()) +
                                         std::abs(c.blue() - other.blue());
                    QVERIFY2(distance >= 40,
                             qPrintable(c.name() + QLatin1Char(' ') + other.name()));
                }
                seen.push_back(c);
            }
            QCOMPARE(MatchHighlight::groupBackground(palette, MatchHighlight::kGroupColours + 1),
                     MatchHighlight::groupBackground(palette, 1));
        }
    }

    // Only the current row's groups are coloured, each in its own colour over the match's, an
    // inner group over the group around it; the column headers carry the same colours. An edit
    // inside a group takes its colour away and leaves the untouched groups theirs.
    void nestedGroupsOfTheCurrentRow() {
        source()->setPlainText(QStringLiteral("xx ab12cd ab12cd"));
        QVERIFY(run(QStringLiteral("(a(b(1))2)(cd)")));
        QCOMPARE(model().rowCount(), 2);
        const auto group = [&](int g) {
            return MatchHighlight::groupBackground(source()->palette(), g);
        };
        QImage image = viewportImage();
        QCOMPARE(cellBackground(image, 3), soft());  // no current row: no group colours
        QCOMPARE(cellBackground(image, 10), soft());

        table()->setCurrentIndex(model().index(0, 0));
        image = viewportImage();
        QCOMPARE(cellBackground(image, 0), base());
        QCOMPARE(cellBackground(image, 3), group(1));  // a
        QCOMPARE(cellBackground(image, 4), group(2));  // b
        QCOMPARE(cellBackground(image, 5), group(3));  // 1, the innermost
        QCOMPARE(cellBackground(image, 6), group(1));  // 2
        QCOMPARE(cellBackground(image, 7), group(4));  // c
        QCOMPARE(cellBackground(image, 8), group(4));  // d
        QCOMPARE(cellBackground(image, 10), soft());   // the other row's match keeps its colour
        QCOMPARE(cellBackground(image, 15), soft());
        for (int g = 1; g <= 4; ++g) {
            const QImage mark = model()
                                    .headerData(g + 1, Qt::Horizontal, Qt::DecorationRole)
                                    .value<QPixmap>()
                                    .toImage();
            QCOMPARE(QColor(mark.pixel(mark.width() / 2, mark.height() / 2)), group(g));
        }

        insertIntoSource(8, QStringLiteral("z"));  // inside (cd)
        image = viewportImage();
        QCOMPARE(cellBackground(image, 3), group(1));
        QCOMPARE(cellBackground(image, 5), group(3));
        QCOMPARE(cellBackground(image, 7), base());  // c: its group and its match were touched
        QCOMPARE(cellBackground(image, 11), soft());
    }

    // A group over a line break is coloured on both lines, the line break included.
    void groupOverALineBreak() {
        source()->setPlainText(QStringLiteral("one two\nthree four"));
        QVERIFY(run(QStringLiteral("(two\\s+)(th)")));
        table()->setCurrentIndex(model().index(0, 0));
        const QColor first = MatchHighlight::groupBackground(source()->palette(), 1);
        const QColor second = MatchHighlight::groupBackground(source()->palette(), 2);
        const QImage image = viewportImage();
        QCOMPARE(cellBackground(image, 3), base());
        QCOMPARE(cellBackground(image, 4), first);  // t
        QCOMPARE(cellBackground(image, 6), first);  // o
        // The line break, just after the end of the first line.
        const QRect lineEnd = source()->positionRect(7);
        QCOMPARE(QColor(image.pixel(lineEnd.left() + 3, lineEnd.center().y())), first);
        QCOMPARE(cellBackground(image, 8), second);  // t of three
        QCOMPARE(cellBackground(image, 9), second);
        QCOMPARE(cellBackground(image, 10), base());
    }

    // An edit before a match moves its highlight with it; an edit inside a match removes it.
    void followsEdits() {
        source()->setPlainText(QStringLiteral("foo bar foo"));
        QVERIFY(run(QStringLiteral("foo")));
        insertIntoSource(0, QStringLiteral("XY"));
        QImage image = viewportImage();
        QCOMPARE(cellBackground(image, 0), base());  // X
        QCOMPARE(cellBackground(image, 2), soft());  // foo, moved
        QCOMPARE(cellBackground(image, 4), soft());
        QCOMPARE(cellBackground(image, 10), soft());  // the second foo, moved

        insertIntoSource(3, QStringLiteral("z"));  // XYfzoo bar foo
        image = viewportImage();
        for (int p = 2; p <= 5; ++p) {
            QCOMPARE(cellBackground(image, p), base());
        }
        QCOMPARE(cellBackground(image, 11), soft());
        QCOMPARE(cellBackground(image, 13), soft());

        // The same text typed again over all of it: every match was touched.
        source()->document().replace(0, source()->document().length(),
                                     QStringLiteral("XYfzoo bar foo"));
        image = viewportImage();
        QCOMPARE(cellBackground(image, 11), base());
        QCOMPARE(cellBackground(image, 13), base());
    }

    // A run leaves the editor's text, selection and undo history as they were; a new run that
    // finds nothing clears the highlight.
    void paintsOnly() {
        source()->setPlainText(QStringLiteral("alpha beta\ngamma"));
        insertIntoSource(5, QStringLiteral("!"));
        source()->setSelectionStart(2);
        source()->setSelectedCount(7);
        const QString text = source()->toPlainText();
        const int undoSteps = source()->document().availableUndoSteps();
        const bool modified = source()->document().isModified();
        const QRect caret = source()->positionRect(source()->cursorPosition());
        QVERIFY(run(QStringLiteral("a")));
        QCOMPARE(cellBackground(viewportImage(), 16), soft());
        QCOMPARE(source()->toPlainText(), text);
        QCOMPARE(source()->selectionStart(), 2);
        QCOMPARE(source()->selectedCount(), 7);
        QCOMPARE(source()->document().availableUndoSteps(), undoSteps);
        QCOMPARE(source()->document().isUndoAvailable(), true);
        QCOMPARE(source()->document().isModified(), modified);
        QCOMPARE(source()->positionRect(source()->cursorPosition()), caret);

        QVERIFY(run(QStringLiteral("zzz")));
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(cellBackground(viewportImage(), 16), base());
    }

    // The strip in the scroll bar marks where the matches lie in the whole text; a click on a
    // mark scrolls there and changes nothing else.
    void overviewStrip() {
        QString text;
        for (int i = 0; i < 400; ++i) {
            text += i == 360 ? QStringLiteral("the target line\n") : QStringLiteral("filler\n");
        }
        source()->setPlainText(text);
        source()->setSelectionStart(3);
        source()->setSelectedCount(2);
        tabs()->setCurrentIndex(0);
        QScrollBar* bar = source()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        const QImage before = bar->grab().toImage();
        QVERIFY(run(QStringLiteral("target")));
        const QImage after = bar->grab().toImage();
        QCOMPARE(after.size(), before.size());
        int markX = -1;
        int markTop = after.height();
        int markBottom = -1;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    markX = x;
                    markTop = std::min(markTop, y);
                    markBottom = std::max(markBottom, y);
                }
            }
        }
        QVERIFY(markX >= 0);
        // Line 361 of 400: the mark lies in the last tenth of the bar, and only there.
        QVERIFY2(markTop > after.height() * 3 / 4, qPrintable(QString::number(markTop)));
        QVERIFY(markBottom - markTop < after.height() / 8);

        QCOMPARE(bar->value(), 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(markX, (markTop + markBottom) / 2));
        QVERIFY(bar->value() > 0);
        const int top = source()->positionAt(QPoint(2, 2));
        const int bottom = source()->positionAt(QPoint(2, source()->viewport()->height() - 2));
        const int target = static_cast<int>(text.indexOf(QStringLiteral("target")));
        QVERIFY(top <= target && target <= bottom);
        QCOMPARE(source()->selectionStart(), 3);
        QCOMPARE(source()->selectedCount(), 2);
    }
};

QTEST_MAIN(HighlightTest)
#include "highlight_test.moc"
