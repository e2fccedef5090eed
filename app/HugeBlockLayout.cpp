/*
 * Cuts a huge block into pieces of about kPiece characters, lays a piece out only when one of its
 * lines or offsets is asked for, and estimates the lines of the rest. reset and edited keep
 * pieces_ covering the block in order. count turns pieces_ into running sums in firstLine_ and
 * top_, and every change clears counted_ so that the next query counts again. layoutOf makes or
 * reuses a piece's QTextLayout, records its real lines and height the first time, and keeps the
 * last kLayoutsKept layouts. lineAt and lineFor lay pieces out through it, while estimatedLineOf
 * and estimatedOffsetOf only read the counts.
 */
#include "HugeBlockLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QFontMetricsF>
#include <QTextDocument>

#include "WrapLines.h"

namespace {

// A piece starts after a space at most this many characters before its nominal start.
constexpr int kLookBack = 64;

std::shared_ptr<QTextLayout> makeLayout(const HugeBlockSetup& setup, int from, int to) {
    // The piece's own text, block offsets turned into document positions, laid out as a
    // QTextLayout apart from the block's.
    const QString text = HugeBlockLayout::textOf(
        setup.block.document(), setup.block.position() + from, setup.block.position() + to);
    auto layout = std::make_shared<QTextLayout>(text, setup.font, setup.device);
    layout->setCacheEnabled(true);
    // Wrapped to the setup's width and margin, with a callback that returns false for every line.
    wrapLines(*layout, text, setup.option, setup.width, setup.margin,
              [](const QTextLine&, int) { return false; });
    return layout;
}

}  // namespace

QString HugeBlockLayout::textOf(const QTextDocument* document, int from, int to) {
    // One string of to - from characters, filled in place, with no cursor and no growing.
    QString text(to - from, Qt::Uninitialized);
    QChar* out = text.data();
    for (int p = from; p < to; ++p) {
        *out++ = document->characterAt(p);
    }
    return text;
}

int HugeBlockLayout::pieceStart(const HugeBlockSetup& setup, int nominal, int after) {
    const QTextDocument* document = setup.block.document();
    const int base = setup.block.position();
    const auto at = [&](int offset) { return document->characterAt(base + offset); };
    // Scans down from nominal for the nearest character that follows a space. The scan goes at
    // most kLookBack characters back and stays above after + 1, so the piece before keeps at least
    // one character. Nominal 32768 with a space at 32750 gives 32751.
    for (int b = nominal; b > std::max(after + 1, nominal - kLookBack); --b) {
        if (at(b - 1).isSpace()) {
            return b;
        }
    }
    int b = nominal;
    // With no space, it steps back over at most 8 low surrogates or marks, so the piece neither
    // starts in the middle of a pair nor on a mark; again it stops above after + 1.
    for (int i = 0; i < 8 && b > after + 1 && (at(b).isLowSurrogate() || at(b).isMark()); ++i) {
        --b;
    }
    return b;
}

void HugeBlockLayout::cut(const HugeBlockSetup& setup, int from, int to,
                          std::vector<Piece>& out) const {
    int start = from;
    // Each step of kPiece gives one more start; qint64 keeps nominal from overflowing near
    // INT_MAX. Cutting 0 to 70000 takes nominals 32768 and 65536 and gives three pieces. When from
    // equals to, the loop adds nothing and one empty piece follows.
    for (qint64 nominal = qint64{from} + kPiece; nominal < to; nominal += kPiece) {
        const int next = pieceStart(setup, static_cast<int>(nominal), start);
        out.push_back({start, next - start});
        start = next;
    }
    out.push_back({start, to - start});
}

void HugeBlockLayout::reset(const HugeBlockSetup& setup, int length) {
    pieces_.clear();
    layouts_.clear();
    shifts_.clear();
    length_ = length;
    width_ = setup.width;
    // Cleared, so the next piece laid out sets the estimate for all the others again.
    charsPerLine_ = 0;
    lineHeight_ = 0;
    counted_ = false;
    cut(setup, 0, length, pieces_);
}

