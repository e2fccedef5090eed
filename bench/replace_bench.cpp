// The replace preview over a generated 10 MB source text with about 1.6 million matches of \w+,
// replacing with "[$&]", and over a 50 MB page on one line. Prints the best time of three runs
// and the longest stall of the three:
// - the worker alone: the time from start() to the preview's hand-over for a new source text
//   (conversion, match and replacement) and for a new replacement over the same matches, the
//   longest stall of the event loop meanwhile, and the steps' wall and CPU times;
// - the replace window of the real main window (offscreen): keys typed into the replacement, the
//   time from the last key until the window shows the preview, and the longest stall of the
//   window from that key until 200 ms after the preview is shown (its painting included).
//
//   replace_bench
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "CodePage.h"
#include "EditorControl.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchCollection.h"
#include "RegexClass.h"
#include "ReplaceRunner.h"
#include "ReplaceWindow.h"
#include "SourceSubject.h"
#include "Replacement.h"
#include "ReplacementTemplate.h"
#include "SourceText.h"
#include "TextDocument.h"
#include "Timing.h"
#include "UserDialogs.h"

namespace {

class BenchView : public ReplaceView {
public:
    Inputs inputs;
    std::shared_ptr<const ReplacePreview> preview;
    int shown = 0;
    QString failure;

    Inputs readInputs() const override { return inputs; }
    QString patternText() const override { return inputs.pattern; }
    std::shared_ptr<const ReplacePreview> showPreview(
        std::shared_ptr<const ReplacePreview> p) override {
        ++shown;
        return std::exchange(preview, std::move(p));
    }
    void showFailure(const QString& text, const QString&) override { failure = text; }
};

// Longest gap between ticks of a 1 ms timer while waiting for done(), in milliseconds.
template <class Done>
double waitAndMeasureStall(Done done) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    while (!done()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    return longest / 1e6;
}

struct Figures {
    double ms = 1e9;
    double stall = 0;  // the longest of the runs
    int count = 0;
    qsizetype length = 0;
};

// Runs the inputs to the end three times (each time as a new source text when newSource).
Figures measure(BenchView& view, ReplaceRunner& runner, bool newSource) {
    Figures best;
    for (int i = 0; i < 3; ++i) {
        if (newSource) {
            ++view.inputs.sourceRevision;
        }
        const int before = view.shown;
        QElapsedTimer clock;
        clock.start();
        runner.start();
        const double stall =
            waitAndMeasureStall([&] { return view.shown > before || !view.failure.isEmpty(); });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!view.failure.isEmpty()) {
            std::printf("failed: %s\n", qPrintable(view.failure));
            return best;
        }
        best.ms = std::min(best.ms, ms);
        best.stall = std::max(best.stall, stall);
        best.count = view.preview->replacement.count();
        best.length = view.preview->replacement.text.size();
    }
    return best;
}

// The steps of one run on this thread alone: wall and CPU time of each.
void measureSteps(const QString& text) {
    SourceSubject source(text);
    std::shared_ptr<const std::u16string> subject;
    const Timing convert = timed([&] { subject = source.subject(); });
    const Timing map = timed([&] { source.positions(); });
    正则表达式类 regex;
    const Timing match = timed([&] { regex.创建(Text("\\w+"), subject, true, true, true, true); });
    const ReplacementTemplate expansion(u"[$&]", regex.matches()->groupCount(), regex.groupNames());
    Replacement r;
    const Timing replace = timed([&] {
        r = replaceMatches(source.editorText(), source.positions(), *regex.matches(), expansion,
                           {});
    });
    std::printf(
        "  steps (wall/CPU ms): convert %.0f/%.0f, map %.0f/%.0f, match %.0f/%.0f, "
        "replace %.0f/%.0f\n",
        convert.wall, convert.cpu, map.wall, map.cpu, match.wall, match.cpu, replace.wall,
        replace.cpu);
}

