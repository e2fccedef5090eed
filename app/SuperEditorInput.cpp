// The editor's own handling of keys, clicks and its scroll bar in a block laid out in pieces (see
// WordWrapLayout), where QPlainTextEdit would ask the block's own layout.

#include "SuperEditor.h"

#include <algorithm>
#include <climits>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include "HugeBlockLayout.h"
#include "PlainTextMirror.h"
#include "WordWrapLayout.h"

namespace {

// A window of block's text around offset, not cutting a surrogate pair: [from, from + size).
struct Window {
    int from = 0;
    QString text;
};

Window windowAround(const QTextBlock& block, int offset, int radius) {
    const int length = block.length() - 1;
    Window w;
    w.from = std::max(0, offset - radius);
    const int to = static_cast<int>(std::min<qint64>(qint64{offset} + radius, length));
    w.text =
        HugeBlockLayout::textOf(block.document(), block.position() + w.from, block.position() + to);
    if (w.from > 0 && !w.text.isEmpty() && w.text.front().isLowSurrogate()) {
        w.text.remove(0, 1);
        ++w.from;
    }
    if (to < length && !w.text.isEmpty() && w.text.back().isHighSurrogate()) {
        w.text.chop(1);
    }
    return w;
}

enum class Move {
    CharLeft,
    CharRight,
    WordLeft,
    WordRight,
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    LineStart,
    LineEnd,
    DeleteChar,
    DeleteWordRight,
    DeleteWordLeft,
};

struct KeyMove {
    QKeySequence::StandardKey key;
    Move move;
    bool select;
};

constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToNextChar, Move::CharRight, false},
    {QKeySequence::SelectNextChar, Move::CharRight, true},
    {QKeySequence::MoveToPreviousChar, Move::CharLeft, false},
    {QKeySequence::SelectPreviousChar, Move::CharLeft, true},
    {QKeySequence::MoveToNextWord, Move::WordRight, false},
    {QKeySequence::SelectNextWord, Move::WordRight, true},
    {QKeySequence::MoveToPreviousWord, Move::WordLeft, false},
    {QKeySequence::SelectPreviousWord, Move::WordLeft, true},
    {QKeySequence::MoveToNextLine, Move::LineDown, false},
    {QKeySequence::SelectNextLine, Move::LineDown, true},
    {QKeySequence::MoveToPreviousLine, Move::LineUp, false},
    {QKeySequence::SelectPreviousLine, Move::LineUp, true},
    {QKeySequence::MoveToNextPage, Move::PageDown, false},
    {QKeySequence::SelectNextPage, Move::PageDown, true},
    {QKeySequence::MoveToPreviousPage, Move::PageUp, false},
    {QKeySequence::SelectPreviousPage, Move::PageUp, true},
    {QKeySequence::MoveToStartOfLine, Move::LineStart, false},
    {QKeySequence::SelectStartOfLine, Move::LineStart, true},
    {QKeySequence::MoveToEndOfLine, Move::LineEnd, false},
    {QKeySequence::SelectEndOfLine, Move::LineEnd, true},
    {QKeySequence::Delete, Move::DeleteChar, false},
    {QKeySequence::DeleteEndOfWord, Move::DeleteWordRight, false},
    {QKeySequence::DeleteStartOfWord, Move::DeleteWordLeft, false},
};

}  // namespace

int SuperEditor::step(int position, bool forward, QTextLayout::CursorMode mode) const {
    const QTextBlock block = document()->findBlock(position);
    const int offset = position - block.position();
    const int length = block.length() - 1;
    if (forward && offset >= length) {
        return std::min(position + 1, endPosition());
    }
    if (!forward && offset <= 0) {
        return std::max(position - 1, 0);
    }
    // The block's own layout would analyse the whole block: a layout of a window around the
    // position finds the same boundary, unless it lies at the window's edge.
    for (int radius = 256;; radius *= 4) {
        const Window w = windowAround(block, offset, radius);
        QTextLayout layout(w.text, font());
        const int at = offset - w.from;
        const int found =
            forward ? layout.nextCursorPosition(at, mode) : layout.previousCursorPosition(at, mode);
        const bool edge = forward ? found >= w.text.size() && w.from + w.text.size() < length
                                  : found <= 0 && w.from > 0;
        if (!edge || radius >= length) {
            return block.position() + w.from + found;
        }
    }
}

