/*
 * Drives the selection from the mouse with a small state machine. press sets mode_ to Selecting,
 * MaybeDragging or Lines, and doubleClick sets it to Words. move extends the selection according
 * to the mode, or starts a drag. release resets the mode to None and publishes the selection.
 * firstStart_ and firstEnd_ hold the word or line selected first, so later extensions keep it
 * whole. Two QBasicTimers drive edge auto-scrolling and the triple-click window.
 */
#include "EditorMouse.h"

#include <algorithm>
#include <tuple>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "TextDocument.h"
#include "TextEditor.h"
#include "TextSteps.h"

namespace {

// The most units a selection puts on the X11 selection (a whole huge line would be a copy of
// hundreds of megabytes on every click).
constexpr int kMaxSelectionClipboard = 1 << 24;

}  // namespace

EditorMouse::EditorMouse(TextEditor& editor) : QObject(&editor), editor_(editor) {}

bool EditorMouse::press(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int at = editor_.positionAt(point);
    // A middle click is taken even when there is no X11 selection or the editor is read-only; in
    // that case it does nothing.
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection() && !editor_.isReadOnly()) {
            const QString text = clipboard->text(QClipboard::Selection);
            editor_.setCursorPosition(at);
            if (!text.isEmpty()) {
                editor_.insertPlainText(text);
            }
        }
        return true;
    }
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    pressPoint_ = point;
    TextDocument& document = editor_.document();
    // A press within the double-click interval and near the double click's point is a triple
    // click, and it selects the whole line.
    if (tripleClick_.isActive() &&
        (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        const int line = document.lineOf(at);
        firstStart_ = document.lineStart(line);
        // One past the line end takes in the line break; the clamp keeps the end within the text.
        firstEnd_ = std::min(document.length(), document.lineEnd(line) + 1);
        mode_ = Mode::Lines;
        editor_.setSelection(firstStart_, firstEnd_);
        return true;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // A plain press inside the selection may start a drag, so the selection stays until move or
    // release decides.
    if (!shift && editor_.hasSelection() && at >= editor_.selectionStart() &&
        at < editor_.selectionEnd()) {
        mode_ = Mode::MaybeDragging;
        return true;
    }
    mode_ = Mode::Selecting;
    editor_.setSelection(shift ? editor_.anchor() : at, at);
    return true;
}

bool EditorMouse::doubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint point = event->position().toPoint();
    std::tie(firstStart_, firstEnd_) =
        TextSteps::wordAt(editor_.document(), editor_.positionAt(point));
    mode_ = Mode::Words;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickPoint_ = point;
    editor_.setSelection(firstStart_, firstEnd_);
    return true;
}

void EditorMouse::extendTo(const QPoint& point) {
    const int at = editor_.positionAt(point);
    if (mode_ == Mode::Selecting) {
        editor_.setSelection(editor_.anchor(), at);
        return;
    }
    int from = at;
    int to = at;
    if (mode_ == Mode::Words) {
        std::tie(from, to) = TextSteps::wordAt(editor_.document(), at);
    } else {
        const TextDocument& document = editor_.document();
        const int line = document.lineOf(at);
        from = document.lineStart(line);
        to = std::min(document.length(), document.lineEnd(line) + 1);
    }
    // If the pointer is before the first unit, the selection runs backward from that unit's end so
    // the unit stays whole. For example, with a first word [10,15), a drag into the word [0,5)
    // gives anchor 15 and caret 0. A drag back inside the first word gives [10,15), thanks to the
    // max.
    if (at < firstStart_) {
        editor_.setSelection(firstEnd_, from);
    } else {
        editor_.setSelection(firstStart_, std::max(to, firstEnd_));
    }
}

bool EditorMouse::move(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (!event->buttons().testFlag(Qt::LeftButton) || mode_ == Mode::None) {
        return false;
    }
    if (mode_ == Mode::MaybeDragging) {
        if ((point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            startDrag();
        }
        return true;
    }
    lastPoint_ = point;
    // While the pointer is beyond the viewport's top or bottom, the timer keeps scrolling every 50
    // ms, even if the pointer rests.
    if (point.y() < 0 || point.y() >= editor_.viewport()->height()) {
        if (!autoScroll_.isActive()) {
            autoScroll_.start(50, this);
        }
    } else {
        autoScroll_.stop();
    }
    extendTo(point);
    return true;
}

void EditorMouse::timerEvent(QTimerEvent* event) {
    if (event->timerId() == autoScroll_.timerId()) {
        autoScrollStep();
    }
}

void EditorMouse::autoScrollStep() {
    if (mode_ == Mode::None || mode_ == Mode::MaybeDragging) {
        autoScroll_.stop();
        return;
    }
    const int y = lastPoint_.y();
    const int height = editor_.viewport()->height();
    // The distance past the edge sets the speed: y = -35 gives 4 lines up, and the speed caps at
    // 20 lines from 190 pixels out.
    const int distance = y < 0 ? -y : y - height + 1;
    const int lines = std::clamp(distance / 10 + 1, 1, 20);
    editor_.scrollByLines(y < 0 ? -lines : lines);
    // The clamped point lies on the viewport, so the selection reaches the line just scrolled in.
    extendTo(QPoint(lastPoint_.x(), std::clamp(y, 0, height - 1)));
}

bool EditorMouse::release(QMouseEvent* event) {
    autoScroll_.stop();
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    // A press in the selection that never became a drag puts the caret where the button is
    // released.
    if (mode_ == Mode::MaybeDragging) {
        editor_.setCursorPosition(editor_.positionAt(event->position().toPoint()));
    }
    mode_ = Mode::None;
    QClipboard* clipboard = QApplication::clipboard();
    if (editor_.hasSelection() && clipboard->supportsSelection() &&
        editor_.selectionEnd() - editor_.selectionStart() <= kMaxSelectionClipboard) {
        clipboard->setText(editor_.selectedText(), QClipboard::Selection);
    }
    return true;
}

void EditorMouse::startDrag() {
    mode_ = Mode::None;
    auto* data = new QMimeData;
    data->setText(editor_.selectedText());
    auto* drag = new QDrag(&editor_);
    drag->setMimeData(data);
    draggedFrom_ = editor_.selectionStart();
    draggedTo_ = editor_.selectionEnd();
    const bool readOnly = editor_.isReadOnly();
    // A read-only editor offers only a copy. QDrag::exec blocks until the drop ends.
    const Qt::DropAction action =
        drag->exec(readOnly ? Qt::CopyAction : Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // draggedFrom_ is -1 here if forgetDragged ran during the drop, and then nothing is removed.
    if (action == Qt::MoveAction && draggedFrom_ >= 0 && !readOnly) {
        // Dropped elsewhere: the text moved out.
        editor_.document().breakMerge();
        editor_.document().replace(draggedFrom_, draggedTo_ - draggedFrom_, QString());
    }
    forgetDragged();
}
