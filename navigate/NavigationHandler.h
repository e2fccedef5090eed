#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

#include "EditorPositions.h"

class NavigationView;

// Source navigation: "前找" and "后找" in the source editor, and the actions of the results
// table: jump to a row's match, copy a row's match text, go to a row by its number.
// User-interface thread only; the view must outlive the handler.
class NavigationHandler {
public:
    explicit NavigationHandler(NavigationView& view) : view_(view) {}

    // Both compare the search text as its editor holds it with the source text as its editor holds
    // it, unit by unit (characters the code page lacks included), so an occurrence always starts
    // on a whole character; the selection's start is then brought into view.
    //
    // "前找": selects the nearest occurrence of the search text that lies wholly before the
    // source editor's selection start; with none, moves the caret one character back. Focuses the
    // source editor.
    void findBefore();
    // "后找": selects the next occurrence of the search text from the caret, or from one past
    // the selection start when something is selected; with none the selection stays. Puts the
    // search editor's caret at its end and focuses the source editor.
    void findAfter();

    // A row was activated (double click, Enter): shows the source page, focuses the source editor
    // and selects the row's match there, with its start in view. While the editor holds what the
    // run searched, or an edit left the match itself alone, that is the match the run found;
    // otherwise it is the n-th occurrence of the row's text for row number n, counted overlapping
    // and wrapping after the last (when a pass that finds nothing selects nothing), in the source
    // text as the run searched it. While it searches it handles pending events, at least every
    // kEventInterval; an activation meanwhile does not start another search but makes the one
    // under way start over for the row then current, as does a change of the source text or of
    // the current row. A close of the window ends it without a selection.
    void jumpToRow();
    // Right click: copies the current row's match text and confirms it, showing at most 20 lines
    // of at most 200 characters of it, with "……" where it is cut.
    void copyRow();
    // Asks for a row number and selects that row (the results table's Ctrl+F); any number below 1
    // leaves no row selected, and a number above the row count says so and changes nothing.
    void goToRow();

    // While a jump searches, pending events are handled at least this often.
    static constexpr std::chrono::milliseconds kEventInterval{10};

private:
    enum class JumpEnd { Done, StartOver, WindowGone };
    // The source text as the run searches it, with the map back to editor positions, read from
    // the editor's text at revision in pieces on the user-interface thread between events (what
    // SourceSubject makes in one pass on a worker).
    struct SourceReading {
        std::uint64_t revision = 0;
        QString editorText;  // until read whole
        qsizetype read = 0;  // units of editorText read so far
        bool complete = false;
        std::u16string text;
        SubjectPositions positions;
    };

    bool jumpToRecordedMatch(int row);
    JumpEnd jumpToOccurrence(int generation);
    // Reads one more piece of the source text into subject_, starting afresh when the editor's
    // content has changed; true once subject_ holds all of it.
    bool readSourceSubject();

    NavigationView& view_;
    int jumpGeneration_ = 0;  // counts activations
    bool jumping_ = false;    // a jump is under way (events it handles may activate a row again)
    std::optional<SourceReading> subject_;
};
