/*
 * Draws visual lines that share one QTextLayout and converts between document positions and x
 * coordinates on them. layoutOffset and documentPosition map document positions to layout offsets
 * and back, around an input-method preedit string. The painting and hit-testing methods go through
 * those two helpers or through cursorToX. paintLines draws the whole layout in one call with the
 * selection as a format range, then paints a highlight after each selected line break.
 */
#include "TextRenderer.h"

#include <algorithm>

#include <QPainter>
#include <QPalette>
#include <QTextLayout>

namespace {

// The layout offset of a document position, past a preedit text that comes before it.
int layoutOffset(const VisualLine& line, int position) {
    // An offset strictly after the preedit's position moves past the preedit; an offset exactly at
    // that position stays before it. Example: with layoutStart 100 and a two-unit preedit at
    // offset 5, position 107 gives 7, which becomes 9.
    int offset = position - line.layoutStart;
    const QString preedit = line.layout->preeditAreaText();
    if (!preedit.isEmpty() && offset > line.layout->preeditAreaPosition()) {
        offset += static_cast<int>(preedit.size());
    }
    return offset;
}

int documentPosition(const VisualLine& line, int offset) {
    const QString preedit = line.layout->preeditAreaText();
    const int at = line.layout->preeditAreaPosition();
    if (!preedit.isEmpty() && offset > at) {
        // An offset inside the preedit falls back onto the preedit's start. Example: with a
        // two-unit preedit at 5, offset 6 maps to max(5, 4) = 5 and offset 9 maps to 7.
        offset = std::max(at, offset - static_cast<int>(preedit.size()));
    }
    return line.layoutStart + offset;
}

}  // namespace

void TextRenderer::paintLines(QPainter& painter, const VisualLine* lines, int count,
                              const QPalette& palette, int selectionStart, int selectionEnd,
                              const QRectF& clip) {
    if (count <= 0) {
        return;
    }
    const VisualLine& first = lines[0];
    const VisualLine& last = lines[count - 1];
    // The lines' full height over the clip's width, cut down to the clip; nothing is drawn when
    // the two don't meet.
    const QRectF area(clip.left(), first.top(), clip.width(), last.bottom() - first.top());
    const QRectF drawn = area.intersected(clip);
    if (drawn.isEmpty()) {
        return;
    }
    QList<QTextLayout::FormatRange> selections;
    // The selection is cut to these lines and turned into layout offsets through the first line,
    // since all the lines share its layout.
    const int from = std::max(selectionStart, first.start);
    const int to = std::min(selectionEnd, last.end());
    if (from < to) {
        QTextLayout::FormatRange range;
        range.start = layoutOffset(first, from);
        range.length = layoutOffset(first, to) - range.start;
        range.format.setBackground(palette.brush(QPalette::Highlight));
        range.format.setForeground(palette.brush(QPalette::HighlightedText));
        selections.append(range);
    }
    painter.save();
    painter.setClipRect(drawn, Qt::IntersectClip);
    painter.setPen(palette.color(QPalette::Text));
    first.layout->draw(&painter, first.origin, selections, drawn);
    painter.restore();
    for (int i = 0; i < count; ++i) {
        const VisualLine& line = lines[i];
        // A line break counts as selected when the selection starts at or before the line's end
        // and runs past it.
        if (line.breakAfter && selectionStart <= line.end() && selectionEnd > line.end()) {
            const qreal x = line.origin.x() + line.textLine.x() + line.textLine.naturalTextWidth();
            const qreal space =
                QFontMetricsF(line.layout->font()).horizontalAdvance(QLatin1Char(' '));
            painter.fillRect(QRectF(x, line.top(), space, line.height()),
                             palette.brush(QPalette::Highlight));
        }
    }
}

void TextRenderer::paintWhitespace(QPainter& painter, const VisualLine& line, const QColor& color) {
    const QString text = line.layout->text();
    const int from = line.start - line.layoutStart;
    const int to = from + line.length;
    int trailing = to;
    // Only the last visual line of a line marks trailing spaces. On a wrapped piece, trailing
    // stays at to, so no space there is marked.
    if (line.lastOfLine) {
        while (trailing > from && text[trailing - 1] == QLatin1Char(' ')) {
            --trailing;
        }
    }
    painter.save();
    painter.setPen(color);
    painter.setFont(line.layout->font());
    const QFontMetricsF metrics(line.layout->font());
    const qreal baseline = line.top() + line.textLine.ascent();
    for (int i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\t') && !(c == QLatin1Char(' ') && i >= trailing)) {
            continue;
        }
        const qreal x1 = cursorToX(line, line.layoutStart + i);
        const qreal x2 = cursorToX(line, line.layoutStart + i + 1);
        const QString mark =
            c == QLatin1Char('\t') ? QStringLiteral("\u2192") : QStringLiteral("\u00B7");
        const qreal w = metrics.horizontalAdvance(mark);
        // A tab's arrow starts at the tab's left edge; a space's dot is centred between the caret
        // positions on both sides of it.
        painter.drawText(QPointF(c == QLatin1Char('\t') ? x1 : (x1 + x2 - w) / 2, baseline), mark);
    }
    if (line.breakAfter) {
        const qreal x = line.origin.x() + line.textLine.x() + line.textLine.naturalTextWidth();
        painter.drawText(QPointF(x + 1, baseline), QStringLiteral("\u21B5"));
    }
    painter.restore();
}

void TextRenderer::paintCaret(QPainter& painter, const VisualLine& line, int position, int width,
                              const QColor& color) {
    const qreal x = cursorToX(line, position);
    painter.fillRect(QRectF(x, line.top(), width, line.height()), color);
}

qreal TextRenderer::cursorToX(const VisualLine& line, int position) {
    position = std::clamp(position, line.start, line.end());
    return line.origin.x() + line.textLine.cursorToX(layoutOffset(line, position));
}

int TextRenderer::xToCursor(const VisualLine& line, qreal x) {
    const int offset =
        line.textLine.xToCursor(x - line.origin.x(), QTextLine::CursorBetweenCharacters);
    int position = std::clamp(documentPosition(line, offset), line.start, line.end());
    if (position == line.end() && !line.lastOfLine && line.length > 0) {
        // The end of a wrapped line is the next line's start: stay before the last grapheme.
        const int last = line.layout->previousCursorPosition(layoutOffset(line, line.end()));
        position = std::clamp(documentPosition(line, last), line.start, line.end());
    }
    return position;
}
