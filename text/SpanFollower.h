#pragma once

#include <optional>
#include <vector>

// Follows the edits of a document so that ranges of positions recorded before them can be found
// after them: a range that lies wholly before an edit stays where it is, one that lies wholly after
// it moves by the edit's change in length, and one the edit touched is lost. Positions are the
// document's own, as its change notifications give them. Typing and erasing at one place is kept as
// one edit, so following stays cheap however long the user types there. Not thread-safe.
class SpanFollower {
public:
    struct Range {
        int start = 0;
        int count = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    // Forgets every edit: what is recorded from now on is taken as it is.
    void reset() { edits_.clear(); }
    // True when no edit has been recorded since the last reset.
    bool unedited() const { return edits_.empty(); }

    // At position, removed positions were replaced by added ones. REQUIRES: all three >= 0.
    void edit(int position, int removed, int added);

    // Where [start, start + count), recorded at the last reset, stands now; nullopt when an edit
    // touched it: removed any position of it, or inserted text strictly inside it. Text inserted
    // right at its start moves it, right at its end leaves it. An empty range is lost only to a
    // removal that surrounds it.
    std::optional<Range> follow(int start, int count) const;

    // Where a recorded position stands now, as the end of a range: text inserted right at it comes
    // after it. A position inside removed text goes to where the removal was. Never decreasing in
    // position, and for a range that follow() keeps it gives the new end (and for an empty range
    // its position): usable for a binary search over sorted ranges.
    int mapEnd(int position) const;
    // The same as the start of a non-empty range: text inserted right at it comes before it. For a
    // non-empty range that follow() keeps it gives the new start.
    int mapStart(int position) const;

private:
    struct Edit {
        int position;
        int removed;
        int added;
    };
    int map(int position, bool movedByInsertAt) const;

    std::vector<Edit> edits_;  // in the order they happened
};
