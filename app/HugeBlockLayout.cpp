#include "HugeBlockLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QFontMetricsF>
#include <QTextDocument>

#include "WrapLines.h"

namespace {

// The text of the block from offset from to offset to, as the block's layout would see it. Read
// a character at a time: a text cursor placed in the block would have the block's own layout
// analyse the whole block.
QString blockText(const QTextBlock& block, int from, int to) {
    const QTextDocument* document = block.document();
    QString text(to - from, Qt::Uninitialized);
    QChar* out = text.data();
    for (int p = block.position() + from, end = block.position() + to; p < end; ++p) {
        *out++ = document->characterAt(p);
    }
    return text;
}

std::shared_ptr<QTextLayout> makeLayout(const HugeBlockSetup& setup, int from, int to,
                                        int maxLines) {
    const QString text = blockText(setup.block, from, to);
    auto layout = std::make_shared<QTextLayout>(text, setup.font, setup.device);
    layout->setCacheEnabled(true);
    wrapLines(*layout, text, setup.option, setup.width, setup.margin,
              [maxLines](const QTextLine&, int count) { return count >= maxLines; });
    return layout;
}

}  // namespace

void HugeBlockLayout::reset(int length, qreal width) {
    pieces_.clear();
    layouts_.clear();
    length_ = length;
    width_ = width;
}

void HugeBlockLayout::edited(int offset, int length) {
    // Where a line ends depends on the text after it up to the next break opportunity, which
    // the wrapping looks for no further than kLongRun characters.
    const auto kept = std::find_if(pieces_.begin(), pieces_.end(), [offset](const Piece& p) {
        return qint64{p.start} + p.length + kLongRun + 2 >= offset;
    });
    const int first = static_cast<int>(kept - pieces_.begin());
    pieces_.erase(kept, pieces_.end());
    std::erase_if(layouts_, [first](const auto& entry) { return entry.first >= first; });
    length_ = length;
}

int HugeBlockLayout::laidTo() const {
    return pieces_.empty() ? 0 : pieces_.back().start + pieces_.back().length;
}

int HugeBlockLayout::laidLines() const {
    return pieces_.empty() ? 0 : pieces_.back().firstLine + pieces_.back().lines;
}

qreal HugeBlockLayout::laidHeight() const {
    return pieces_.empty() ? 0 : pieces_.back().top + pieces_.back().height;
}

bool HugeBlockLayout::layOutMore(const HugeBlockSetup& setup) {
    const int start = laidTo();
    if (start >= length_) {
        return false;
    }
    const int end = static_cast<int>(std::min<qint64>(qint64{start} + kPiece, length_));
    std::shared_ptr<QTextLayout> layout = makeLayout(setup, start, end, INT_MAX);
    Piece piece;
    piece.start = start;
    piece.firstLine = laidLines();
    piece.top = laidHeight();
    piece.lines = layout->lineCount();
    const QTextLine last = layout->lineAt(piece.lines - 1);
    if (end < length_ && piece.lines > 1) {
        // The last line may end only because the piece does: it starts the next piece.
        --piece.lines;
        piece.length = last.textStart();
        piece.height = last.y();
    } else {
        piece.length = last.textStart() + last.textLength();
        piece.height = last.y() + lineAdvance(last);
    }
    piece.length = std::max(piece.length, 1);
    pieces_.push_back(piece);
    keep(static_cast<int>(pieces_.size()) - 1, std::move(layout));
    return true;
}

void HugeBlockLayout::layOut(const HugeBlockSetup& setup, int lines, int offset) {
    while ((laidLines() < lines || laidTo() <= offset) && layOutMore(setup)) {
    }
}

qreal HugeBlockLayout::charsPerLine(const HugeBlockSetup& setup) const {
    if (laidLines() > 0) {
        return std::max(1., qreal(laidTo()) / laidLines());
    }
    const QFontMetricsF metrics(setup.font, setup.device);
    return std::max(1., std::floor(setup.width / std::max(1., metrics.averageCharWidth())));
}

