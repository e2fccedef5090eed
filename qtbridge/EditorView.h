#pragma once

#include <cstdint>

#include <QString>

#include "Text.h"

// What the handlers use of a multi-line text editor, in editor positions (EditorPositions.h).
// The selection is a range [start, end) with start <= end; with nothing selected, start == end is
// the caret. The editor remembers the last values written to selectionStart and selectedCount
// (both 0 at first); the user's own selecting does not change them. User-interface thread only.
class EditorView {
public:
    virtual ~EditorView() = default;

    // The whole content, every line break as CR LF. Converts the whole document.
    virtual Text text() const = 0;
    // The whole content as the editor holds it, one UTF-16 unit per position: every line break as
    // LF, a character outside the Basic Multilingual Plane as its two surrogates. Shares the
    // editor's copy: constant time.
    virtual QString plainText() const = 0;
    // Replaces the whole content; CR LF, lone CR and lone LF become line breaks.
    virtual void setText(const Text& text) = 0;

    // The smaller end of the current selection.
    virtual int selectionStart() const = 0;
    // Remembers max(v, 0), then selects from it the remembered selectedCount characters, or the
    // whole text when that is -1. A range that reaches beyond the end is cut there.
    virtual void setSelectionStart(int v) = 0;
    // end - start of the current selection.
    virtual int selectedCount() const = 0;
    // Remembers max(v, -1), then selects v characters from the remembered selectionStart, or the
    // whole text when v is -1, cut at the end.
    virtual void setSelectedCount(int v) = 0;
    // The selected part, line breaks as CR LF. Converts only the selection.
    virtual Text selectedText() const = 0;

    // The count characters from start on, line breaks as CR LF, cut at the end of the text; empty
    // when start is outside the text.
    virtual Text textAt(int start, int count) const = 0;

    // Position of the first occurrence of needle that begins at or after start, searching
    // forwards by characters; -1 when there is none and for an empty needle. A line break in the
    // needle (CR LF, CR or LF) matches a line break of the text. With wholeWord, the characters
    // next to the occurrence must not be letters, digits or '_'.
    virtual int findInEditor(const Text& needle, int start = 0, bool caseSensitive = true,
                             bool wholeWord = false) const = 0;

    // A position beyond the end of the text: never smaller than the number of positions, nor
    // than the byte length of text(). Constant time; not the exact byte length.
    virtual int editorTextLength() const = 0;

    // Changes whenever the content changes (not the selection); equal values mean the content is
    // the same as when the first was read.
    virtual std::uint64_t contentRevision() const = 0;
};
