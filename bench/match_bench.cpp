// Drives the real main window offscreen over a generated 10 MB source text and prints, for each
// pattern, the time from the click on "匹配" until the table holds every row, the longest stall
// of the user-interface thread during the run, the row count and the peak resident memory. When
// node is installed it also times a JavaScript RegExp global exec loop over the same text.
//
//   match_bench [megabytes]
#include <sys/resource.h>

#include <cstdio>
#include <random>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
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
    }
    QFile::remove(sourceFile);
    return 0;
}