void HugeBlockLayout::edited(const HugeBlockSetup& setup, int offset, int removed, int added) {
    const int length = setup.block.length() - 1;
    // A full reset whenever the edit does not match the pieces: there are none yet, the offset or
    // removed count is negative, the removed range passes the old length, the new length is not
    // old - removed + added, or the width changed. length leaves out the block's line break.
    if (pieces_.empty() || offset < 0 || removed < 0 || qint64{offset} + removed > length_ ||
        qint64{length_} - removed + added != length || setup.width != width_) {
        reset(setup, length);
        return;
    }
    const int first = pieceOfOffset(offset);
    // The pieces the removed range touches; with nothing removed, only the piece holding offset.
    // An insertion exactly at a piece's start falls in that piece, because pieceOfOffset uses
    // upper_bound.
    const int last = removed > 0 ? pieceOfOffset(offset + removed - 1) : first;
    const int delta = added - removed;
    const int from = pieces_[static_cast<std::size_t>(first)].start;
    const Piece& end = pieces_[static_cast<std::size_t>(last)];
    // Where the last touched piece ends after the edit. Pieces at 0 and 32760 with 50 characters
    // inserted at 100: first and last are 0, from is 0, to is 32760 + 50 = 32810, and one piece
    // {0, 32810} replaces the old one.
    const int to = end.start + end.length + delta;
    std::vector<Piece> replaced;
    // Past twice kPiece the range is cut afresh. Otherwise it stays one piece, which is dropped
    // when the edit emptied it unless it is the only piece, so pieces_ is never left empty.
    if (to - from > 2 * kPiece) {
        cut(setup, from, to, replaced);
    } else if (to > from || pieces_.size() == 1) {
        replaced.push_back({from, to - from});
    }
    pieces_.erase(pieces_.begin() + first, pieces_.begin() + last + 1);
    pieces_.insert(pieces_.begin() + first, replaced.begin(), replaced.end());
    // The pieces after the replaced ones keep their lines but move by delta; the new ones start
    // unlaid out.
    for (auto p = pieces_.begin() + first + static_cast<int>(replaced.size()); p != pieces_.end();
         ++p) {
        p->start += delta;
    }
    length_ = length;
    // Every kept layout goes, because the piece numbers after first may now name other pieces.
    layouts_.clear();
    counted_ = false;
}

qreal HugeBlockLayout::charsPerLine(const HugeBlockSetup& setup) const {
    if (charsPerLine_ > 0) {
        return charsPerLine_;
    }
    const QFontMetricsF metrics(setup.font, setup.device);
    // Before any piece is laid out: the width over the font's average character width, rounded
    // down, at least 1. A width of 600 at 7.5 gives 80.
    return std::max(1., std::floor(setup.width / std::max(1., metrics.averageCharWidth())));
}

qreal HugeBlockLayout::lineHeight(const HugeBlockSetup& setup) const {
    return lineHeight_ > 0 ? lineHeight_ : QFontMetricsF(setup.font, setup.device).lineSpacing();
}

int HugeBlockLayout::estimatedLines(const HugeBlockSetup& setup, const Piece& p) const {
    if (p.lines >= 0) {
        return p.lines;
    }
    // Length over characters per line, rounded up, at least 1 even for an empty piece: 32768
    // characters at 80 a line give 410.
    return std::max(1, static_cast<int>(std::ceil(p.length / charsPerLine(setup))));
}

void HugeBlockLayout::count(const HugeBlockSetup& setup) const {
    if (counted_) {
        return;
    }
    firstLine_.resize(pieces_.size() + 1);
    top_.resize(pieces_.size() + 1);
    qint64 lines = 0;
    qreal top = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // The sums run in qint64 and qreal. Each stored line number is capped at INT_MAX / 2, so a
        // huge estimate never overflows int.
        firstLine_[i] = static_cast<int>(std::min<qint64>(lines, INT_MAX / 2));
        top_[i] = top;
        const Piece& p = pieces_[i];
        const int n = estimatedLines(setup, p);
        lines += n;
        // A laid-out piece adds its measured height, any other its estimated lines times the line
        // height.
        top += p.lines >= 0 ? p.height : n * lineHeight(setup);
    }
    firstLine_.back() = static_cast<int>(std::min<qint64>(lines, INT_MAX / 2));
    top_.back() = top;
    counted_ = true;
}

int HugeBlockLayout::lineCount(const HugeBlockSetup& setup) const {
    count(setup);
    // At least one line, even for an empty block.
    return std::max(1, firstLine_.back());
}

qreal HugeBlockLayout::height(const HugeBlockSetup& setup) const {
    count(setup);
    return top_.back();
}

int HugeBlockLayout::piecesLaidOut() const {
    return static_cast<int>(
        std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.lines >= 0; }));
}

int HugeBlockLayout::pieceOfLine(const HugeBlockSetup& setup, int index) const {
    count(setup);
    const auto end = firstLine_.begin() + static_cast<std::ptrdiff_t>(pieces_.size());
    // Searches only the per-piece entries, not the total at the end. An index past the end gives
    // the last piece, and a negative one gives the first.
    const auto found = std::upper_bound(firstLine_.begin(), end, index);
    return std::max(0, static_cast<int>(found - firstLine_.begin()) - 1);
}

int HugeBlockLayout::pieceOfOffset(int offset) const {
    // The last piece whose start is not above offset; an offset below 0 gives the first piece.
    const auto found = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                        [](int o, const Piece& p) { return o < p.start; });
    return std::max(0, static_cast<int>(found - pieces_.begin()) - 1);
}

void HugeBlockLayout::keep(int piece, std::shared_ptr<const QTextLayout> layout) {
    // The piece's layout moves to the back as most recently used. When kLayoutsKept are held, the
    // oldest at the front goes, but a Line still holding it keeps it alive through its shared_ptr.
    std::erase_if(layouts_, [piece](const auto& entry) { return entry.first == piece; });
    if (layouts_.size() >= kLayoutsKept) {
        layouts_.erase(layouts_.begin());
    }
    layouts_.emplace_back(piece, std::move(layout));
}

