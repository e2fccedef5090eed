#include "SpanFollower.h"

void SpanFollower::edit(int position, int removed, int added) {
    if (removed == 0 && added == 0) {
        return;
    }
    if (!edits_.empty()) {
        Edit& last = edits_.back();
        // Typing on at the end of what the last edit inserted, or erasing back into it, touches
        // and moves exactly what one larger edit would.
        if (removed == 0 && position == last.position + last.added) {
            last.added += added;
            return;
        }
        if (added == 0 && removed <= last.added &&
            position + removed == last.position + last.added) {
            last.added -= removed;
            return;
        }
    }
    edits_.push_back({position, removed, added});
}

std::optional<SpanFollower::Range> SpanFollower::follow(int start, int count) const {
    int s = start;
    int e = start + count;
    for (const Edit& d : edits_) {
        if (e <= d.position) {
            continue;  // wholly before the edit (an empty range at its position too)
        }
        if (s < d.position + d.removed) {
            return std::nullopt;
        }
        s += d.added - d.removed;
        e += d.added - d.removed;
    }
    return Range{s, e - s};
}

int SpanFollower::mapEnd(int position) const {
    return map(position, false);
}

int SpanFollower::mapStart(int position) const {
    return map(position, true);
}

int SpanFollower::map(int position, bool movedByInsertAt) const {
    int p = position;
    for (const Edit& d : edits_) {
        if (p < d.position || (p == d.position && !(movedByInsertAt && d.removed == 0))) {
            continue;
        }
        p = p >= d.position + d.removed ? p + d.added - d.removed : d.position;
    }
    return p;
}
