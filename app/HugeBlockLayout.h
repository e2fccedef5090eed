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
// characters would take 1.4 GB. A huge block is laid out here instead in pieces of at most kPiece
// characters, each a QTextLayout of its own, one after the other from the block's start. A piece
// ends where one of its lines ends (its last line, which the piece's end may have cut short, is
// laid out again as the next piece's first), so the lines are those of one layout of the whole
// block. The block's own QTextLayout is never laid out.
//
// Only the pieces up to what was asked for are laid out; lines after them are estimated at as
// many characters a line as those laid out. Of the pieces laid out, the line counts and heights
// are kept, and the layouts of the few last used; a layout dropped is made again when needed.
//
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
        int layoutStart = 0;  // the block offset of the first character of layout's text
        qreal top = 0;        // the line's top within the block (from the block's top)
        // The part of layout that shows the piece's lines (its last line may be the next piece's
        // first, to be clipped away), in layout's coordinates.
        qreal pieceBottom = 0;

        bool valid() const { return layout != nullptr; }
    };

    // Whether the lines laid out are for a block of length characters (its line break not
    // counted) and lines width wide.
    bool fits(int length, qreal width) const { return length == length_ && width == width_; }
    // Drops every line laid out: the block is now length characters long, its lines width wide.
    void reset(int length, qreal width);
    // An edit at offset made the block length characters long: the pieces it may have changed,
    // and all after them, are dropped.
    void edited(int offset, int length);

    // Lays out pieces until at least lines lines and the character at offset are laid out, or
    // the whole block is.
    void layOut(const HugeBlockSetup& setup, int lines, int offset);
    // Lays out one more piece; false when the block was laid out in full.
    bool layOutMore(const HugeBlockSetup& setup);
    bool complete() const { return laidTo() >= length_; }
    // The block offset up to which the block is laid out, and the lines and height laid out.
    int laidTo() const;
    int laidLines() const;
    qreal laidHeight() const;

    // The block's lines and height: those laid out, and the rest estimated.
    int lineCount(const HugeBlockSetup& setup) const;
    qreal height(const HugeBlockSetup& setup) const;

    // Line index (from 0), laid out as far as needed; invalid past the last line.
    Line lineAt(const HugeBlockSetup& setup, int index);
    // The line that shows the character at the block offset offset (the last line for the
    // block's end), laid out as far as needed.
    Line lineFor(const HugeBlockSetup& setup, int offset);
    // Without laying anything out: the number of the line that holds offset, and the offset
    // where line index starts; estimated past the lines laid out.
    int estimatedLineOf(const HugeBlockSetup& setup, int offset) const;
    int estimatedOffsetOf(const HugeBlockSetup& setup, int index) const;

private:
    struct Piece {
        int start = 0;  // block offsets
        int length = 0;
        int firstLine = 0;  // the number of its first line within the block
        int lines = 0;
        qreal top = 0;  // within the block
        qreal height = 0;
    };
    static constexpr std::size_t kLayoutsKept = 8;

    qreal charsPerLine(const HugeBlockSetup& setup) const;
    qreal lineHeight(const HugeBlockSetup& setup) const;
    // The layout of piece, made again when it was dropped.
    std::shared_ptr<const QTextLayout> layoutOf(const HugeBlockSetup& setup, int piece);
    Line lineOf(const HugeBlockSetup& setup, int piece, int lineInPiece);
    void keep(int piece, std::shared_ptr<const QTextLayout> layout);

    std::shared_ptr<int> alive_;
    std::vector<Piece> pieces_;  // laid out, in order, from the block's start
    int length_ = -1;
    qreal width_ = -1;
    // Layouts of pieces, the last used last.
    std::vector<std::pair<int, std::shared_ptr<const QTextLayout>>> layouts_;
};