qreal HugeBlockLayout::lineHeight(const HugeBlockSetup& setup) const {
    if (laidLines() > 0) {
        return laidHeight() / laidLines();
    }
    return QFontMetricsF(setup.font, setup.device).lineSpacing();
}

int HugeBlockLayout::lineCount(const HugeBlockSetup& setup) const {
    const int rest = std::max(0, length_ - laidTo());
    const qint64 lines = laidLines() + static_cast<qint64>(std::ceil(rest / charsPerLine(setup)));
    return static_cast<int>(std::clamp<qint64>(lines, 1, INT_MAX / 2));
}

qreal HugeBlockLayout::height(const HugeBlockSetup& setup) const {
    return laidHeight() + (lineCount(setup) - laidLines()) * lineHeight(setup);
}

void HugeBlockLayout::keep(int piece, std::shared_ptr<const QTextLayout> layout) {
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
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    // The same text as when the piece was first laid out, so that its lines come out the same.
    const int end = static_cast<int>(std::min<qint64>(qint64{p.start} + kPiece, length_));
    std::shared_ptr<const QTextLayout> layout = makeLayout(setup, p.start, end, p.lines);
    keep(piece, layout);
    return layout;
}

HugeBlockLayout::Line HugeBlockLayout::lineOf(const HugeBlockSetup& setup, int piece,
                                              int lineInPiece) {
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    Line result;
    result.layout = layoutOf(setup, piece);
    result.line = result.layout->lineAt(lineInPiece);
    result.index = p.firstLine + lineInPiece;
    result.layoutStart = p.start;
    result.top = p.top + result.line.y();
    result.pieceBottom = p.height;
    return result;
}

HugeBlockLayout::Line HugeBlockLayout::lineAt(const HugeBlockSetup& setup, int index) {
    if (index < 0) {
        return Line();
    }
    layOut(setup, index + 1, -1);
    if (index >= laidLines()) {
        return Line();
    }
    const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                        [](int i, const Piece& p) { return i < p.firstLine; }) -
                       1;
    return lineOf(setup, static_cast<int>(piece - pieces_.begin()), index - piece->firstLine);
}

HugeBlockLayout::Line HugeBlockLayout::lineFor(const HugeBlockSetup& setup, int offset) {
    offset = std::clamp(offset, 0, length_);
    layOut(setup, 0, std::min(offset, length_ - 1));
    if (pieces_.empty()) {
        return Line();
    }
    const auto found = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                        [](int o, const Piece& p) { return o < p.start; }) -
                       1;
    const int piece = static_cast<int>(found - pieces_.begin());
    const std::shared_ptr<const QTextLayout> layout = layoutOf(setup, piece);
    const QTextLine line = layout->lineForTextPosition(offset - found->start);
    const int lineInPiece =
        line.isValid() ? std::min(line.lineNumber(), found->lines - 1) : found->lines - 1;
    return lineOf(setup, piece, lineInPiece);
}

int HugeBlockLayout::estimatedLineOf(const HugeBlockSetup& setup, int offset) const {
    if (offset < laidTo()) {
        const auto found = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                            [](int o, const Piece& p) { return o < p.start; }) -
                           1;
        // Within a piece, as if its lines were all as long.
        return found->firstLine +
               static_cast<int>(qint64{offset - found->start} * found->lines / found->length);
    }
    const qint64 line =
        laidLines() + static_cast<qint64>((offset - laidTo()) / charsPerLine(setup));
    return static_cast<int>(std::min<qint64>(line, lineCount(setup) - 1));
}

int HugeBlockLayout::estimatedOffsetOf(const HugeBlockSetup& setup, int index) const {
    if (index < laidLines()) {
        const auto found = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                            [](int i, const Piece& p) { return i < p.firstLine; }) -
                           1;
        return found->start +
               static_cast<int>(qint64{index - found->firstLine} * found->length / found->lines);
    }
    const qint64 offset =
        laidTo() + static_cast<qint64>((index - laidLines()) * charsPerLine(setup));
    return static_cast<int>(std::min<qint64>(offset, length_));
}
