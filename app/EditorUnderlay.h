#pragma once

#include <vector>

#include <QPointF>
#include <QRect>

#include "WordWrapLayout.h"

class QPainter;

// A visual line that an editor shows: line.layout is drawn with its top-left corner at origin,
// in viewport coordinates.
struct ShownLine {
    WordWrapLayout::Line line;
    QPointF origin;
    bool breakAfter = false;  // the last line of a block that a line break follows
};

// What an editor paints under its text on each paint of its viewport, before the text, the
// selection and the caret. It paints only: it changes nothing of the editor.
class EditorUnderlay {
public:
    virtual ~EditorUnderlay() = default;

    // painter paints on the viewport, clipped to exposed; lines are the visual lines that reach
    // into the exposed part, top to bottom.
    virtual void paintUnder(QPainter& painter, const QRect& exposed,
                            const std::vector<ShownLine>& lines) = 0;
};
