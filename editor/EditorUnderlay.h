#pragma once

#include <vector>

#include <QRect>

#include "VisualLine.h"

class QPainter;

// What an editor paints under its text on each paint of its viewport, before the text, the
// selection and the caret. It paints only: it changes nothing of the editor.
class EditorUnderlay {
public:
    virtual ~EditorUnderlay() = default;

    // painter paints on the viewport, clipped to exposed; lines are the visual lines that reach
    // into the exposed part, top to bottom.
    virtual void paintUnder(QPainter& painter, const QRect& exposed,
                            const std::vector<VisualLine>& lines) = 0;
};
