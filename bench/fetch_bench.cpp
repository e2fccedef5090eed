// Benchmarks of the web page fetch, each in a child process of its own, so that neither the
// server's copy of a page nor another part counts in its peak resident memory:
// - a page from a loopback server in modes 2 and 3: the time of the transfer (the page text as the
//   handler gets it) and the peak memory, then the same for the UTF-8 decoding that follows;
// - an endless page in modes 2 and 3: how long until the 256 MiB limit stops it, and the peak;
// - a one-line page of 50 MB shown by the real window (offscreen): from the click to the page in
//   the editor, and the peak;
// - Cancel during a name lookup that never ends (a resolver on loopback that never answers, in a
//   network namespace of the child's own): from Cancel to the next page shown, and from closing
//   the window to the end of the process;
// - a settings file of 100 MB of line breaks: reading and rewriting its key, and the peak.
//
//   fetch_bench [megabytes]            (the first part's page size, 5 unless given)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CodePage.h"
#include "EditorControl.h"
#include "FakeDialogs.h"
#include "FetchRunner.h"
#include "Frame.h"
#include "HttpSession.h"
#include "MainWindow.h"
#include "PageFetch.h"
#include "ProcessMemory.h"
#include "ProfileFile.h"
#include "SilentResolver.h"
#include "TestHttpServer.h"
#include "TextOps.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The child: fetches url kRounds times in the mode and prints one line of figures.
int runClient(int mode, const char* url) {
    HttpSession session;
    const long before = statusKb("VmRSS:");
    resetPeak();
    double best = 1e300;
    double total = 0;
    std::size_t size = 0;
    Text page;
    for (int round = 0; round < kRounds; ++round) {
        page = Text();
        const auto start = std::chrono::steady_clock::now();
        PageResult result =
            mode == 2 ? session.httpFetchBody(Text(url), {}) : fetchWholeBody(Text(url), {});
        page = Text(std::move(result.bytes));
        const double ms = msSince(start);
        best = std::min(best, ms);
        total += ms;
        size = page.size();
    }
    const long fetchPeak = statusKb("VmHWM:");
    resetPeak();
    const auto decodeStart = std::chrono::steady_clock::now();
    const Text decoded = utf8ToGbk(page);
    const double decodeMs = msSince(decodeStart);
    const long decodePeak = statusKb("VmHWM:");
    std::printf(
        "mode %d: %zu bytes in best %.1f ms, mean %.1f ms; peak RSS %.1f MB (%.1f MB "
        "before); decoding as UTF-8 %.1f ms, peak RSS %.1f MB\n",
        mode, size, best, total / kRounds, mb(fetchPeak), mb(before), decodeMs, mb(decodePeak));
    return size > 0 && !decoded.empty() ? 0 : 1;
}

// Mostly ASCII markup with some Chinese, as a page would be.
std::string makePage(std::size_t bytes) {
    const std::string line = "<p class=\"item\">网页源码 regex 测试 0123456789</p>\n";
    std::string page;
    page.reserve(bytes + line.size());
    while (page.size() < bytes) {
        page += line;
    }
    page.resize(bytes);
    return page;
}

