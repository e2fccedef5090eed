#pragma once

#include <vector>

#include "VisualLine.h"
#include "VisualLineIndex.h"

class LayoutCache;

// The visual lines a viewport of a given height shows, from its top line down. The top line is
// kept as the document position where it starts, so that the same text stays at the top when
// lines above it are laid out (and their counts change) or edited. Lays out only the lines it
// walks over. Knows nothing of widgets: the view hands it the height.
class ViewportLines {
public:
    static constexpr qreal kMargin = 4;  // left of every line
    static constexpr qreal kTop = 2;     // above the top line

    explicit ViewportLines(LayoutCache& layouts) : layouts_(layouts) {}

    void setHeight(qreal height) { height_ = height; }
    // removed units at position were replaced by added ones: the top follows its text.
    void edited(int position, int removed, int added);

    LinePlace top() const;
    void setTop(LinePlace place);
    void setTopPosition(int position) { topPosition_ = position; }
    // The number of the top line among all visual lines.
    long long topNumber() const;
    // Scrolls by lines visual lines (up when negative), as far as the text goes.
    void scrollBy(long long lines);
    // Scrolls so that visual line number is the top one: walks there from the top when it is
    // near, else goes by the counts as they stand.
    void scrollTo(long long number, int nearLines);

    // The lines that reach into [top, bottom) of the viewport, with their origins set.
    std::vector<VisualLine> lines(qreal top, qreal bottom) const;
    // Whether place's line is shown whole (the top line counts as shown).
    bool isShown(const LinePlace& place) const;
    // A jump: shows place with contextLines lines above it, unless it is shown.
    void reveal(LinePlace place, int contextLines);
    // Scrolls as little as needed to show place.
    void revealNearest(LinePlace place);

private:
    // Makes place the bottom line.
    void revealNearestFromBelow(LinePlace place);
    // Scrolls back when the text ends above the viewport's bottom.
    void keepTextBelowTop();

    LayoutCache& layouts_;
    qreal height_ = 0;
    mutable int topPosition_ = 0;
};
