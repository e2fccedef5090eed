/*
 * Keeps, without laying anything out, a visual-line count for every document line in LineCounts
 * and, for each line longer than LinePieces::kSplit, a LinePieces in pieces_ with a count for each
 * piece. Counts start as estimates of ceil(length / unitsPerLine_), at least 1, and
 * setPieceCount() replaces them, passing true to the set calls where estimates pass false.
 * edited() must run after the document changed and before anything else reads the counts: it
 * brings counts_ and pieces_ to the new line numbering and reports which lines and pieces lost
 * their layouts. numberOf() and placeAt() convert between a LinePlace and a global visual-line
 * number through counts_.before() and lineAt() plus the piece offsets.
 */
#include "VisualLineIndex.h"

#include <algorithm>
#include <climits>

#include "TextDocument.h"
#include "TextScan.h"

VisualLineIndex::VisualLineIndex(const TextDocument& document) : document_(document) {
    reset(16);
}

int VisualLineIndex::estimate(int units) const {
    // Rounds up. Example: 16 units a line, 33 units gives (33 + 15) / 16 = 3; an empty line gives
    // 0, raised to 1.
    return std::max(1, (units + unitsPerLine_ - 1) / unitsPerLine_);
}

int VisualLineIndex::lineLength(int line) const {
    return document_.lineEnd(line) - document_.lineStart(line);
}

template <typename F>
void VisualLineIndex::forEachLineLength(int first, int last, F f) const {
    constexpr int kChunk = 1 << 20;
    // end is the position just before line last + 1 starts, or the document's end when last is its
    // last line.
    const int end =
        last + 1 < document_.lineCount() ? document_.lineStart(last + 1) - 1 : document_.length();
    int position = document_.lineStart(first);
    int lineStart = position;
    int line = first;
    // Reads at most 1 << 20 units at a time; positions stay absolute, so a line split across two
    // chunks still gets one length. Example: "ab\ncd" with first 0 and last 1: the line feed at 2
    // gives f(0, 2), then the final call gives f(1, 2).
    while (position < end) {
        const QString chunk = document_.text(position, std::min(kChunk, end - position));
        TextScan::forEachLf(chunk, [&](qsizetype i) {
            const int at = position + static_cast<int>(i);
            f(line, at - lineStart);
            ++line;
            lineStart = at + 1;
        });
        position += static_cast<int>(chunk.size());
    }
    // The last line ends at end, not at a line feed inside the range, so it is reported after the
    // loop.
    f(line, end - lineStart);
}

void VisualLineIndex::reset(int unitsPerLine) {
    unitsPerLine_ = std::max(1, unitsPerLine);
    // Old pieces are dropped first so that countLine() cuts every long line anew.
    pieces_.clear();
    const int lines = document_.lineCount();
    std::vector<int> estimates;
    estimates.reserve(lines);
    std::vector<int> huge;
    forEachLineLength(0, lines - 1, [&](int line, int length) {
        if (length > LinePieces::kSplit) {
            huge.push_back(line);
        }
        estimates.push_back(estimate(length));
    });
    // counts_ gets its size and all estimates here, before countLine() sets the long lines' counts
    // by index.
    counts_.reset(lines, [&](int line) { return estimates[line]; });
    for (int line : huge) {
        countLine(line);
    }
}

void VisualLineIndex::countLine(int line) {
    const int length = lineLength(line);
    // A line that has shrunk to kSplit or below loses its pieces.
    if (length <= LinePieces::kSplit) {
        pieces_.erase(line);
        counts_.set(line, estimate(length), false);
        return;
    }
    LinePieces& pieces = pieces_[line];
    pieces.cut(document_, document_.lineStart(line), length, [this](int n) { return estimate(n); });
    counts_.set(line, static_cast<int>(pieces.total()), false);
}

const LinePieces* VisualLineIndex::piecesOf(int line) const {
    const auto it = pieces_.find(line);
    return it == pieces_.end() ? nullptr : &it->second;
}

int VisualLineIndex::pieceCount(int line) const {
    const LinePieces* p = piecesOf(line);
    // A line without pieces acts as a single piece 0 covering the whole line, as the next
    // accessors also assume.
    return p ? p->size() : 1;
}

int VisualLineIndex::pieceStart(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return document_.lineStart(line) + (p ? p->start(piece) : 0);
}

int VisualLineIndex::pieceEnd(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return p ? document_.lineStart(line) + p->end(piece) : document_.lineEnd(line);
}

int VisualLineIndex::pieceOf(int line, int position) const {
    const LinePieces* p = piecesOf(line);
    return p ? p->pieceOf(position - document_.lineStart(line)) : 0;
}

int VisualLineIndex::pieceLines(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return p ? p->count(piece) : counts_.count(line);
}

void VisualLineIndex::setPieceCount(int line, int piece, int count) {
    const auto it = pieces_.find(line);
    if (it == pieces_.end()) {
        // A line without pieces takes the count as its whole count.
        counts_.set(line, count, true);
        return;
    }
    it->second.setCount(piece, count, true);
    counts_.set(line, static_cast<int>(it->second.total()), true);
}