std::pair<int, int> SuperEditor::wordAt(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const int offset = position - block.position();
    const Window w = windowAround(block, offset, 512);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, w.text);
    const int at = std::clamp(offset - w.from, 0, static_cast<int>(w.text.size()));
    finder.setPosition(at);
    int start = at;
    int end = at;
    if (!finder.isAtBoundary() || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        if (!finder.isAtBoundary()) {
            start = static_cast<int>(finder.toPreviousBoundary());
            finder.setPosition(at);
        }
        const qsizetype next = finder.toNextBoundary();
        end = next < 0 ? static_cast<int>(w.text.size()) : static_cast<int>(next);
    } else if (at > 0) {
        // At a word's end: the word before.
        end = at;
        start = static_cast<int>(finder.toPreviousBoundary());
    }
    start = std::max(start, 0);
    return {block.position() + w.from + start, block.position() + w.from + end};
}

bool SuperEditor::editForKey(QKeyEvent* event) {
    const QTextCursor cursor = textCursor();
    if (isReadOnly() || !WordWrapLayout::isHuge(document()->findBlock(cursor.position()))) {
        return false;
    }
    // A modifier key alone: QPlainTextEdit would ask the block's own layout where the cursor is.
    switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            break;
    }
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    const bool typed = !text.isEmpty() && modifiers == Qt::NoModifier &&
                       std::none_of(text.begin(), text.end(), [](QChar c) {
                           return c.unicode() < 0x20 || c.unicode() == 0x7F;
                       });
    const bool erased = event->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier;
    if (!typed && !erased) {
        return false;
    }
    // QPlainTextEdit would edit through its own cursor and then ask the block's own layout where
    // the cursor is, which has Qt analyse the whole line after every key (a second for 40
    // million characters). A copy of the cursor edits within an edit block instead, where the
    // cursor asks nothing, and the editor's cursor follows the edit as every cursor does.
    const Run run = typed ? Run::Typing : Run::Erasing;
    QTextCursor edit = cursor;
    // A run of typing, or of Backspace, is one undo step, as QPlainTextEdit makes it.
    if (run == run_ && !edit.hasSelection() && edit.position() == runEnd_ &&
        revision_ == runRevision_) {
        edit.joinPreviousEditBlock();
    } else {
        edit.beginEditBlock();
    }
    if (typed) {
        edit.insertText(text);
    } else if (edit.hasSelection()) {
        edit.removeSelectedText();
    } else {
        edit.deletePreviousChar();
    }
    edit.endEditBlock();
    run_ = run;
    runEnd_ = edit.position();
    runRevision_ = revision_;
    return true;
}

bool SuperEditor::moveForKey(QKeyEvent* event) {
    const KeyMove* found = nullptr;
    for (const KeyMove& k : kKeyMoves) {
        if (event->matches(k.key)) {
            found = &k;
            break;
        }
    }
    if (found == nullptr) {
        return false;
    }
    const bool editable = !isReadOnly();
    const Move move = found->move;
    const bool vertical = move == Move::LineUp || move == Move::LineDown || move == Move::PageUp ||
                          move == Move::PageDown;
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    // Within other blocks QPlainTextEdit moves by characters, words and line ends itself.
    if (!vertical && !WordWrapLayout::isHuge(document()->findBlock(position))) {
        return false;
    }
    const QTextCursor::MoveMode mode =
        found->select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const auto remove = [&](int to) {
        if (!editable) {
            return;
        }
        // Within an edit block and through a copy of the cursor, as editForKey edits.
        QTextCursor edit = cursor;
        edit.beginEditBlock();
        if (!edit.hasSelection()) {
            edit.setPosition(to, QTextCursor::KeepAnchor);
        }
        edit.removeSelectedText();
        edit.endEditBlock();
        run_ = Run::None;
    };
    switch (move) {
        case Move::DeleteChar:
            remove(step(position, true, QTextLayout::SkipCharacters));
            return true;
        case Move::DeleteWordRight:
            remove(step(position, true, QTextLayout::SkipWords));
            return true;
        case Move::DeleteWordLeft:
            remove(step(position, false, QTextLayout::SkipWords));
            return true;
        default:
            break;
    }

    int to = position;
    qreal x = -1;
    if (move == Move::CharLeft || move == Move::CharRight) {
        const bool right = move == Move::CharRight;
        if (!found->select && cursor.hasSelection()) {
            to = right ? cursor.selectionEnd() : cursor.selectionStart();
        } else {
            to = step(position, right, QTextLayout::SkipCharacters);
        }
    } else if (move == Move::WordLeft || move == Move::WordRight) {
        to = step(position, move == Move::WordRight, QTextLayout::SkipWords);
    } else {
        const WordWrapLayout::Line line = layout_->lineFor(position);
        if (!line.valid()) {
            return true;
        }
        if (move == Move::LineStart) {
            to = line.start();
        } else if (move == Move::LineEnd) {
            to = line.end();
            // A wrapped line that ends in a space: before the space, as QPlainTextEdit does.
            const int last = line.line.textStart() + line.line.textLength() - 1;
            if (to < line.block.position() + line.block.length() - 1 && last >= 0 &&
                line.layout->text().at(last).isSpace()) {
                --to;
            }
        } else {
            x = cursor.verticalMovementX();
            if (x < 0) {
                x = line.line.cursorToX(position - line.layoutPosition);
            }
            const bool down = move == Move::LineDown || move == Move::PageDown;
            const int steps = move == Move::LineUp || move == Move::LineDown ? 1 : linesShown();
            // The cursor keeps its row in the view when it moves by pages.
            const int row = lineNumberOf(position) - verticalScrollBar()->value();
            WordWrapLayout::Line next = line;
            for (int i = 0; i < steps; ++i) {
                const WordWrapLayout::Line further = down ? lineAfter(next) : lineBefore(next);
                if (!further.valid()) {
                    break;
                }
                next = further;
            }
            if (next.start() == line.start()) {
                return true;  // no line above the first or below the last
            }
            to = next.layoutPosition + next.line.xToCursor(x);
            if (steps > 1) {
                setTopLine(lineNumberOf(to) - row);
            }
        }
    }
    cursor.setPosition(std::clamp(to, 0, endPosition()), mode);
    if (x >= 0) {
        cursor.setVerticalMovementX(static_cast<int>(x));
    }
    setTextCursor(cursor);
    reveal(cursor.position());
    return true;
}

