/*
 * Maintains a piece table. Each Piece points into a Buffer and carries its document position and
 * the LF count before it; renumber recomputes both after every change. replace drives an edit in
 * this order: split at both ends, drop the pieces between, insert the new text through
 * insertPiece, rejoin neighbours contiguous in one buffer, renumber, and free buffers no piece
 * uses. Each Buffer counts the pieces over it. Every path that makes, joins or erases a piece
 * adjusts that count, and dropUnused frees a buffer once its count reaches zero.
 */
#include "TextStorage.h"

#include <algorithm>

#include "TextScan.h"

namespace {

// Below this many units an insertion is appended to the growing buffer; from it on it keeps its
// own QString, shared with the caller.
constexpr qsizetype kOwnBuffer = 4096;

void appendLfs(QStringView text, int offset, std::vector<int>& out) {
    TextScan::forEachLf(text, [&](qsizetype i) { out.push_back(offset + static_cast<int>(i)); });
}

}  // namespace

TextStorage::TextStorage() = default;
TextStorage::~TextStorage() = default;

int TextStorage::pieceAt(int position) const {
    const int n = static_cast<int>(pieces_.size());
    // The hint is checked first, then the piece after it. Reads that walk forward through the text
    // therefore find their piece without a search.
    if (hint_ < n) {
        const Piece& p = pieces_[hint_];
        if (position >= p.position && position < p.position + p.length) {
            return hint_;
        }
        if (hint_ + 1 < n && position >= p.position + p.length &&
            position < pieces_[hint_ + 1].position + pieces_[hint_ + 1].length) {
            return ++hint_;
        }
    }
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), position,
                                     [](int pos, const Piece& p) { return pos < p.position; });
    hint_ = static_cast<int>(it - pieces_.begin()) - 1;
    return hint_;
}

int TextStorage::lineStart(int line) const {
    if (line <= 0) {
        return 0;
    }
    // The piece that holds the line-th LF is the last one with fewer LFs before it.
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), line - 1,
                                     [](int lf, const Piece& p) { return lf < p.linesBefore; });
    const Piece& p = *(it - 1);
    const int lf = p.buffer->lfs[p.lfFirst + (line - 1 - p.linesBefore)];
    return p.position + (lf - p.start) + 1;
}

int TextStorage::lineOf(int position) const {
    // At or past the end is the last line; pieceAt needs a position below length().
    if (position >= length_) {
        return lfTotal_;
    }
    const Piece& p = pieces_[pieceAt(position)];
    const auto first = p.buffer->lfs.begin() + p.lfFirst;
    const int offset = p.start + (position - p.position);
    // lower_bound counts the piece's LFs strictly before position, so an LF belongs to the line it
    // ends.
    return p.linesBefore +
           static_cast<int>(std::lower_bound(first, first + p.lfCount, offset) - first);
}

QChar TextStorage::at(int position) const {
    const Piece& p = pieces_[pieceAt(position)];
    return p.buffer->text.at(p.start + (position - p.position));
}

QString TextStorage::text(int position, int count) const {
    QString out;
    if (count <= 0) {
        return out;
    }
    out.reserve(count);
    for (int i = pieceAt(position); count > 0; ++i) {
        const Piece& p = pieces_[i];
        const int skip = position - p.position;
        const int n = std::min(count, p.length - skip);
        out.append(QStringView(p.buffer->text).sliced(p.start + skip, n));
        position += n;
        count -= n;
    }
    return out;
}

QString TextStorage::toPlainText() const {
    if (pieces_.empty()) {
        return QString();
    }
    const Piece& only = pieces_.front();
    if (pieces_.size() == 1 && only.buffer != growing_ && only.start == 0 &&
        only.length == only.buffer->text.size()) {
        return only.buffer->text;
    }
    auto flat = std::make_unique<Buffer>();
    flat->text.reserve(length_);
    flat->lfs.reserve(lfTotal_);
    for (const Piece& p : pieces_) {
        flat->text.append(QStringView(p.buffer->text).sliced(p.start, p.length));
        const auto first = p.buffer->lfs.begin() + p.lfFirst;
        for (auto lf = first; lf != first + p.lfCount; ++lf) {
            // LF offsets are rebased from buffer to document. Example: a piece at position 100
            // that starts at buffer offset 10 moves an LF at 15 to 105.
            flat->lfs.push_back(*lf - p.start + p.position);
        }
    }
    flat->pieces = 1;
    // The single piece is built by hand, so its buffer's piece count is set to 1 above. Clearing
    // buffers_ frees every old buffer, the growing one included.
    pieces_.assign(1, Piece{flat.get(), 0, length_, 0, lfTotal_, 0, 0});
    buffers_.clear();
    buffers_.push_back(std::move(flat));
    growing_ = nullptr;
    hint_ = 0;
    return buffers_.front()->text;
}

