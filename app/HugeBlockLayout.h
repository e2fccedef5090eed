#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QFont>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextObject>
#include <QTextOption>

class QPaintDevice;
class QTextDocument;

// What a huge block is laid out with.
struct HugeBlockSetup {
    QTextBlock block;
    QPaintDevice* device = nullptr;  // the text is measured for it
    QFont font;
    QTextOption option;
    qreal width = 0;   // of a line
    qreal margin = 0;  // the x of every line
};

// The layout of one block too long for one QTextLayout. QTextLayout analyses its whole text as
// soon as it lays out a line, at some 34 bytes a character, so a one-line page of 40 million
// characters would take 1.4 GB. A huge block is laid out here instead in pieces of about kPiece
// characters, each a QTextLayout of its own. The pieces first start after a space near each
// multiple of kPiece (a piece's first line starts a new line, as after a wrap) and then follow
// the edits: an edit makes only the piece it falls in be laid out again, and a piece grown to
// twice the size is split. The block's own QTextLayout is never laid out.
//
// A piece is laid out when one of its lines is asked for, so a jump anywhere in the block takes a
// piece or two, however long the block. The pieces not laid out count as many lines as their
// characters make at the characters a line of the first piece laid out. When a piece is laid
// out, the lines after it move by the difference: takeShifts tells of that.
//
// The layouts of the few pieces last used are kept; a layout dropped is made again when needed.
// Kept as the block's user data, so that it goes with the block. User-interface thread only.
class HugeBlockLayout : public QTextBlockUserData {
public:
    static constexpr int kPiece = 1 << 15;

    // alive counts the huge layouts that exist: one more while this one does.
    explicit HugeBlockLayout(std::shared_ptr<int> alive) : alive_(std::move(alive)) { ++*alive_; }
    ~HugeBlockLayout() override { --*alive_; }
    HugeBlockLayout(const HugeBlockLayout&) = delete;
    HugeBlockLayout& operator=(const HugeBlockLayout&) = delete;

    // A line of the block.
    struct Line {
        std::shared_ptr<const QTextLayout> layout;  // the layout of its piece; null for none
        QTextLine line;                             // a line of layout
        int index = -1;                             // the line's number within the block
        int layoutStart = 0;    // the block offset of the first character of layout's text
        qreal pieceBottom = 0;  // the bottom of the piece's last line, in layout's coordinates

        bool valid() const { return layout != nullptr; }
    };

    // A piece laid out: its first line's number (as counted just before), and its lines as
    // estimated before and as laid out.
    struct Shift {
        int firstLine = 0;
        int before = 0;
        int after = 0;
    };

    // Whether the pieces are for a block of length characters (its line break not counted) and
    // lines width wide.
    bool fits(int length, qreal width) const { return length == length_ && width == width_; }
    // Drops every piece and cuts the block of setup anew: it is length characters long.
    void reset(const HugeBlockSetup& setup, int length);
    // removed characters at the block offset offset were replaced by added ones.
    void edited(const HugeBlockSetup& setup, int offset, int removed, int added);

    // The block's lines and height: those of the pieces laid out, and the rest estimated.
    int lineCount(const HugeBlockSetup& setup) const;
    qreal height(const HugeBlockSetup& setup) const;
    int piecesLaidOut() const;

    // Line index (from 0); invalid past the last line.
    Line lineAt(const HugeBlockSetup& setup, int index);
    // The line that shows the character at the block offset offset (the last line for the
    // block's end).
    Line lineFor(const HugeBlockSetup& setup, int offset);
    // Without laying anything out: the number of the line that holds offset, and the offset
    // where line index starts; estimated in the pieces not laid out.
    int estimatedLineOf(const HugeBlockSetup& setup, int offset) const;
    int estimatedOffsetOf(const HugeBlockSetup& setup, int index) const;

    // The document's text from position from to position to, as a block's layout sees it. Read
    // a character at a time: a text cursor placed in a huge block would have the block's own
    // layout analyse the whole block.
    static QString textOf(const QTextDocument* document, int from, int to);

    // The pieces laid out since the last call, in order.
    std::vector<Shift> takeShifts() { return std::exchange(shifts_, {}); }

private:
    struct Piece {
        int start = 0;  // block offsets
        int length = 0;
        int lines = -1;  // -1 while not laid out
        qreal height = 0;
    };
    static constexpr std::size_t kLayoutsKept = 8;

    // Where the piece that begins near nominal should begin: after a space at most a few
    // characters before, else there, not within a surrogate pair or before a combining mark.
    static int pieceStart(const HugeBlockSetup& setup, int nominal, int after);
    void cut(const HugeBlockSetup& setup, int from, int to, std::vector<Piece>& out) const;

    int estimatedLines(const HugeBlockSetup& setup, const Piece& p) const;
    qreal charsPerLine(const HugeBlockSetup& setup) const;
    qreal lineHeight(const HugeBlockSetup& setup) const;
    // Counted again after a change: each piece's first line and top.
    void count(const HugeBlockSetup& setup) const;
    int pieceOfLine(const HugeBlockSetup& setup, int index) const;
    int pieceOfOffset(int offset) const;
    // Lays piece out when it was not, and gives its layout (made again when it was dropped).
    std::shared_ptr<const QTextLayout> layoutOf(const HugeBlockSetup& setup, int piece);
    void keep(int piece, std::shared_ptr<const QTextLayout> layout);

    std::shared_ptr<int> alive_;
    std::vector<Piece> pieces_;  // cover the block, in order
    int length_ = -1;
    qreal width_ = -1;
    // The characters a line and the height of a line of the first piece laid out, the estimate
    // for the others; 0 before.
    qreal charsPerLine_ = 0;
    qreal lineHeight_ = 0;
    mutable bool counted_ = false;
    mutable std::vector<int> firstLine_;  // per piece, then the line count
    mutable std::vector<qreal> top_;      // per piece, then the height
    // Layouts of pieces, the last used last.
    std::vector<std::pair<int, std::shared_ptr<const QTextLayout>>> layouts_;
    std::vector<Shift> shifts_;
};
