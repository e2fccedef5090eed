/*
 * Lays out document lines, or pieces of long lines, as QTextLayouts on demand and keeps the
 * recently used ones, at most kKeepUnits units and kKeepLayouts layouts. VisualLineIndex holds the
 * visual-line counts of all pieces. Each layout() call replaces a piece's estimated count with its
 * exact count. next(), previous() and visualLine() first settle a place, which lays out its piece,
 * and then move through sub-lines, pieces and lines. A preedit text is shown only inside the one
 * piece that holds its position, and it shifts the layout offsets that follow it.
 */
#include "LayoutCache.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QTextOption>

#include "TextDocument.h"

LayoutCache::LayoutCache(const TextDocument& document) : document_(document), index_(document) {
    reset();
}

void LayoutCache::setFormat(const QFont& font, qreal width, qreal tabStop) {
    width = std::max<qreal>(1, width);
    if (font == font_ && width == width_ && tabStop == tabStop_) {
        return;
    }
    font_ = font;
    width_ = width;
    tabStop_ = tabStop;
    const qreal average = std::max<qreal>(1, QFontMetricsF(font_).averageCharWidth());
    // This is the estimate of how many units fill one visual line. A width of 800 with an average
    // character width of 8 gives 100.
    unitsPerLine_ = std::max(1, static_cast<int>(width_ / average));
    reset();
}

void LayoutCache::reset() {
    kept_.clear();
    keptUnits_ = 0;
    index_.reset(unitsPerLine_);
}

// Each kept layout either falls in the edited pieces and is dropped, or sits after them and has
// its line or piece number shifted.
void LayoutCache::edited(int position, int removed, int added) {
    const VisualLineIndex::Edit edit = index_.edited(position, removed, added);
    for (auto it = kept_.begin(); it != kept_.end();) {
        const bool inLines = it->line >= edit.firstLine && it->line <= edit.lastOldLine;
        if (inLines && it->piece >= edit.firstPiece && it->piece <= edit.lastOldPiece) {
            keptUnits_ -= static_cast<int>(it->layout->text().size());
            it = kept_.erase(it);
            continue;
        }
        // A later piece of the same line shifts by pieceShift. A layout on a later line keeps its
        // piece number and shifts its line by lineShift.
        if (inLines && it->piece > edit.lastOldPiece) {
            it->piece += edit.pieceShift;
        } else if (it->line > edit.lastOldLine) {
            it->line += edit.lineShift;
        }
        ++it;
    }
}

bool LayoutCache::isLaidOut(int line, int piece) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [&](const Kept& k) { return k.line == line && k.piece == piece; });
}

std::shared_ptr<QTextLayout> LayoutCache::make(int line, int piece) const {
    const int start = pieceStart(line, piece);
    const int end = pieceEnd(line, piece);
    auto layout = std::make_shared<QTextLayout>(document_.text(start, end - start), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabStop_);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // The preedit joins this layout only when its position lies in this very piece. A position on
    // a piece boundary belongs to the piece it starts.
    if (!preedit_.isEmpty() && preeditAt_ >= start && preeditAt_ <= end &&
        document_.lineOf(preeditAt_) == line && pieceOf(line, preeditAt_) == piece) {
        layout->setPreeditArea(preeditAt_ - start, preedit_);
        QTextLayout::FormatRange underline;
        underline.start = preeditAt_ - start;
        underline.length = static_cast<int>(preedit_.size());
        underline.format.setFontUnderline(true);
        layout->setFormats({underline});
    }
    layout->beginLayout();
    qreal y = 0;
    // The lines are stacked from y = 0, so a visual line's y is its offset within the piece.
    // visualLine() uses that offset to place the line's origin.
    for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
        l.setLineWidth(width_);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout->endLayout();
    return layout;
}

std::shared_ptr<const QTextLayout> LayoutCache::layout(int line, int piece) {
    for (Kept& k : kept_) {
        if (k.line == line && k.piece == piece) {
            k.used = ++clock_;
            // A kept layout's count can differ from the index after the index re-estimated it, so
            // the exact count is written back.
            if (pieceLines(line, piece) != k.layout->lineCount()) {
                index_.setPieceCount(line, piece, k.layout->lineCount());
            }
            return k.layout;
        }
    }
    std::shared_ptr<QTextLayout> layout = make(line, piece);
    ++made_;
    // Even an empty piece counts as one visual line.
    index_.setPieceCount(line, piece, std::max(1, layout->lineCount()));
    keptUnits_ += static_cast<int>(layout->text().size());
    kept_.push_back({line, piece, layout, ++clock_});
    trim();
    return layout;
}

void LayoutCache::trim() {
    // At least one layout is always kept, so the layout just made survives even when it alone
    // exceeds kKeepUnits.
    while (kept_.size() > 1 &&
           (keptUnits_ > kKeepUnits || static_cast<int>(kept_.size()) > kKeepLayouts)) {
        auto oldest =
            std::min_element(kept_.begin(), kept_.end(),
                             [](const Kept& a, const Kept& b) { return a.used < b.used; });
        keptUnits_ -= static_cast<int>(oldest->layout->text().size());
        kept_.erase(oldest);
    }
}

void LayoutCache::drop(int line, int firstPiece, int lastPiece) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->line == line && it->piece >= firstPiece && it->piece <= lastPiece) {
            keptUnits_ -= static_cast<int>(it->layout->text().size());
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
}

