#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QString>
#include <QTextLayout>

#include "VisualLine.h"
#include "VisualLineIndex.h"

class TextDocument;

// The layouts of a document's lines, and the number of visual lines each line makes, at a
// width and a font that the view hands over. Lines longer than LinePieces::kSplit are laid out
// a piece at a time. A line or piece is laid out only when asked for; the layouts of the ones
// last asked for are kept (at most kKeepUnits units and kKeepLayouts layouts), the rest keep
// only their count of visual lines, estimated from their length until they are laid out.
//
// The document's edits come in through edited() (connected to TextDocument::contentsChange):
// they drop the layouts of the lines and pieces they touched and move the rest along; only a
// new width or font drops everything.
//
// It never reads the view. User-interface thread only.
class LayoutCache {
public:
    static constexpr int kKeepUnits = 1 << 18;
    static constexpr int kKeepLayouts = 400;

    explicit LayoutCache(const TextDocument& document);

    // Lines are width wide (at least 1) in font, tabs every tabStop pixels. Drops every layout
    // and estimates every count anew when anything differs.
    void setFormat(const QFont& font, qreal width, qreal tabStop);
    qreal width() const { return width_; }
    // Counts every line anew and drops every layout (after the whole text was replaced).
    void reset();
    // removed units at position were replaced by added ones (TextDocument::contentsChange).
    void edited(int position, int removed, int added);
    // The preedit text of an input method shown at position (empty for none); its piece is laid
    // out anew with it. Positions of that layout after position are then preedit.size() further.
    void setPreedit(int position, const QString& text);
    int preeditPosition() const { return preeditAt_; }
    const QString& preedit() const { return preedit_; }

    // The lines and pieces, and their visual lines (exact when laid out, else estimated): see
    // VisualLineIndex.
    int lineCount() const { return index_.lineCount(); }
    int pieceCount(int line) const { return index_.pieceCount(line); }
    int pieceStart(int line, int piece) const { return index_.pieceStart(line, piece); }
    int pieceEnd(int line, int piece) const { return index_.pieceEnd(line, piece); }
    int pieceOf(int line, int position) const { return index_.pieceOf(line, position); }
    int pieceLines(int line, int piece) const { return index_.pieceLines(line, piece); }
    int lineLines(int line) const { return index_.lineLines(line); }
    bool isLaidOut(int line, int piece) const;

    // The layout of a piece, laid out now when it is not kept; its count becomes exact.
    std::shared_ptr<const QTextLayout> layout(int line, int piece);

    // The total of visual lines (at least 1) and the number of place's visual line, by the
    // counts as they stand.
    long long totalLines() const { return index_.totalLines(); }
    long long numberOf(const LinePlace& place) const { return index_.numberOf(place); }
    // The place of visual line number v (clamped), estimated: nothing is laid out.
    LinePlace placeAt(long long v) const { return index_.placeAt(v); }
    // Where place's visual line starts: exact when its piece is laid out, else estimated.
    int estimatedStart(const LinePlace& place) const;
    // The place of the visual line that shows position: its piece laid out. estimatedPlace lays
    // nothing out (its sub is estimated from the offset).
    LinePlace place(int position);
    LinePlace estimatedPlace(int position) const;
    // Lays out place's piece and clamps its sub to the piece's lines.
    void settle(LinePlace& place);
    // The visual line after/before place (laying out what is needed); false at the text's end
    // or start, place unchanged.
    bool next(LinePlace& place);
    bool previous(LinePlace& place);
    // The visual line at place (settled), with its origin at (0, -textLine.y()).
    VisualLine visualLine(LinePlace& place);

    // How many layouts were made so far (for tests and benchmarks).
    std::uint64_t layoutsMade() const { return made_; }
    int keptLayouts() const { return static_cast<int>(kept_.size()); }

private:
    struct Kept {
        int line;
        int piece;
        std::shared_ptr<QTextLayout> layout;
        std::uint64_t used;
    };

    void drop(int line, int firstPiece, int lastPiece);
    void trim();
    std::shared_ptr<QTextLayout> make(int line, int piece) const;

    const TextDocument& document_;
    QFont font_;
    qreal width_ = 100;
    qreal tabStop_ = 80;
    int unitsPerLine_ = 16;

    VisualLineIndex index_;
    std::vector<Kept> kept_;
    std::uint64_t clock_ = 0;
    std::uint64_t made_ = 0;
    int keptUnits_ = 0;

    int preeditAt_ = -1;
    QString preedit_;
};
