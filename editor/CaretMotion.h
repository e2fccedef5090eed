#pragma once

#include <QtGlobal>

class LayoutCache;
class TextDocument;

// Where the caret goes for each movement key, computed over the document and its layouts (it
// lays out what it needs, nothing more). x values are in a line's own coordinates (0 at the
// left end of every line). Positions stay within [0, length].
class CaretMotion {
public:
    CaretMotion(const TextDocument& document, LayoutCache& layouts)
        : document_(document), layouts_(layouts) {}

    int characterNext(int position) const;
    int characterPrevious(int position) const;
    int wordNext(int position) const;
    int wordPrevious(int position) const;
    // The ends of position's visual line; the end of a line that wraps is before its last
    // grapheme (its own end is where the next line starts).
    int lineStart(int position) const;
    int lineEnd(int position) const;
    // The caret's x at position.
    qreal xOf(int position) const;
    // lines visual lines up or down from position's, at x (or the nearest the line has);
    // the start or the end of the text when it runs out of lines.
    int cursorUp(int position, qreal x, int lines = 1) const;
    int cursorDown(int position, qreal x, int lines = 1) const;

    // Where a movement key takes the caret at position, with the selection [selectionStart,
    // selectionEnd) and the column x that Up and Down keep; page is the number of lines
    // PageUp and PageDown move. position -1 for a key that moves nothing.
    struct Move {
        int position = -1;
        bool keepsColumn = false;  // Up, Down, PageUp and PageDown keep x
    };
    Move forKey(int key, bool ctrl, bool shift, int position, int selectionStart, int selectionEnd,
                qreal x, int page) const;

private:
    const TextDocument& document_;
    LayoutCache& layouts_;
};
