#pragma once

#include <map>

#include "LineCounts.h"
#include "LinePieces.h"

class TextDocument;

// Where a visual line lies: its document line, the piece of that line (0 for a line not cut
// into pieces, see LinePieces) and its number within the piece's layout.
struct LinePlace {
    int line = 0;
    int piece = 0;
    int sub = 0;

    friend bool operator==(const LinePlace&, const LinePlace&) = default;
    friend auto operator<=>(const LinePlace&, const LinePlace&) = default;
};

// The number of visual lines of every line of a document and of every piece of its long lines,
// without any layout: each count is estimated from the length (unitsPerLine units a visual
// line) until setPieceCount() makes it exact. Follows the document's edits through edited().
// About 4 bytes a line, plus 8 a piece of a long line.
class VisualLineIndex {
public:
    // What an edit did to the lines and pieces: the pieces [firstPiece, lastOldPiece] of lines
    // [firstLine, lastOldLine] (numbered as before the edit) are gone; the later pieces of those
    // lines moved by pieceShift, the later lines by lineShift.
    struct Edit {
        int firstLine = 0;
        int lastOldLine = 0;
        int lineShift = 0;
        int firstPiece = 0;
        int lastOldPiece = 0;
        int pieceShift = 0;
    };

    explicit VisualLineIndex(const TextDocument& document);

    // Counts every line anew, at unitsPerLine units a visual line.
    void reset(int unitsPerLine);
    // removed units at position were replaced by added ones (TextDocument::contentsChange).
    Edit edited(int position, int removed, int added);

    int lineCount() const { return counts_.size(); }
    int pieceCount(int line) const;
    // The document positions where a piece starts and ends (its line's end for the last).
    int pieceStart(int line, int piece) const;
    int pieceEnd(int line, int piece) const;
    // The piece of line that shows position; a position on a boundary belongs to the piece
    // it starts.
    int pieceOf(int line, int position) const;
    int pieceLines(int line, int piece) const;
    int lineLines(int line) const { return counts_.count(line); }
    // The exact count of a piece, once laid out.
    void setPieceCount(int line, int piece, int count);

    // The total of visual lines (at least 1) and the number of place's visual line.
    long long totalLines() const;
    long long numberOf(const LinePlace& place) const;
    // The place of visual line number v (clamped), by the counts as they stand.
    LinePlace placeAt(long long v) const;
    int unitsPerLine() const { return unitsPerLine_; }

private:
    int estimate(int units) const;
    int lineLength(int line) const;
    // Calls f(line, length) for the lines from first to last, reading the text in chunks
    // rather than asking for each line's start.
    template <typename F>
    void forEachLineLength(int first, int last, F f) const;
    // The pieces of line, or null for a line laid out whole.
    const LinePieces* piecesOf(int line) const;
    // Cuts line into pieces when it is long (or drops its pieces) and estimates its count.
    void countLine(int line);

    const TextDocument& document_;
    int unitsPerLine_ = 16;
    LineCounts counts_;
    std::map<int, LinePieces> pieces_;  // the lines cut into pieces
};
