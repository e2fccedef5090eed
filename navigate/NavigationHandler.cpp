#include "NavigationHandler.h"

#include <algorithm>
#include <cstdint>

#include "CodePage.h"
#include "EditorPositions.h"
#include "EditorView.h"
#include "NavigationView.h"
#include "TextOps.h"
#include "TextQt.h"
#include "UnitSearch.h"

namespace {

constexpr int kNumberColumn = 0;
constexpr int kMatchColumn = 1;
// Units a search goes through between two looks at the clock.
constexpr qsizetype kSearchChunk = qsizetype{1} << 20;
// What the copy confirmation shows of a match text.
constexpr int kExcerptLines = 20;
constexpr qsizetype kExcerptLineLength = 200;
const QString kCut = QStringLiteral("……");

// A text as the match run searches it: through the code page, line breaks as CR LF.
std::u16string subjectForm(QStringView s) {
    return utf16ThroughCodePage(utf16View(s), true);
}

// The number of units of the character that ends at position end: two for a surrogate pair,
// else one.
int unitsBefore(const QString& text, int end) {
    return end >= 2 && end <= text.size() && text[end - 1].isLowSurrogate() &&
                   text[end - 2].isHighSurrogate()
               ? 2
               : 1;
}

// At most kExcerptLines lines of at most kExcerptLineLength characters each, with kCut where the
// text is cut; line breaks stay as they are.
QString excerpt(const QString& text) {
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (int line = 1; i < n; ++line) {
        qsizetype end = i;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) {
            ++end;
        }
        qsizetype keep = std::min(end - i, kExcerptLineLength);
        if (keep < end - i && text[i + keep - 1].isHighSurrogate()) {
            --keep;  // never half a character
        }
        out += QStringView(text).mid(i, keep);
        qsizetype after = end;
        if (after < n) {
            after += text[after] == QLatin1Char('\r') && after + 1 < n &&
                             text[after + 1] == QLatin1Char('\n')
                         ? 2
                         : 1;
        }
        const bool more = after < n;
        if (keep < end - i || (line == kExcerptLines && more)) {
            out += kCut;
        }
        if (line == kExcerptLines && more) {
            break;
        }
        out += QStringView(text).mid(end, after - end);
        i = after;
    }
    return out;
}

}  // namespace

void NavigationHandler::findBefore() {
    view_.showSourcePage();
    EditorView& source = view_.sourceEditor();
    const int s = source.selectionStart();
    // The source text and the search text as the editors hold them, so that every character the
    // user typed is looked for as it is and every unit is one position.
    const QString text = source.plainText();
    const QString needle = view_.searchEditor().plainText();
    // An occurrence must lie wholly before the selection start; one ending right there counts. An
    // empty search text is found at the start of a text that is not empty.
    const qsizetype f =
        needle.isEmpty() ? (s > 0 ? 0 : -1) : UnitSearch(needle).findBackward(text, s);
    if (f == -1) {
        source.setSelectionStart(s - unitsBefore(text, s));
        source.setSelectedCount(0);
    } else {
        source.setSelectionStart(static_cast<int>(f));
        source.setSelectedCount(static_cast<int>(needle.size()));
    }
    view_.revealSourceSelection();
    view_.focusSourceEditor();
}

void NavigationHandler::findAfter() {
    view_.showSourcePage();
    EditorView& source = view_.sourceEditor();
    EditorView& search = view_.searchEditor();
    const int s = source.selectionStart();
    // From a bare caret an occurrence right at it counts; from a selection the search goes on
    // one past its start, so that overlapping occurrences come one after another.
    const int from = source.selectedCount() > 0 ? s + 1 : s;
    const QString text = source.plainText();
    const QString needle = search.plainText();
    const qsizetype p = UnitSearch(needle).findForward(text, from, text.size() + 1);
    if (p != -1) {
        source.setSelectionStart(static_cast<int>(p));
        search.setSelectionStart(search.editorTextLength());
        source.setSelectedCount(search.selectionStart());
        view_.revealSourceSelection();
    }
    view_.focusSourceEditor();
}

void NavigationHandler::jumpToRow() {
    ++jumpGeneration_;
    if (jumping_) {
        return;  // the jump under way starts over for this activation
    }
    jumping_ = true;
    for (;;) {
        if (jumpToRecordedMatch(view_.currentRow())) {
            break;
        }
        const JumpEnd end = jumpToOccurrence(jumpGeneration_);
        if (end == JumpEnd::WindowGone) {
            return;  // this handler is gone with the window
        }
        if (end == JumpEnd::Done) {
            break;
        }
    }
    jumping_ = false;
}

bool NavigationHandler::jumpToRecordedMatch(int row) {
    const std::optional<EditorRange> match = view_.recordedMatch(row);
    if (!match) {
        return false;
    }
    EditorView& source = view_.sourceEditor();
    const QString text = source.plainText();
    if (match->start < 0 || match->count < 0 || match->start > text.size() - match->count ||
        subjectForm(QStringView(text).mid(match->start, match->count)) !=
            subjectForm(view_.cellText(row, kMatchColumn))) {
        return false;
    }
    view_.showSourcePage();
    view_.focusSourceEditor();
    source.setSelectionStart(match->start);
    source.setSelectedCount(match->count);
    view_.revealSourceSelection();
    return true;
}

