/*
 * Answers source navigation's requests from the main window. The editors are 超级编辑框2 and 超级编辑框3,
 * rows and their recorded matches come from ResultsModel and are selected through 超级列表框1's
 * selection model, and messages, input and the clipboard go through UserDialogs.
 * processPendingEvents hands the event loop to the frame and reports whether the window survived
 * it.
 */
#include "NavigationWindowView.h"

#include <algorithm>
#include <cmath>

#include <QPointer>
#include <QTabWidget>
#include <QTableView>

#include "EditorControl.h"
#include "Frame.h"
#include "MainControls.h"
#include "ResultsModel.h"
#include "UserDialogs.h"

EditorView& NavigationWindowView::sourceEditor() {
    return *c_.超级编辑框2;
}

EditorView& NavigationWindowView::searchEditor() {
    return *c_.超级编辑框3;
}

void NavigationWindowView::showSourcePage() {
    // A focused table that is hidden passes the focus on as Tab does, moving its current row to
    // the next one: the row jumped from must stay current.
    if (c_.超级列表框1->hasFocus()) {
        c_.超级列表框1->clearFocus();
    }
    c_.选择夹1->setCurrentIndex(kSourcePage);
}

void NavigationWindowView::focusSourceEditor() {
    c_.超级编辑框2->setFocus();
}

void NavigationWindowView::revealSourceSelection() {
    EditorControl* editor = c_.超级编辑框2;
    const int position = editor->selectionStart();
    // Visual lines, wrapped lines included.
    const int line = editor->visualLineOf(position);
    // Lines that fit the viewport: 300 pixels at a spacing of 15 give 20. Divisor and result are
    // both at least 1, so a zero spacing or a tiny viewport still gives a usable count.
    const int visible = std::max(
        1, editor->viewport()->height() / std::max(1, editor->fontMetrics().lineSpacing()));
    // Context needs at least 12 visible lines (4 × kContextLines); with fewer, the line may sit at
    // the very edge.
    const int context = visible >= 4 * kContextLines ? kContextLines : 0;
    const int top = editor->topLine();
    if (line < top + context || line > top + visible - 1 - context) {
        editor->setTopLine(line - context);
    }
}

int NavigationWindowView::currentRow() const {
    // The first selected row counts, not the current index; with nothing selected the result is
    // -1.
    const QModelIndexList rows = c_.超级列表框1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void NavigationWindowView::setCurrentRow(int row) {
    QItemSelectionModel* selection = c_.超级列表框1->selectionModel();
    // A negative row clears the selection; a row past the end changes nothing.
    if (row < 0) {
        selection->clear();
        return;
    }
    if (row >= results_.rowCount()) {
        return;
    }
    selection->setCurrentIndex(results_.index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString NavigationWindowView::cellText(int row, int column) const {
    return results_.cellText(row, column);
}

void NavigationWindowView::makeRowVisible(int row) {
    if (row >= 0 && row < results_.rowCount()) {
        c_.超级列表框1->scrollTo(results_.index(row, 0), QAbstractItemView::EnsureVisible);
    }
}

std::optional<EditorRange> NavigationWindowView::recordedMatch(int row) const {
    const std::optional<SpanFollower::Range> range = results_.editorRange(row);
    if (!range) {
        return std::nullopt;
    }
    return EditorRange{range->start, range->count};
}

void NavigationWindowView::showMessage(const QString& text, MessageIcon icon) {
    dialogs_.message(text, icon);
}

std::optional<QString> NavigationWindowView::inputText(const QString& title, const QString& prompt,
                                                       const QString& initial) {
    return dialogs_.inputText(title, prompt, initial);
}

void NavigationWindowView::setClipboardText(const QString& text) {
    dialogs_.setClipboardText(text);
}

bool NavigationWindowView::processPendingEvents() {
    // The events may close the window and so delete this view: after them, look only at the
    // guard.
    const QPointer<QWidget> window(&window_);
    frame_.processPendingEvents();
    return window && window->isVisible();
}
