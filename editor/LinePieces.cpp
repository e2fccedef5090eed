/*
 * Keeps the start offset and the visual-line count of each piece of one long line. Cuts come from
 * cutAfter(), which prefers the unit after a space or tab and otherwise a grapheme start. An edit
 * joins the touched pieces with their neighbours at the edges and cuts that span anew. Pieces
 * after the span keep their counts and move by the length change.
 */
#include "LinePieces.h"

#include <algorithm>

#include <QString>

#include "TextDocument.h"
#include "TextSteps.h"

int LinePieces::pieceOf(int offset) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
    // With starts {0, 4096, 8192}, offset 4096 gives piece 1. Offsets below 0 give piece 0.
    return std::max(0, static_cast<int>(it - starts_.begin()) - 1);
}

void LinePieces::setCount(int piece, int count, bool exact) {
    const int old = static_cast<int>(counts_[piece] & ~kExact);
    const int v = std::max(0, count);
    counts_[piece] = static_cast<std::uint32_t>(v) | (exact ? kExact : 0u);
    total_ += v - old;
}

long long LinePieces::before(int piece) const {
    long long sum = 0;
    for (int i = 0; i < piece && i < size(); ++i) {
        sum += counts_[i] & ~kExact;
    }
    return sum;
}

int LinePieces::pieceAt(long long v, int* within) const {
    v = std::clamp<long long>(v, 0, std::max<long long>(0, total_ - 1));
    for (int i = 0; i < size(); ++i) {
        const long long n = counts_[i] & ~kExact;
        if (v < n) {
            *within = static_cast<int>(v);
            return i;
        }
        v -= n;
    }
    *within = 0;
    return std::max(0, size() - 1);
}

int LinePieces::cutAfter(const TextDocument& document, int lineStart, int from, int to) {
    // The search keeps at least one unit past from, so a cut after a space never makes an empty
    // piece.
    const int seekFrom = std::max(from + 1, to - kSeek);
    const QString window = document.text(lineStart + seekFrom, to - seekFrom + 1);
    for (int i = to; i > seekFrom; --i) {
        // This is the unit just before offset i. A cut at i starts the next piece right after a
        // space or tab.
        const QChar before = window[i - 1 - seekFrom];
        if ((before == QLatin1Char(' ') || before == QLatin1Char('\t')) &&
            TextSteps::isGraphemeBoundary(document, lineStart + i)) {
            return i;
        }
    }
    const int cut = TextSteps::graphemeStartAtOrBefore(document, lineStart + to) - lineStart;
    // If no grapheme start lies past from, the piece is cut at to.
    return cut > from ? cut : to;  // a grapheme longer than a piece is cut anyway
}

void LinePieces::appendCuts(const TextDocument& document, int lineStart, int from, int to) {
    int pos = from;
    // Pieces are cut while more than 1.5 * kPiece units remain. For example, 10000 units cut near
    // 4096 leave a last piece of about 5904.
    while (to - pos > kPiece + kPiece / 2) {
        starts_.push_back(pos);
        counts_.push_back(0);
        pos = cutAfter(document, lineStart, pos, pos + kPiece);
    }
    if (pos < to) {
        starts_.push_back(pos);
        counts_.push_back(0);
    }
}

void LinePieces::editCuts(const TextDocument& document, int lineStart, int offset, int removed,
                          int added, int* first, int* last) {
    int a = pieceOf(offset);
    int b = pieceOf(std::max(offset, offset + removed - 1));
    // An edit at a piece's edge may join a grapheme across it (a combining mark, a ZWJ): the
    // neighbour is cut anew with it.
    if (a > 0 && offset == start(a)) {
        --a;
    }
    // An edit that reaches the next piece's start also takes in that piece.
    if (b + 1 < size() && offset + removed >= end(b)) {
        ++b;
    }
    const int delta = added - removed;
    const int from = start(a);
    int to = end(b) + delta;
    // A small piece left over joins the next one.
    if (to - from < kPiece / 4 && b + 1 < size()) {
        ++b;
        to = end(b) + delta;
    }
    length_ += delta;
    for (std::uint32_t c :
         std::vector<std::uint32_t>(counts_.begin() + a, counts_.begin() + b + 1)) {
        total_ -= c & ~kExact;
    }
    std::vector<int> tailStarts(starts_.begin() + b + 1, starts_.end());
    std::vector<std::uint32_t> tailCounts(counts_.begin() + b + 1, counts_.end());
    starts_.resize(a);
    counts_.resize(a);
    // A span of at most 2 * kPiece stays a single piece.
    if (to - from > 2 * kPiece) {
        appendCuts(document, lineStart, from, to);
    } else {
        starts_.push_back(from);
        counts_.push_back(0);
    }
    const int made = size() - 1;
    // The untouched later pieces move by the length change, and their counts stay as they were.
    for (int& s : tailStarts) {
        s += delta;
    }
    starts_.insert(starts_.end(), tailStarts.begin(), tailStarts.end());
    counts_.insert(counts_.end(), tailCounts.begin(), tailCounts.end());
    *first = a;
    *last = made;
}