VisualLineIndex::Edit VisualLineIndex::edited(int position, int removed, int added) {
    Edit edit;
    // Mixes new and old numbering: lineOf() and lineCount() see the edited document, counts_ still
    // has the old size. Example: 10 old lines, 8 new, the added text holds 1 break: removedBreaks
    // is 10 - 8 + 1 = 3.
    const int newLines = document_.lineCount();
    const int oldLines = counts_.size();
    const int first = document_.lineOf(position);
    const int addedBreaks = document_.lineOf(position + added) - first;
    const int removedBreaks = oldLines - newLines + addedBreaks;
    const auto est = [this](int n) { return estimate(n); };

    if (addedBreaks == 0 && removedBreaks == 0) {
        const int length = lineLength(first);
        const auto it = pieces_.find(first);
        // A long line that already has pieces updates only the pieces the edit touched; otherwise
        // the whole line counts as changed (lastOldPiece INT_MAX) and countLine() cuts or drops
        // it.
        if (it != pieces_.end() && length > LinePieces::kSplit) {
            int a = 0;
            int b = 0;
            int moved = 0;
            it->second.edit(document_, document_.lineStart(first),
                            position - document_.lineStart(first), removed, added, est, &a, &b,
                            &moved);
            edit = {first, first, 0, a, b - moved, moved};
            counts_.set(first, static_cast<int>(it->second.total()), false);
        } else {
            edit = {first, first, 0, 0, INT_MAX, 0};
            countLine(first);
        }
        return edit;
    }

    // Lines were split or joined: the touched lines are made anew, from the pieces that lie
    // wholly before or after the edit where they are long.
    const int oldLast = first + removedBreaks;
    std::map<int, LinePieces> moved;
    std::unique_ptr<LinePieces> head;
    std::unique_ptr<LinePieces> tail;
    // Builds a new map: entries before first keep their number, those after oldLast move by the
    // line shift, and those in between go. The pieces of first and oldLast are kept aside as head
    // and tail; when both are one line, head has already taken the entry, so tail is a copy of it.
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        if (it->first == first) {
            head = std::make_unique<LinePieces>(std::move(it->second));
        }
        if (it->first == oldLast) {
            tail = std::make_unique<LinePieces>(it->first == first ? *head : std::move(it->second));
        }
        if (it->first > oldLast) {
            moved.emplace(it->first + addedBreaks - removedBreaks, std::move(it->second));
        } else if (it->first < first) {
            moved.emplace(it->first, std::move(it->second));
        }
        it = pieces_.erase(it);
    }
    pieces_ = std::move(moved);
    edit = {first, oldLast, addedBreaks - removedBreaks, 0, INT_MAX, 0};

    // Removing removedBreaks entries and inserting addedBreaks leaves counts_ with the new line
    // count; entry first stands for the new first line.
    counts_.erase(first + 1, removedBreaks);
    std::vector<int> hugeAdded;  // the new lines between the first and the last
    if (addedBreaks > 0) {
        std::vector<int> fresh;
        fresh.reserve(addedBreaks);
        forEachLineLength(first + 1, first + addedBreaks, [&](int line, int length) {
            fresh.push_back(estimate(length));
            // The new last line is left out here because the loop below handles it.
            if (length > LinePieces::kSplit && line < first + addedBreaks) {
                hugeAdded.push_back(line);
            }
        });
        counts_.insert(first + 1, fresh);
    }

    const int headOffset = position - document_.lineStart(first);
    const int newLast = first + addedBreaks;
    const int tailEnd = document_.lineEnd(newLast);
    for (const int line : {first, newLast}) {
        const int length = lineLength(line);
        if (length <= LinePieces::kSplit) {
            counts_.set(line, estimate(length), false);
            continue;
        }
        const LinePieces* before = line == first ? head.get() : nullptr;
        const LinePieces* after = line == newLast ? tail.get() : nullptr;
        int afterStart = 0;
        int afterShift = 0;
        if (after != nullptr) {
            const int suffix = tailEnd - (position + added);
            afterStart = after->length() - suffix + 1;
            afterShift = (position + added - document_.lineStart(newLast)) - (afterStart - 1);
        }
        LinePieces& pieces = pieces_[line];
        pieces.rebuild(document_, document_.lineStart(line), length, before, headOffset - 1, after,
                       afterStart, afterShift, est);
        counts_.set(line, static_cast<int>(pieces.total()), false);
        // When the edit leaves one line, it is rebuilt once.
        if (first == newLast) {
            break;
        }
    }
    // Whole new long lines are cut only after counts_ holds their entries.
    for (int line : hugeAdded) {
        countLine(line);
    }
    return edit;
}

long long VisualLineIndex::totalLines() const {
    return std::max<long long>(1, counts_.total());
}

long long VisualLineIndex::numberOf(const LinePlace& place) const {
    const LinePieces* p = piecesOf(place.line);
    // The number sums the visual lines of all earlier lines, of earlier pieces of this line and
    // the sub within the piece.
    return counts_.before(place.line) + (p ? p->before(place.piece) : 0) + place.sub;
}

LinePlace VisualLineIndex::placeAt(long long v) const {
    LinePlace place;
    int within = 0;
    // within is the offset inside the line, split further into a piece and its sub for a line with
    // pieces.
    place.line = counts_.lineAt(v, &within);
    if (const LinePieces* p = piecesOf(place.line)) {
        place.piece = p->pieceAt(within, &place.sub);
    } else {
        place.sub = within;
    }
    return place;
}
