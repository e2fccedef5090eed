// The TextEditor's mouse events (handed to its EditorMouse), drops, and the context menu.

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>

#include "EditorMouse.h"
#include "LayoutCache.h"
#include "TextDocument.h"
#include "TextEditor.h"

namespace {

QString menuText(const char* text, QKeySequence::StandardKey key) {
    // The caption comes from Qt's own translation context, so it matches Qt's translated menus;
    // the platform's shortcut text follows after a tab, and a key with no shortcut leaves the
    // caption bare.
    QString caption = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence sequence(key);
    if (!sequence.isEmpty()) {
        caption += QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
    }
    return caption;
}

}  // namespace

void TextEditor::mousePressEvent(QMouseEvent* event) {
    // EditorMouse returns false for an event it does not take; ignoring it passes it to the parent
    // widget.
    if (!mouse_->press(event)) {
        event->ignore();
    }
}

void TextEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!mouse_->doubleClick(event)) {
        event->ignore();
    }
}

void TextEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!mouse_->move(event)) {
        event->ignore();
    }
}

void TextEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouse_->release(event)) {
        event->ignore();
    }
}

void TextEditor::wheelEvent(QWheelEvent* event) {
    QAbstractScrollArea::wheelEvent(event);
}

// Dragging text.

void TextEditor::dragEnterEvent(QDragEnterEvent* event) {
    // Only text dropped on an editable editor is taken; dropPosition_ makes the next paint show a
    // drop caret there.
    if (readOnly_ || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropPosition_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void TextEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (readOnly_ || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    dropPosition_ = positionAt(event->position().toPoint());
    // Dropping the editor's own dragged text inside the range it came from (both ends included) is
    // refused, while the drop caret still follows the pointer.
    const bool inside = event->source() == this && dropPosition_ >= mouse_->draggedFrom() &&
                        dropPosition_ <= mouse_->draggedTo();
    if (inside) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
    viewport()->update();
}

void TextEditor::dragLeaveEvent(QDragLeaveEvent* event) {
    // Clears the drop caret once the drag leaves.
    dropPosition_ = -1;
    viewport()->update();
    event->accept();
}

void TextEditor::dropEvent(QDropEvent* event) {
    dropPosition_ = -1;
    const int at = positionAt(event->position().toPoint());
    const QString text = event->mimeData()->text();
    if (readOnly_ || text.isEmpty()) {
        event->ignore();
        return;
    }
    // Moving its own text becomes a removal of the source plus an insertion, grouped as one undo
    // step between merge breaks.
    const bool moveHere = event->source() == this && event->dropAction() == Qt::MoveAction &&
                          mouse_->draggedFrom() >= 0;
    document_->breakMerge();
    document_->beginEditGroup();
    int insertAt = at;
    if (moveHere) {
        if (at >= mouse_->draggedFrom() && at <= mouse_->draggedTo()) {
            document_->endEditGroup();
            event->ignore();
            return;
        }
        document_->replace(mouse_->draggedFrom(), mouse_->draggedTo() - mouse_->draggedFrom(),
                           QString());
        // Removing the source before the drop point shifts that point left: text dragged from 10
        // to 15 and dropped at 30 is inserted at 25.
        if (at > mouse_->draggedFrom()) {
            insertAt -= mouse_->draggedTo() - mouse_->draggedFrom();
        }
        mouse_->forgetDragged();  // moved here: nothing is left to remove
        // The drop is reported as a copy, so the drag's source removes nothing more; the move is
        // already done here.
        event->setDropAction(Qt::CopyAction);
    }
    const int end = document_->replace(insertAt, 0, text);
    document_->endEditGroup();
    document_->breakMerge();
    // The dropped text ends up selected, and the editor takes the focus.
    setSelectionInternal(insertAt, end, false);
    event->accept();
    setFocus();
}

// The context menu.

QMenu* TextEditor::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    QAction* a = menu->addAction(menuText("&Undo", QKeySequence::Undo), this, &TextEditor::undo);
    // Every enabled state is computed once, when the menu is built, from the state at that moment.
    a->setEnabled(!readOnly_ && document_->isUndoAvailable());
    a = menu->addAction(menuText("&Redo", QKeySequence::Redo), this, &TextEditor::redo);
    a->setEnabled(!readOnly_ && document_->isRedoAvailable());
    menu->addSeparator();
    a = menu->addAction(menuText("Cu&t", QKeySequence::Cut), this, &TextEditor::cut);
    a->setEnabled(!readOnly_ && hasSelection());
    a = menu->addAction(menuText("&Copy", QKeySequence::Copy), this, &TextEditor::copy);
    a->setEnabled(hasSelection());
    a = menu->addAction(menuText("&Paste", QKeySequence::Paste), this, &TextEditor::paste);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    a->setEnabled(!readOnly_ && data != nullptr && data->hasText());
    // Delete has no standard shortcut, so its caption is bare; it removes the selection without
    // touching the clipboard.
    a = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this, [this] {
        if (hasSelection() && !readOnly_) {
            document_->breakMerge();
            replaceRange(selectionStart(), selectionEnd(), QString(),
                         TextDocument::EditKind::Plain);
        }
    });
    a->setEnabled(!readOnly_ && hasSelection());
    menu->addSeparator();
    a = menu->addAction(menuText("Select All", QKeySequence::SelectAll), this,
                        &TextEditor::selectAll);
    a->setEnabled(document_->length() > 0);
    return menu;
}

void TextEditor::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu deletes itself once closed, and popup() returns at once without waiting for a
    // choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