// An endless chunked page: how long until the limit stops it, and the peak memory.
int runEndless(int mode, const char* url) {
    HttpSession session;
    const long before = statusKb("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    const PageResult result =
        mode == 2 ? session.httpFetchBody(Text(url), {}) : fetchWholeBody(Text(url), {});
    const double ms = msSince(start);
    std::printf(
        "endless page, mode %d: stopped (%s) after %.0f ms; peak RSS %.1f MB (%.1f MB "
        "before)\n",
        mode, result.failure == FetchFailure::TooLarge ? "over the limit" : "other", ms,
        mb(statusKb("VmHWM:")), mb(before));
    return result.failure == FetchFailure::TooLarge ? 0 : 1;
}

// The real main window, offscreen, with its dialogs answered by a FakeDialogs.
struct Window {
    explicit Window(FakeDialogs& dialogs) : window(loadMainWindow(frame, dialogs)) {
        runner().setSettingsDirectory(std::filesystem::temp_directory_path());
    }
    FetchRunner& runner() const { return window->fetchRunner(); }
    template <class W>
    W* control(const char* name) const {
        return window->findChild<W*>(QString::fromUtf8(name));
    }
    // The box that is up (a closed one waits for the event loop to delete it).
    QProgressDialog* progressBox() const {
        for (auto* box : window->findChildren<QProgressDialog*>(QStringLiteral("fetchProgress"))) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    Frame frame;
    MainWindow* window;
};

// Waits on the event loop until done() or the time is up; true when done() came true.
template <class Done>
bool waitFor(Done done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Clicks "网络URL" with the answers url and Yes; returns at once.
void clickFetch(Window& ui, FakeDialogs& dialogs, const std::string& url) {
    dialogs.inputAnswers = {QString::fromStdString(url)};
    dialogs.yesNoAnswers = {true};
    ui.control<QPushButton>("按钮6")->click();
}

// A one-line page of the given size shown by the window: click to text in the editor.
int runShowPage(int argc, char** argv, const char* url) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    Window ui(dialogs);
    ui.control<QRadioButton>("单选框_模式2")->setChecked(true);
    int ended = 0;
    QObject::connect(&ui.runner(), &FetchRunner::actionEnded, [&ended] { ++ended; });
    QCoreApplication::processEvents();
    const long before = statusKb("VmRSS:");
    resetPeak();
    const auto start = std::chrono::steady_clock::now();
    clickFetch(ui, dialogs, url);
    const bool done = waitFor([&] { return ended > 0; }, 120000);
    const double ms = msSince(start);
    auto* source = ui.control<EditorControl>("超级编辑框2");
    // Let the editor paint what it shows.
    source->viewport()->repaint();
    const double paintedMs = msSince(start);
    std::printf(
        "one-line page of %lld characters shown by the window (mode 2, UTF-8): in the "
        "editor after %.0f ms, painted after %.0f ms; peak RSS %.1f MB (%.1f MB before)\n",
        static_cast<long long>(source->plainText().size()), ms, paintedMs, mb(statusKb("VmHWM:")),
        mb(before));
    if (!done) {
        return 1;
    }

    // Then a person's keys in the huge line: each key from its press to the editor painted.
    source->setFocus();
    source->setCursorPosition(500);
    QCoreApplication::processEvents();
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers, const QString& text) {
        const auto pressed = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QCoreApplication::sendEvent(source, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
        QCoreApplication::sendEvent(source, &release);
        QCoreApplication::processEvents();
        source->viewport()->repaint();
        return msSince(pressed);
    };
    const auto keys = [&](const char* what, int code, Qt::KeyboardModifiers modifiers,
                          const QString& text, int times) {
        resetPeak();
        double worst = 0;
        double total = 0;
        for (int i = 0; i < times; ++i) {
            const double ms = key(code, modifiers, text);
            worst = std::max(worst, ms);
            total += ms;
        }
        std::printf("  %s: %.1f ms a key on average, %.1f ms the longest; peak RSS %.1f MB\n", what,
                    total / times, worst, mb(statusKb("VmHWM:")));
    };
    std::printf("keys in that line, each until the editor is painted:\n");
    keys("10 letters typed", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), 10);
    keys("10 x Backspace", Qt::Key_Backspace, Qt::NoModifier, QString(), 10);
    keys("20 x Right", Qt::Key_Right, Qt::NoModifier, QString(), 20);
    keys("20 x Down", Qt::Key_Down, Qt::NoModifier, QString(), 20);
    keys("10 x Page Down", Qt::Key_PageDown, Qt::NoModifier, QString(), 10);
    keys("Ctrl+End", Qt::Key_End, Qt::ControlModifier, QString(), 1);
    keys("Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, QString(), 1);
    return dialogs.shown.empty() ? 0 : 1;
}

// Cancel during a name lookup that never ends: the next fetch, then closing the window.
int runStuckLookup(int argc, char** argv) {
    const int silent = isolateWithSilentResolver();
    if (silent < 0) {
        std::printf("name lookup: skipped (no network namespace)\n");
        return 0;
    }
    TestHttpServer server([](const TestHttpServer::Request&, TestHttpServer::Exchange& exchange) {
        exchange.send(TestHttpServer::response(200, "page"));
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    auto ui = std::make_unique<Window>(dialogs);
    ui->control<QRadioButton>("单选框_模式2")->setChecked(true);
    int ended = 0;
    QObject::connect(&ui->runner(), &FetchRunner::actionEnded, [&ended] { ++ended; });
    const auto startStuck = [&] {
        clickFetch(*ui, dialogs, "http://stuck.example/");
        // Well inside the lookup, which would take minutes.
        waitFor([] { return false; }, 500);
        return ui->progressBox() != nullptr && ui->runner().busy();
    };
    int failures = 0;
    for (int round = 0; round < 3; ++round) {
        if (!startStuck()) {
            std::printf("name lookup: the fetch did not wait for the resolver (%d)\n", ended);
            return 1;
        }
        const int before = ended;
        const auto cancelled = std::chrono::steady_clock::now();
        ui->progressBox()->findChild<QPushButton*>()->click();  // "取消"
        clickFetch(*ui, dialogs, server.url("/page"));
        const bool shown = waitFor([&] { return ended > before + 1; }, 60000);
        const auto* source = ui->control<EditorControl>("超级编辑框2");
        std::fflush(stdout);
        std::printf("name lookup: from Cancel to the next page in the editor %.1f ms%s\n",
                    msSince(cancelled),
                    shown && source->plainText() == QStringLiteral("page") ? "" : " (FAILED)");
        std::fflush(stdout);
        failures += shown ? 0 : 1;
    }
    if (!startStuck()) {
        return 1;
    }
    // The window closes; the parent times the rest, up to the end of the process.
    const auto closing = std::chrono::steady_clock::now();
    std::printf("closing at %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           closing.time_since_epoch())
                                           .count()));
    std::fflush(stdout);
    ui.reset();
    return failures;
}

// A settings file of 100 MB of line breaks with the key at its end: read, then rewrite.
int runSettings() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("fetch_bench_settings_" + std::to_string(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        const std::string breaks(1 << 20, '\n');
        for (int i = 0; i < 100; ++i) {
            out << breaks;
        }
        out << utf8ToText("[配置文件]\r\n网址=http://old/\r\n").bytes();
    }
    const Text section = utf8ToText("配置文件");
    const Text key = utf8ToText("网址");
    const long before = statusKb("VmRSS:");
    resetPeak();
    auto start = std::chrono::steady_clock::now();
    const Text value = readProfileText(file, section, key);
    const double readMs = msSince(start);
    const long readPeak = statusKb("VmHWM:");
    resetPeak();
    start = std::chrono::steady_clock::now();
    const bool written = writeProfileText(file, section, key, "http://new/");
    const double writeMs = msSince(start);
    const long writePeak = statusKb("VmHWM:");
    const bool ok = value == Text("http://old/") && written &&
                    readProfileText(file, section, key) == Text("http://new/");
    std::printf(
        "settings file of 100 MiB of line breaks: read in %.0f ms (peak RSS %.1f MB), "
        "rewritten in %.0f ms (peak RSS %.1f MB), %.1f MB before%s\n",
        readMs, mb(readPeak), writeMs, mb(writePeak), mb(before), ok ? "" : " (FAILED)");
    std::filesystem::remove(file);
    return ok ? 0 : 1;
}

// Runs this program again with args; returns its exit status, or -1.
int runChild(char** argv0, std::vector<std::string> args, pid_t* pid = nullptr,
             int* stdoutPipe = nullptr) {
    std::vector<char*> argv{argv0[0]};
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (stdoutPipe != nullptr && ::pipe(fds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    if (stdoutPipe != nullptr) {
        ::close(fds[1]);
        *stdoutPipe = fds[0];
        *pid = child;
        return 0;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The stuck-lookup child, whose lines are passed on; times the end of the process after the line
// that says when the window closes.
int runStuckLookupChild(char** argv) {
    pid_t child = 0;
    int out = -1;
    if (runChild(argv, {"--lookup"}, &child, &out) != 0) {
        return 1;
    }
    std::FILE* lines = ::fdopen(out, "r");
    char line[512];
    long long closingUs = -1;
    while (std::fgets(line, sizeof line, lines) != nullptr) {
        if (std::sscanf(line, "closing at %lld", &closingUs) != 1) {
            std::fputs(line, stdout);
        }
    }
    int status = 0;
    const bool exited = waitpid(child, &status, 0) == child;
    const long long nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    std::fclose(lines);
    if (closingUs >= 0) {
        std::printf("name lookup: from closing the window to the end of the process %.1f ms\n",
                    (nowUs - closingUs) / 1000.0);
    }
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--client") {
        return runClient(std::atoi(argv[2]), argv[3]);
    }
    if (argc == 4 && std::string(argv[1]) == "--endless") {
        return runEndless(std::atoi(argv[2]), argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == "--show") {
        return runShowPage(argc, argv, argv[2]);
    }
    if (argc == 2 && std::string(argv[1]) == "--lookup") {
        return runStuckLookup(argc, argv);
    }
    if (argc == 2 && std::string(argv[1]) == "--settings") {
        return runSettings();
    }
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string page = makePage(static_cast<std::size_t>(megabytes) * 1000 * 1000);
    std::string oneLine = makePage(50 * 1000 * 1000);
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    const std::string endlessChunk = "10000\r\n" + std::string(0x10000, 'e') + "\r\n";
    TestHttpServer server(
        [&](const TestHttpServer::Request& request, TestHttpServer::Exchange& exchange) {
            if (request.target.rfind("/endless", 0) == 0) {
                exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                while (exchange.send(endlessChunk)) {
                }
            } else if (request.target.rfind("/oneline", 0) == 0) {
                exchange.send(TestHttpServer::response(200, oneLine));
            } else {
                exchange.send(TestHttpServer::response(200, page));
            }
        });
    std::printf("page: %d MB from 127.0.0.1, %d rounds per mode, each mode in its own process\n",
                megabytes, kRounds);
    std::fflush(stdout);
    int failures = 0;
    const auto run = [&](std::vector<std::string> args) {
        std::fflush(stdout);
        if (runChild(argv, std::move(args)) != 0) {
            ++failures;
            std::printf("(failed)\n");
        }
    };
    for (const char* mode : {"2", "3"}) {
        run({"--client", mode, server.url("/page")});
    }
    for (const char* mode : {"2", "3"}) {
        run({"--endless", mode, server.url("/endless")});
    }
    run({"--show", server.url("/oneline")});
    std::fflush(stdout);
    failures += runStuckLookupChild(argv);
    run({"--settings"});
    return failures == 0 ? 0 : 1;
}
