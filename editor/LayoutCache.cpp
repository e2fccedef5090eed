#include "LayoutCache.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QTextOption>

#include "TextDocument.h"

LayoutCache::LayoutCache(const TextDocument& document) : document_(document) { reset(); }

void LayoutCache::setFormat(const QFont& font, qreal width, qreal tabStop) {
    width = std::max<qreal>(1, width);
    if (font == font_ && width == width_ && tabStop == tabStop_) {
        return;
    }
    font_ = font;
    width_ = width;
    tabStop_ = tabStop;
    const qreal average = std::max<qreal>(1, QFontMetricsF(font_).averageCharWidth());
    unitsPerLine_ = std::max(1, static_cast<int>(width_ / average));
    reset();
}

int LayoutCache::estimate(int units) const {
    return std::max(1, (units + unitsPerLine_ - 1) / unitsPerLine_);
}

int LayoutCache::lineLength(int line) const {
    return document_.lineEnd(line) - document_.lineStart(line);
}

template <typename F>
void LayoutCache::forEachLineLength(int first, int last, F f) const {
    constexpr int kChunk = 1 << 20;
    const int end = last + 1 < document_.lineCount() ? document_.lineStart(last + 1) - 1
                                                     : document_.length();
    int position = document_.lineStart(first);
    int lineStart = position;
    int line = first;
    while (position < end) {
        const QString chunk = document_.text(position, std::min(kChunk, end - position));
        for (qsizetype i = chunk.indexOf(QLatin1Char('\n')); i >= 0;
             i = chunk.indexOf(QLatin1Char('\n'), i + 1)) {
            const int at = position + static_cast<int>(i);
            f(line, at - lineStart);
            ++line;
            lineStart = at + 1;
        }
        position += static_cast<int>(chunk.size());
    }
    f(line, end - lineStart);
}

void LayoutCache::reset() {
    kept_.clear();
    keptUnits_ = 0;
    pieces_.clear();
    const int lines = document_.lineCount();
    std::vector<int> estimates;
    estimates.reserve(lines);
    std::vector<int> huge;
    forEachLineLength(0, lines - 1, [&](int line, int length) {
        if (length > LinePieces::kSplit) {
            huge.push_back(line);
        }
        estimates.push_back(estimate(length));
    });
    counts_.reset(lines, [&](int line) { return estimates[line]; });
    for (int line : huge) {
        countLine(line);
    }
}

void LayoutCache::countLine(int line) {
    const int length = lineLength(line);
    if (length <= LinePieces::kSplit) {
        pieces_.erase(line);
        counts_.set(line, estimate(length), false);
        return;
    }
    LinePieces& pieces = pieces_[line];
    pieces.cut(document_, document_.lineStart(line), length,
               [this](int n) { return estimate(n); });
    counts_.set(line, static_cast<int>(pieces.total()), false);
}

const LinePieces* LayoutCache::piecesOf(int line) const {
    const auto it = pieces_.find(line);
    return it == pieces_.end() ? nullptr : &it->second;
}

int LayoutCache::pieceCount(int line) const {
    const LinePieces* p = piecesOf(line);
    return p ? p->size() : 1;
}

int LayoutCache::pieceStart(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return document_.lineStart(line) + (p ? p->start(piece) : 0);
}

int LayoutCache::pieceEnd(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return p ? document_.lineStart(line) + p->end(piece) : document_.lineEnd(line);
}

int LayoutCache::pieceOf(int line, int position) const {
    const LinePieces* p = piecesOf(line);
    return p ? p->pieceOf(position - document_.lineStart(line)) : 0;
}

int LayoutCache::pieceLines(int line, int piece) const {
    const LinePieces* p = piecesOf(line);
    return p ? p->count(piece) : counts_.count(line);
}

bool LayoutCache::isLaidOut(int line, int piece) const {
    return std::any_of(kept_.begin(), kept_.end(),
                       [&](const Kept& k) { return k.line == line && k.piece == piece; });
}

