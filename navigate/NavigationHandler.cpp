#include "NavigationHandler.h"

#include <cstdint>

#include "EditorPositions.h"
#include "EditorView.h"
#include "FindFrom.h"
#include "NavigationView.h"
#include "TextOps.h"
#include "TextQt.h"

namespace {

constexpr int kKeyF = 70;
constexpr int kCtrlAlone = 1;
constexpr int kNumberColumn = 0;
constexpr int kMatchColumn = 1;

}  // namespace

void NavigationHandler::findBefore() {
    view_.showSourcePage();
    EditorView& source = view_.sourceEditor();
    const int s = source.selectionStart();
    source.setSelectionStart(0);
    source.setSelectedCount(s);
    // Everything before the old selection start. An occurrence must lie wholly inside it, so
    // one that ends right at the selection is found too; only these bytes need converting.
    const Text before = source.selectedText();
    const Text needle = view_.searchEditor().text();
    const int f = findTextBackward(before, needle, textLength(before) + 1, false);
    if (f == -1) {
        source.setSelectionStart(s - 1);
        source.setSelectedCount(0);
    } else {
        source.setSelectionStart(charCount(leftText(before, f - 1)));
        source.setSelectedCount(charCount(textToBytes(needle)));
    }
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
    const int p = source.findInEditor(search.text(), from);
    if (p != -1) {
        source.setSelectionStart(p);
        search.setSelectionStart(search.editorTextLength());
        source.setSelectedCount(search.selectionStart());
    }
    view_.focusSourceEditor();
}

void NavigationHandler::jumpToRow() {
    const int generation = ++jumpGeneration_;
    if (!jumpToRecordedMatch(view_.currentRow())) {
        jumpToOccurrence(generation);
    }
}

bool NavigationHandler::jumpToRecordedMatch(int row) {
    const std::optional<EditorRange> match = view_.recordedMatch(row);
    if (!match) {
        return false;
    }
    EditorView& source = view_.sourceEditor();
    if (source.textAt(match->start, match->count) != toText(view_.cellText(row, kMatchColumn))) {
        return false;
    }
    view_.showSourcePage();
    view_.focusSourceEditor();
    source.setSelectionStart(match->start);
    source.setSelectedCount(match->count);
    return true;
}

void NavigationHandler::jumpToOccurrence(int generation) {
    using Clock = std::chrono::steady_clock;
    EditorView& source = view_.sourceEditor();
    const int n = textToInt(toText(view_.cellText(view_.currentRow(), kNumberColumn)));
    Text text;
    std::uint64_t textRevision = 0;
    if (n > 0) {
        text = source.text();
        textRevision = source.contentRevision();
    }
    Text needle = toText(view_.cellText(view_.currentRow(), kMatchColumn));

    // Each pass searches from one byte after the previous hit; a pass that finds nothing starts
    // the next one from the first byte again. So while text and needle stay the same, the passes
    // repeat in a cycle that ends with the pass that finds nothing: once one such cycle has been
    // seen whole, the whole cycles among the remaining passes are skipped, which keeps the search
    // linear in the text however high the row number is.
    int p = 0;
    std::int64_t cycleStart = 0;  // the pass after which the search last began afresh; -1: unknown
    Clock::time_point eventsDue = Clock::now();
    for (std::int64_t pass = 1; pass <= n; ++pass) {
        p = findFrom(text, needle, p + 1, false);
        if (p == -1) {
            if (cycleStart >= 0) {
                const std::int64_t cycle = pass - cycleStart;
                pass += (n - pass) / cycle * cycle;
            }
            cycleStart = pass;
        }
        if (Clock::now() < eventsDue) {
            continue;
        }
        if (!view_.processPendingEvents()) {
            return;  // the window is gone, and this handler with it
        }
        if (generation != jumpGeneration_) {
            return;  // a newer activation has taken over
        }
        eventsDue = Clock::now() + kEventInterval;
        // The events may have changed the current row or the source text: read them again.
        Text current = toText(view_.cellText(view_.currentRow(), kMatchColumn));
        if (current != needle) {
            needle = std::move(current);
            cycleStart = -1;
        }
        if (source.contentRevision() != textRevision) {
            text = source.text();
            textRevision = source.contentRevision();
            cycleStart = -1;
        }
    }

    view_.showSourcePage();
    view_.focusSourceEditor();
    if (p != -1) {
        source.setSelectionStart(charCount(leftText(text, p - 1)));
        source.setSelectedCount(
            charCount(toText(view_.cellText(view_.currentRow(), kMatchColumn))));
    }
}

void NavigationHandler::copyRow() {
    view_.setClipboardText(view_.cellText(view_.currentRow(), kMatchColumn));
    view_.showMessage(
        view_.cellText(view_.currentRow(), kMatchColumn) + QStringLiteral("\r\n已复制到剪切版"),
        MessageIcon::Information);
}

void NavigationHandler::keyDown(int keyCode, int shiftState) {
    if (keyCode != kKeyF || shiftState != kCtrlAlone) {
        return;
    }
    const QString title = QStringLiteral("跳转第几个");
    const std::optional<QString> answer = view_.inputText(title, title, QStringLiteral("1"));
    const int row = textToInt(toText(answer.value_or(QString()))) - 1;
    view_.setCurrentRow(row);
    view_.makeRowVisible(row);
}
