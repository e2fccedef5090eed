// Times 创建 of the regex class over a generated text (10 MB of code page 936 unless a size in
// megabytes is given) and prints, per pattern, the conversion of the text to UTF-16, the matching
// alone, the whole 创建 and the number of matches. Each figure is the best of three runs.
// Then, for patterns that backtrack without end, how long 创建 takes to give up after a stop
// request (the worst of several requests at different moments of the run).
//
//   regex_bench [megabytes]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stop_token>
#include <string>
#include <thread>

#include "CodePage.h"
#include "RegexClass.h"
#include "RegexEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ASCII words, Chinese words, number pairs and a few e-mail addresses, in CR LF lines of about
// 80 bytes. Chinese characters are taken from the first level of GB 2312 (lead bytes 0xB0 to
// 0xD6, trail bytes 0xA1 to 0xFE), all of which code page 936 defines.
Text makeText(std::size_t megabytes) {
    std::mt19937 rng(12345);
    const auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const std::size_t target = megabytes * 1000 * 1000;
    std::string text;
    text.reserve(target + 100);
    std::size_t lineStart = 0;
    while (text.size() < target) {
        const unsigned kind = pick(100);
        if (kind < 62) {
            for (unsigned i = 0, n = 2 + pick(6); i < n; ++i) {
                text += static_cast<char>('a' + pick(26));
            }
        } else if (kind < 84) {
            for (unsigned i = 0, n = 2 + pick(3); i < n; ++i) {
                text += static_cast<char>(0xB0 + pick(0xD7 - 0xB0));
                text += static_cast<char>(0xA1 + pick(0xFF - 0xA1));
            }
        } else if (kind < 99) {
            text += std::to_string(pick(10000)) + "-" + std::to_string(pick(100000));
        } else {
            text +=
                "user" + std::to_string(pick(1000)) + "@mail" + std::to_string(pick(10)) + ".com";
        }
        if (text.size() - lineStart >= 80) {
            text += "\r\n";
            lineStart = text.size();
        } else {
            text += ' ';
        }
    }
    return Text(text);
}

struct Figures {
    double convert = 1e300;
    double match = 1e300;
    double create = 1e300;
    int count = -1;
};

Figures measure(const Text& pattern, const Text& text) {
    Figures best;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        auto subject = std::make_shared<const std::u16string>(textToUtf16(text));
        best.convert = std::min(best.convert, millisecondsSince(start));

        RegexFailure failure;
        start = Clock::now();
        const auto engine = RegexEngine::compile(pattern, {}, {}, failure);
        const auto matches = engine->execute(subject, {}, failure);
        best.match = std::min(best.match, millisecondsSince(start));

        正则表达式类 regex;
        start = Clock::now();
        const bool ok = regex.创建(pattern, text, false, true, true, false);
        best.create = std::min(best.create, millisecondsSince(start));
        best.count = ok ? regex.取匹配数量() : -1;
        if (!ok || !matches || matches->count() != best.count) {
            std::fprintf(stderr, "failed: %s\n", regex.lastFailure().message.c_str());
        }
    }
    return best;
}

// The longest time from a stop request to the end of 创建, over requests made 10, 60, ... ms
// into the run.
double worstStopLatency(const Text& pattern, const Text& text) {
    double worst = 0;
    for (int delay = 10; delay <= 260; delay += 50) {
        std::stop_source source;
        正则表达式类 regex;
        regex.setStopToken(source.get_token());
        Clock::time_point requested;
        std::thread worker([&] { regex.创建(pattern, text, false, true, true, false); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        requested = Clock::now();
        source.request_stop();
        worker.join();
        worst = std::max(worst, millisecondsSince(requested));
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    const Text text = makeText(megabytes == 0 ? 10 : megabytes);
    std::printf("text: %zu bytes, %zu UTF-16 units\n", text.size(), textToUtf16(text).size());
    std::printf("%-16s %10s %12s %12s %14s\n", "pattern", "matches", "convert ms", "match ms",
                "创建 ms");
    for (const char* pattern : {"\\w+", "(\\d+)-(\\d+)", "a(.*?)b", "\\w+@\\w+\\.com"}) {
        const Figures f = measure(Text(pattern), text);
        std::printf("%-16s %10d %12.1f %12.1f %12.1f\n", pattern, f.count, f.convert, f.match,
                    f.create);
    }

    std::string lines;
    while (lines.size() < text.size()) {
        lines += "aaaaaaaaaaaaaaaaaaaaaa x\r\n";
    }
    const struct {
        const char* pattern;
        std::string text;
    } hostile[] = {
        {"(a+)+$", lines.substr(0, 2000 * 26)},
        {"(a+)+$", lines},
        {"(a+)+$", std::string(100'000, 'a') + " x"},
        {"(?:.|\\s)*x", text.bytes()},
        {"(\\w+\\s?)*$", text.bytes()},
    };
    std::printf("\n%-16s %10s %16s\n", "stopped pattern", "text", "worst stop ms");
    for (const auto& h : hostile) {
        std::printf("%-16s %10zu %16.1f\n", h.pattern, h.text.size(),
                    worstStopLatency(Text(h.pattern), Text(h.text)));
    }
    return 0;
}
