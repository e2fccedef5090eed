#pragma once

#include <memory>

#include <QPointF>
#include <QTextLayout>

// One line as the editor shows it: a QTextLine of the layout of a document line, or of a piece of
// a long document line. textLine's positions count from layoutStart; textLine.y() is in layout
// coordinates, so the line's top in the viewport is origin.y() + textLine.y().
struct VisualLine {
    int line = -1;        // the document line it belongs to
    int start = 0;        // document position of its first unit
    int length = 0;       // units it shows, the line break not counted
    int layoutStart = 0;  // document position of the first unit of layout's text
    QTextLine textLine;   // a line of *layout
    std::shared_ptr<const QTextLayout> layout;  // keeps textLine valid while this is held
    QPointF origin;           // where layout's origin lies, in viewport coordinates
    bool breakAfter = false;  // a line break follows (the last visual line of a document line
                              // that is not the text's last)
    bool lastOfLine = false;  // the last visual line of its document line

    bool isValid() const { return layout != nullptr && textLine.isValid(); }
    int end() const { return start + length; }
    qreal top() const { return origin.y() + textLine.y(); }
    qreal height() const { return textLine.height(); }
    qreal bottom() const { return top() + height(); }
    // The x (viewport coordinates) of the caret at a document position of this line.
    qreal xOf(int position) const {
        return origin.x() + textLine.cursorToX(position - layoutStart);
    }
};
