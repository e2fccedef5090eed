// Drives the real main window offscreen over a generated 10 MB source text and prints:
// - per pattern, the time from the click on "匹配" until the table holds every row, the longest
//   stall of the user-interface thread during the run, the row count and the peak resident memory,
//   and, when node is installed, the time of a JavaScript RegExp global exec loop over the same
//   text and the ratio of the two (best of five runs each; the runs repeat a run over an
//   unchanged source, the longest stall is that of all five);
// - after the run of \w+, source navigation on its rows: the jump to the first, the middle and
//   the last row while the editor holds what the run searched and after an edit, and "前找" and
//   "后找" from the middle of the text;
// - the longest stall of a repeat run and the longest single event handled in it (median, 90th
//   percentile and worst over every repeat run), beside the longest stall of the idle event loop
//   over the same time, which is the machine's own share, and the longest stall of the first run
//   after an edit of the source;
// - 200 clicks in quick succession: the longest stall and the peak resident memory;
// - how soon a run that backtracks without end ends when a click supersedes it;
// - the time to load one line of a million letters into the source editor and match it;
// - the time from closing the window during an endless run to the end of the process
//   (close_during_run, beside this program).
//
//   match_bench [megabytes]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include "TextDocument.h"

#include "EditorControl.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SourceText.h"
#include "EventTiming.h"
#include "Timing.h"
#include "UserDialogs.h"

