#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include <QString>

class MatchCollection;
class ReplacementTemplate;
class SubjectPositions;

// The source editor's text with every match of a run replaced, in the editor's own form: what
// lies between the matches, and the texts that "$&", "$`", "$'" and the groups stand for, are
// copied from the editor's text itself (characters that the code page lacks included), so that
// the result can become the editor's text without losing any of it. Line breaks are LF.
struct Replacement {
    enum class Status {
        Done,
        Cancelled,  // the stop token was triggered
        TooLong,    // the result would exceed the limit given
    };

    Status status = Status::Done;
    QString text;  // meaningful when Done
    // Per match, in match order: where its replacement begins and ends in text.
    std::vector<std::uint32_t> inserted;
    // Per match, in match order: where it began and ended in the source text.
    std::vector<std::uint32_t> replaced;

    int count() const { return static_cast<int>(inserted.size() / 2); }
    // Where a position of the source text stands in text: moved along outside the matches, at
    // the start of its match's replacement inside one.
    qsizetype mapPosition(qsizetype sourcePosition) const;
};

// The one edit that turns the source text (of sourceLength units) into replacement's text: it
// spans from the first match's start to the last match's end, so that what lies before and after
// stays as it is. REQUIRES: replacement is Done and was made from that text.
struct SourceEdit {
    qsizetype position = 0;
    qsizetype removed = 0;
    QString text;
};
SourceEdit sourceEdit(const Replacement& replacement, qsizetype sourceLength);

// The largest result replaceMatches makes by default, in UTF-16 units.
constexpr qsizetype kMaxReplacementLength = qsizetype{1} << 28;

// Replaces the matches of matches, found in the subject made from editorText
// (utf16ThroughCodePage with CR LF line breaks), by replacement's expansion for each. positions
// maps that subject to editorText (SubjectPositions::Source::EditorText). Looks at stop every
// few thousand matches. Any thread.
Replacement replaceMatches(const QString& editorText, const SubjectPositions& positions,
                           const MatchCollection& matches, const ReplacementTemplate& replacement,
                           const std::stop_token& stop,
                           qsizetype maxLength = kMaxReplacementLength);
