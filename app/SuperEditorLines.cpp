// The editor's own handling of visual lines, for a text that holds a block laid out in pieces
// (see WordWrapLayout), which QPlainTextEdit cannot lay out: painting, hit tests, keeping the view.

#include "SuperEditor.h"

#include <algorithm>
#include <climits>

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "ScopedFlag.h"
#include "WordWrapLayout.h"
#include "WrapLines.h"

bool SuperEditor::hasHugeBlocks() const {
    return layout_->hasHugeBlocks();
}

std::vector<ShownLine> SuperEditor::shownLines(qreal top, qreal bottom) const {
    std::vector<ShownLine> lines;
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid()) {
        return lines;
    }
    int index = std::max(0, verticalScrollBar()->value() - block.firstLineNumber());
    // Where QPlainTextEdit puts the top line: a block's own layout is offset so that its top
    // line is at the top; a huge block's top line is drawn there.
    qreal y = contentOffset().y();
    if (!WordWrapLayout::isHuge(block)) {
        const WordWrapLayout::Line first = layout_->lineAt(block, index);
        if (first.valid()) {
            y += first.line.y();
        }
    }
    const qreal x = contentOffset().x();
    while (block.isValid() && y <= bottom) {
        const WordWrapLayout::Line line =
            block.isVisible() ? layout_->lineAt(block, index) : WordWrapLayout::Line();
        if (!line.valid()) {
            block = block.next();
            index = 0;
            continue;
        }
        const qreal advance = lineAdvance(line.line);
        if (y + advance >= top) {
            const bool endsBlock = line.end() >= block.position() + block.length() - 1;
            lines.push_back(
                {line, QPointF(x, y - line.line.y()), endsBlock && block.next().isValid()});
        }
        y += advance;
        ++index;
    }
    return lines;
}

void SuperEditor::paintLines(QPaintEvent* event) {
    const ScopedFlag busy(painting_);
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    const std::vector<ShownLine> lines = shownLines(exposed.top(), exposed.bottom() + 1);
    if (exposed.top() <= 0 && !lines.empty()) {
        topPosition_ = lines.front().line.start();
    }
    // Once painted, the line above the view is laid out too, so that scrolling up by a line
    // shows the line above rather than one an estimate numbered so.
    if (!verticalScrollBar()->isSliderDown()) {
        settleLater_.start();
    }
    if (underlay_ != nullptr) {
        underlay_->paintUnder(painter, exposed, lines);
    }
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    // The lines of one layout are drawn together, clipped to the part the layout shows.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j < lines.size() && lines[j].line.layout == lines[i].line.layout) {
            ++j;
        }
        const WordWrapLayout::Line& first = lines[i].line;
        const QPointF origin = lines[i].origin;
        QList<QTextLayout::FormatRange> selections;
        // A selection past the end of a layout shows the line break selected: only where the
        // block ends, not where a piece of a huge block does.
        const int length = static_cast<int>(first.layout->text().size());
        const bool endsBlock =
            first.layoutPosition + length >= first.block.position() + first.block.length() - 1;
        for (const QAbstractTextDocumentLayout::Selection& s : context.selections) {
            const int from = s.cursor.selectionStart() - first.layoutPosition;
            const int to = std::min(s.cursor.selectionEnd() - first.layoutPosition,
                                    endsBlock ? INT_MAX : length);
            if (to > from && to > 0 && from <= length) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format = s.format;
                selections.append(range);
            }
        }
        const QRectF shows(QPointF(exposed.left(), origin.y() + first.line.y()),
                           QPointF(exposed.right() + 1, origin.y() + first.layoutBottom));
        const QRectF clip = shows.intersected(QRectF(exposed));
        painter.save();
        painter.setClipRect(clip);
        first.layout->draw(&painter, origin, selections, clip);
        painter.restore();
        i = j;
    }
    // The caret, steady: QPlainTextEdit's blinking repaints where a block's own layout would
    // have put it.
    const bool showsCaret =
        hasFocus() && (textInteractionFlags() &
                       (Qt::TextEditable | Qt::TextSelectableByKeyboard)) != Qt::NoTextInteraction;
    if (showsCaret) {
        const QRect caret = positionRect(textCursor().position());
        if (!caret.isEmpty()) {
            painter.fillRect(caret, palette().text());
        }
    }
}

QRect SuperEditor::positionRect(int position) const {
    const std::vector<ShownLine> lines = shownLines(0, viewport()->height());
    // The last line that holds position: at a wrap, the caret stands at the start of the next.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const WordWrapLayout::Line& l = it->line;
        if (l.start() <= position && position <= l.end()) {
            const qreal x = l.line.cursorToX(position - l.layoutPosition);
            return QRectF(it->origin.x() + x, it->origin.y() + l.line.y(), cursorWidth(),
                          l.line.height())
                .toAlignedRect();
        }
    }
    return QRect();
}

