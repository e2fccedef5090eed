#pragma once

#include <QRect>

class QPainter;

// Marks that a scroll bar paints over its groove, with a strip of the bar whose presses the marks
// take (for example, to scroll to a mark). Rectangles and points are in the bar's coordinates.
class ScrollBarMarks {
public:
    virtual ~ScrollBarMarks() = default;

    // Paints the marks after the bar has painted itself; groove is the bar's groove.
    virtual void paintMarks(QPainter& painter, const QRect& groove) = 0;
    // The part of the bar whose presses and drags go to pressStrip instead of the bar; an empty
    // rectangle for none.
    virtual QRect strip(const QRect& groove) const = 0;
    // The left button went down on the strip, or moved while held after that, at y.
    virtual void pressStrip(int y, const QRect& strip) = 0;
};