void SuperEditor::mousePressEvent(QMouseEvent* event) {
    if (!hasHugeBlocks() ||
        (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    const int position = positionAt(event->position().toPoint());
    QTextCursor cursor = textCursor();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!isReadOnly() && clipboard->supportsSelection()) {
            cursor.setPosition(position);
            cursor.insertText(clipboard->text(QClipboard::Selection));
            setTextCursor(cursor);
        }
        event->accept();
        return;
    }
    cursor.setPosition(position, event->modifiers().testFlag(Qt::ShiftModifier)
                                     ? QTextCursor::KeepAnchor
                                     : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    selecting_ = true;
    event->accept();
}

void SuperEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    QPoint point = event->position().toPoint();
    // Dragged past the top or the bottom: the view follows a line at a time.
    if (point.y() < 0) {
        setTopLine(verticalScrollBar()->value() - 1);
        point.setY(0);
    } else if (point.y() >= viewport()->height()) {
        setTopLine(verticalScrollBar()->value() + 1);
        point.setY(viewport()->height() - 1);
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(positionAt(point), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    event->accept();
}

void SuperEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (!selecting_) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && textCursor().hasSelection()) {
        clipboard->setText(plainTextForm(textCursor().selectedText()), QClipboard::Selection);
    }
    event->accept();
}

void SuperEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!hasHugeBlocks() || event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    const auto [start, end] = wordAt(positionAt(event->position().toPoint()));
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    event->accept();
}

bool SuperEditor::eventFilter(QObject* watched, QEvent* event) {
    // A caret blink asks the block's own layout where the caret is, which has Qt analyse a huge
    // line whole after every edit (a second for 40 million characters). The caret is painted
    // steady in such a line anyway.
    if (watched == textControl_ && event->type() == QEvent::Timer && hasHugeBlocks() &&
        WordWrapLayout::isHuge(document()->findBlock(textCursor().position()))) {
        return true;
    }
    // A click beside the scroll bar's handle: QPlainTextEdit would move a copy of the cursor a
    // page through the blocks' own layouts, which a huge block does not use, and scroll to
    // where that ends. A page of lines instead.
    QScrollBar* bar = verticalScrollBar();
    if (watched == bar && event->type() == QEvent::MouseButtonPress && hasHugeBlocks()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QStyle::SubControl part = bar->style()->hitTestComplexControl(
            QStyle::CC_ScrollBar, &option, press->position().toPoint(), bar);
        const bool absolute =
            bar->style()->styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition, &option, bar) !=
            0;
        if (press->button() == Qt::LeftButton && !absolute &&
            (part == QStyle::SC_ScrollBarAddPage || part == QStyle::SC_ScrollBarSubPage)) {
            const int step = std::max(1, linesShown() - 1);
            setTopLine(bar->value() + (part == QStyle::SC_ScrollBarAddPage ? step : -step));
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}
