// The replace preview's worker over a generated 10 MB source text with about 1.6 million matches
// of \w+, replacing with "[$&]", and over a 50 MB page on one line. Prints, best of three each:
// - the time from start() to the preview's hand-over for a new source text (conversion, match and
//   replacement), for a new replacement over the same matches, and the longest stall of the
//   event loop meanwhile (the worker's hand-over is the only work of this thread);
// - the same for the 50 MB one-line page.
//
//   replace_bench
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "CodePage.h"
#include "MatchCollection.h"
#include "RegexClass.h"
#include "ReplaceRunner.h"
#include "SourceSubject.h"
#include "Replacement.h"
#include "ReplacementTemplate.h"
#include "SourceText.h"
#include "Timing.h"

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
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    return longest / 1e6;
}

struct Figures {
    double ms = 1e9;
    double stall = 1e9;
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
        best.stall = std::min(best.stall, stall);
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

void print(const char* what, const Figures& f) {
    std::printf("%-52s %8.1f ms  stall %6.1f ms  %9d replacements  %10lld characters\n", what, f.ms,
                f.stall, f.count, static_cast<long long>(f.length));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchView view;
    ReplaceRunner runner(view);

    view.inputs.pattern = QStringLiteral("\\w+");
    view.inputs.replacement = QStringLiteral("[$&]");
    view.inputs.source = makeSource(10);
    std::printf("idle event loop: longest stall %.1f ms over 2 s\n", idleStall(2000));
    print("10 MB, \\w+ -> [$&], new source text:", measure(view, runner, true));
    measureSteps(view.inputs.source);
    view.inputs.replacement = QStringLiteral("<$&>");
    print("10 MB, \\w+ -> <$&>, same matches:", measure(view, runner, false));

    QString page = makeSource(50);
    page.replace(QLatin1Char('\n'), QLatin1Char(' '));
    view.inputs.source = page;
    page = QString();
    view.inputs.replacement = QStringLiteral("[$&]");
    print("50 MB on one line, \\w+ -> [$&], new source text:", measure(view, runner, true));
    measureSteps(view.inputs.source);
    return 0;
}
