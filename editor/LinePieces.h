#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TextDocument;

// How a long document line is cut into pieces, each laid out by a QTextLayout of its own, and
// how many visual lines each piece makes (estimated or exact). Offsets count from the line's
// start. A piece ends after a space within kSeek units before its nominal end, or else on a
// grapheme boundary, so no piece starts inside a grapheme: the break the user sees between two
// pieces is one QTextLayout could have made itself, and a copy holds no trace of it.
class LinePieces {
public:
    static constexpr int kPiece = 4096;  // the nominal length of a piece
    static constexpr int kSplit = 8192;  // lines longer than this are cut
    static constexpr int kSeek = 64;

    int size() const { return static_cast<int>(starts_.size()); }
    int start(int piece) const { return starts_[piece]; }
    // The piece's end: the next piece's start, or the line's length.
    int end(int piece) const { return piece + 1 < size() ? starts_[piece + 1] : length_; }
    int length() const { return length_; }
    // The piece that holds offset; an offset on a boundary belongs to the piece it starts.
    int pieceOf(int offset) const;

    int count(int piece) const { return static_cast<int>(counts_[piece] & ~kExact); }
    bool isExact(int piece) const { return (counts_[piece] & kExact) != 0; }
    void setCount(int piece, int count, bool exact);
    // The sum of the counts, and of those before piece.
    long long total() const { return total_; }
    long long before(int piece) const;
    // The piece that holds visual line v of the line (clamped), and v's number within it.
    int pieceAt(long long v, int* within) const;

    // Cuts the line of document that starts at position lineStart and is length units long.
    // estimate gives the estimated count of a piece of n units.
    template <typename Estimate>
    void cut(const TextDocument& document, int lineStart, int length, Estimate estimate) {
        starts_.clear();
        counts_.clear();
        total_ = 0;
        length_ = length;
        appendCuts(document, lineStart, 0, length);
        estimateAll(estimate);
    }

    // The line's units [offset, offset + removed) were replaced by added units: the pieces that
    // held them are joined and cut anew, the later ones move along. Returns the range of pieces
    // [*first, *last] that were made anew (their layouts are gone) and the number of pieces
    // added (negative when fewer) in *moved.
    template <typename Estimate>
    void edit(const TextDocument& document, int lineStart, int offset, int removed, int added,
              Estimate estimate, int* first, int* last, int* moved) {
        int a = 0;
        int b = 0;
        const int oldSize = size();
        editCuts(document, lineStart, offset, removed, added, &a, &b);
        for (int i = a; i <= b; ++i) {
            setCount(i, estimate(end(i) - start(i)), false);
        }
        *first = a;
        *last = b;
        *moved = size() - oldSize;
    }

    // Keeps only the pieces in [from, to) of the old line (offsets in it), moved by shift, as
    // the pieces of a new line of length units, then cuts what they leave uncovered. For a line
    // made of parts of old lines by an edit that added or removed line breaks.
    template <typename Estimate>
    void rebuild(const TextDocument& document, int lineStart, int length, const LinePieces* before,
                 int beforeEnd, const LinePieces* after, int afterStart, int afterShift,
                 Estimate estimate) {
        LinePieces fresh;
        fresh.length_ = length;
        int covered = 0;
        if (before != nullptr) {
            for (int i = 0; i < before->size() && before->end(i) <= beforeEnd; ++i) {
                fresh.starts_.push_back(before->start(i));
                fresh.counts_.push_back(before->counts_[i]);
                covered = before->end(i);
            }
        }
        // The tail, gathered from its end backwards and then turned round.
        std::vector<int> tailStarts;
        std::vector<std::uint32_t> tailCounts;
        int tailStart = length;
        if (after != nullptr) {
            for (int i = after->size() - 1; i >= 0 && after->start(i) >= afterStart; --i) {
                const int s = after->start(i) + afterShift;
                if (s < covered + kPiece / 4) {
                    break;
                }
                tailStarts.push_back(s);
                tailCounts.push_back(after->counts_[i]);
                tailStart = s;
            }
            std::reverse(tailStarts.begin(), tailStarts.end());
            std::reverse(tailCounts.begin(), tailCounts.end());
        }
        const int middleFirst = fresh.size();
        fresh.appendCuts(document, lineStart, covered, tailStart);
        const int middleEnd = fresh.size();
        for (int i = middleFirst; i < middleEnd; ++i) {
            fresh.counts_[i] = 0;
        }
        fresh.starts_.insert(fresh.starts_.end(), tailStarts.begin(), tailStarts.end());
        fresh.counts_.insert(fresh.counts_.end(), tailCounts.begin(), tailCounts.end());
        for (int i = middleFirst; i < middleEnd; ++i) {
            fresh.counts_[i] = static_cast<std::uint32_t>(estimate(fresh.end(i) - fresh.start(i)));
        }
        fresh.total_ = 0;
        for (std::uint32_t c : fresh.counts_) {
            fresh.total_ += c & ~kExact;
        }
        *this = std::move(fresh);
    }

    // Where a piece that starts at offset from and may reach to would end (see the class).
    static int cutAfter(const TextDocument& document, int lineStart, int from, int to);

private:
    static constexpr std::uint32_t kExact = 0x80000000u;

    // Appends the starts of pieces that cover [from, to).
    void appendCuts(const TextDocument& document, int lineStart, int from, int to);
    void editCuts(const TextDocument& document, int lineStart, int offset, int removed, int added,
                  int* first, int* last);
    template <typename Estimate>
    void estimateAll(Estimate estimate) {
        counts_.assign(starts_.size(), 0);
        for (int i = 0; i < size(); ++i) {
            setCount(i, estimate(end(i) - start(i)), false);
        }
    }

    std::vector<int> starts_;            // starts_[0] == 0
    std::vector<std::uint32_t> counts_;  // bit 31: exact
    long long total_ = 0;
    int length_ = 0;
};
