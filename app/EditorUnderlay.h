#pragma once

#include <QPointF>
#include <QRect>
#include <QTextBlock>

class QPainter;

// What an editor paints under its text on each paint of its viewport, before the text, the
// selection and the caret. It paints only: it changes nothing of the editor.
class EditorUnderlay {
public:
    virtual ~EditorUnderlay() = default;

    // painter paints on the viewport, clipped to exposed. first is the first block the viewport
    // shows; its top-left corner lies at offset, in viewport coordinates, and every later block
    // follows the one before it by that block's height.
    virtual void paintUnder(QPainter& painter, const QRect& exposed, const QTextBlock& first,
                            const QPointF& offset) = 0;
};