// The longest stall of the idle event loop over ms milliseconds: the machine's own share.
double idleStall(int ms) {
    QElapsedTimer clock;
    clock.start();
    return waitAndMeasureStall([&] { return clock.elapsed() >= ms; });
}

// Types text into editor as a user does, one key at a time, the event loop running between keys.
void typeKeys(QWidget* editor, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
        QApplication::processEvents();
    }
}

// In the replace window: the replacement is set to all of text but its last character, which is
// then typed. Returns the time from that key until the count shows count replacements, and the
// longest stall from the key until the preview has been painted.
Figures measureWindow(ReplaceWindow& window, int count, const QString& text) {
    auto* replacement = window.findChild<EditorControl*>(QStringLiteral("替换文本"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("替换数量"));
    auto* preview = window.findChild<EditorControl*>(QStringLiteral("替换预览"));
    const QString expected = QStringLiteral("替换 %1 处").arg(count);
    Figures best;
    for (int i = 0; i < 3; ++i) {
        // The shortened replacement's run ends and is shown first.
        const std::uint64_t before = preview->document().revision();
        replacement->setPlainText(text.left(text.size() - 1));
        replacement->setFocus();
        replacement->setCursorPosition(replacement->document().length());
        waitAndMeasureStall([&] {
            return preview->document().revision() != before && window.runner().activeRuns() == 0;
        });
        const std::uint64_t shown = preview->document().revision();
        QElapsedTimer clock;
        clock.start();
        double ms = 0;
        typeKeys(replacement, text.right(1));
        // On until 200 ms after the preview is shown, so that its painting counts.
        const double stall = waitAndMeasureStall([&] {
            if (ms == 0 && preview->document().revision() != shown &&
                label->text().startsWith(expected)) {
                ms = clock.nsecsElapsed() / 1e6;
            }
            return ms != 0 && clock.nsecsElapsed() / 1e6 > ms + 200;
        });
        best.ms = std::min(best.ms, ms);
        best.stall = std::max(best.stall, stall);
        best.count = count;
        best.length = preview->document().length();
    }
    return best;
}

void print(const char* what, const Figures& f) {
    std::printf("%-52s %8.1f ms  stall %6.1f ms  %9d replacements  %10lld characters\n", what, f.ms,
                f.stall, f.count, static_cast<long long>(f.length));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString text10 = makeSource(10);
    QString page = makeSource(50);
    page.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("idle event loop: longest stall %.1f ms over 2 s\n", idleStall(2000));
    {
        BenchView view;
        ReplaceRunner runner(view);
        view.inputs.pattern = QStringLiteral("\\w+");
        view.inputs.replacement = QStringLiteral("[$&]");
        view.inputs.source = text10;
        print("worker, 10 MB, \\w+ -> [$&], new source text:", measure(view, runner, true));
        measureSteps(view.inputs.source);
        view.inputs.replacement = QStringLiteral("<$&>");
        print("worker, 10 MB, \\w+ -> <$&>, same matches:", measure(view, runner, false));
        view.inputs.source = page;
        view.inputs.replacement = QStringLiteral("[$&]");
        print("worker, 50 MB on one line, new source text:", measure(view, runner, true));
        measureSteps(view.inputs.source);
    }

    Frame frame;
    QtUserDialogs dialogs;
    MainWindow* main = loadMainWindow(frame, dialogs);
    auto* pattern = main->findChild<EditorControl*>(QStringLiteral("超级编辑框1"));
    auto* source = main->findChild<EditorControl*>(QStringLiteral("超级编辑框2"));
    source->setPlainText(text10);
    pattern->setPlainText(QStringLiteral("\\w+"));
    main->findChild<QAction*>(QStringLiteral("替换…"))->trigger();
    auto* window = main->findChild<ReplaceWindow*>();
    print("window, 10 MB, key ] of [$&] to preview shown:",
          measureWindow(*window, 1611571, QStringLiteral("[$&]")));
    source->setPlainText(page);
    print("window, 50 MB on one line, key ] of [$&]:",
          measureWindow(*window, 8053574, QStringLiteral("[$&]")));
    return 0;
}
