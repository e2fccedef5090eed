/*
 * Lays out the multi-line editors' documents. An ordinary block is laid out whole by layOut
 * through wrapLines. A huge block gets a HugeBlockLayout as its user data, made by hugeLayout;
 * findInHuge lays it out a piece at a time, sets the block's line count, and signals how far the
 * view's top line moved. documentChanged picks a path per edit: within one block it lays the block
 * out here and repaints narrowly or fully; across blocks it hands over to the base class, then
 * lays out the huge blocks. Line-count changes reach the view through a zero-interval single-shot
 * timer, which flushSizeChange can hurry. layingOut_ stops a nested request for a huge block's
 * size from laying it out again.
 */
#include "WordWrapLayout.h"

#include <algorithm>
#include <climits>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

#include "ScopedFlag.h"
#include "WrapLines.h"

WordWrapLayout::WordWrapLayout(QTextDocument* document, QWidget* viewport)
    : QPlainTextDocumentLayout(document), viewport_(viewport) {
    // Single-shot at zero: restarting it while pending merges several changes into one signal,
    // emitted when control returns to the event loop.
    sizeChangedLater_.setSingleShot(true);
    sizeChangedLater_.setInterval(0);
    connect(&sizeChangedLater_, &QTimer::timeout, this,
            [this] { emit documentSizeChanged(documentSize()); });
}

// The viewport's width less a margin on each side: 400 wide with margin 4 gives 392.
qreal WordWrapLayout::lineWidth() const {
    const qreal width = viewport_ ? viewport_->width() : 0;
    // Not shown yet: one line per block, as the base class does.
    return (width <= 0 ? qreal(INT_MAX) : width) - 2 * document()->documentMargin();
}

// Made afresh on each call, so a huge layout always sees the current width, font and text option.
HugeBlockSetup WordWrapLayout::setupFor(const QTextBlock& block) const {
    HugeBlockSetup setup;
    setup.block = block;
    setup.device = viewport_;
    setup.font = document()->defaultFont();
    setup.option = document()->defaultTextOption();
    setup.width = lineWidth();
    setup.margin = document()->documentMargin();
    return setup;
}

// Makes the user data even though it is const; the block owns it, and hugeBlocks_ is shared with
// it.
HugeBlockLayout* WordWrapLayout::hugeLayout(const QTextBlock& block) const {
    auto* huge = dynamic_cast<HugeBlockLayout*>(block.userData());
    if (huge == nullptr) {
        huge = new HugeBlockLayout(hugeBlocks_);
        QTextBlock(block).setUserData(huge);
        // What the block's own layout held is laid out by pieces now.
        block.layout()->clearLayout();
    }
    // A block's length counts its separator; the huge layout works on the text alone.
    const int length = block.length() - 1;
    if (!huge->fits(length, lineWidth())) {
        // When the layout does not fit the block's length and the current width, it starts over.
        huge->reset(setupFor(block), length);
    }
    return huge;
}

QRectF WordWrapLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid()) {
        return QRectF();
    }
    auto* self = const_cast<WordWrapLayout*>(this);
    const qreal margin = document()->documentMargin();
    // The width spans the whole line width and both margins; the height is what the huge layout
    // has laid out or estimated, plus a bottom margin for the last block only.
    if (isHuge(block)) {
        // Reading a piece's text asks for the block's size again: what is laid out so far tells.
        if (!layingOut_) {
            self->layOutHuge(block);
        }
        if (!block.isVisible()) {
            return QRectF();
        }
        const qreal height = hugeLayout(block)->height(setupFor(block));
        return QRectF(0, 0, lineWidth() + 2 * margin,
                      height + (block.next().isValid() ? 0 : margin));
    }
    // The base class lays out a block without lines itself; give it one laid out here.
    if (block.layout()->lineCount() == 0) {
        self->layOut(block);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

// A hidden block counts no lines; the view is told of a new size only when the document's total
// line count changed.
void WordWrapLayout::setLineCount(const QTextBlock& block, int lines) {
    const int oldCount = document()->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? lines : 0);
    if (document()->lineCount() != oldCount) {
        sizeChangedLater_.start();
    }
}

void WordWrapLayout::layOutHuge(const QTextBlock& block) {
    // The piece at the view's top, its index held to the block's last line.
    const int top = topLineWithin(block);
    findInHuge(block, [top](HugeBlockLayout& huge, const HugeBlockSetup& setup) {
        return huge.lineAt(setup, std::min(top, huge.lineCount(setup) - 1));
    });
}

