#include "Replacement.h"

#include <algorithm>
#include <string_view>

#include "EditorPositions.h"
#include "MatchCollection.h"
#include "ReplacementTemplate.h"
#include "TextQt.h"

namespace {

constexpr int kStopCheckEvery = 4096;

// Match i as ReplacementTemplate::expand reads it, in the editor's text.
struct EditorMatch {
    std::u16string_view editor;
    SubjectPositions::Walker& groups;
    const MatchCollection& matches;
    int i;
    int start;  // of the whole match, in editor positions
    int end;

    std::u16string_view group(int g) const {
        if (g == 0) {
            return editor.substr(static_cast<std::size_t>(start),
                                 static_cast<std::size_t>(end - start));
        }
        if (!matches.isSet(i, g) || matches.start(i, g) == matches.end(i, g)) {
            return {};
        }
        const int s = groups.editorStart(matches.start(i, g));
        const int e = groups.editorEnd(matches.end(i, g));
        return editor.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    }
    std::u16string_view before() const { return editor.substr(0, static_cast<std::size_t>(start)); }
    std::u16string_view after() const { return editor.substr(static_cast<std::size_t>(end)); }
};

// The result as it grows: a QString sized ahead, written through its data pointer, since a
// QString::append per part (three or more parts a match) costs several times the copy itself.
class Output {
public:
    Output(QString& text, qsizetype capacity, qsizetype maxLength)
        : text_(text), maxLength_(maxLength) {
        text_.resize(std::min(capacity, maxLength_));
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }

    // False, leaving the text as it was, when it would exceed the maximum length.
    bool append(std::u16string_view part) {
        const auto n = static_cast<qsizetype>(part.size());
        if (length_ + n > text_.size()) {
            if (length_ + n > maxLength_) {
                return false;
            }
            text_.resize(std::min(maxLength_, std::max(2 * text_.size(), length_ + n)));
            data_ = reinterpret_cast<char16_t*>(text_.data());
        }
        std::copy(part.begin(), part.end(), data_ + length_);
        length_ += n;
        return true;
    }

    qsizetype length() const { return length_; }
    void finish() { text_.resize(length_); }

private:
    QString& text_;
    qsizetype maxLength_;
    char16_t* data_ = nullptr;
    qsizetype length_ = 0;
};

}  // namespace

Replacement replaceMatches(const QString& editorText, const SubjectPositions& positions,
                           const MatchCollection& matches, const ReplacementTemplate& replacement,
                           const std::stop_token& stop, qsizetype maxLength) {
    Replacement result;
    const std::u16string_view editor = utf16View(editorText);
    const int count = matches.count();
    result.inserted.reserve(2 * static_cast<std::size_t>(count));
    result.replaced.reserve(2 * static_cast<std::size_t>(count));
    Output out(result.text, editorText.size() + editorText.size() / 8, maxLength);
    bool tooLong = false;
    const auto append = [&](std::u16string_view part) { tooLong = tooLong || !out.append(part); };

    SubjectPositions::Walker walker(positions);
    SubjectPositions::Walker groups(positions);
    int copied = 0;  // editor positions before this are in out
    for (int i = 0; i < count; ++i) {
        if (i % kStopCheckEvery == 0 && stop.stop_requested()) {
            return {Replacement::Status::Cancelled};
        }
        // The CR and the LF of one line break are one editor position: a match of either
        // begins no earlier than the previous match ended.
        const std::uint32_t s = matches.start(i, 0);
        const std::uint32_t e = matches.end(i, 0);
        const int start = std::max(walker.editorStart(s), copied);
        const int end = e == s ? start : std::max(walker.editorEnd(e), start);
        append(editor.substr(static_cast<std::size_t>(copied),
                             static_cast<std::size_t>(start - copied)));
        const auto insertedAt = static_cast<std::uint32_t>(out.length());
        replacement.expand(EditorMatch{editor, groups, matches, i, start, end}, append);
        if (tooLong) {
            return {Replacement::Status::TooLong};
        }
        result.inserted.push_back(insertedAt);
        result.inserted.push_back(static_cast<std::uint32_t>(out.length()));
        result.replaced.push_back(static_cast<std::uint32_t>(start));
        result.replaced.push_back(static_cast<std::uint32_t>(end));
        copied = end;
    }
    append(editor.substr(static_cast<std::size_t>(copied)));
    if (tooLong) {
        return {Replacement::Status::TooLong};
    }
    out.finish();
    return result;
}

SourceEdit sourceEdit(const Replacement& replacement, qsizetype sourceLength) {
    if (replacement.inserted.empty()) {
        return {};
    }
    // Before the first replacement and after the last one, the result is the source's text.
    const qsizetype start = replacement.inserted.front();
    const qsizetype resultEnd = replacement.inserted.back();
    const qsizetype after = replacement.text.size() - resultEnd;
    return {start, sourceLength - after - start, replacement.text.mid(start, resultEnd - start)};
}

qsizetype Replacement::mapPosition(qsizetype sourcePosition) const {
    // The last match that starts at or before the position.
    int lo = 0;
    int hi = count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (replaced[2 * static_cast<std::size_t>(mid)] <= sourcePosition) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 0) {
        return sourcePosition;
    }
    const auto i = 2 * static_cast<std::size_t>(lo - 1);
    if (sourcePosition < replaced[i + 1]) {
        return inserted[i];
    }
    return sourcePosition - replaced[i + 1] + inserted[i + 1];
}
