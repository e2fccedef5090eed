// Drives the real main window offscreen over the generated 10 MB source text, matched with
// (\w)(\w*) (about 1.6 million rows with two groups), and prints for each item of the menu 导出
// the time from choosing it until its job has ended, the size written, and the longest stall of
// the user-interface thread meanwhile (wall-clock and the thread's CPU time in that gap, beside
// the longest single event); best of three runs, stalls the worst of the three.
//
//   export_bench [megabytes]
#include <cstdio>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include "ExportHandler.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SourceText.h"
#include "EditorControl.h"
#include "EventTiming.h"
#include "Timing.h"
#include "UserDialogs.h"

namespace {

// Runs a nested event loop for ms milliseconds; unlike a single processEvents call, this also lets
// timers fire and deferred work finish.
void settle(int ms = 100) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class F>
void waitFor(F done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}


// The real dialogs, except that the save dialog answers with the bench's file.
class BenchDialogs : public QtUserDialogs {
public:
    // Every save dialog returns choice whatever its caption and filters; measure sets choice
    // before each trigger.
    std::optional<SaveChoice> saveFile(const QString&, const QString&,
                                       const QStringList&) override {
        return choice;
    }
    SaveChoice choice;
};

// Searches one level of the menu bar by exact item text, including the ellipsis; qFatal ends the
// program when no item matches.
QAction* item(MainWindow& window, const QString& text) {
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->menu() != nullptr) {
            for (QAction* a : menu->menu()->actions()) {
                if (a->text() == text) {
                    return a;
                }
            }
        }
    }
    qFatal("no item");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    EventTimingApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    BenchDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);
    window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"))
        ->setPlainText(makeSource(megabytes));
    window->findChild<EditorControl*>(QStringLiteral("超级编辑框1"))
        ->setPlainText(QStringLiteral("(\\w)(\\w*)"));
    window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    waitFor([&] { return window->matchRunner().activeRuns() == 0; });
    // After the runs end, events are handled for a while longer so the results model is complete
    // before rows are counted.
    settle();
    const int rows = window->resultsModel().rowCount();
    std::printf("source %d MB, pattern (\\w)(\\w*): %d rows, %d columns\n\n", megabytes, rows,
                window->resultsModel().columnCount());

    ExportHandler& exporter = window->exportHandler();
    StallMeter stall(app);
    const QString base = QDir::temp().filePath(QStringLiteral("export_bench"));
    std::printf("%-28s %9s %9s %16s %10s\n", "item", "best ms", "MB", "stall ms w/cpu", "event ms");
    const auto measure = [&](const char* label, const QString& text, const QString& path,
                             int filter, const std::function<void()>& before) {
        // Over three runs the time kept is the best, while each stall field keeps its own worst,
        // so worst.wall and worst.cpu may come from different runs.
        double best = 1e18;
        StallMeter::Stall worst;
        double megabytesOut = 0;
        for (int i = 0; i < 3; ++i) {
            dialogs.choice = {path, filter};
            if (before) {
                before();
            }
            // Cleared first so that the clipboard size read after a copy item reflects only that
            // run.
            QGuiApplication::clipboard()->clear();
            settle();
            bool ended = false;
            // Connected before the trigger, so a jobEnded emitted during trigger() itself is not
            // missed; disconnected after each run so earlier lambdas do not fire.
            const auto connection =
                QObject::connect(&exporter, &ExportHandler::jobEnded, [&ended] { ended = true; });
            stall.start();
            item(*window, text)->trigger();
            waitFor([&] { return ended; });
            const double ms = stall.elapsedMs();
            const StallMeter::Stall s = stall.stop();
            QObject::disconnect(connection);
            best = std::min(best, ms);
            worst.wall = std::max(worst.wall, s.wall);
            worst.cpu = std::max(worst.cpu, s.cpu);
            worst.event = std::max(worst.event, s.event);
            // Clipboard text is counted in UTF-16 bytes, two per unit: 5,000,000 units gives 10.0
            // MB. For files, the size on disk is used.
            megabytesOut = path.isEmpty() ? QGuiApplication::clipboard()->text().size() * 2 / 1e6
                                          : QFileInfo(path).size() / 1e6;
        }
        std::printf("%-28s %9.0f %9.1f %9.1f/%-6.1f %10.1f\n", label, best, megabytesOut,
                    worst.wall, worst.cpu, worst.event);
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    };
    measure("CSV, UTF-8", QStringLiteral("导出 CSV 文件…"), base + QStringLiteral(".csv"), 0, {});
    // The filter index is passed to the export as the chosen save filter; the labels name what
    // index 0 and 1 select.
    measure("CSV, GBK", QStringLiteral("导出 CSV 文件…"), base + QStringLiteral(".csv"), 1, {});
    measure("TSV, UTF-8", QStringLiteral("导出 TSV 文件…"), base + QStringLiteral(".tsv"), 0, {});
    measure("copy every match text", QStringLiteral("复制全部匹配文本"), QString(), 0, {});
    auto* table = window->findChild<QTableView*>(QStringLiteral("超级列表框1"));
    // The before step selects every row, so 复制所选行 copies the whole table.
    measure("copy selected rows (Ctrl+A)", QStringLiteral("复制所选行"), QString(), 0,
            [table] { table->selectAll(); });
    std::printf("\n(clipboard sizes are UTF-16 bytes)\n");
    return 0;
}