void WordWrapLayout::layOut(const QTextBlock& block) {
    QTextDocument* doc = document();
    QTextLayout* layout = block.layout();
    const qreal margin = doc->documentMargin();
    const QString text = block.text();
    // The callback never stops early, so every line is laid out.
    wrapLines(*layout, text, doc->defaultTextOption(), lineWidth(), margin,
              [](const QTextLine&, int) { return false; });
    setLineCount(block, layout->lineCount());
}

// Typing one character at 10 gives from 10 and charsAdded 1, so last is findBlock(10): the same
// block as first, and with an unchanged block count the edit stays within one block.
void WordWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const bool sameBlockCount = blockCount == blockCount_;
    blockCount_ = blockCount;
    const QTextBlock first = doc->findBlock(from);
    // The text added decides: a block count that did not change means that the text removed
    // held no more line breaks than that.
    const QTextBlock last = doc->findBlock(qMax(from, from + charsAdded - 1));
    const bool oneBlock = first == last && sameBlockCount && first.isValid() && first.length() > 0;

    // The huge layouts of the blocks changed: kept as far as the edit allows, made, or dropped.
    bool huge = false;
    // Walks first through last: a huge block's layout is adjusted by the edit when it stays within
    // one block, otherwise started over; a block no longer huge loses its HugeBlockLayout; a huge
    // block without one gets it later from hugeLayout.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (isHuge(b)) {
            huge = true;
            auto* known = dynamic_cast<HugeBlockLayout*>(b.userData());
            if (known != nullptr && oneBlock) {
                known->edited(setupFor(b), from - b.position(), charsRemoved, charsAdded);
            } else if (known != nullptr) {
                known->reset(setupFor(b), b.length() - 1);
            }
        } else if (dynamic_cast<HugeBlockLayout*>(b.userData()) != nullptr) {
            b.setUserData(nullptr);
        }
        if (b == last) {
            break;
        }
    }

    // One huge block edited: the piece at the view's top is laid out and the whole view repainted.
    if (oneBlock && huge) {
        layOutHuge(first);
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    if (oneBlock) {
        // An edit within one block: the base class would lay the block out again itself.
        const qreal oldHeight = first.layout()->lineCount() == 0
                                    ? -1.
                                    : QPlainTextDocumentLayout::blockBoundingRect(first).height();
        const int oldLines = first.lineCount();
        layOut(first);
        // Unchanged line count and height leave the blocks below in place, so repainting this
        // block is enough.
        if (first.lineCount() == oldLines &&
            QPlainTextDocumentLayout::blockBoundingRect(first).height() == oldHeight) {
            emit updateBlock(first);
        } else {
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        }
        return;
    }
    if (!huge) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    // Several blocks: the base class only drops their layouts, to be made again on demand. A
    // huge block among them is laid out here as far as the view needs it.
    const bool wasBlocked = blockSignals(true);
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    blockSignals(wasBlocked);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (isHuge(b)) {
            layOutHuge(b);
        }
        if (b == last) {
            break;
        }
    }
    sizeChangedLater_.start();
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

// The viewport's parent, as a scroll area's viewport sits inside it; null when it is no
// QPlainTextEdit.
const QPlainTextEdit* WordWrapLayout::editor() const {
    return viewport_ ? qobject_cast<const QPlainTextEdit*>(viewport_->parentWidget()) : nullptr;
}

// The scroll bar counts lines: value 120 with the block's first line at 100 gives 20, and 0 when
// the block has fewer than 21 lines.
int WordWrapLayout::topLineWithin(const QTextBlock& block) const {
    const QPlainTextEdit* view = editor();
    if (view == nullptr) {
        return 0;
    }
    // The view's top line within the block; none when the view starts past it.
    const int top = std::max(0, view->verticalScrollBar()->value() - block.firstLineNumber());
    return top >= block.lineCount() ? 0 : top;
}

