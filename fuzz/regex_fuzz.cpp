// The regex class over a random pattern, subject text and options: no crash, every call returns
// (libFuzzer's -timeout bounds each input), and the results agree with each other: the outcome
// with the failure reason, the matches with the subject, each reported byte position with the
// match's character position, out-of-range numbers with the empty text. Input: options and
// numbers from the end of the data, then the pattern, a replacement and the subject from the front.

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "CodePage.h"
#include "FuzzCheck.h"
#include "ReferenceTextOps.h"
#include "RegexClass.h"
#include "TextOps.h"

namespace {

using Kind = RegexFailure::Kind;

// Requests a stop on source after delay, unless destroyed first.
class Watchdog {
public:
    Watchdog(std::stop_source source, std::chrono::microseconds delay)
        : thread_([source, delay](std::stop_token own) mutable {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              wake.wait_for(lock, own, delay, [] { return false; });
              if (!own.stop_requested()) {
                  source.request_stop();
              }
          }) {}

private:
    std::jthread thread_;
};

enum class StopMode { None, Before, During };

StopMode stopMode(std::uint8_t byte) {
    switch (byte % 8) {
        case 0:
            return StopMode::Before;
        case 1:
            return StopMode::During;
        default:
            return StopMode::None;
    }
}

// Pieces a pattern or a subject is built from when the input asks for it: each input byte picks
// one, so that nested quantifiers, groups, assertions, back references, the quote marker and
// double-byte characters meet far more often than in random bytes, where the engine (not
// instrumented for coverage) gives libFuzzer no guidance.
constexpr std::string_view kPatternPieces[] = {
    "a",    "b",       "x",         "\xD6\xD0", "(",       ")",         "(?:",
    "(?=",  "(?!",     "(?<=",      "(?<!",     "*",       "+",         "?",
    "*?",   "+?",      "{2}",       "{1,3}",    "{2,}",    "|",         "^",
    "$",    ".",       "[ab]",      "[^a]",     "\\d",     "\\w",       "\\s",
    "\\b",  "\\B",     "\\1",       "\\2",      "\\K",     "(?R)",      "(?1)",
    "(?>",  "\\n",     "\\r",       "\\R",      "\\X",     "\\G",       "\\z",
    "(?i)", "(?m)",    "(*ACCEPT)", "(*SKIP)",  "(*FAIL)", "(*NO_JIT)", "#\xD2\xFD\xBA\xC5",
    "\"",   "\\u4e2d", "\\p{L}",    "\xA3\xB1", "\x80",
};
constexpr std::string_view kSubjectPieces[] = {
    "a", "a", "a", "b", "x", " ", "\r\n", "\n", "\r", "\xD6\xD0", "\x80", "1", "@", ".", "\"", "A",
};

template <std::size_t N>
std::string fromPieces(std::string_view bytes, const std::string_view (&pieces)[N]) {
    std::string out;
    for (const char c : bytes) {
        out += pieces[static_cast<unsigned char>(c) % N];
    }
    return out;
}

std::optional<bool> option(std::uint8_t bits, int index) {
    return (bits >> (2 * index) & 1) != 0 ? std::optional<bool>((bits >> (2 * index + 1) & 1) != 0)
                                          : std::nullopt;
}

struct Input {
    Text pattern;
    Text subject;
    Text replacement;
    std::optional<bool> caseSensitive, multiline, global, replaceQuotes;
    StopMode stop = StopMode::None;
    std::chrono::microseconds stopDelay{0};  // for StopMode::During
    int number = 0;  // one more match and sub-match number to try, anywhere in int's range
};

std::string describe(const Input& in) {
    const auto flag = [](std::optional<bool> b) {
        return b ? std::string(*b ? "true" : "false") : std::string("omitted");
    };
    return "创建(" + quoted(in.pattern.view()) + ", " + quoted(in.subject.view()) + ", " +
           flag(in.caseSensitive) + ", " + flag(in.multiline) + ", " + flag(in.global) + ", " +
           flag(in.replaceQuotes) + ")";
}

// Where the failure leaves the instance: no collection, zero counts, empty texts.
void checkFailed(const 正则表达式类& regex, const Input& in) {
    expectTrue(regex.lastFailure().kind != Kind::None,
               [&] { return describe(in) + " failed with a reason"; });
    expectTrue(regex.matches() == nullptr, [&] { return describe(in) + " failed: no matches"; });
    expectEqual(regex.取匹配数量(), 0, [&] { return describe(in) + " failed: 取匹配数量"; });
    expectEqual(regex.取子匹配数量(), 0, [&] { return describe(in) + " failed: 取子匹配数量"; });
    expectTrue(regex.取匹配文本(1).empty() && regex.取子匹配文本(1, 1).empty() &&
                   regex.替换(Text("x")).empty(),
               [&] { return describe(in) + " failed: empty texts"; });
}

// The text of group g of match i (0-based), and the byte position the class reports for it.
void checkSpan(const 正则表达式类& regex, const Input& in, int i, int g) {
    const MatchCollection& matches = *regex.matches();
    const std::u16string& units = *matches.subject();
    int position = -2;
    const Text text =
        g == 0 ? regex.取匹配文本(i + 1, &position) : regex.取子匹配文本(i + 1, g, &position);
    const auto what = [&] {
        return describe(in) + ": match " + std::to_string(i + 1) + " group " + std::to_string(g);
    };
    if (!matches.isSet(i, g)) {
        expectTrue(text.empty() && position == -1, what);
        return;
    }
    const std::uint32_t start = matches.start(i, g);
    const std::uint32_t end = matches.end(i, g);
    expectTrue(start <= end && end <= units.size(), what);
    expectEqual(text.view(),
                utf16ToText(std::u16string_view(units).substr(start, end - start)).view(), what);
    if (text.empty()) {
        expectEqual(position, -1, what);
        return;
    }
    // The bytes before the position decode to exactly the units before the match.
    expectTrue(position >= 0 && position < textLength(in.subject), what);
    expectEqual(static_cast<std::int64_t>(textToUtf16(leftText(in.subject, position)).size()),
                start, [&] { return what() + ": byte position " + std::to_string(position); });
}

void checkSucceeded(const 正则表达式类& regex, const Input& in) {
    const auto what = [&] { return describe(in); };
    expectTrue(regex.lastFailure().kind == Kind::None && regex.matches() != nullptr, what);
    const MatchCollection& matches = *regex.matches();
    expectTrue(*matches.subject() == textToUtf16(in.subject), what);
    const int count = regex.取匹配数量();
    expectTrue(count >= 0 && (in.global.value_or(true) || count <= 1), what);
    expectEqual(regex.取子匹配数量(), count > 0 ? matches.groupCount() : 0, what);

    // Left to right, not overlapping, and never two empty matches at one place.
    std::int64_t previousEnd = -1;
    bool previousEmpty = false;
    for (int i = 0; i < count; ++i) {
        const std::int64_t start = matches.start(i, 0);
        expectTrue(
            matches.isSet(i, 0) && start >= previousEnd && (!previousEmpty || start > previousEnd),
            [&] { return describe(in) + ": order of match " + std::to_string(i + 1); });
        previousEnd = matches.end(i, 0);
        previousEmpty = previousEnd == start;
    }
    constexpr int kMatchesChecked = 64;
    constexpr int kGroupsChecked = 8;
    for (int i = 0; i < count && i < kMatchesChecked; ++i) {
        for (int g = 0; g <= matches.groupCount() && g <= kGroupsChecked; ++g) {
            checkSpan(regex, in, i, g);
        }
    }

    // Each match replaced by itself gives the subject back.
    expectEqual(regex.替换(Text("$&")).view(), utf16ToText(*matches.subject()).view(),
                [&] { return describe(in) + ": 替换(\"$&\")"; });
    regex.替换(in.replacement);
}

void checkOutOfRange(const 正则表达式类& regex, const Input& in) {
    const int count = regex.取匹配数量();
    const int groups = regex.matches() ? regex.matches()->groupCount() : 0;
    const int numbers[] = {INT_MIN, -1, 0, count + 1, INT_MAX, in.number};
    for (const int n : numbers) {
        const auto what = [&] { return describe(in) + ": number " + std::to_string(n); };
        int position = -2;
        if (n < 1 || n > count) {
            expectTrue(regex.取匹配文本(n, &position).empty() && position == -1, what);
            expectTrue(regex.取子匹配文本(n, 1, &position).empty() && position == -1, what);
        }
        if (n < 1 || n > groups) {
            expectTrue(regex.取子匹配文本(1, n, &position).empty() && position == -1, what);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    Input in;
    const auto options = provider.ConsumeIntegral<std::uint8_t>();
    in.caseSensitive = option(options, 0);
    in.multiline = option(options, 1);
    in.global = option(options, 2);
    in.replaceQuotes = option(options, 3);
    const auto mode = provider.ConsumeIntegral<std::uint8_t>();
    in.stop = stopMode(mode);
    // Up to 2 ms: most inputs take less, so the stop lands anywhere in the work, or after it.
    in.stopDelay = std::chrono::microseconds(8 * provider.ConsumeIntegral<std::uint8_t>());
    in.number = provider.ConsumeIntegral<int>();
    std::string pattern = provider.ConsumeRandomLengthString(64);
    in.replacement = Text(provider.ConsumeRandomLengthString(16));
    std::string subject = provider.ConsumeRemainingBytesAsString();
    in.pattern = Text((mode & 0x08) != 0 ? fromPieces(pattern, kPatternPieces) : pattern);
    in.subject = Text((mode & 0x10) != 0 ? fromPieces(subject, kSubjectPieces) : subject);

    正则表达式类 regex;
    std::stop_source stop;
    regex.setStopToken(stop.get_token());
    if (in.stop == StopMode::Before) {
        stop.request_stop();
    }
    bool ok = false;
    {
        std::optional<Watchdog> watchdog;
        if (in.stop == StopMode::During) {
            watchdog.emplace(stop, in.stopDelay);
        }
        ok = regex.创建(in.pattern, in.subject, in.caseSensitive, in.multiline, in.global,
                        in.replaceQuotes);
    }

    const Text expectedPattern =
        in.replaceQuotes.value_or(false)
            ? Text(reference::replaceText(in.pattern.bytes(), utf8ToText("#引号").bytes(), "\"",
                                          std::nullopt, std::nullopt, true))
            : in.pattern;
    expectEqual(regex.取正则文本().view(), expectedPattern.view(),
                [&] { return describe(in) + ": 取正则文本"; });
    if (in.stop == StopMode::Before) {
        expectTrue(!ok && regex.lastFailure().kind == Kind::Cancelled,
                   [&] { return describe(in) + " after a stop request gives up"; });
    }
    if (ok) {
        checkSucceeded(regex, in);
    } else {
        checkFailed(regex, in);
    }
    checkOutOfRange(regex, in);

    // A copy reads the same collection.
    const 正则表达式类 copy(regex);
    expectTrue(copy.取匹配数量() == regex.取匹配数量() && copy.取匹配文本(1) == regex.取匹配文本(1),
               [&] { return describe(in) + ": copy"; });
    return 0;
}