std::shared_ptr<const QTextLayout> HugeBlockLayout::layoutOf(const HugeBlockSetup& setup,
                                                             int piece) {
    const auto found = std::find_if(layouts_.begin(), layouts_.end(),
                                    [piece](const auto& entry) { return entry.first == piece; });
    if (found != layouts_.end()) {
        std::shared_ptr<const QTextLayout> layout = found->second;
        keep(piece, layout);
        return layout;
    }
    Piece& p = pieces_[static_cast<std::size_t>(piece)];
    // Made again even when the piece was laid out before and its layout was dropped; only the
    // first time are its lines and height recorded.
    std::shared_ptr<const QTextLayout> layout = makeLayout(setup, p.start, p.start + p.length);
    if (p.lines < 0) {
        // Counted first, so the Shift gives the piece's first line and its estimate as they stood
        // before the real count.
        count(setup);
        const Shift shift{firstLine_[static_cast<std::size_t>(piece)], estimatedLines(setup, p),
                          std::max(1, layout->lineCount())};
        p.lines = shift.after;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // The bottom of the last line: its y plus its advance, or one line height when the layout
        // has no valid line.
        p.height = last.isValid() ? last.y() + lineAdvance(last) : lineHeight(setup);
        // A Shift is recorded only once an estimate exists; the first piece laid out records none.
        if (charsPerLine_ > 0) {
            shifts_.push_back(shift);
        } else {
            // The first piece laid out sets the estimate for the others.
            charsPerLine_ = std::max(1., qreal(p.length) / p.lines);
            lineHeight_ = p.height / p.lines;
        }
        // The piece's real count, and for the first piece the new estimate, change every later
        // first line and top.
        counted_ = false;
    }
    keep(piece, layout);
    return layout;
}

HugeBlockLayout::Line HugeBlockLayout::lineAt(const HugeBlockSetup& setup, int index) {
    if (index < 0) {
        return Line();
    }
    // A piece laid out may count fewer lines than estimated: the line is then in a later one.
    for (int tries = 0; tries < 64; ++tries) {
        // Checked on each try, because a recount can shrink the total below index.
        if (index >= lineCount(setup)) {
            return Line();
        }
        const int piece = pieceOfLine(setup, index);
        const bool known = pieces_[static_cast<std::size_t>(piece)].lines >= 0;
        const std::shared_ptr<const QTextLayout> layout = layoutOf(setup, piece);
        count(setup);
        const int first = firstLine_[static_cast<std::size_t>(piece)];
        const Piece& p = pieces_[static_cast<std::size_t>(piece)];
        if (known || index < first + p.lines) {
            Line line;
            line.layout = layout;
            line.line = layout->lineAt(index - first);
            line.index = index;
            line.layoutStart = p.start;
            line.pieceBottom = p.height;
            return line;
        }
    }
    return Line();
}

HugeBlockLayout::Line HugeBlockLayout::lineFor(const HugeBlockSetup& setup, int offset) {
    if (pieces_.empty()) {
        return Line();
    }
    // The block's end, length_, maps to the last piece, and the fallback below takes its last
    // line.
    offset = std::clamp(offset, 0, length_);
    const int piece = pieceOfOffset(offset);
    const std::shared_ptr<const QTextLayout> layout = layoutOf(setup, piece);
    count(setup);
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    const QTextLine found = layout->lineForTextPosition(offset - p.start);
    // An invalid answer gives the piece's last line; min keeps the number below the piece's
    // counted lines.
    const int local = found.isValid() ? std::min(found.lineNumber(), p.lines - 1) : p.lines - 1;
    Line line;
    line.layout = layout;
    line.line = layout->lineAt(local);
    line.index = firstLine_[static_cast<std::size_t>(piece)] + local;
    line.layoutStart = p.start;
    line.pieceBottom = p.height;
    return line;
}

int HugeBlockLayout::estimatedLineOf(const HugeBlockSetup& setup, int offset) const {
    if (pieces_.empty()) {
        return 0;
    }
    count(setup);
    const int piece = pieceOfOffset(std::clamp(offset, 0, length_));
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    const int lines = estimatedLines(setup, p);
    // The line in proportion to the offset within the piece, as a qint64 so the product cannot
    // overflow. Offset 16384 in a piece at 0 of 32768 characters and 410 lines: 16384 × 410 /
    // 32768 = 205.
    const qint64 within = p.length > 0 ? qint64{offset - p.start} * lines / p.length : 0;
    return firstLine_[static_cast<std::size_t>(piece)] +
           static_cast<int>(std::clamp<qint64>(within, 0, lines - 1));
}

int HugeBlockLayout::estimatedOffsetOf(const HugeBlockSetup& setup, int index) const {
    if (pieces_.empty() || index >= lineCount(setup)) {
        // Past the last line, the block's end; before any reset, length_ is -1 and this gives 0.
        return std::max(length_, 0);
    }
    const int piece = pieceOfLine(setup, std::max(index, 0));
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    const int within = std::max(index, 0) - firstLine_[static_cast<std::size_t>(piece)];
    return p.start +
           static_cast<int>(qint64{within} * p.length / std::max(1, estimatedLines(setup, p)));
}