void LayoutCache::setPieceCount(int line, int piece, int count) {
    const auto it = pieces_.find(line);
    if (it == pieces_.end()) {
        counts_.set(line, count, true);
        return;
    }
    it->second.setCount(piece, count, true);
    counts_.set(line, static_cast<int>(it->second.total()), true);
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
            if (pieceLines(line, piece) != k.layout->lineCount()) {
                setPieceCount(line, piece, k.layout->lineCount());
            }
            return k.layout;
        }
    }
    std::shared_ptr<QTextLayout> layout = make(line, piece);
    ++made_;
    setPieceCount(line, piece, std::max(1, layout->lineCount()));
    keptUnits_ += static_cast<int>(layout->text().size());
    kept_.push_back({line, piece, layout, ++clock_});
    trim();
    return layout;
}

void LayoutCache::trim() {
    while (kept_.size() > 1 &&
           (keptUnits_ > kKeepUnits || static_cast<int>(kept_.size()) > kKeepLayouts)) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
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

void LayoutCache::edited(int position, int removed, int added) {
    const int newLines = document_.lineCount();
    const int oldLines = counts_.size();
    const int first = document_.lineOf(position);
    const int addedBreaks = document_.lineOf(position + added) - first;
    const int removedBreaks = oldLines - newLines + addedBreaks;
    const auto est = [this](int n) { return estimate(n); };

    if (addedBreaks == 0 && removedBreaks == 0) {
        const int length = lineLength(first);
        const auto it = pieces_.find(first);
        if (it != pieces_.end() && length > LinePieces::kSplit) {
            int a = 0;
            int b = 0;
            int moved = 0;
            it->second.edit(document_, document_.lineStart(first),
                            position - document_.lineStart(first), removed, added, est, &a, &b,
                            &moved);
            // The layouts of the pieces joined and cut anew go; the later ones move along.
            drop(first, a, b - moved);
            for (Kept& k : kept_) {
                if (k.line == first && k.piece > b - moved) {
                    k.piece += moved;
                }
            }
            counts_.set(first, static_cast<int>(it->second.total()), false);
        } else {
            drop(first, 0, INT32_MAX);
            countLine(first);
        }
        return;
    }

    // Lines were split or joined: the touched lines are made anew, from the pieces that lie
    // wholly before or after the edit where they are long.
    const int oldLast = first + removedBreaks;
    std::map<int, LinePieces> moved;
    std::unique_ptr<LinePieces> head;
    std::unique_ptr<LinePieces> tail;
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        if (it->first == first) {
            head = std::make_unique<LinePieces>(std::move(it->second));
        }
        if (it->first == oldLast) {
            tail = std::make_unique<LinePieces>(it->first == first ? *head
                                                                   : std::move(it->second));
        }
        if (it->first > oldLast) {
            moved.emplace(it->first + addedBreaks - removedBreaks, std::move(it->second));
        } else if (it->first < first) {
            moved.emplace(it->first, std::move(it->second));
        }
        it = pieces_.erase(it);
    }
    pieces_ = std::move(moved);
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it->line >= first && it->line <= oldLast) {
            keptUnits_ -= static_cast<int>(it->layout->text().size());
            it = kept_.erase(it);
            continue;
        }
        if (it->line > oldLast) {
            it->line += addedBreaks - removedBreaks;
        }
        ++it;
    }

    counts_.erase(first + 1, removedBreaks);
    std::vector<int> hugeAdded;  // the new lines between the first and the last
    if (addedBreaks > 0) {
        std::vector<int> fresh;
        fresh.reserve(addedBreaks);
        forEachLineLength(first + 1, first + addedBreaks, [&](int line, int length) {
            fresh.push_back(estimate(length));
            if (length > LinePieces::kSplit && line < first + addedBreaks) {
                hugeAdded.push_back(line);
            }
        });
        counts_.insert(first + 1, fresh);
    }

    const int headOffset = position - document_.lineStart(first);
    const int newLast = first + addedBreaks;
    const int tailEnd = document_.lineEnd(newLast);
    for (const int line : {first, newLast}) {
        const int length = lineLength(line);
        if (length <= LinePieces::kSplit) {
            counts_.set(line, estimate(length), false);
            continue;
        }
        const LinePieces* before = line == first ? head.get() : nullptr;
        const LinePieces* after = line == newLast ? tail.get() : nullptr;
        int afterStart = 0;
        int afterShift = 0;
        if (after != nullptr) {
            const int suffix = tailEnd - (position + added);
            afterStart = after->length() - suffix + 1;
            afterShift = (position + added - document_.lineStart(newLast)) - (afterStart - 1);
        }
        LinePieces& pieces = pieces_[line];
        pieces.rebuild(document_, document_.lineStart(line), length, before, headOffset - 1,
                       after, afterStart, afterShift, est);
        counts_.set(line, static_cast<int>(pieces.total()), false);
        if (first == newLast) {
            break;
        }
    }
    for (int line : hugeAdded) {
        countLine(line);
    }
}

