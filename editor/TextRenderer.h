#pragma once

#include <QColor>
#include <QRectF>

#include "VisualLine.h"

class QPainter;
class QPalette;

// Paints visual lines: text, selection, caret and whitespace marks. It keeps no scroll state:
// every line comes with its origin in the painter's coordinates.
class TextRenderer {
public:
    // Paints count visual lines of one layout, top to bottom, with [selectionStart,
    // selectionEnd) (document positions) highlighted in palette's colours; a selection that runs
    // on past a line break shows a space's width after the line's text. Paints only within clip.
    // The layout is drawn once, so that no glyph is drawn twice.
    static void paintLines(QPainter& painter, const VisualLine* lines, int count,
                           const QPalette& palette, int selectionStart, int selectionEnd,
                           const QRectF& clip);
    // A faint mark for each tab (→), trailing space (·) and line break (↵) of line.
    static void paintWhitespace(QPainter& painter, const VisualLine& line, const QColor& color);
    // The caret at position of line, width pixels wide.
    static void paintCaret(QPainter& painter, const VisualLine& line, int position, int width,
                           const QColor& color);

    // The x in line's coordinates (the painter's) of the caret at position, clamped to the line.
    static qreal cursorToX(const VisualLine& line, int position);
    // The document position nearest to x in line, at a grapheme boundary that QTextLayout knows;
    // never the end of a line that wraps (the position before its last grapheme instead), so
    // that the position shows on line itself.
    static int xToCursor(const VisualLine& line, qreal x);
};
