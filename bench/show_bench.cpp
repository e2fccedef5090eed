// Benchmarks of texts shown by the source editor of the real window (offscreen), each part in a
// child process of its own so that its resident memory is its own:
// - start-up: from the start of the process to the window's first paint, and the resident memory
//   once the window has been idle for two seconds (targets 100 ms and 45 MB);
// - a paste of a generated 10 MB text with Ctrl+V: from the key to the editor painted;
// - a 250 MiB page from a loopback server (mode 2, UTF-8), as one line and as 5.2 M lines: from
//   the page's hand-over to the window (the download and its decoding done) until the editor has
//   painted it, and the longest stall of the window from the click until then; then the longest
//   of a few resize steps of the window with the page shown;
// - the same pages cancelled right at the hand-over: whether the editor keeps its old text;
// - after each text is shown, the resident memory beside 2 x its UTF-16 size + 60 MB, and the peak
//   from the click on beside 3 x the page's bytes + 100 MB.
//
//   show_bench [pages]     (without "pages", the 250 MiB pages are left out)
#include <spawn.h>
#include <sys/wait.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorView.h"
#include "FakeDialogs.h"
#include "FetchRunner.h"
#include "Frame.h"
#include "MainWindow.h"
#include "ProcessMemory.h"
#include "SourceText.h"
#include "TestHttpServer.h"
#include "TextQt.h"
#include "Translation.h"
#include "UserDialogs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when the fetch hands its page to the window (a queued call to the runner), and times the
// longest gap between two turns of the event loop with a 1 ms timer.
class ShowApplication : public QApplication {
public:
    using QApplication::QApplication;

    QObject* runner = nullptr;
    std::function<void()> onHandOver;  // once, before the hand-over is handled
    Clock::time_point handOver;

    bool notify(QObject* receiver, QEvent* event) override {
        if (receiver == runner && event->type() == QEvent::MetaCall && onHandOver &&
            QThread::currentThread() == thread()) {
            handOver = Clock::now();
            std::exchange(onHandOver, nullptr)();
        }
        return QApplication::notify(receiver, event);
    }
};

class StallMeter {
public:
    StallMeter() {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        last_ = Clock::now();
        longest_ = 0;
        ticker_.start();
    }
    double stop() {
        tick();
        ticker_.stop();
        return longest_;
    }

private:
    void tick() {
        const auto now = Clock::now();
        longest_ =
            std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QTimer ticker_;
    Clock::time_point last_;
    double longest_ = 0;
};

template <class Done>
bool waitFor(Done done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Window {
    explicit Window(UserDialogs& dialogs) : window(loadMainWindow(frame, dialogs)) {}
    template <class W>
    W* control(const char* name) const {
        return window->findChild<W*>(QString::fromUtf8(name));
    }
    QAbstractScrollArea* source() const { return control<QAbstractScrollArea>("超级编辑框2"); }
    EditorView& sourceView() const { return *dynamic_cast<EditorView*>(source()); }
    // Paints what the source editor shows, now.
    void paintSource() const { source()->viewport()->repaint(); }

    Frame frame;
    MainWindow* window;
};

void printMemory(const char* what, qsizetype utf16Units, long peakKb, double peakTargetMb) {
    const double text = utf16Units * 2 / 1048576.0;
    const double rss = mb(statusKb("VmRSS:"));
    std::printf("  %s: resident %.1f MB after shown (target %.1f MB = 2 x %.1f MB + 60)", what, rss,
                2 * text + 60, text);
    if (peakKb >= 0) {
        std::printf(", peak %.1f MB (target %.1f MB)", mb(peakKb), peakTargetMb);
    }
    std::printf("\n");
}

int runStartup(int argc, char** argv) {
    const auto start = Clock::now();
    ShowApplication app(argc, argv);
    loadToolkitTranslation();
    double firstPaint = -1;
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && painted) {
                std::exchange(painted, nullptr)();
            }
            return false;
        }
    } watch;
    watch.painted = [&] { firstPaint = msSince(start); };
    app.installEventFilter(&watch);
    QtUserDialogs dialogs;
    Window ui(dialogs);
    dialogs.setOwner(ui.window);
    waitFor([&] { return firstPaint >= 0; }, 10000);
    settle(2000);
    std::printf(
        "start-up: first paint %.1f ms after the process started (target 100 ms); idle resident "
        "memory %.1f MB (target 45 MB)\n",
        firstPaint, mb(statusKb("VmRSS:")));
    return firstPaint >= 0 ? 0 : 1;
}

