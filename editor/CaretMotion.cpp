/*
 * Computes where the caret goes. Character and word steps go through GraphemeSteps over the
 * document. Line, column and vertical moves look up the position's place in the layout cache and
 * convert between x and positions with TextRenderer. forKey picks one of these per key, so callers
 * pass only the key, the modifiers, the selection and the kept column.
 */
#include "CaretMotion.h"

#include <Qt>

#include "GraphemeSteps.h"
#include "LayoutCache.h"
#include "TextDocument.h"
#include "TextRenderer.h"

int CaretMotion::characterNext(int position) const {
    return GraphemeSteps(document_).nextGrapheme(position);
}

int CaretMotion::characterPrevious(int position) const {
    return GraphemeSteps(document_).previousGrapheme(position);
}

int CaretMotion::wordNext(int position) const {
    return GraphemeSteps(document_).nextWord(position);
}

int CaretMotion::wordPrevious(int position) const {
    return GraphemeSteps(document_).previousWord(position);
}

int CaretMotion::lineStart(int position) const {
    LinePlace place = layouts_.place(position);
    return layouts_.visualLine(place).start;
}

int CaretMotion::lineEnd(int position) const {
    LinePlace place = layouts_.place(position);
    const VisualLine line = layouts_.visualLine(place);
    // Far right of the line, but within what QTextLine's fixed-point coordinates hold.
    return TextRenderer::xToCursor(line, line.origin.x() + line.textLine.naturalTextWidth() + 1e5);
}

// x is measured on the visual line that holds position, so it can be fed back to cursorUp or
// cursorDown.
qreal CaretMotion::xOf(int position) const {
    LinePlace place = layouts_.place(position);
    const VisualLine line = layouts_.visualLine(place);
    return TextRenderer::cursorToX(line, position);
}

int CaretMotion::cursorUp(int position, qreal x, int lines) const {
    LinePlace place = layouts_.place(position);
    for (int i = 0; i < lines; ++i) {
        if (!layouts_.previous(place)) {
            return i == 0 ? 0 : TextRenderer::xToCursor(layouts_.visualLine(place), x);
        }
    }
    return TextRenderer::xToCursor(layouts_.visualLine(place), x);
}

int CaretMotion::cursorDown(int position, qreal x, int lines) const {
    LinePlace place = layouts_.place(position);
    for (int i = 0; i < lines; ++i) {
        if (!layouts_.next(place)) {
            // If position is already on the last visual line, the caret goes to the end of the
            // text.
            return i == 0 ? document_.length()
                          : TextRenderer::xToCursor(layouts_.visualLine(place), x);
        }
    }
    return TextRenderer::xToCursor(layouts_.visualLine(place), x);
}

CaretMotion::Move CaretMotion::forKey(int key, bool ctrl, bool shift, int position,
                                      int selectionStart, int selectionEnd, qreal x,
                                      int page) const {
    // Left and Right without Shift or Ctrl leave a selection at its edge.
    const bool collapse = selectionStart != selectionEnd && !shift && !ctrl;
    // Unlisted keys return a default Move, with position -1 and keepsColumn false.
    switch (key) {
        case Qt::Key_Left:
            return {collapse ? selectionStart
                             : (ctrl ? wordPrevious(position) : characterPrevious(position))};
        case Qt::Key_Right:
            return {collapse ? selectionEnd
                             : (ctrl ? wordNext(position) : characterNext(position))};
        case Qt::Key_Up:
            return {cursorUp(position, x), true};
        case Qt::Key_Down:
            return {cursorDown(position, x), true};
        // With Ctrl the caret goes to the document's ends, otherwise to the visual line's ends.
        case Qt::Key_Home:
            return {ctrl ? 0 : lineStart(position)};
        case Qt::Key_End:
            return {ctrl ? document_.length() : lineEnd(position)};
        case Qt::Key_PageUp:
            return {cursorUp(position, x, page), true};
        case Qt::Key_PageDown:
            return {cursorDown(position, x, page), true};
        default:
            return {};
    }
}
