// The editor widget on every shape of text: the time to show it, resident memory once shown, and
// the median and worst time of each kind of key and of a click, paint included. Run a Release
// build; pass --quick for shapes a tenth of the size.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>

#include "TextDocument.h"
#include "TextEditor.h"
#include "Timing.h"

namespace {

// Parses the number after the six-character "VmRSS:" label (kB) and divides by 1024; gives 0 when
// the line is missing.
double rssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// A line of web-page-like text: words, tags, Chinese, about units long.
QString pageLine(int units, int seed) {
    // The parts are cycled from index seed, so different seeds start the line with a different
    // part; e.g. seed 2 opens with the Chinese part.
    static const QString parts[] = {QStringLiteral("<div class=\"item\">"),
                                    QStringLiteral("function(a,b){return a+b;} "),
                                    QStringLiteral("正则表达式测试文本 "),
                                    QStringLiteral("lorem ipsum dolor sit amet "),
                                    QStringLiteral("{\"key\":\"value\",\"n\":12345},"),
                                    QStringLiteral("</div>\t")};
    QString s;
    s.reserve(units + 64);
    for (int i = seed; s.size() < units; ++i) {
        s += parts[i % 6];
    }
    // The loop can overshoot by up to one part, so the result is cut to exactly units code units.
    s.truncate(units);
    return s;
}

// lineUnits must be at least 2, since lineUnits / 2 is used as a modulus below. The output can end
// up to one line longer than units.
QString manyLines(qint64 units, int lineUnits) {
    QString s;
    s.reserve(units + lineUnits);
    const QString line = pageLine(lineUnits - 1, 0);
    int i = 0;
    while (s.size() < units) {
        // Line lengths cycle between lineUnits / 2 and just under lineUnits: for 60 they are 30,
        // 35, ... 55; for 14, 7 to 13. left() takes prefixes of the one prebuilt line.
        s += QStringView(line).left(lineUnits / 2 + (i * 5) % (lineUnits / 2));
        s += QLatin1Char('\n');
        ++i;
    }
    return s;
}

// The parts are multi-unit sequences (a ZWJ family, a flag pair, a skin-tone modifier, a combining
// accent, Hangul). The result is not truncated, so no sequence is cut, and it may exceed units by
// up to one part.
QString emojiLine(int units) {
    const QString parts[] = {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
                             QStringLiteral("\U0001F1E8\U0001F1F3"),
                             QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("e\u0301 "),
                             QStringLiteral("한국어 ")};
    QString s;
    s.reserve(units + 16);
    for (int i = 0; s.size() < units; ++i) {
        s += parts[i % 5];
    }
    return s;
}

struct Shape {
    const char* name;
    std::function<QString()> make;
};

struct Stats {
    std::vector<Timing> ms;
    void add(Timing t) { ms.push_back(t); }
    // Sorts by wall time; the median is the element at size / 2, the upper middle for an even
    // count. The CPU figure is that of the slowest wall-time run, not the slowest CPU run.
    void print(const char* kind) {
        if (ms.empty()) {
            return;
        }
        std::sort(ms.begin(), ms.end(),
                  [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
        std::printf("    %-26s median %7.2f ms   worst %7.2f ms (CPU %6.2f)   (%zu)\n", kind,
                    ms[ms.size() / 2].wall, ms.back().wall, ms.back().cpu, ms.size());
    }
};

// Both events go straight to the editor with sendEvent, bypassing the event queue, and the forced
// repaint puts the paint inside whatever timing wraps this call.
void press(TextEditor& editor, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&editor, &up);
    editor.viewport()->repaint();
}

// Wall-clock time; the worst also shows the CPU time of that run, since other processes share
// the machine.
Timing timeKey(TextEditor& editor, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
               const QString& text = QString()) {
    return timed([&] { press(editor, key, mods, text); });
}

// The press carries the left button as held and the release carries none, as a real click would.
// at is in viewport coordinates and is mapped for the global position.
void click(TextEditor& editor, QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, editor.viewport()->mapToGlobal(at),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, editor.viewport()->mapToGlobal(at),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &up);
    editor.viewport()->repaint();
}

// Time to build the text is reported apart from the time to show it, which covers resetText and
// one synchronous repaint.
void run(const Shape& shape) {
    QElapsedTimer made;
    made.start();
    QString text = shape.make();
    const qint64 units = text.size();
    const double makeMs = made.nsecsElapsed() / 1e6;

    TextEditor editor;
    editor.resize(648, 192);
    editor.show();
    // Read with the editor shown but still empty, as the base for the figure after loading.
    const double rssBefore = rssMb();
    const double showMs = timed([&] {
                              editor.document().resetText(text);
                              editor.viewport()->repaint();
                          }).wall;
    // Drops this function's reference to the text before the next memory figure.
    text = QString();
    QApplication::processEvents();
    std::printf("%s: %lld units in %d lines (made in %.0f ms)\n", shape.name,
                static_cast<long long>(units), editor.document().lineCount(), makeMs);
    // The limit allows two UTF-16 copies plus 60 MB: for the 50 MB one-line page, 2.0 × 50,000,000
    // × 2 / 1e6 + 60 = 260 MB.
    std::printf(
        "    show %.1f ms   RSS %.0f MB (%.0f MB before; limit 2 x UTF-16 + 60 = %.0f MB)\n",
        showMs, rssMb(), rssBefore, 2.0 * units * 2 / 1e6 + 60);

    TextDocument& document = editor.document();
    // The caret in the middle of the longest line.
    int longest = 0;
    int longestLength = -1;
    // Only the first 50 lines are scanned, which keeps this cheap with millions of lines; strict >
    // keeps the first of equally long lines.
    for (int line = 0; line < document.lineCount() && line < 50; ++line) {
        const int length = document.lineEnd(line) - document.lineStart(line);
        if (length > longestLength) {
            longest = line;
            longestLength = length;
        }
    }
    const int middle = document.lineStart(longest) + longestLength / 2;
    const int middleLine = document.lineCount() / 2;

    Stats typed, backspace, enter, right, down, pageDown, end, home, clicks, firstMove;
    for (int round = 0; round < 20; ++round) {
        // Each round starts 997 units further on, so the 20 rounds touch different parts of the
        // line and edits from earlier rounds do not stack at one spot.
        editor.setCursorPosition(middle + round * 997);
        editor.ensureCursorVisible();
        editor.viewport()->repaint();
        typed.add(timeKey(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        // The first move after each edit is recorded in firstMove rather than right or down, so it
        // is timed apart from later moves of the same kind.
        firstMove.add(timeKey(editor, Qt::Key_Right));
        right.add(timeKey(editor, Qt::Key_Right));
        down.add(timeKey(editor, Qt::Key_Down));
        backspace.add(timeKey(editor, Qt::Key_Backspace));
        firstMove.add(timeKey(editor, Qt::Key_Left));
        pageDown.add(timeKey(editor, Qt::Key_PageDown));
        clicks.add(timed([&] { click(editor, QPoint(100 + round * 13, 40 + round * 5)); }));
        // Rounds 0, 4, 8, 12 and 16 add Enter, Ctrl+End, Ctrl+Home and a letter at the start of
        // the middle line: 5 samples each, and typed ends with 25, firstMove with 50.
        if (round % 4 == 0) {
            enter.add(timeKey(editor, Qt::Key_Return));
            firstMove.add(timeKey(editor, Qt::Key_Up));
            end.add(timeKey(editor, Qt::Key_End, Qt::ControlModifier));
            home.add(timeKey(editor, Qt::Key_Home, Qt::ControlModifier));
            editor.setCursorPosition(document.lineStart(middleLine));
            editor.ensureCursorVisible();
            editor.viewport()->repaint();
            typed.add(timeKey(editor, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
            firstMove.add(timeKey(editor, Qt::Key_Down));
        }
    }
    typed.print("typed letter");
    backspace.print("Backspace");
    enter.print("Enter in the longest line");
    right.print("Right");
    down.print("Down");
    pageDown.print("PageDown");
    end.print("Ctrl+End");
    home.print("Ctrl+Home");
    clicks.print("click");
    firstMove.print("first movement after edit");
    std::printf("    RSS after the keys %.0f MB\n", rssMb());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // --show opens an interactive window: normal lines, an emoji line run into a 3,000,000-unit
    // line, then the same normal lines again.
    if (app.arguments().contains(QStringLiteral("--show"))) {
        // A window to look at: normal lines, a huge line, normal lines.
        TextEditor editor;
        editor.setWindowTitle(QStringLiteral("editor"));
        editor.resize(648, 400);
        const QString lines = manyLines(1500, 60);
        editor.setPlainText(lines + emojiLine(300) + pageLine(3000000, 2) + QLatin1Char('\n') +
                            lines);
        editor.show();
        return app.exec();
    }
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    // A final argument not starting with "--" names one shape; the parent passes this to its child
    // processes to choose which shape each one runs.
    const QString only = app.arguments().size() > 1 && !app.arguments().last().startsWith("--")
                             ? app.arguments().last()
                             : QString();
    const qint64 scale = quick ? 10 : 1;
    const qint64 mb = 1000 * 1000;
    const qint64 mib = 1024 * 1024;
    // The pageLine sizes are cast to int; the largest, 250 MiB = 262,144,000 units, still fits.
    const std::vector<Shape> shapes = {
        {"50 MB one-line page", [&] { return pageLine(static_cast<int>(50 * mb / scale), 0); }},
        {"250 MiB one line", [&] { return pageLine(static_cast<int>(250 * mib / scale), 1); }},
        {"250 MiB in 5.2 M lines", [&] { return manyLines(250 * mib / scale, 66); }},
        {"20 MB in 1.76 M lines", [&] { return manyLines(20 * mb / scale, 14); }},
        {"huge line between normal lines",
         [&] {
             const QString lines = manyLines(2000, 60);
             return lines + pageLine(static_cast<int>(20 * mb / scale), 2) + QLatin1Char('\n') +
                    lines;
         }},
        {"two huge lines",
         [&] {
             return pageLine(static_cast<int>(5 * mb / scale), 0) + QLatin1Char('\n') +
                    pageLine(static_cast<int>(5 * mb / scale), 3);
         }},
        {"three huge lines",
         [&] {
             return pageLine(static_cast<int>(5 * mb / scale), 0) + QLatin1Char('\n') +
                    pageLine(static_cast<int>(5 * mb / scale), 3) + QLatin1Char('\n') +
                    pageLine(static_cast<int>(5 * mb / scale), 4);
         }},
        {"a line without spaces (base64)",
         [&] {
             QString s(static_cast<int>(20 * mb / scale), QLatin1Char('A'));
             for (qsizetype i = 0; i < s.size(); ++i) {
                 // 7919 mod 64 is 47, which is odd, so successive indices step through all 64
                 // characters before repeating, and the line has no spaces.
                 s[i] = QLatin1Char(
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7919) %
                                                                                        64]);
             }
             return s;
         }},
        {"a line of emoji sequences", [&] { return emojiLine(static_cast<int>(4 * mb / scale)); }},
    };
    for (const Shape& shape : shapes) {
        if (only.isEmpty()) {
            // Each shape in a process of its own, so that its memory figures are its own.
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList arguments;
            if (quick) {
                arguments << QStringLiteral("--quick");
            }
            // Re-runs this executable with the shape's name and --quick when given; output goes
            // straight to this process's console, and waitForFinished(-1) waits with no timeout.
            child.start(QCoreApplication::applicationFilePath(),
                        arguments << QString::fromUtf8(shape.name));
            child.waitForFinished(-1);
        } else if (QString::fromUtf8(shape.name) == only) {
            run(shape);
        }
    }
    return 0;
}
