/*
 * Keeps the viewport's top as a document position and turns it into a LinePlace through
 * LayoutCache whenever it is needed, so the top stays on the same text while counts above it
 * change. Scrolling walks place by place with next() and previous(); a far scrollTo jumps by the
 * estimated counts through placeAt(). lines(), isShown(), keepTextBelowTop() and
 * revealNearestFromBelow() all walk down from top() adding line heights from kTop, and after any
 * move downward keepTextBelowTop() pulls the top back so that the text's end does not leave empty
 * space.
 */
#include "ViewportLines.h"

#include <cstdlib>

#include "LayoutCache.h"

void ViewportLines::edited(int position, int removed, int added) {
    // A top before the edit stays; a top after the removed range shifts by added - removed, and
    // one inside it goes to position. Example: edit at 10, removed 5, added 2: top 50 becomes 47,
    // top 12 becomes 10.
    if (topPosition_ > position) {
        topPosition_ =
            topPosition_ >= position + removed ? topPosition_ + added - removed : position;
    }
}

LinePlace ViewportLines::top() const {
    // Writes the mutable topPosition_ from a const method: it is snapped to the start of its
    // visual line, so a top that moved by an edit or a relayout is a line start again.
    LinePlace place = layouts_.place(topPosition_);
    topPosition_ = layouts_.visualLine(place).start;
    return place;
}

void ViewportLines::setTop(LinePlace place) {
    topPosition_ = layouts_.visualLine(place).start;
}

long long ViewportLines::topNumber() const {
    return layouts_.numberOf(top());
}

void ViewportLines::scrollBy(long long lines) {
    LinePlace place = top();
    // Only one of the two loops runs, by the sign of lines; each stops early where the text ends.
    for (long long i = 0; i < lines && layouts_.next(place); ++i) {
    }
    for (long long i = 0; i > lines && layouts_.previous(place); --i) {
    }
    setTop(place);
    // Only a downward scroll can leave empty space below the last line.
    if (lines > 0) {
        keepTextBelowTop();
    }
}

void ViewportLines::keepTextBelowTop() {
    // Walks down from the top; when the text ends before the viewport does, the last line
    // becomes the bottom one.
    LinePlace place = top();
    qreal y = kTop;
    for (;;) {
        y += layouts_.visualLine(place).height();
        if (y >= height_) {
            return;
        }
        if (!layouts_.next(place)) {
            break;
        }
    }
    revealNearestFromBelow(place);
}

void ViewportLines::scrollTo(long long number, int nearLines) {
    const long long diff = number - topNumber();
    // Example: top number 100, number 103, nearLines 5: scrollBy(3) walks, laying lines out; at
    // 200 the counts as they stand pick the place.
    if (std::llabs(diff) <= nearLines) {
        scrollBy(diff);
    } else {
        setTop(layouts_.placeAt(number));
        keepTextBelowTop();
    }
}

std::vector<VisualLine> ViewportLines::lines(qreal top, qreal bottom) const {
    std::vector<VisualLine> shown;
    LinePlace place = this->top();
    qreal y = kTop;
    while (y < height_ && y < bottom) {
        VisualLine line = layouts_.visualLine(place);
        // The origin is set so that line.top() equals y; lines ending at or above top still
        // advance y but are not returned.
        line.origin = QPointF(kMargin, y - line.textLine.y());
        y += line.height();
        if (line.bottom() > top) {
            shown.push_back(std::move(line));
        }
        if (!layouts_.next(place)) {
            break;
        }
    }
    return shown;
}

bool ViewportLines::isShown(const LinePlace& target) const {
    const LinePlace first = top();
    LinePlace place = first;
    qreal y = kTop;
    for (;;) {
        y += layouts_.visualLine(place).height();
        // The top line is not rejected even when taller than the viewport.
        if (y > height_ && place != first) {
            return false;
        }
        if (place == target) {
            return true;
        }
        // A place past the target means the target lies above the top.
        if (place > target || !layouts_.next(place)) {
            return false;
        }
    }
}

void ViewportLines::reveal(LinePlace place, int contextLines) {
    if (isShown(place)) {
        return;
    }
    for (int i = 0; i < contextLines && layouts_.previous(place); ++i) {
    }
    setTop(place);
}

void ViewportLines::revealNearest(LinePlace place) {
    // A place above the top becomes the top, the least scroll upward.
    if (place < top()) {
        setTop(place);
        return;
    }
    if (isShown(place)) {
        return;
    }
    revealNearestFromBelow(place);
}

void ViewportLines::revealNearestFromBelow(LinePlace place) {
    // The place as the bottom line: as many lines above it as fit.
    qreal height = layouts_.visualLine(place).height();
    for (LinePlace above = place; layouts_.previous(above);) {
        height += layouts_.visualLine(above).height();
        // Stops before a line that would not fit, so place ends as the highest line that still
        // shows whole with the given place at the bottom.
        if (height > height_ - kTop) {
            break;
        }
        place = above;
    }
    setTop(place);
}