void LayoutCache::setPreedit(int position, const QString& text) {
    if (position == preeditAt_ && text == preedit_) {
        return;
    }
    // Dropping the layouts at both the old and the new position makes the next layout() call
    // rebuild each of them with or without the preedit.
    const auto dropAt = [this](int at) {
        if (at >= 0 && at <= document_.length()) {
            const int line = document_.lineOf(at);
            const int piece = pieceOf(line, at);
            drop(line, piece, piece);
        }
    };
    dropAt(preeditAt_);
    preeditAt_ = text.isEmpty() ? -1 : position;
    preedit_ = text;
    dropAt(preeditAt_);
}

LinePlace LayoutCache::place(int position) {
    position = std::clamp(position, 0, document_.length());
    LinePlace place;
    place.line = document_.lineOf(position);
    place.piece = pieceOf(place.line, position);
    const std::shared_ptr<const QTextLayout> l = layout(place.line, place.piece);
    int offset = position - pieceStart(place.line, place.piece);
    // The layout's text holds the preedit, so a position after it sits preedit.size() units
    // further in.
    if (preeditAt_ >= 0 && position > preeditAt_ && l->preeditAreaText().size() > 0) {
        offset += static_cast<int>(preedit_.size());
    }
    const QTextLine line = l->lineForTextPosition(offset);
    // When the offset finds no line, for example past the end of the text, the piece's last line
    // is used.
    place.sub = line.isValid() ? line.lineNumber() : std::max(0, l->lineCount() - 1);
    return place;
}

LinePlace LayoutCache::estimatedPlace(int position) const {
    position = std::clamp(position, 0, document_.length());
    LinePlace place;
    place.line = document_.lineOf(position);
    place.piece = pieceOf(place.line, position);
    const int offset = position - pieceStart(place.line, place.piece);
    // With 100 units per line, offset 250 in a piece of 5 visual lines gives sub min(2, 4) = 2.
    place.sub = std::min(offset / index_.unitsPerLine(),
                         std::max(0, pieceLines(place.line, place.piece) - 1));
    return place;
}

void LayoutCache::settle(LinePlace& place) {
    // The place is clamped into the current counts first, because a place kept from before an edit
    // may point past them.
    place.line = std::clamp(place.line, 0, lineCount() - 1);
    place.piece = std::clamp(place.piece, 0, pieceCount(place.line) - 1);
    const int lines = layout(place.line, place.piece)->lineCount();
    place.sub = std::clamp(place.sub, 0, std::max(0, lines - 1));
}

bool LayoutCache::next(LinePlace& place) {
    settle(place);
    if (place.sub + 1 < pieceLines(place.line, place.piece)) {
        ++place.sub;
    } else if (place.piece + 1 < pieceCount(place.line)) {
        ++place.piece;
        place.sub = 0;
    } else if (place.line + 1 < lineCount()) {
        // The last visual line of a line steps to the first piece and sub-line of the next line.
        place = {place.line + 1, 0, 0};
    } else {
        return false;
    }
    return true;
}

bool LayoutCache::previous(LinePlace& place) {
    settle(place);
    if (place.sub > 0) {
        --place.sub;
        return true;
    }
    if (place.piece > 0) {
        --place.piece;
    } else if (place.line > 0) {
        --place.line;
        place.piece = pieceCount(place.line) - 1;
    } else {
        return false;
    }
    // A step back into an earlier piece lands on that piece's last visual line, which needs its
    // exact count, so the piece is laid out.
    place.sub = std::max(0, layout(place.line, place.piece)->lineCount() - 1);
    return true;
}

VisualLine LayoutCache::visualLine(LinePlace& place) {
    settle(place);
    VisualLine v;
    v.line = place.line;
    v.layout = layout(place.line, place.piece);
    v.layoutStart = pieceStart(place.line, place.piece);
    v.textLine = v.layout->lineAt(place.sub);
    v.start = v.layoutStart + v.textLine.textStart();
    v.length = v.textLine.textLength();
    if (!v.layout->preeditAreaText().isEmpty()) {
        // Positions after the preedit text are that much further in the layout.
        const int at = preeditAt_ - v.layoutStart;
        const int n = static_cast<int>(v.layout->preeditAreaText().size());
        const int from = v.textLine.textStart();
        const int to = from + v.textLine.textLength();
        // This maps a layout offset back to a document offset. With the preedit at 10 and 3 units
        // long, a line spanning layout offsets 5 to 20 shows 5 to 17. A line that starts at 12,
        // inside the preedit, starts at 10.
        const int shownFrom = from > at ? std::max(at, from - n) : from;
        const int shownTo = to > at ? std::max(at, to - n) : to;
        v.start = v.layoutStart + shownFrom;
        v.length = shownTo - shownFrom;
    }
    v.lastOfLine =
        place.piece + 1 == pieceCount(place.line) && place.sub + 1 >= v.layout->lineCount();
    v.breakAfter = v.lastOfLine && place.line + 1 < lineCount();
    v.origin = QPointF(0, -v.textLine.y());
    return v;
}

int LayoutCache::estimatedStart(const LinePlace& place) const {
    const int start = pieceStart(place.line, place.piece);
    for (const Kept& k : kept_) {
        if (k.line == place.line && k.piece == place.piece &&
            k.layout->preeditAreaText().isEmpty() && place.sub < k.layout->lineCount()) {
            return start + k.layout->lineAt(place.sub).textStart();
        }
    }
    // The estimate puts unitsPerLine units on each visual line and never goes past the piece's
    // end.
    return std::min(pieceEnd(place.line, place.piece), start + place.sub * index_.unitsPerLine());
}