long long LayoutCache::totalLines() const { return std::max<long long>(1, counts_.total()); }

long long LayoutCache::numberOf(const LinePlace& place) const {
    const LinePieces* p = piecesOf(place.line);
    return counts_.before(place.line) + (p ? p->before(place.piece) : 0) + place.sub;
}

LinePlace LayoutCache::placeAt(long long v) const {
    LinePlace place;
    int within = 0;
    place.line = counts_.lineAt(v, &within);
    if (const LinePieces* p = piecesOf(place.line)) {
        place.piece = p->pieceAt(within, &place.sub);
    } else {
        place.sub = within;
    }
    return place;
}

LinePlace LayoutCache::place(int position) {
    position = std::clamp(position, 0, document_.length());
    LinePlace place;
    place.line = document_.lineOf(position);
    place.piece = pieceOf(place.line, position);
    const std::shared_ptr<const QTextLayout> l = layout(place.line, place.piece);
    int offset = position - pieceStart(place.line, place.piece);
    if (preeditAt_ >= 0 && position > preeditAt_ && l->preeditAreaText().size() > 0) {
        offset += static_cast<int>(preedit_.size());
    }
    const QTextLine line = l->lineForTextPosition(offset);
    place.sub = line.isValid() ? line.lineNumber() : std::max(0, l->lineCount() - 1);
    return place;
}

LinePlace LayoutCache::estimatedPlace(int position) const {
    position = std::clamp(position, 0, document_.length());
    LinePlace place;
    place.line = document_.lineOf(position);
    place.piece = pieceOf(place.line, position);
    const int offset = position - pieceStart(place.line, place.piece);
    place.sub = std::min(offset / unitsPerLine_, std::max(0, pieceLines(place.line, place.piece) - 1));
    return place;
}

void LayoutCache::settle(LinePlace& place) {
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
        const int shownFrom = from > at ? std::max(at, from - n) : from;
        const int shownTo = to > at ? std::max(at, to - n) : to;
        v.start = v.layoutStart + shownFrom;
        v.length = shownTo - shownFrom;
    }
    v.lastOfLine = place.piece + 1 == pieceCount(place.line) &&
                   place.sub + 1 >= v.layout->lineCount();
    v.breakAfter = v.lastOfLine && place.line + 1 < lineCount();
    v.origin = QPointF(0, -v.textLine.y());
    return v;
}

int LayoutCache::estimatedStart(const LinePlace& place) const {
    const int start = pieceStart(place.line, place.piece);
    for (const Kept& k : kept_) {
        if (k.line == place.line && k.piece == place.piece && k.layout->preeditAreaText().isEmpty() &&
            place.sub < k.layout->lineCount()) {
            return start + k.layout->lineAt(place.sub).textStart();
        }
    }
    return std::min(pieceEnd(place.line, place.piece), start + place.sub * unitsPerLine_);
}