int SuperEditor::positionAt(const QPoint& point) const {
    const std::vector<ShownLine> lines = shownLines(0, viewport()->height());
    if (lines.empty()) {
        return textCursor().position();
    }
    const ShownLine* hit = &lines.back();
    for (const ShownLine& s : lines) {
        if (point.y() < s.origin.y() + s.line.line.y() + s.line.line.height()) {
            hit = &s;
            break;
        }
    }
    const WordWrapLayout::Line& l = hit->line;
    const int offset = l.line.xToCursor(point.x() - hit->origin.x());
    return std::clamp(l.layoutPosition + offset, l.start(), l.end());
}

int SuperEditor::lineNumberOf(int position) const {
    const WordWrapLayout::Line line = layout_->lineFor(position);
    return line.valid() ? line.block.firstLineNumber() + line.index : 0;
}

int SuperEditor::estimatedLineNumberOf(int position) const {
    return layout_->estimatedLineNumber(position);
}

int SuperEditor::estimatedPositionOfLine(int line) const {
    return layout_->estimatedPosition(line);
}

int SuperEditor::linesShown() const {
    const qreal lineHeight =
        std::max(1., QFontMetricsF(document()->defaultFont(), viewport()).lineSpacing());
    return std::max(1, static_cast<int>(viewport()->height() / lineHeight));
}

void SuperEditor::holdView() {
    revealLater_.stop();
}

void SuperEditor::setTopLine(int line) {
    holdView();
    layout_->flushSizeChange();
    limitScrollRange();
    verticalScrollBar()->setValue(line);
}

// By positions rather than line numbers: laying out a piece of a huge block renumbers the lines
// after it.
WordWrapLayout::Line SuperEditor::lineBefore(const WordWrapLayout::Line& line) const {
    if (line.start() > line.block.position()) {
        return layout_->lineFor(line.start() - 1);
    }
    QTextBlock block = line.block.previous();
    while (block.isValid() && !block.isVisible()) {
        block = block.previous();
    }
    return block.isValid() ? layout_->lineFor(block.position() + block.length() - 1)
                           : WordWrapLayout::Line();
}

WordWrapLayout::Line SuperEditor::lineAfter(const WordWrapLayout::Line& line) const {
    if (line.end() < line.block.position() + line.block.length() - 1) {
        return layout_->lineFor(line.end());
    }
    QTextBlock block = line.block.next();
    while (block.isValid() && !block.isVisible()) {
        block = block.next();
    }
    return block.isValid() ? layout_->lineAt(block, 0) : WordWrapLayout::Line();
}

int SuperEditor::topLineShowing(const WordWrapLayout::Line& line) const {
    qreal room = viewport()->height() - lineAdvance(line.line);
    // Lines differ in height (a line with Chinese characters takes a taller font).
    int top = line.start();
    WordWrapLayout::Line above = lineBefore(line);
    for (int i = 0; i < 1000 && above.valid() && lineAdvance(above.line) <= room; ++i) {
        room -= lineAdvance(above.line);
        top = above.start();
        above = lineBefore(above);
    }
    // Numbered now: laying out the lines above may have numbered the lines after them anew.
    return lineNumberOf(top);
}

void SuperEditor::limitScrollRange() {
    if (!hasHugeBlocks()) {
        return;
    }
    // QPlainTextEdit counts the lines that fit under the end from the blocks' own layouts: none
    // for a huge block, so that the text could scroll away entirely.
    const QTextBlock last = document()->lastBlock();
    const int most = topLineShowing(layout_->lineFor(last.position() + last.length() - 1));
    QScrollBar* bar = verticalScrollBar();
    const int limit = std::clamp(most, 0, std::max(0, document()->lineCount() - 1));
    if (bar->maximum() != limit) {
        bar->setMaximum(limit);
    }
}

void SuperEditor::reveal(int position) {
    const WordWrapLayout::Line shown = layout_->lineFor(position);
    if (!shown.valid()) {
        return;
    }
    const int line = shown.block.firstLineNumber() + shown.index;
    const int top = verticalScrollBar()->value();
    if (line < top) {
        setTopLine(line);
    } else if (const int lowest = topLineShowing(shown); top < lowest) {
        setTopLine(lowest);
    }
}

void SuperEditor::settle() {
    const std::vector<ShownLine> lines = shownLines(0, 1);
    if (!lines.empty()) {
        lineBefore(lines.front().line);
    }
}

void SuperEditor::keepTopLine(int moved) {
    if (painting_) {
        movedWhilePainting_ += moved;
        settleLater_.start();
        return;
    }
    layout_->flushSizeChange();
    limitScrollRange();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + moved);
}

void SuperEditor::resizeEvent(QResizeEvent* event) {
    const int top = topPosition_;
    QPlainTextEdit::resizeEvent(event);
    // Lines of a new width: the text at the top stays there.
    if (hasHugeBlocks() && top >= 0 && top <= endPosition()) {
        const bool revealing = revealLater_.isActive();
        setTopLine(lineNumberOf(top));
        if (revealing) {
            revealLater_.start();
        }
    }
}
