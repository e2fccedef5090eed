/*
 * Searches bytes with memmem, over case-folded copies when ignoreCase is set, and maps the hit
 * back to a 1-based position in the original text.
 */
#include "FindFrom.h"

#include <string.h>

#include <algorithm>
#include <string>

namespace {

std::string folded(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return out;
}

}  // namespace

int findFrom(const Text& text, const Text& needle, int start, bool ignoreCase) {
    if (text.empty() || needle.empty()) {
        return -1;
    }
    // Converts the 1-based start to a 0-based index: start 5 gives index 4, and start 1 or below
    // gives 0.
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (from >= text.size()) {
        return -1;
    }
    const std::string foldedText = ignoreCase ? folded(text.view()) : std::string();
    const std::string foldedNeedle = ignoreCase ? folded(needle.view()) : std::string();
    const std::string_view haystack = ignoreCase ? std::string_view(foldedText) : text.view();
    const std::string_view n = ignoreCase ? std::string_view(foldedNeedle) : needle.view();
    // glibc's memmem is linear in the text (two-way), whatever the needle.
    const void* hit = memmem(haystack.data() + from, haystack.size() - from, n.data(), n.size());
    // The pointer difference is the 0-based index of the hit; adding 1 makes it 1-based, so a hit
    // at index 4 returns 5.
    return hit == nullptr ? -1
                          : static_cast<int>(static_cast<const char*>(hit) - haystack.data()) + 1;
}
