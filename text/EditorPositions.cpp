#include "EditorPositions.h"

#include <algorithm>

namespace {

int countPositions(std::string_view bytes) {
    const std::size_t n = bytes.size();
    int count = static_cast<int>(n);
    for (std::size_t i = 0; i + 1 < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 || b == '\r') {
            --count;
            i += 2;
        } else {
            ++i;
        }
    }
    return count;
}

}  // namespace

int charCount(const Text& text) {
    return countPositions(text.view());
}

int charCount(const Bytes& bytes) {
    return countPositions(bytes.view());
}

SubjectPositions::SubjectPositions(std::u16string_view text, Source source) {
    if (source == Source::EditorText) {
        appendEditorText(text);
        return;
    }
    const std::size_t n = text.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            breaks_.push_back(static_cast<std::uint32_t>(i));
            ++i;
        }
    }
}

void SubjectPositions::appendEditorText(std::u16string_view text) {
    const std::size_t n = text.size();
    std::uint32_t offset = end_;  // in the subject
    for (std::size_t i = 0; i < n && !ended_; ++i, ++offset) {
        const char16_t c = text[i];
        if (c > u'\r' && (c < 0xD800 || c > 0xDBFF)) {
            continue;  // most units: one offset, one position
        }
        if (c == 0) {
            ended_ = true;  // the subject ends before it
            break;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;  // CR LF stays two units, as in the subject
            ++offset;
        } else if (c == u'\n' || c == u'\r') {
            breaks_.push_back(offset);
            ++offset;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            pairs_.push_back(offset);
            ++i;
        }
    }
    end_ = offset;
}

namespace {

// How many of the ascending values are below limit.
int countBelow(const std::vector<std::uint32_t>& values, std::int64_t limit) {
    return static_cast<int>(
        std::lower_bound(values.begin(), values.end(), limit,
                         [](std::uint32_t v, std::int64_t l) { return std::int64_t{v} < l; }) -
        values.begin());
}

}  // namespace

namespace {

// How many of the ascending values are below limit, walking on from hint (the count for an
// earlier limit), which it updates.
int countBelowFrom(const std::vector<std::uint32_t>& values, std::int64_t limit,
                   std::size_t& hint) {
    hint = std::min(hint, values.size());
    if (hint > 0 && std::int64_t{values[hint - 1]} >= limit) {
        hint = static_cast<std::size_t>(countBelow(values, limit));
    }
    while (hint < values.size() && std::int64_t{values[hint]} < limit) {
        ++hint;
    }
    return static_cast<int>(hint);
}

}  // namespace

int SubjectPositions::Walker::editorStart(std::uint32_t offset) {
    return static_cast<int>(offset) - countBelowFrom(p_.breaks_, offset, startBreaks_) +
           countBelowFrom(p_.pairs_, offset, startPairs_);
}

int SubjectPositions::Walker::editorEnd(std::uint32_t offset) {
    return static_cast<int>(offset) -
           countBelowFrom(p_.breaks_, std::int64_t{offset} - 1, endBreaks_) +
           countBelowFrom(p_.pairs_, offset, endPairs_);
}

int SubjectPositions::editorStart(std::uint32_t offset) const {
    // A line break counts one less once its CR lies before offset; a pair one more.
    return static_cast<int>(offset) - countBelow(breaks_, offset) + countBelow(pairs_, offset);
}

int SubjectPositions::editorEnd(std::uint32_t offset) const {
    // ... once its LF does.
    return static_cast<int>(offset) - countBelow(breaks_, std::int64_t{offset} - 1) +
           countBelow(pairs_, offset);
}
