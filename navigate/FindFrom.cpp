#include "FindFrom.h"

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
    const std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start) - 1;
    if (from >= text.size()) {
        return -1;
    }
    const std::size_t at = ignoreCase ? folded(text.view()).find(folded(needle.view()), from)
                                      : text.view().find(needle.view(), from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}
