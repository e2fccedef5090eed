// Times the fetch of a page from a loopback server in modes 2 and 3 and prints, for each, the
// time of the transfer (the page text as the handler gets it) and the peak resident memory while
// fetching, then the same for the UTF-8 decoding that follows with the answer Yes. Each mode runs
// in a child process of its own, so that neither the server's copy of the page nor the other mode
// counts in its peak.
//
//   fetch_bench [megabytes]            (5 unless given)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HttpSession.h"
#include "PageFetch.h"
#include "TestHttpServer.h"
#include "TextOps.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;

// A field of /proc/self/status in kB ("VmHWM": the peak resident memory, "VmRSS": the current).
long statusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, std::strlen(field)) == 0) {
            kb = std::atol(line + std::strlen(field) + 1);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kb;
}

// Starts a new peak from the current resident memory.
void resetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double mb(long kb) {
    return kb / 1024.0;
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--client") {
        return runClient(std::atoi(argv[2]), argv[3]);
    }
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string page = makePage(static_cast<std::size_t>(megabytes) * 1000 * 1000);
    TestHttpServer server(
        [&page](const TestHttpServer::Request&, TestHttpServer::Exchange& exchange) {
            exchange.send(TestHttpServer::response(200, page));
        });
    std::printf("page: %d MB from 127.0.0.1, %d rounds per mode, each mode in its own process\n",
                megabytes, kRounds);
    std::fflush(stdout);
    const std::string url = server.url("/page");
    int failures = 0;
    for (const char* mode : {"2", "3"}) {
        char* args[] = {argv[0], const_cast<char*>("--client"), const_cast<char*>(mode),
                        const_cast<char*>(url.c_str()), nullptr};
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("mode %s failed\n", mode);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