// Each shift is a piece whose laid-out line count differs from its estimate. With top 500, the
// block's first line at 100, and a shift at firstLine 50, before 10, after 30, 160 ≤ 500 holds, so
// the top moves by 20.
HugeBlockLayout::Line WordWrapLayout::findInHuge(
    const QTextBlock& block,
    const std::function<HugeBlockLayout::Line(HugeBlockLayout&, const HugeBlockSetup&)>& find)
    const {
    auto* self = const_cast<WordWrapLayout*>(this);
    HugeBlockLayout* huge = hugeLayout(block);
    const HugeBlockSetup setup = setupFor(block);
    HugeBlockLayout::Line line;
    {
        const ScopedFlag busy(self->layingOut_);
        line = find(*huge, setup);
    }
    // Pieces laid out above the view's top line move it down by their lines less the estimate.
    int moved = 0;
    if (const QPlainTextEdit* view = editor(); view != nullptr) {
        int top = view->verticalScrollBar()->value();
        const int first = block.firstLineNumber();
        for (const HugeBlockLayout::Shift& shift : huge->takeShifts()) {
            if (first + shift.firstLine + shift.before <= top) {
                top += shift.after - shift.before;
                moved += shift.after - shift.before;
            }
        }
    } else {
        // Drained even without a view, so old shifts never count later.
        huge->takeShifts();
    }
    self->setLineCount(block, huge->lineCount(setup));
    if (moved != 0) {
        emit self->topLineMoved(moved);
    }
    return line;
}

// For a huge block, keep holds the piece's layout for as long as the Line lives, and the positions
// refer to the piece's start; an ordinary block is laid out first through blockBoundingRect.
WordWrapLayout::Line WordWrapLayout::lineAt(const QTextBlock& block, int index) const {
    Line result;
    result.block = block;
    if (!block.isValid() || index < 0) {
        return result;
    }
    if (isHuge(block)) {
        const HugeBlockLayout::Line line =
            findInHuge(block, [index](HugeBlockLayout& huge, const HugeBlockSetup& setup) {
                return huge.lineAt(setup, index);
            });
        if (!line.valid()) {
            return result;
        }
        result.index = line.index;
        result.line = line.line;
        result.layout = line.layout.get();
        result.keep = line.layout;
        result.layoutPosition = block.position() + line.layoutStart;
        result.layoutBottom = line.pieceBottom;
        return result;
    }
    blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (index >= layout->lineCount()) {
        return result;
    }
    result.index = index;
    result.line = layout->lineAt(index);
    result.layout = layout;
    result.layoutPosition = block.position();
    const QTextLine lastLine = layout->lineAt(layout->lineCount() - 1);
    // The bottom of the whole block's layout, by the same measure that wrapLines uses.
    result.layoutBottom = lastLine.y() + lineAdvance(lastLine);
    return result;
}

// A position past the last line, such as the block's end, falls on the block's last line.
WordWrapLayout::Line WordWrapLayout::lineFor(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid()) {
        return Line();
    }
    const int offset = position - block.position();
    if (isHuge(block)) {
        const HugeBlockLayout::Line line =
            findInHuge(block, [offset](HugeBlockLayout& huge, const HugeBlockSetup& setup) {
                return huge.lineFor(setup, offset);
            });
        return line.valid() ? lineAt(block, line.index) : Line();
    }
    blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(offset);
    return lineAt(block, line.isValid() ? line.lineNumber() : block.layout()->lineCount() - 1);
}

// Past the document's end, the last line; the line within the block is held to the block's counted
// lines.
int WordWrapLayout::estimatedLineNumber(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid()) {
        return std::max(0, document()->lineCount() - 1);
    }
    const int offset = position - block.position();
    int within = 0;
    if (isHuge(block)) {
        within = hugeLayout(block)->estimatedLineOf(setupFor(block), offset);
    } else if (const QTextLayout* layout = block.layout(); layout->lineCount() > 0) {
        within = layout->lineForTextPosition(offset).lineNumber();
    }
    return block.firstLineNumber() + std::clamp(within, 0, std::max(0, block.lineCount() - 1));
}

// A line number at or past the end gives the document's character count; a line an ordinary block
// has not laid out gives the block's start.
int WordWrapLayout::estimatedPosition(int lineNumber) const {
    const QTextDocument* doc = document();
    if (lineNumber >= doc->lineCount()) {
        return doc->characterCount();
    }
    const QTextBlock block = doc->findBlockByLineNumber(lineNumber);
    if (!block.isValid()) {
        return doc->characterCount();
    }
    const int within = lineNumber - block.firstLineNumber();
    if (within <= 0) {
        return block.position();
    }
    if (isHuge(block)) {
        return block.position() + hugeLayout(block)->estimatedOffsetOf(setupFor(block), within);
    }
    const QTextLayout* layout = block.layout();
    if (within < layout->lineCount()) {
        return block.position() + layout->lineAt(within).textStart();
    }
    return block.position();
}

// Emits the pending size change at once and cancels the timer, so it is not told twice.
void WordWrapLayout::flushSizeChange() {
    if (sizeChangedLater_.isActive()) {
        sizeChangedLater_.stop();
        emit documentSizeChanged(documentSize());
    }
}
