// The snippet generator over a random source text, pattern and case option, and replaceMany over
// random pairs. The snippet for a pattern must be the snippet for a plain pattern with only the
// quoted pattern argument changed, whatever the pattern holds (placeholder names, markers, quotes,
// line breaks); replaceMany must be replaceText applied pair by pair. Input: flags and numbers
// from the end of the data, then ten pair texts, the pattern and the source from the front.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "CodePage.h"
#include "FuzzCheck.h"
#include "ReferenceTextOps.h"
#include "SnippetGenerator.h"

namespace {

void checkSnippet(const Text& source, const Text& pattern, bool caseSensitive) {
    static const std::string marker = utf8ToText("#引号").bytes();
    static const std::string sourcePlaceholder = utf8ToText("<被搜索的文本>").bytes();
    const auto call = [&] {
        return "generateSnippet(" + quoted(source.view()) + ", " + quoted(pattern.view()) + ", " +
               (caseSensitive ? "case-sensitive" : "ignore case") + ")";
    };
    const GeneratedSnippet got = generateSnippet(source, pattern, caseSensitive);

    const bool quote = reference::findText(pattern.bytes(), "\"", std::nullopt, false) != -1;
    expectTrue(got.quoteFound == quote, [&] { return call() + ": quoteFound"; });
    expectEqual(
        got.pattern.view(),
        reference::replaceText(pattern.bytes(), "\"", marker, std::nullopt, std::nullopt, true),
        [&] { return call() + ": pattern"; });

    // A plain pattern with the same outcome of the quote step: the same template, options and
    // quote flag.
    const Text plain(quote ? "\"" : "x");
    const std::string plainArgument = quote ? "\"" + marker + "\"" : std::string("\"x\"");
    std::string expected = generateSnippet(source, plain, caseSensitive).code.bytes();
    const std::size_t at = expected.find(plainArgument);
    expectTrue(at != std::string::npos && expected.find(plainArgument, at + 1) == std::string::npos,
               [&] { return call() + ": one pattern argument in " + quoted(expected); });
    const bool multiLine = reference::findText(source.bytes(), "\r\n", std::nullopt, false) != -1;
    expectTrue((expected.find(sourcePlaceholder) == std::string::npos) == multiLine,
               [&] { return call() + ": template for a source of one line or more"; });

    expected.replace(at, plainArgument.size(), "\"" + got.pattern.bytes() + "\"");
    expectEqual(got.code.view(), expected, [&] { return call() + ": code"; });
}

void checkReplaceMany(const Text& text, const std::array<Text, 10>& pairs, std::optional<int> count,
                      std::optional<int> start, bool caseSensitive) {
    std::string expected = text.bytes();
    for (std::size_t k = 0; k < pairs.size(); k += 2) {
        // A start of 0 stands for 1, like an omitted one.
        expected = reference::replaceText(expected, pairs[k].bytes(), pairs[k + 1].bytes(),
                                          start == 0 ? std::nullopt : start, count, caseSensitive);
    }
    const Text got =
        replaceMany(text, count, start, caseSensitive, pairs[0], pairs[1], pairs[2], pairs[3],
                    pairs[4], pairs[5], pairs[6], pairs[7], pairs[8], pairs[9]);
    expectEqual(got.view(), expected, [&] {
        std::string args = quoted(text.view()) + ", " + shown(count) + ", " + shown(start) + ", " +
                           (caseSensitive ? "case-sensitive" : "ignore case");
        for (const Text& t : pairs) {
            args += ", " + quoted(t.view());
        }
        return "replaceMany(" + args + ")";
    });
}

// A count or start: mostly small, sometimes an extreme, sometimes omitted.
std::optional<int> consumeNumber(FuzzedDataProvider& in) {
    const auto kind = in.ConsumeIntegral<std::uint8_t>();
    const int small = in.ConsumeIntegralInRange(-2, 12);
    switch (kind % 8) {
        case 0:
        case 1:
            return std::nullopt;
        case 2:
            return INT_MIN;
        case 3:
            return INT_MAX;
        default:
            return small;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto flags = in.ConsumeIntegral<std::uint8_t>();
    const std::optional<int> count = consumeNumber(in);
    const std::optional<int> start = consumeNumber(in);
    std::array<Text, 10> pairs;
    for (Text& t : pairs) {
        t = Text(in.ConsumeRandomLengthString(12));
    }
    const Text pattern(in.ConsumeRandomLengthString(96));
    const Text source(in.ConsumeRemainingBytesAsString());

    checkSnippet(source, pattern, (flags & 1) != 0);
    checkReplaceMany(source, pairs, count, start, (flags & 2) != 0);
    return 0;
}