bool NavigationHandler::readSourceSubject() {
    EditorView& source = view_.sourceEditor();
    if (!subject_ || subject_->revision != source.contentRevision()) {
        subject_.reset();  // before the new one is made, so that two never coexist
        subject_.emplace();
        subject_->revision = source.contentRevision();
        subject_->editorText = source.plainText();
    }
    SourceReading& s = *subject_;
    if (s.complete) {
        return true;
    }
    const QStringView editor(s.editorText);
    // One piece, never ending between a CR and its LF nor inside a surrogate pair; the run's text
    // ends before a U+0000.
    qsizetype end = std::min(s.read + kSearchChunk, editor.size());
    if (end < editor.size() &&
        (editor[end - 1].isHighSurrogate() ||
         (editor[end - 1] == QLatin1Char('\r') && editor[end] == QLatin1Char('\n')))) {
        ++end;
    }
    QStringView piece = editor.mid(s.read, end - s.read);
    if (const qsizetype zero = piece.indexOf(QChar(0)); zero >= 0) {
        piece = piece.first(zero);
        end = editor.size();
    }
    s.text += subjectForm(piece);
    s.positions.appendEditorText(utf16View(piece));
    s.read = end;
    if (s.read == editor.size()) {
        s.complete = true;
        s.editorText = QString();
    }
    return s.complete;
}

NavigationHandler::JumpEnd NavigationHandler::jumpToOccurrence(int generation) {
    using Clock = std::chrono::steady_clock;
    EditorView& source = view_.sourceEditor();
    const int row = view_.currentRow();
    const int n = textToInt(toText(view_.cellText(row, kNumberColumn)));
    const QString cell = view_.cellText(row, kMatchColumn);
    // The row's text and the source text in the form the run searched, so that a character the
    // code page lacks is the '?' of the row's text and every hit starts on a whole character.
    const std::u16string needle = subjectForm(cell);
    const std::uint64_t revision = source.contentRevision();
    const UnitSearch search{QStringView(needle)};

    Clock::time_point eventsDue = Clock::now();
    // Handles pending events when they are due. Afterwards the jump goes on only while nothing it
    // depends on has changed.
    const auto handleEvents = [&]() -> std::optional<JumpEnd> {
        if (Clock::now() < eventsDue) {
            return std::nullopt;
        }
        if (!view_.processPendingEvents()) {
            return JumpEnd::WindowGone;
        }
        if (generation != jumpGeneration_ || source.contentRevision() != revision ||
            view_.currentRow() != row || view_.cellText(row, kMatchColumn) != cell) {
            return JumpEnd::StartOver;
        }
        eventsDue = Clock::now() + kEventInterval;
        return std::nullopt;
    };

    // The source text in the run's form, read in pieces between which events are handled.
    if (n > 0) {
        while (!readSourceSubject()) {
            if (const std::optional<JumpEnd> end = handleEvents()) {
                return *end;
            }
        }
    }
    const SourceReading* subject = n > 0 ? &*subject_ : nullptr;
    const QStringView text = subject != nullptr ? QStringView(subject->text) : QStringView();

    // Each pass searches from one unit after the previous hit; a pass that finds nothing starts
    // the next one from the first unit again. So the passes repeat in a cycle that ends with the
    // pass that finds nothing: once one such cycle has been seen whole, the whole cycles among
    // the remaining passes are skipped, which keeps the search linear in the text however high
    // the row number is.
    qsizetype hit = -1;
    std::int64_t cycleStart = 0;  // the pass after which the search last began afresh
    for (std::int64_t pass = 1; pass <= n; ++pass) {
        qsizetype from = hit + 1;
        hit = -1;
        while (from < text.size()) {
            const qsizetype to = std::min(from + kSearchChunk, text.size());
            hit = search.findForward(text, from, to);
            if (hit != -1 || to == text.size()) {
                break;
            }
            from = to;
            if (const std::optional<JumpEnd> end = handleEvents()) {
                return *end;
            }
        }
        if (hit == -1) {
            const std::int64_t cycle = pass - cycleStart;
            pass += (n - pass) / cycle * cycle;
            cycleStart = pass;
        }
        if (const std::optional<JumpEnd> end = handleEvents()) {
            return *end;
        }
    }

    view_.showSourcePage();
    view_.focusSourceEditor();
    if (hit != -1) {
        const int start = subject->positions.editorStart(static_cast<std::uint32_t>(hit));
        const int end =
            subject->positions.editorEnd(static_cast<std::uint32_t>(hit + search.needleSize()));
        source.setSelectionStart(start);
        source.setSelectedCount(end - start);
        view_.revealSourceSelection();
    }
    return JumpEnd::Done;
}

void NavigationHandler::copyRow() {
    view_.setClipboardText(view_.cellText(view_.currentRow(), kMatchColumn));
    view_.showMessage(excerpt(view_.cellText(view_.currentRow(), kMatchColumn)) +
                          QStringLiteral("\r\n已复制到剪切版"),
                      MessageIcon::Information);
}

void NavigationHandler::goToRow() {
    const QString title = QStringLiteral("跳转第几个");
    const std::optional<QString> answer = view_.inputText(title, title, QStringLiteral("1"));
    // textToInt wraps to the whole int range; every row number below 1 stands for no row.
    const std::int64_t number = textToInt(toText(answer.value_or(QString())));
    const int rows = view_.rowCount();
    if (number > rows) {
        // The selection stays as it was, but the user learns why nothing moved.
        view_.showMessage(QStringLiteral("没有第 %1 行，共 %2 行").arg(number).arg(rows),
                          MessageIcon::Information);
        return;
    }
    const int row = number < 1 ? -1 : static_cast<int>(number - 1);
    view_.setCurrentRow(row);
    view_.makeRowVisible(row);
}
