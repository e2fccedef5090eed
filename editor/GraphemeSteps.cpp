/*
 * Moves a caret position by one grapheme cluster or one word. It copies at most kWindow units on
 * each side of the position out of the document and runs a QTextBoundaryFinder over that copy. All
 * four public steps go through step(), which maps the position into the window, takes the next or
 * previous boundary, and maps it back to a document position.
 */
#include "GraphemeSteps.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include "TextDocument.h"

namespace {

// Space, tab, ideographic space and no-break space are the blanks that word steps pass over.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0xA0);
}

}  // namespace

int GraphemeSteps::nextGrapheme(int position) const {
    return step(position, true, false);
}

int GraphemeSteps::previousGrapheme(int position) const {
    return step(position, false, false);
}

int GraphemeSteps::nextWord(int position) const {
    return step(position, true, true);
}

int GraphemeSteps::previousWord(int position) const {
    return step(position, false, true);
}

int GraphemeSteps::step(int position, bool forward, bool word) const {
    const int length = doc_.length();
    const int p = std::clamp(position, 0, length);
    if ((forward && p == length) || (!forward && p == 0)) {
        return p;
    }
    // The window, widened by one unit where its edge would split a surrogate pair.
    int start = std::max(p - kWindow, 0);
    int end = std::min(p + kWindow, length);
    if (start > 0 && doc_.at(start).isLowSurrogate()) {
        --start;
    }
    if (end < length && doc_.at(end).isLowSurrogate()) {
        ++end;
    }
    const QString window = doc_.text(start, end - start);
    QTextBoundaryFinder finder(word ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Grapheme,
                               window);
    finder.setPosition(p - start);
    auto next = [&] {
        const qsizetype b = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        // With no boundary left, the finder returns -1 and the step lands on the window's far
        // edge. For example, stepping forward from 10 in a 50-unit text yields 50.
        return b < 0 ? (forward ? end - start : 0) : static_cast<int>(b);
    };
    int b = next();
    if (word) {
        // Past the blanks that follow a word going forward, or that precede one going back.
        if (forward) {
            // While the unit just after the boundary is a blank, the step takes another boundary,
            // so forward steps stop at the next word's start rather than right after the current
            // word.
            while (b < end - start && isBlank(window[b])) {
                b = next();
            }
        } else {
            while (b > 0 && isBlank(window[b])) {
                b = next();
            }
        }
    }
    return start + b;
}
