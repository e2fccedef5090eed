// The TextEditor's mouse: selecting, the X11 selection, dragging text, and the context menu.

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>

#include "LayoutCache.h"
#include "TextDocument.h"
#include "TextEditor.h"
#include "TextSteps.h"

namespace {

// The most units a selection puts on the X11 selection (a whole huge line would be a copy of
// hundreds of megabytes on every click).
constexpr int kMaxSelectionClipboard = 1 << 24;

QString menuText(const char* text, QKeySequence::StandardKey key) {
    QString caption = QCoreApplication::translate("QWidgetTextControl", text);
    const QKeySequence sequence(key);
    if (!sequence.isEmpty()) {
        caption += QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
    }
    return caption;
}

}  // namespace

void TextEditor::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection() && !readOnly_) {
            const QString text = clipboard->text(QClipboard::Selection);
            setSelectionInternal(positionAt(point), positionAt(point), false);
            if (!text.isEmpty()) {
                insertPlainText(text);
            }
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int at = positionAt(point);
    pressPoint_ = point;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (tripleClick_.isActive() &&
        (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        const int line = document_->lineOf(at);
        selectAnchorStart_ = document_->lineStart(line);
        selectAnchorEnd_ = std::min(document_->length(), document_->lineEnd(line) + 1);
        drag_ = Drag::Lines;
        document_->breakMerge();
        setSelectionInternal(selectAnchorStart_, selectAnchorEnd_, false);
        return;
    }
    if (!shift && hasSelection() && at >= selectionStart() && at < selectionEnd()) {
        drag_ = Drag::MaybeDragging;
        return;
    }
    drag_ = Drag::Selecting;
    document_->breakMerge();
    setSelectionInternal(shift ? anchor_ : at, at, false);
}

void TextEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const auto [start, end] = TextSteps::wordAt(*document_, positionAt(point));
    selectAnchorStart_ = start;
    selectAnchorEnd_ = end;
    drag_ = Drag::Words;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickPoint_ = point;
    document_->breakMerge();
    setSelectionInternal(start, end, false);
}

void TextEditor::extendDragTo(const QPoint& point) {
    const int at = positionAt(point);
    switch (drag_) {
        case Drag::Selecting:
            setSelectionInternal(anchor_, at, false);
            break;
        case Drag::Words:
        case Drag::Lines: {
            int from = at;
            int to = at;
            if (drag_ == Drag::Words) {
                std::tie(from, to) = TextSteps::wordAt(*document_, at);
            } else {
                const int line = document_->lineOf(at);
                from = document_->lineStart(line);
                to = std::min(document_->length(), document_->lineEnd(line) + 1);
            }
            if (at < selectAnchorStart_) {
                setSelectionInternal(selectAnchorEnd_, from, false);
            } else {
                setSelectionInternal(selectAnchorStart_, std::max(to, selectAnchorEnd_), false);
            }
            break;
        }
        default:
            break;
    }
}

void TextEditor::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    if (drag_ == Drag::MaybeDragging) {
        if ((point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag();
        }
        return;
    }
    if (drag_ == Drag::None) {
        return;
    }
    lastMouse_ = point;
    if (point.y() < 0 || point.y() >= viewport()->height()) {
        if (!autoScroll_.isActive()) {
            autoScroll_.start(50, this);
        }
    } else {
        autoScroll_.stop();
    }
    extendDragTo(point);
}

void TextEditor::autoScrollStep() {
    if (drag_ == Drag::None || drag_ == Drag::MaybeDragging) {
        autoScroll_.stop();
        return;
    }
    const int y = lastMouse_.y();
    const int height = viewport()->height();
    const int distance = y < 0 ? -y : y - height + 1;
    const int lines = std::clamp(distance / 10 + 1, 1, 20);
    scrollByLines(y < 0 ? -lines : lines);
    extendDragTo(QPoint(lastMouse_.x(), std::clamp(y, 0, height - 1)));
}

void TextEditor::mouseReleaseEvent(QMouseEvent* event) {
    autoScroll_.stop();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (drag_ == Drag::MaybeDragging) {
        const int at = positionAt(event->position().toPoint());
        document_->breakMerge();
        setSelectionInternal(at, at, false);
    }
    drag_ = Drag::None;
    QClipboard* clipboard = QApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection() &&
        selectionEnd() - selectionStart() <= kMaxSelectionClipboard) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TextEditor::wheelEvent(QWheelEvent* event) {
    QAbstractScrollArea::wheelEvent(event);
}

// Dragging text.

void TextEditor::startDrag() {
    drag_ = Drag::None;
    const int from = selectionStart();
    const int to = selectionEnd();
    auto* data = new QMimeData;
    data->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    draggedFrom_ = from;
    draggedTo_ = to;
    const Qt::DropAction action =
        drag->exec(readOnly_ ? Qt::CopyAction : Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (action == Qt::MoveAction && draggedFrom_ >= 0 && !readOnly_) {
        // Dropped elsewhere: the text moved out.
        document_->replace(draggedFrom_, draggedTo_ - draggedFrom_, QString());
    }
    draggedFrom_ = -1;
    draggedTo_ = -1;
}

void TextEditor::dragEnterEvent(QDragEnterEvent* event) {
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
    const bool inside =
        event->source() == this && dropPosition_ >= draggedFrom_ && dropPosition_ <= draggedTo_;
    if (inside) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
    viewport()->update();
}

void TextEditor::dragLeaveEvent(QDragLeaveEvent* event) {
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
    const bool moveHere =
        event->source() == this && event->dropAction() == Qt::MoveAction && draggedFrom_ >= 0;
    document_->breakMerge();
    document_->beginEditGroup();
    int insertAt = at;
    if (moveHere) {
        if (at >= draggedFrom_ && at <= draggedTo_) {
            document_->endEditGroup();
            event->ignore();
            return;
        }
        document_->replace(draggedFrom_, draggedTo_ - draggedFrom_, QString());
        if (at > draggedFrom_) {
            insertAt -= draggedTo_ - draggedFrom_;
        }
        draggedFrom_ = -1;  // moved here: nothing is left to remove
        event->setDropAction(Qt::CopyAction);
    }
    const int end = document_->replace(insertAt, 0, text);
    document_->endEditGroup();
    document_->breakMerge();
    setSelectionInternal(insertAt, end, false);
    event->accept();
    setFocus();
}

// The context menu.

QMenu* TextEditor::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    QAction* a = menu->addAction(menuText("&Undo", QKeySequence::Undo), this, &TextEditor::undo);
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
