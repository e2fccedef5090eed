#pragma once

#include <memory>
#include <vector>

#include <QString>

// The units of a TextDocument and the positions of its LFs: a piece table. A loaded text is kept
// as the QString it came in (shared, not copied) beside the sorted positions of its LFs (4 bytes
// a line). An edit splits the pieces at its ends and adds a piece over its inserted units: short
// insertions go to one growing buffer, long ones keep their own QString. Lookups binary-search
// the pieces by position or by LF count, so an edit costs a logarithm plus a move of the piece
// list (a few bytes per piece), whatever the size of the text or of its lines.
//
// toPlainText() returns the one buffer when a single piece covers it; otherwise it writes the
// pieces into one new buffer and the table continues over that buffer alone, so the flat copy is
// the storage itself and a repeated call is free.
//
// The text it is given is already normalised (no CR); it knows nothing of undo or signals.
// REQUIRES for every call: positions and counts within the text (the document clamps them),
// 0 <= line < lineCount().
class TextStorage {
public:
    TextStorage();
    ~TextStorage();

    int length() const { return length_; }
    int lineCount() const { return lfTotal_ + 1; }
    int lineStart(int line) const;
    int lineOf(int position) const;
    QChar at(int position) const;
    QString text(int position, int count) const;
    QString toPlainText() const;
    // The number of pieces (for tests and benchmarks).
    int pieceCount() const { return static_cast<int>(pieces_.size()); }

    void replace(int position, int removed, const QString& text);
    void reset(const QString& text);

private:
    struct Buffer {
        QString text;
        std::vector<int> lfs;  // offsets of its LFs, ascending
        int pieces = 0;        // pieces over it
    };
    struct Piece {
        Buffer* buffer;
        int start;  // offset in the buffer
        int length;
        int lfFirst;  // index in buffer->lfs of its first LF
        int lfCount;
        int position;     // in the text
        int linesBefore;  // LFs of the text before it
    };

    // The piece that holds position, REQUIRES 0 <= position < length().
    int pieceAt(int position) const;
    // Splits the piece holding position so that a piece starts there; returns its index, or
    // the number of pieces at the end of the text.
    int splitAt(int position);
    Piece makePiece(Buffer* buffer, int start, int length) const;
    // Inserts text at index as a piece (or by growing the piece before it); returns the index
    // after it.
    int insertPiece(int index, const QString& text);
    // Joins the pieces at index - 1 and index when they are adjacent in one buffer.
    void joinAt(int index);
    void renumber(int from);
    void dropUnused();
    Buffer* newBuffer(const QString& text) const;

    // mutable: toPlainText() may rebuild the table over one flat buffer, same content.
    mutable std::vector<std::unique_ptr<Buffer>> buffers_;
    mutable std::vector<Piece> pieces_;
    mutable Buffer* growing_ = nullptr;  // the buffer short insertions are appended to
    mutable int hint_ = 0;               // the piece found last, for sequential reads
    int length_ = 0;
    int lfTotal_ = 0;
};