int runPaste(int argc, char** argv, int megabytes) {
    ShowApplication app(argc, argv);
    QtUserDialogs dialogs;
    Window ui(dialogs);
    const QString text = makeSource(megabytes);
    QGuiApplication::clipboard()->setText(text);
    ui.source()->setFocus();
    settle(100);
    resetPeak();
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(ui.source(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(ui.source(), &release);
    QCoreApplication::processEvents();
    ui.paintSource();
    const double ms = msSince(start);
    const bool ok = ui.sourceView().plainText().size() == text.size();
    std::printf(
        "paste of %d MB (%lld characters, %d lines) with Ctrl+V: painted after %.0f ms "
        "(target 500 ms)%s\n",
        megabytes, static_cast<long long>(text.size()),
        static_cast<int>(text.count(QLatin1Char('\n'))) + 1, ms, ok ? "" : " (WRONG TEXT)");
    settle(200);
    printMemory("paste", text.size(), -1, 0);
    return ok ? 0 : 1;
}

// A page fetched in mode 2 as UTF-8 and shown, or cancelled at its hand-over.
int runPage(int argc, char** argv, const char* what, const char* url, long long pageBytes,
            bool cancel) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ShowApplication app(argc, argv);
    FakeDialogs dialogs;
    Window ui(dialogs);
    ui.window->fetchRunner().setSettingsDirectory(std::filesystem::temp_directory_path());
    ui.control<QRadioButton>("单选框_模式2")->setChecked(true);
    const QString oldText = QStringLiteral("用户的文本 old text\nline 2");
    ui.sourceView().setText(toText(oldText, true));
    app.runner = &ui.window->fetchRunner();
    int ended = 0;
    QObject::connect(&ui.window->fetchRunner(), &FetchRunner::actionEnded, [&ended] { ++ended; });
    bool handedOver = false;
    long peakAtHandOver = -1;
    app.onHandOver = [&] {
        handedOver = true;
        peakAtHandOver = statusKb("VmHWM:");
        if (cancel) {
            // Queued: it is handled at the first turn of the event loop after the hand-over began.
            QTimer::singleShot(0, ui.window, [&ui] {
                for (auto* box :
                     ui.window->findChildren<QProgressDialog*>(QStringLiteral("fetchProgress"))) {
                    if (box->isVisible()) {
                        box->findChild<QPushButton*>()->click();
                    }
                }
            });
        }
    };
    settle(100);
    const long before = statusKb("VmRSS:");
    resetPeak();
    StallMeter stalls;
    stalls.start();
    const auto start = Clock::now();
    dialogs.inputAnswers = {QString::fromUtf8(url)};
    dialogs.yesNoAnswers = {true};
    ui.control<QPushButton>("按钮6")->click();
    const bool done = waitFor([&] { return ended > 0; }, 600000);
    ui.paintSource();
    const auto shown = Clock::now();
    const double longest = stalls.stop();
    const long peak = statusKb("VmHWM:");
    const qsizetype units = ui.sourceView().plainText().size();
    if (!done || !handedOver) {
        std::printf("%s: the fetch did not end (%s)\n", what, handedOver ? "shown" : "no page");
        return 1;
    }
    const double afterHandOver =
        std::chrono::duration<double, std::milli>(shown - app.handOver).count();
    if (cancel) {
        const bool kept = ui.sourceView().plainText() == oldText;
        std::printf(
            "%s, Cancel at the hand-over: %s, %.0f ms from the hand-over to the action's "
            "end, longest stall %.0f ms\n",
            what, kept ? "the old text is kept" : "the page REPLACED the old text", afterHandOver,
            longest);
        return 0;
    }
    std::printf(
        "%s (%lld bytes, %lld characters): downloaded and decoded after %.0f ms, painted "
        "%.0f ms after the hand-over (target 5000 ms); longest stall of the window %.0f ms "
        "(target 100 ms)\n",
        what, pageBytes, static_cast<long long>(units), msSince(start) - afterHandOver,
        afterHandOver, longest);
    settle(500);
    printMemory(what, units, std::max(peak, statusKb("VmHWM:")), 3 * pageBytes / 1048576.0 + 100);
    std::printf("  (resident %.1f MB before the click, peak %.1f MB up to the hand-over)\n",
                mb(before), mb(peakAtHandOver));
    // A change of the editor's width recounts its lines: the longest of a few resize steps, each
    // from the resize to the editor painted.
    double longestResize = 0;
    for (int step = 1; step <= 6; ++step) {
        const auto resized = Clock::now();
        ui.window->resize(ui.window->width() + (step % 2 ? 37 : -23), ui.window->height());
        QCoreApplication::processEvents();
        ui.paintSource();
        longestResize = std::max(longestResize, msSince(resized));
    }
    std::printf("  resize of the window: longest step %.0f ms until painted (target 100 ms)\n",
                longestResize);
    return 0;
}

int runChild(char** argv0, std::vector<std::string> args) {
    std::vector<char*> argv{argv0[0]};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A page of lines of 50 bytes in UTF-8, mostly ASCII markup with some Chinese; with oneLine, its
// line breaks are spaces.
std::string makePage(std::size_t bytes, bool oneLine) {
    std::string line = "<p>网页源码 regex 测试 ";
    while (line.size() < 45) {
        line += static_cast<char>('0' + line.size() % 10);
    }
    line += "</p>";
    line += oneLine ? ' ' : '\n';
    std::string page;
    page.reserve(bytes + line.size());
    while (page.size() < bytes) {
        page += line;
    }
    page.resize(bytes);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 2 && std::string(argv[1]) == "--startup") {
        return runStartup(argc, argv);
    }
    if (argc == 3 && std::string(argv[1]) == "--paste") {
        return runPaste(argc, argv, std::atoi(argv[2]));
    }
    if (argc == 6 && std::string(argv[1]) == "--page") {
        return runPage(argc, argv, argv[2], argv[3], std::atoll(argv[4]),
                       std::string(argv[5]) == "cancel");
    }
    int failures = 0;
    const auto run = [&](std::vector<std::string> args) {
        std::fflush(stdout);
        if (runChild(argv, std::move(args)) != 0) {
            ++failures;
            std::printf("(failed)\n");
        }
    };
    run({"--startup"});
    run({"--paste", "10"});
    if (argc > 1 && std::string(argv[1]) == "pages") {
        constexpr std::size_t kPageBytes = 250u << 20;
        const std::string lines = makePage(kPageBytes, false);
        const std::string oneLine = makePage(kPageBytes, true);
        TestHttpServer server([&](const TestHttpServer::Request& request,
                                  TestHttpServer::Exchange& exchange) {
            const std::string& page = request.target.rfind("/oneline", 0) == 0 ? oneLine : lines;
            exchange.send(TestHttpServer::response(200, page));
        });
        const std::string size = std::to_string(kPageBytes);
        for (const char* how : {"show", "cancel"}) {
            run({"--page", "250 MiB page, one line", server.url("/oneline"), size, how});
            run({"--page", "250 MiB page, 5.2 M lines", server.url("/lines"), size, how});
        }
    }
    return failures == 0 ? 0 : 1;
}