TextStorage::Buffer* TextStorage::newBuffer(const QString& text) const {
    auto buffer = std::make_unique<Buffer>();
    buffer->text = text;
    // Counted first so that the offsets of a page of millions of lines are allocated once, at
    // their size.
    buffer->lfs.reserve(TextScan::countLf(text));
    appendLfs(text, 0, buffer->lfs);
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

TextStorage::Piece TextStorage::makePiece(Buffer* buffer, int start, int length) const {
    const auto lfs = buffer->lfs.begin();
    const auto first = std::lower_bound(lfs, buffer->lfs.end(), start);
    const auto last = std::lower_bound(first, buffer->lfs.end(), start + length);
    ++buffer->pieces;
    return Piece{
        buffer, start, length, static_cast<int>(first - lfs), static_cast<int>(last - first), 0, 0};
}

int TextStorage::splitAt(int position) {
    if (position >= length_) {
        return static_cast<int>(pieces_.size());
    }
    const int i = pieceAt(position);
    Piece& p = pieces_[i];
    const int left = position - p.position;
    if (left == 0) {
        return i;
    }
    // p is shrunk before the insertion, since the insertion may reallocate pieces_ and leave p
    // dangling. Both halves now count on the buffer.
    Piece right = makePiece(p.buffer, p.start + left, p.length - left);
    right.position = position;
    // The right half's LFs are the tail of p's, so the count before the right half is p's count
    // plus the LFs left in p.
    right.linesBefore = p.linesBefore + (p.lfCount - right.lfCount);
    p.length = left;
    p.lfCount -= right.lfCount;
    pieces_.insert(pieces_.begin() + i + 1, right);
    return i + 1;
}

int TextStorage::insertPiece(int index, const QString& text) {
    const int n = static_cast<int>(text.size());
    if (n >= kOwnBuffer) {
        Buffer* own = newBuffer(text);
        pieces_.insert(pieces_.begin() + index, makePiece(own, 0, n));
        return index + 1;
    }
    if (growing_ == nullptr) {
        growing_ = newBuffer(QString());
    }
    const int start = static_cast<int>(growing_->text.size());
    const int lfsBefore = static_cast<int>(growing_->lfs.size());
    growing_->text.append(text);
    appendLfs(text, start, growing_->lfs);
    const int added = static_cast<int>(growing_->lfs.size()) - lfsBefore;
    // When the piece before ends exactly where these units were appended, it grows over them and
    // no piece is added. Example: insert 'a' at 10, then 'b' at 11. The second split leaves index
    // just after the piece over 'a', whose end is where 'b' was appended.
    if (index > 0) {
        Piece& before = pieces_[index - 1];
        if (before.buffer == growing_ && before.start + before.length == start) {
            before.length += n;
            before.lfCount += added;
            return index;
        }
    }
    pieces_.insert(pieces_.begin() + index, makePiece(growing_, start, n));
    return index + 1;
}

void TextStorage::joinAt(int index) {
    if (index <= 0 || index >= static_cast<int>(pieces_.size())) {
        return;
    }
    Piece& a = pieces_[index - 1];
    const Piece& b = pieces_[index];
    if (a.buffer == b.buffer && a.start + a.length == b.start) {
        a.length += b.length;
        a.lfCount += b.lfCount;
        --a.buffer->pieces;
        pieces_.erase(pieces_.begin() + index);
    }
}

void TextStorage::replace(int position, int removed, const QString& text) {
    // The split at the removal's end runs after the one at position and only adds pieces after
    // first, so first stays valid.
    int first = splitAt(position);
    if (removed > 0) {
        const int last = splitAt(position + removed);
        for (int i = first; i < last; ++i) {
            --pieces_[i].buffer->pieces;
        }
        pieces_.erase(pieces_.begin() + first, pieces_.begin() + last);
    }
    int after = first;
    if (!text.isEmpty()) {
        after = insertPiece(first, text);
    }
    // after is joined first, because joining at first may remove a piece and shift after's index.
    joinAt(after);
    joinAt(first);
    length_ += static_cast<int>(text.size()) - removed;
    renumber(std::max(first - 1, 0));
    dropUnused();
}

void TextStorage::renumber(int from) {
    const int n = static_cast<int>(pieces_.size());
    int position = 0;
    int lines = 0;
    if (from > 0 && from <= n) {
        const Piece& p = pieces_[from - 1];
        position = p.position + p.length;
        lines = p.linesBefore + p.lfCount;
    }
    for (int i = from; i < n; ++i) {
        pieces_[i].position = position;
        pieces_[i].linesBefore = lines;
        position += pieces_[i].length;
        lines += pieces_[i].lfCount;
    }
    // The loop always runs to the last piece, so lines ends as the total LF count.
    lfTotal_ = lines;
    hint_ = std::min(hint_, std::max(n - 1, 0));
}

void TextStorage::dropUnused() {
    if (growing_ != nullptr && growing_->pieces == 0) {
        // growing_ is cleared before erase_if frees its buffer, so it doesn't point at freed
        // memory.
        growing_ = nullptr;  // dropped below; a new one starts empty
    }
    std::erase_if(buffers_, [](const std::unique_ptr<Buffer>& b) { return b->pieces == 0; });
}

void TextStorage::reset(const QString& text) {
    pieces_.clear();
    buffers_.clear();
    growing_ = nullptr;
    hint_ = 0;
    length_ = static_cast<int>(text.size());
    lfTotal_ = 0;
    if (!text.isEmpty()) {
        Buffer* buffer = newBuffer(text);
        pieces_.push_back(makePiece(buffer, 0, length_));
        lfTotal_ = pieces_.front().lfCount;
    }
}
