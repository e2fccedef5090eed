#pragma once

#include <chrono>

class NavigationView;

// Source navigation: "前找" and "后找" in the source editor, and the actions of the results
// table: jump to a row's match, copy a row's match text, go to a row by its number.
// User-interface thread only; the view must outlive the handler.
class NavigationHandler {
public:
    explicit NavigationHandler(NavigationView& view) : view_(view) {}

    // "前找": selects the nearest occurrence of the search text that lies wholly before the
    // source editor's selection start; with none, moves the caret one position back. Focuses the
    // source editor.
    void findBefore();
    // "后找": selects the next occurrence of the search text from the caret, or from one past
    // the selection start when something is selected; with none the selection stays. Puts the
    // search editor's caret at its end and focuses the source editor.
    void findAfter();

    // A row was activated: shows the source page, focuses the source editor and selects the
    // row's match there. While the editor holds what the run searched, that is the match the run
    // found; otherwise it is the n-th occurrence of the row's text for row number n, counted
    // overlapping, as findFrom finds them one after another (wrapping after the last, when a
    // pass that finds nothing selects nothing). Between passes it handles pending events; a
    // newer activation or a close of the window ends it without a selection.
    void jumpToRow();
    // Right click: copies the current row's match text and confirms it.
    void copyRow();
    // A key went down in the results table (virtual-key code; 1 Ctrl + 2 Shift + 4 Alt). Ctrl+F
    // asks for a row number and selects that row.
    void keyDown(int keyCode, int shiftState);

    // Pending events are handled after the first pass of a jump's search and then at least this
    // often.
    static constexpr std::chrono::milliseconds kEventInterval{10};

private:
    bool jumpToRecordedMatch(int row);
    void jumpToOccurrence(int generation);

    NavigationView& view_;
    int jumpGeneration_ = 0;  // counts activations; a running jump stops when it changes
};
