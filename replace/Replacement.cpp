#include "Replacement.h"

#include <algorithm>
#include <string_view>

#include "EditorPositions.h"
#include "MatchCollection.h"
#include "ReplacementTemplate.h"

namespace {

constexpr int kStopCheckEvery = 4096;

// Match i as ReplacementTemplate::expand reads it, in the editor's text.
struct EditorMatch {
    std::u16string_view editor;
    const SubjectPositions& positions;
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
        const int s = positions.editorStart(matches.start(i, g));
        const int e = positions.editorEnd(matches.end(i, g));
        return editor.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    }
    std::u16string_view before() const { return editor.substr(0, static_cast<std::size_t>(start)); }
    std::u16string_view after() const { return editor.substr(static_cast<std::size_t>(end)); }
};

}  // namespace

Replacement replaceMatches(const QString& editorText, const SubjectPositions& positions,
                           const MatchCollection& matches, const ReplacementTemplate& replacement,
                           const std::stop_token& stop, qsizetype maxLength) {
    Replacement result;
    const std::u16string_view editor(reinterpret_cast<const char16_t*>(editorText.utf16()),
                                     static_cast<std::size_t>(editorText.size()));
    const int count = matches.count();
    result.inserted.reserve(2 * static_cast<std::size_t>(count));
    QString& out = result.text;
    out.reserve(std::min(maxLength, editorText.size() + editorText.size() / 8));
    bool tooLong = false;
    const auto append = [&](std::u16string_view part) {
        if (tooLong || out.size() + static_cast<qsizetype>(part.size()) > maxLength) {
            tooLong = true;
            return;
        }
        out.append(QStringView(part.data(), static_cast<qsizetype>(part.size())));
    };

    int copied = 0;  // editor positions before this are in out
    for (int i = 0; i < count; ++i) {
        if (i % kStopCheckEvery == 0 && stop.stop_requested()) {
            return {Replacement::Status::Cancelled};
        }
        // The CR and the LF of one line break are one editor position: a match of either
        // begins no earlier than the previous match ended.
        const std::uint32_t s = matches.start(i, 0);
        const std::uint32_t e = matches.end(i, 0);
        const int start = std::max(positions.editorStart(s), copied);
        const int end = e == s ? start : std::max(positions.editorEnd(e), start);
        append(editor.substr(static_cast<std::size_t>(copied),
                             static_cast<std::size_t>(start - copied)));
        const auto insertedAt = static_cast<std::uint32_t>(out.size());
        replacement.expand(EditorMatch{editor, positions, matches, i, start, end}, append);
        if (tooLong) {
            return {Replacement::Status::TooLong};
        }
        result.inserted.push_back(insertedAt);
        result.inserted.push_back(static_cast<std::uint32_t>(out.size()));
        copied = end;
    }
    append(editor.substr(static_cast<std::size_t>(copied)));
    if (tooLong) {
        return {Replacement::Status::TooLong};
    }
    return result;
}