namespace {

// Runs the event loop for ms milliseconds (by default a moment, so that repaints and layouts that
// earlier steps left pending are not counted as stalls of the next one).
void settle(int ms = 50) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds.
template <class Done>
void waitFor(Done done) {
    while (!done()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Activates a row as Enter on the current row does (the window binds the jump to Enter and to a
// double click) and times the jump.
Timing timeJump(QTableView* table, int row) {
    const QModelIndex index = table->model()->index(row, 0);
    table->setFocus();
    table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    return timed([&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(table, &enter);
        QApplication::processEvents();  // the repaint that shows the selection
    });
}

Timing timeClick(QPushButton* button) {
    return timed([&] {
        button->click();
        QApplication::processEvents();
    });
}

void benchNavigation(MainWindow* window) {
    auto* table = window->findChild<QTableView*>(QStringLiteral("超级列表框1"));
    auto* source = window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"));
    auto* search = window->findChild<EditorControl*>(QStringLiteral("超级编辑框3"));
    const int rows = window->resultsModel().rowCount();
    const int rowsToJump[] = {0, std::min(799'999, rows - 1), rows - 1};
    // The selection as start+count; "none" while the caret stays where it was put before.
    const auto selection = [source] {
        if (source->selectionStart() == 1 && source->selectedCount() == 0) {
            return QStringLiteral("none");
        }
        return QStringLiteral("%1+%2").arg(source->selectionStart()).arg(source->selectedCount());
    };

    std::printf("\n%-36s %10s %10s %16s\n", "navigation (median of 5)", "time ms", "CPU ms",
                "selection");
    const auto print = [&](const QString& label, Timing t) {
        std::printf("%-36s %10.1f %10.1f %16s\n", qPrintable(label), t.wall, t.cpu,
                    qPrintable(selection()));
    };
    source->setSelectionStart(1);
    source->setSelectedCount(0);
    print(QStringLiteral("first jump, row 1 (indexes the text)"), timeJump(table, 0));
    for (const bool edited : {false, true}) {
        if (edited) {
            source->document().replace(source->document().length(), 0, QStringLiteral("!"));
        }
        for (const int row : rowsToJump) {
            const Timing t = medianOfFive([&] {
                source->setSelectionStart(1);
                source->setSelectedCount(0);
                return timeJump(table, row);
            });
            print(QStringLiteral("jump to row %1%2")
                      .arg(row + 1)
                      .arg(edited ? QStringLiteral(", edited") : QString()),
                  t);
        }
    }

    const int middle = source->document().length() / 2;
    struct Find {
        const char* label;
        const char* button;
        const char* needle;
    };
    const Find finds[] = {
        {"前找 near, from the middle", "按钮9", "mail"},
        {"后找 near, from the middle", "按钮10", "mail"},
        {"前找 absent, from the middle", "按钮9", "zzzzzzz"},
        {"后找 absent, from the middle", "按钮10", "zzzzzzz"},
    };
    for (const Find& find : finds) {
        search->setPlainText(QString::fromUtf8(find.needle));
        const Timing t = medianOfFive([&] {
            source->setSelectionStart(middle);
            source->setSelectedCount(0);
            return timeClick(window->findChild<QPushButton*>(QString::fromUtf8(find.button)));
        });
        print(QString::fromUtf8(find.label), t);
    }
    // Leave the text as the other patterns expect it.
    source->document().replace(source->document().length() - 1, 1, QString());
    std::printf("\n");
    std::fflush(stdout);
}


long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs the same global exec loop in node; returns milliseconds, or -1 without node.
double nodeMs(const QString& sourceFile, const QString& pattern, long* count) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        return -1;
    }
    const QString script = QStringLiteral(
        "const fs=require('fs');const s=fs.readFileSync(process.argv[1],'utf8');"
        "const re=new RegExp(process.argv[2],'gm');const t0=process.hrtime.bigint();"
        "const all=[];let m;while((m=re.exec(s))!==null){all.push(m);"
        "if(m[0].length===0)re.lastIndex++;}"
        "const t1=process.hrtime.bigint();console.log(Number(t1-t0)/1e6,all.length);");
    QProcess p;
    p.start(node, {QStringLiteral("--max-old-space-size=8000"), QStringLiteral("-e"), script,
                   sourceFile, pattern});
    if (!p.waitForFinished(600000)) {
        return -1;
    }
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (out.size() < 2) {
        return -1;
    }
    *count = out[1].trimmed().toLong();
    return out[0].toDouble();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    EventTimingApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);
    MatchRunner& runner = window->matchRunner();

    const QString source = makeSource(megabytes);
    auto* sourceEditor = window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"));
    auto* patternEditor = window->findChild<EditorControl*>(QStringLiteral("超级编辑框1"));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
    QElapsedTimer setup;
    setup.start();
    sourceEditor->setPlainText(source);
    std::printf("source: %d MB in code page 936, %lld characters, set into the editor in %lld ms\n",
                megabytes, static_cast<long long>(source.size()),
                static_cast<long long>(setup.elapsed()));

    const QString sourceFile = QDir::temp().filePath(QStringLiteral("match_bench_source.txt"));
    {
        QFile f(sourceFile);
        f.open(QIODevice::WriteOnly);
        QString crlf = source;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        f.write(crlf.toUtf8());
    }
    std::printf("peak RSS after loading: %ld MB\n\n", peakRssMb());

    // One click, waited for until its worker (and any it superseded) has ended; the longest
    // stall during it.
    StallMeter stall(app);
    const auto clickAndWait = [&](const QString& pattern) {
        patternEditor->setPlainText(pattern);
        settle();
        stall.start();
        button->click();
        waitFor([&] { return runner.activeRuns() == 0; });
        const double elapsed = stall.elapsedMs();
        return std::pair(elapsed, stall.stop());
    };

    // The first run reads and converts the source; the runs after it share that text.
    const auto [firstMs, firstStall] = clickAndWait(QStringLiteral("\\w+@\\w+\\.com"));
    std::printf("first run after loading: %.0f ms, longest stall %.1f ms (CPU %.1f ms)\n\n",
                firstMs, firstStall.wall, firstStall.cpu);

    // Stalls as wall-clock time / the user-interface thread's CPU time in them.
    std::printf("%-16s %10s %10s %14s %12s %10s %8s\n", "pattern", "rows", "best ms",
                "stall ms w/cpu", "peak RSS MB", "node ms", "ratio");
    const QStringList patterns = {QStringLiteral("\\w+"), QStringLiteral("(\\d+)-(\\d+)"),
                                  QStringLiteral("a(.*?)b"), QStringLiteral("\\w+@\\w+\\.com")};
    // Each repeat run's longest stall; the runs of every pattern search the unchanged source.
    std::vector<StallMeter::Stall> repeatStalls;
    double repeatMs = 0;
    const auto longer = [](StallMeter::Stall a, StallMeter::Stall b) {
        return StallMeter::Stall{std::max(a.wall, b.wall), std::max(a.cpu, b.cpu),
                                 std::max(a.event, b.event)};
    };
    for (const QString& pattern : patterns) {
        // The best of five runs on either side: the machine may be shared.
        double ours = 1e300;
        StallMeter::Stall maxStall;
        double node = 1e300;
        long nodeCount = 0;
        for (int i = 0; i < 5; ++i) {
            const auto [ms, stalled] = clickAndWait(pattern);
            ours = std::min(ours, ms);
            maxStall = longer(maxStall, stalled);
            repeatStalls.push_back(stalled);
            repeatMs += ms;
            node = std::min(node, nodeMs(sourceFile, pattern, &nodeCount));
        }
        const int rows = window->resultsModel().rowCount();
        std::printf("%-16s %10d %10.0f %7.1f/%6.1f %12ld %10s %8s\n", qPrintable(pattern), rows,
                    ours, maxStall.wall, maxStall.cpu, peakRssMb(),
                    node < 0 ? "-" : qPrintable(QString::number(node, 'f', 0)),
                    node <= 0 ? "-" : qPrintable(QString::number(ours / node, 'f', 2)));
        if (node >= 0 && nodeCount != rows) {
            std::printf("  (node found %ld matches)\n", nodeCount);
        }
        std::fflush(stdout);
        if (pattern == QStringLiteral("\\w+")) {
            benchNavigation(window);
        }
    }
    QFile::remove(sourceFile);

    // The same pattern again over the unchanged source, then after typing one character.
    for (int i = 0; i < 5; ++i) {
        const auto [ms, stalled] = clickAndWait(patterns[i % 2 == 0 ? 1 : 2]);
        repeatStalls.push_back(stalled);
        repeatMs += ms;
    }
    // The same stall meter over an idle event loop, for as long as the repeat runs took: what
    // the machine itself takes away from the thread.
    stall.start();
    settle(static_cast<int>(repeatMs));
    const StallMeter::Stall idleStall = stall.stop();
    { sourceEditor->document().replace(sourceEditor->document().length(), 0, QStringLiteral("x")); }
    const StallMeter::Stall editStall = clickAndWait(patterns[1]).second;
    // Median, 90th percentile and worst of each figure over the repeat runs, each sorted apart.
    std::printf("\nlongest stall, repeat run (%zu runs; target <= 16 ms):\n", repeatStalls.size());
    for (const auto& [label, figure] : {std::pair{"wall ms", &StallMeter::Stall::wall},
                                        std::pair{"CPU ms", &StallMeter::Stall::cpu},
                                        std::pair{"longest event ms", &StallMeter::Stall::event}}) {
        std::vector<double> values;
        for (const StallMeter::Stall& s : repeatStalls) {
            values.push_back(s.*figure);
        }
        std::sort(values.begin(), values.end());
        std::printf("  %-17s median %6.1f, 90th percentile %6.1f, worst %6.1f\n", label,
                    values[values.size() / 2], values[values.size() * 9 / 10], values.back());
    }
    std::printf(
        "longest stall of the idle event loop over the same %.0f ms: %.1f ms, CPU %.1f ms, "
        "longest event %.1f ms\n",
        repeatMs, idleStall.wall, idleStall.cpu, idleStall.event);
    std::printf("longest stall, first run after edit: %6.1f ms, CPU %5.1f ms (target <= 50)\n",
                editStall.wall, editStall.cpu);

    // 200 clicks in quick succession, one each time the event loop is free, over "\w+"; then
    // until every worker has ended.
    {
        patternEditor->setPlainText(patterns[0]);
        settle();
        int clicks = 0;
        QTimer clicker;
        clicker.setTimerType(Qt::PreciseTimer);
        clicker.setInterval(1);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            button->click();
            if (++clicks == 200) {
                clicker.stop();
            }
        });
        stall.start();
        clicker.start();
        waitFor([&] { return clicks == 200 && runner.activeRuns() == 0; });
        const double elapsed = stall.elapsedMs();
        const StallMeter::Stall stalled = stall.stop();
        std::printf(
            "200 clicks: %.0f ms until the last run ended, longest stall %.1f ms, CPU %.1f ms "
            "(target <= 100), peak RSS %ld MB (target <= 600), %d rows\n",
            elapsed, stalled.wall, stalled.cpu, peakRssMb(), window->resultsModel().rowCount());
    }

    // A run that backtracks without end, superseded by a click after about 150 ms, ten times:
    // the time from the click until the superseded worker has ended.
    {
        sourceEditor->setPlainText(QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        patternEditor->setPlainText(QStringLiteral("(a+)+$"));
        QApplication::processEvents();
        double longest = 0;
        QElapsedTimer sinceClick;
        bool ended = false;
        const auto connection =
            QObject::connect(&runner, &MatchRunner::runFinished, [&] { ended = true; });
        button->click();
        for (int i = 0; i < 10; ++i) {
            QEventLoop pause;
            QTimer::singleShot(150, &pause, &QEventLoop::quit);
            pause.exec();
            ended = false;
            sinceClick.start();
            button->click();
            waitFor([&] { return ended; });
            longest = std::max(longest, sinceClick.nsecsElapsed() / 1e6);
        }
        QObject::disconnect(connection);
        std::printf(
            "superseded endless run ended after at most %.1f ms (target <= 100), "
            "%d workers left\n",
            longest, runner.activeRuns());
        clickAndWait(QStringLiteral("x"));  // supersedes the last endless run
    }

    // One line of a million letters: loaded, laid out as the editor shows it, and matched.
    {
        QElapsedTimer clock;
        clock.start();
        sourceEditor->setPlainText(QString(1'000'000, QLatin1Char('a')));
        QApplication::processEvents();
        sourceEditor->viewport()->repaint();
        const double loaded = clock.nsecsElapsed() / 1e6;
        clickAndWait(QStringLiteral("a{1000}"));
        std::printf(
            "one line of 1 M letters: loaded in %.0f ms, loaded and matched in %.0f ms "
            "(%d rows)\n",
            loaded, clock.nsecsElapsed() / 1e6, window->resultsModel().rowCount());
    }

    // Closing the window of a separate process during "(a+)+$" over 10 MB.
    {
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/close_during_run"),
                      {QStringLiteral("10")});
        QElapsedTimer clock;
        if (program.waitForReadyRead(120000) && program.readLine().trimmed() == "closing") {
            clock.start();
            const bool ended = program.waitForFinished(60000);
            std::printf(
                "window closed during an endless run: process ended %s %.0f ms later "
                "(target <= 1000), exit code %d\n",
                ended ? "" : "NOT within", clock.nsecsElapsed() / 1e6, program.exitCode());
        } else {
            std::printf("window closed during an endless run: close_during_run did not start\n");
        }
        program.kill();
        program.waitForFinished();
    }
    return 0;
}
