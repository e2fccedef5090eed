// Drives the real main window offscreen over the generated source text (10 MB unless a size in
// megabytes is given), runs \w+ over it and prints, before the run (no highlight) and after it
// (every match highlighted):
// - one full repaint of the source editor's viewport with the text scrolled to the top, the
//   middle and the end (median of five, wall-clock and user-interface thread CPU time);
// - a repaint of its scroll bar with the overview strip (the first after the run counts the
//   strip's marks);
// - the longest stall of scrolling by a page, twenty times from the middle;
// - the resident memory that showing the highlight adds.
//
//   highlight_bench [megabytes]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include "TextDocument.h"

#include "EditorControl.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchHighlight.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SourceText.h"
#include "Timing.h"
#include "UserDialogs.h"

namespace {

void settle(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The resident memory now (not the peak), in megabytes.
double rssMb() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

struct Figures {
    Timing repaint[3];  // top, middle, end
    Timing bar;
    Timing scrollMedian;  // wall and CPU sorted on their own
    Timing scrollWorst;
};

// Scrolls the editor to each place and repaints it there; then pages down from the middle.
Figures measure(EditorControl* editor) {
    Figures f;
    QScrollBar* bar = editor->verticalScrollBar();
    const int places[] = {0, bar->maximum() / 2, bar->maximum()};
    for (int i = 0; i < 3; ++i) {
        bar->setValue(places[i]);
        settle();
        f.repaint[i] = medianOfFive([&] { return timed([&] { editor->viewport()->repaint(); }); });
    }
    f.bar = medianOfFive([&] { return timed([&] { bar->repaint(); }); });
    bar->setValue(places[1]);
    settle();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < 20; ++i) {
        const Timing t = timed([&] {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QApplication::processEvents();
        });
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
        settle(20);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    f.scrollMedian = {wall[wall.size() / 2], cpu[cpu.size() / 2]};
    f.scrollWorst = {wall.back(), cpu.back()};
    return f;
}

void print(const char* label, const Figures& f) {
    std::printf("%-30s", label);
    for (const Timing& t : f.repaint) {
        std::printf(" %7.2f/%6.2f", t.wall, t.cpu);
    }
    for (const Timing& t : {f.bar, f.scrollMedian, f.scrollWorst}) {
        std::printf(" %7.2f/%6.2f", t.wall, t.cpu);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);
    auto* source = window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"));
    auto* pattern = window->findChild<EditorControl*>(QStringLiteral("超级编辑框1"));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("选择夹1"));
    source->setPlainText(makeSource(megabytes));
    settle();
    std::printf("source: %d MB in code page 936, %d characters, %d lines\n\n", megabytes,
                source->document().length() + 1, source->document().lineCount());

    // The window at its design size, and large, with many matches on screen at once.
    const QSize sizes[] = {window->size(), QSize(1600, 1000)};
    const auto measureAt = [&](const QSize& size, const char* label) {
        window->resize(size);
        settle();
        const QString line = QStringLiteral("%1, %2 x %3")
                                 .arg(QString::fromUtf8(label))
                                 .arg(source->viewport()->width())
                                 .arg(source->viewport()->height());
        print(qPrintable(line), measure(source));
    };
    std::printf("%-30s %14s %14s %14s %14s %14s %14s\n", "ms (wall/CPU), editor pixels",
                "repaint top", "middle", "end", "scroll bar", "page down", "page down");
    std::printf("%-30s %14s %14s %14s %14s %14s %14s\n", "", "median of 5", "median of 5",
                "median of 5", "median of 5", "median of 20", "worst of 20");
    // Without highlight; this also lays out the blocks the later paints show.
    for (const QSize& size : sizes) {
        measureAt(size, "no highlight");
    }

    pattern->setPlainText(QStringLiteral("\\w+"));
    window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    while (window->matchRunner().activeRuns() > 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const int rows = window->resultsModel().rowCount();

    // The source page at the design size, first without the highlight (the editor shows the
    // text as it did before the run), then with it: the memory the highlight adds.
    auto* highlight = source->findChild<MatchHighlight*>();
    QScrollBar* bar = source->verticalScrollBar();
    source->setUnderlay(nullptr);
    bar->removeEventFilter(highlight);
    window->resize(sizes[0]);
    tabs->setCurrentIndex(0);
    print("after the run, highlight off", measure(source));
    const double rssBefore = rssMb();
    source->setUnderlay(highlight);
    bar->installEventFilter(highlight);
    bar->setValue(0);
    settle();
    const Timing first = timed([&] {
        source->viewport()->repaint();
        bar->repaint();
    });
    print("after the run, highlight on", measure(source));
    const double rssAfter = rssMb();
    // Each edit has the strip count its marks again at its next paint.
    const Timing recount = medianOfFive([&] {
        return timed([&] {
            source->document().replace(0, 0, QStringLiteral("x"));
            bar->repaint();
        });
    });
    for (const QSize& size : sizes) {
        measureAt(size, "highlighted");
    }

    // The current row's capture groups coloured over the matches: three groups, the window large,
    // the first row (at the top) current or none.
    pattern->setPlainText(QStringLiteral("((\\w)(\\w*))"));
    window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    while (window->matchRunner().activeRuns() > 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    auto* table = window->findChild<QTableView*>(QStringLiteral("超级列表框1"));
    tabs->setCurrentIndex(0);
    window->resize(sizes[1]);
    bar->setValue(0);
    settle();
    table->selectionModel()->clearCurrentIndex();
    settle();
    const Timing noGroups =
        medianOfFive([&] { return timed([&] { source->viewport()->repaint(); }); });
    table->setCurrentIndex(window->resultsModel().index(0, 0));
    settle();
    const Timing groups =
        medianOfFive([&] { return timed([&] { source->viewport()->repaint(); }); });

    std::printf(
        "\n%d matches highlighted; first paint after the run (indexes the text's line "
        "breaks, counts the strip's marks): %.2f ms, CPU %.2f ms\n",
        rows, first.wall, first.cpu);
    std::printf(
        "an edit at the start and the strip's repaint after it (counts its marks again): "
        "%.2f ms, CPU %.2f ms (median of 5)\n",
        recount.wall, recount.cpu);
    std::printf(
        "resident memory at the design size: %.1f MB after the run, %.1f MB with the "
        "highlight shown at the top, middle and end: "
        "%+.1f MB (target <= 20)\n",
        rssBefore, rssAfter, rssAfter - rssBefore);
    std::printf(
        "a pattern of 3 groups, %d x %d editor pixels, repaint at the top: no current row "
        "%.2f ms, CPU %.2f ms; the first row current, its groups coloured %.2f ms, CPU %.2f ms "
        "(median of 5)\n",
        source->viewport()->width(), source->viewport()->height(), noGroups.wall, noGroups.cpu,
        groups.wall, groups.cpu);
    std::printf("targets: repaint <= 16 ms, page scroll <= 16 ms\n");
    return 0;
}
