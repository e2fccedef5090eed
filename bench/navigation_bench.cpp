// Drives the real main window offscreen over a generated source text (10 MB unless given) and
// prints, for source navigation on long texts:
// - "前找" and "后找" with a search text of 100,000 characters, found and absent;
// - the jump to a row whose match is 100,000 characters long, after an edit inside that match
//   (so that the jump has to search for the row's text);
// - 30 presses of Enter, as a held key repeats them, on row 1,000,000 of \w+ after an edit of its
//   match: the time until the final selection, the longest stall of the event loop and the growth
//   of the resident memory.
// Each with the longest stall of the event loop (targets: every search <= 200 ms, no stall over
// 50 ms while a jump searches, memory growth <= 100 MB).
//
//   navigation_bench [megabytes]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include "TextDocument.h"

#include "EditorControl.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "UserDialogs.h"

namespace {

// Words, numbers and Chinese words in lines of about 80 characters, with an emoji now and then.
QString makeSource(int megabytes) {
    std::mt19937 rng(4242);
    const QString chinese =
        QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地");
    const qsizetype target = static_cast<qsizetype>(megabytes) * 1000 * 1000;
    QString text;
    text.reserve(target);
    int lineLength = 0;
    while (text.size() < target) {
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 75) {
            for (int i = 1 + static_cast<int>(rng() % 7); i > 0; --i) {
                text += QLatin1Char(static_cast<char>('a' + rng() % 26));
            }
        } else if (kind < 90) {
            text += QString::number(rng() % 100000);
        } else if (kind < 99) {
            for (int i = 1 + static_cast<int>(rng() % 3); i > 0; --i) {
                text += chinese[static_cast<qsizetype>(rng() % chinese.size())];
            }
        } else {
            text += QStringLiteral("😀");
        }
        lineLength += 6;
        if (lineLength > 80) {
            text += QLatin1Char('\n');
            lineLength = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

long currentRssMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 / (1024 * 1024) : -1;
}

// The longest time the event loop stays away, from a precise timer that ticks whenever the loop is
// free, and the highest resident memory seen at the ticks.
class StallMeter {
public:
    StallMeter() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        peakRss_ = currentRssMb();
        ticks_ = 0;
        ticker_.start();
    }
    // The longest stall since start, in milliseconds.
    double stop() {
        tick();
        ticker_.stop();
        return longest_;
    }
    double elapsedMs() const { return clock_.nsecsElapsed() / 1e6; }
    long peakRssMb() const { return peakRss_; }

private:
    void tick() {
        const double now = elapsedMs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        if (++ticks_ % 16 == 0) {
            peakRss_ = std::max(peakRss_, currentRssMb());
        }
    }

    QTimer ticker_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
    long peakRss_ = 0;
    long ticks_ = 0;
};

void settle(int ms = 100) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Replaces one character of the source editor by itself: the text stays the same, but the edit
// touches whatever match holds that character.
void touch(EditorControl* source, int position) {
    TextDocument& doc = source->document();
    doc.replace(position, 1, doc.text(position, 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    auto* pattern = window->findChild<EditorControl*>(QStringLiteral("超级编辑框1"));
    auto* source = window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"));
    auto* search = window->findChild<EditorControl*>(QStringLiteral("超级编辑框3"));
    auto* table = window->findChild<QTableView*>(QStringLiteral("超级列表框1"));
    auto* findBefore = window->findChild<QPushButton*>(QStringLiteral("按钮9"));
    auto* findAfter = window->findChild<QPushButton*>(QStringLiteral("按钮10"));
    auto* match = window->findChild<QPushButton*>(QStringLiteral("按钮1"));
    const ResultsModel& results = window->resultsModel();
    StallMeter stall;

    const QString text = makeSource(megabytes);
    source->setPlainText(text);
    const auto run = [&](const QString& p) {
        pattern->setPlainText(p);
        match->click();
        while (window->matchRunner().activeRuns() > 0) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        settle();
        return results.rowCount();
    };
    const auto selection = [source] {
        return QStringLiteral("%1+%2").arg(source->selectionStart()).arg(source->selectedCount());
    };
    std::printf("source text: %lld characters\n\n", static_cast<long long>(text.size()));
    std::printf("%-52s %9s %9s %16s\n", "navigation on long texts", "time ms", "stall ms",
                "selection");
    const auto print = [&](const char* label, double ms, double stalled) {
        std::printf("%-52s %9.1f %9.1f %16s\n", label, ms, stalled, qPrintable(selection()));
        std::fflush(stdout);
    };

    // "前找" and "后找" with a search text of 100,000 characters.
    {
        const qsizetype at = text.size() * 6 / 10;
        const QString needle = text.mid(at, 100'000);
        struct Find {
            const char* label;
            QPushButton* button;
            QString needle;
            int from;
        };
        const Find finds[] = {
            {"前找, 100,000-character search text, found", findBefore, needle,
             static_cast<int>(text.size())},
            {"后找, 100,000-character search text, found", findAfter, needle, 0},
            {"前找, 100,000-character search text, absent", findBefore,
             needle + QStringLiteral("#"), static_cast<int>(text.size())},
            {"后找, 100,000-character search text, absent", findAfter, needle + QStringLiteral("#"),
             0},
        };
        for (const Find& find : finds) {
            search->setPlainText(find.needle);
            source->setSelectionStart(find.from);
            source->setSelectedCount(0);
            settle();
            stall.start();
            find.button->click();
            QApplication::processEvents();
            const double ms = stall.elapsedMs();
            print(find.label, ms, stall.stop());
        }
    }

    // The jump to a match of 100,000 characters after an edit inside it.
    {
        const int rows =
            run(QStringLiteral("[\\s\\S]{50000}[\\s\\S]{50000}"));  // a repeat is at most 65535
        int row = std::min(50, rows - 1);
        row -= row % 2;  // an odd row number, which the search after the edit selects
        touch(source, results.span(row).editorStart + 50'000);
        table->setFocus();
        table->selectRow(row);
        settle();
        stall.start();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(table, &enter);
        const double ms = stall.elapsedMs();
        print("jump to a 100,000-character match, edited", ms, stall.stop());
    }

    // 30 presses of Enter on row 1,000,000 of \w+, after an edit of its match.
    {
        const int rows = run(QStringLiteral("\\w+"));
        const int row = std::min(999'999, rows - 1);
        touch(source, results.span(row).editorStart);
        table->setFocus();
        table->selectRow(row);
        source->setSelectionStart(0);
        source->setSelectedCount(0);
        settle();
        const long rssBefore = currentRssMb();
        int presses = 0;
        double lastPressMs = 0;
        QTimer repeat;  // a held key repeats about 30 times a second
        repeat.setInterval(33);
        stall.start();
        QObject::connect(&repeat, &QTimer::timeout, [&] {
            QCoreApplication::postEvent(table, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                             Qt::NoModifier, QString(), true));
            lastPressMs = stall.elapsedMs();
            if (++presses == 30) {
                repeat.stop();
                // The jump under way starts over for this press; what it selects from now on
                // is the final selection.
                source->setSelectionStart(0);
                source->setSelectedCount(0);
            }
        });
        bool selected = false;
        QObject::connect(source, &TextEditor::selectionChanged,
                         [&] { selected = presses == 30 && source->selectedCount() > 0; });
        repeat.start();
        while (!selected) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double ms = stall.elapsedMs() - lastPressMs;
        const double stalled = stall.stop();
        char label[100];
        std::snprintf(label, sizeof label, "30 x Enter on row %d, edited (after the last)",
                      row + 1);
        print(label, ms, stalled);
        std::printf("  resident memory: %ld MB before, %ld MB at most during the presses\n",
                    rssBefore, stall.peakRssMb());
    }
    return 0;
}
