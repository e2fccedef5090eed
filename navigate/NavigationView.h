#pragma once

#include <optional>

#include <QString>

#include "MessageIcon.h"

class EditorView;

// A range of editor positions: count positions from start on.
struct EditorRange {
    int start = 0;
    int count = 0;
};

// What source navigation needs of the window: the source and search editors, the results table
// and the dialogs. User-interface thread only.
class NavigationView {
public:
    virtual ~NavigationView() = default;

    virtual EditorView& sourceEditor() = 0;  // 超级编辑框2
    virtual EditorView& searchEditor() = 0;  // 超级编辑框3
    virtual void showSourcePage() = 0;
    virtual void focusSourceEditor() = 0;
    // Scrolls the source editor so that the start of its selection is in view, with a few lines
    // of context above it when the editor is tall enough.
    virtual void revealSourceSelection() = 0;

    // The current row of the results table (several rows may be selected), else the first
    // selected row, or -1 when there is neither.
    virtual int currentRow() const = 0;
    // row below 0: no row is selected or current. An existing row: it becomes the only selected
    // row and the current one. A row that does not exist: nothing changes.
    virtual void setCurrentRow(int row) = 0;
    // The whole text of a cell; empty when the row or the column does not exist. Column 0 holds
    // the match number, column 1 the match text, with line breaks as CR LF.
    virtual QString cellText(int row, int column) const = 0;
    // The number of rows of the results table.
    virtual int rowCount() const = 0;
    // Scrolls the table so that the row is entirely visible; nothing for a row that does not
    // exist.
    virtual void makeRowVisible(int row) = 0;
    // Where the run found row's match, in positions of the source editor, moved by the edits made
    // since the run read the text; nullopt for a row that does not exist or whose match an edit
    // touched.
    virtual std::optional<EditorRange> recordedMatch(int row) const = 0;

    // Modal: returns when the box has been dismissed.
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
    // The input box of UserDialogs: the entered text on OK, nullopt on Cancel.
    virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                             const QString& initial) = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // Handles the events waiting for the user-interface thread (clicks, repaints, edits, a close
    // of the window), without waiting for new ones. False when the window has been closed
    // meanwhile: the caller must then return at once, touching neither the view nor anything the
    // window owns.
    virtual bool processPendingEvents() = 0;
};
