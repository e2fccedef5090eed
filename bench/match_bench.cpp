// Drives the real main window offscreen over a generated 10 MB source text and prints, for each
// pattern, the time from the click on "匹配" until the table holds every row, the longest stall
// of the user-interface thread during the run, the row count and the peak resident memory. When
// node is installed it also times a JavaScript RegExp global exec loop over the same text.
// After the run of \w+ it times source navigation on its rows: the jump to the first, the middle
// and the last row while the editor holds what the run searched and after an edit, and "前找" and
// "后找" from the middle of the text.
//
//   match_bench [megabytes]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>

#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "SuperEditor.h"
#include "UserDialogs.h"

namespace {

// A deterministic text of ASCII words, numbers, number pairs, e-mail addresses and Chinese words,
// in lines of about 80 characters.
QString makeSource(int megabytes) {
    std::mt19937 rng(12345);
    const QString chinese = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下"
        "过"
        "子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两"
        "体制"
        "机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内"
        "数正");
    const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    const qsizetype target = static_cast<qsizetype>(megabytes) * 1000 * 1000;
    QString text;
    text.reserve(target + 200);
    qsizetype bytes = 0;  // size in code page 936
    int lineLength = 0;
    while (bytes < target) {
        const int kind = static_cast<int>(rng() % 100);
        QString token;
        if (kind < 70) {
            const int n = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) {
                token += QLatin1Char(letters[rng() % 26]);
            }
        } else if (kind < 88) {
            const int n = 2 + static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i) {
                token += chinese[static_cast<qsizetype>(rng() % chinese.size())];
            }
        } else if (kind < 96) {
            token =
                QString::number(rng() % 10000) + QLatin1Char('-') + QString::number(rng() % 100000);
        } else {
            token = QStringLiteral("user%1@mail%2.com").arg(rng() % 1000).arg(rng() % 50);
        }
        for (QChar c : token) {
            bytes += c.unicode() < 0x80 ? 1 : 2;
        }
        text += token;
        lineLength += static_cast<int>(token.size()) + 1;
        if (lineLength >= 80) {
            text += QLatin1Char('\n');
            bytes += 2;  // CR LF in the editor's text
            lineLength = 0;
        } else {
            text += QLatin1Char(' ');
            bytes += 1;
        }
    }
    return text;
}

// Wall-clock and user-interface thread CPU time of one action, in milliseconds. The CPU time
// shows the action's own cost when other processes share the machine.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
Timing timed(F action) {
    QElapsedTimer clock;
    const double cpu = threadCpuMs();
    clock.start();
    action();
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

// The median of five runs of f, each returning a Timing (wall and CPU sorted on their own).
template <class F>
Timing medianOfFive(F f) {
    double wall[5];
    double cpu[5];
    for (int i = 0; i < 5; ++i) {
        const Timing t = f();
        wall[i] = t.wall;
        cpu[i] = t.cpu;
    }
    std::sort(std::begin(wall), std::end(wall));
    std::sort(std::begin(cpu), std::end(cpu));
    return {wall[2], cpu[2]};
}

// Activates a row as a double click does and times the jump.
Timing timeJump(QTableView* table, int row) {
    const QModelIndex index = table->model()->index(row, 0);
    table->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    return timed([&] {
        emit table->activated(index);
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
    auto* source = window->findChild<SuperEditor*>(QStringLiteral("超级编辑框2"));
    auto* search = window->findChild<SuperEditor*>(QStringLiteral("超级编辑框3"));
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
            QTextCursor end(source->document());
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("!"));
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

    const int middle = source->document()->characterCount() / 2;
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
    QTextCursor end(source->document());
    end.movePosition(QTextCursor::End);
    end.deletePreviousChar();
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
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);

    const QString source = makeSource(megabytes);
    auto* sourceEditor = window->findChild<SuperEditor*>(QStringLiteral("超级编辑框2"));
    auto* patternEditor = window->findChild<SuperEditor*>(QStringLiteral("超级编辑框1"));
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
    std::printf("%-16s %10s %10s %12s %12s %10s %8s\n", "pattern", "rows", "time ms",
                "max stall ms", "peak RSS MB", "node ms", "ratio");

    const QStringList patterns = {QStringLiteral("\\w+"), QStringLiteral("(\\d+)-(\\d+)"),
                                  QStringLiteral("a(.*?)b"), QStringLiteral("\\w+@\\w+\\.com")};
    for (const QString& pattern : patterns) {
        patternEditor->setPlainText(pattern);
        QApplication::processEvents();

        // A precise timer that fires whenever the loop is free; its longest gap is the stall.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 maxStall = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            maxStall = std::max(maxStall, now - lastTick);
            lastTick = now;
        });

        bool done = false;
        auto connection = QObject::connect(&window->matchRunner(), &MatchRunner::runFinished,
                                           [&] { done = true; });
        clock.start();
        ticker.start();
        button->click();
        while (!done) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const qint64 elapsed = clock.nsecsElapsed();
        ticker.stop();
        maxStall = std::max(maxStall, elapsed - lastTick);
        QObject::disconnect(connection);

        const int rows = window->resultsModel().rowCount();
        long nodeCount = 0;
        const double node = nodeMs(sourceFile, pattern, &nodeCount);
        const double ours = elapsed / 1e6;
        std::printf("%-16s %10d %10.0f %12.1f %12ld %10s %8s\n", qPrintable(pattern), rows, ours,
                    maxStall / 1e6, peakRssMb(),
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
    return 0;
}
