/*
 * Keeps the text as a vector of chunks, each holding its own copy of a slice and the sorted
 * offsets of its LFs, with starts_ and linesBefore_ as running sums over the chunks. A position or
 * line is found by a binary search over those sums to pick the chunk, then a search within that
 * chunk's offsets. Every edit goes through replace, which rewrites only the chunks it touches and
 * then calls renumber to rebuild the sums from there on; renumber also resets the cached chunk
 * index hint_. The flat copy in flat_ is dropped on every edit and reset and rebuilt on the next
 * toPlainText call.
 */
#include "ChunkStorage.h"

#include <algorithm>

namespace {

constexpr int kMax = 65536;   // offsets fit 16 bits
// Filling below kMax leaves 16,384 units of room in each loaded chunk, so an insert smaller than
// that grows the chunk in place instead of splitting it.
constexpr int kFill = 49152;  // what a load or a refill puts into a chunk

}  // namespace

ChunkStorage::Chunk ChunkStorage::makeChunk(QStringView text) {
    Chunk c;
    c.text = text.toString();
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        c.lfs.push_back(static_cast<std::uint16_t>(i));
    }
    return c;
}

// A query in the same chunk as the last one returns the cached index. Otherwise the result is the
// last chunk whose start is not after the position; e.g. with starts {0, 49152, 98304} and
// position 50000, upper_bound points at index 2, so chunk 1.
int ChunkStorage::chunkAt(int position) const {
    const int n = static_cast<int>(chunks_.size());
    if (hint_ < n && position >= starts_[hint_] &&
        position < starts_[hint_] + chunks_[hint_].text.size()) {
        return hint_;
    }
    hint_ = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), position) -
                             starts_.begin()) -
            1;
    return hint_;
}

int ChunkStorage::lineStart(int line) const {
    if (line <= 0) {
        return 0;
    }
    const int i =
        static_cast<int>(std::upper_bound(linesBefore_.begin(), linesBefore_.end(), line - 1) -
                         linesBefore_.begin()) -
        1;
    return starts_[i] + chunks_[i].lfs[line - 1 - linesBefore_[i]] + 1;
}

// The line number is the count of LFs before the position, so an LF belongs to the line it ends;
// at or past the end the result is the last line.
int ChunkStorage::lineOf(int position) const {
    if (position >= length_) {
        return lfTotal_;
    }
    const int i = chunkAt(position);
    const auto& lfs = chunks_[i].lfs;
    const int offset = position - starts_[i];
    return linesBefore_[i] +
           static_cast<int>(std::lower_bound(lfs.begin(), lfs.end(), offset) - lfs.begin());
}

QChar ChunkStorage::at(int position) const {
    const int i = chunkAt(position);
    return chunks_[i].text.at(position - starts_[i]);
}

// After the first chunk, position sits at the next chunk's start, so skip is 0 and whole chunks
// are copied until count runs out.
QString ChunkStorage::text(int position, int count) const {
    QString out;
    out.reserve(count);
    for (int i = chunkAt(position); count > 0; ++i) {
        const int skip = position - starts_[i];
        const int n = std::min(count, static_cast<int>(chunks_[i].text.size()) - skip);
        out.append(QStringView(chunks_[i].text).sliced(skip, n));
        position += n;
        count -= n;
    }
    return out;
}

// Built on the first call after an edit or reset, and returned as is until the next one.
QString ChunkStorage::toPlainText() const {
    if (!flatValid_) {
        flat_ = QString();
        flat_.reserve(length_);
        for (const Chunk& c : chunks_) {
            flat_.append(c.text);
        }
        flatValid_ = true;
    }
    return flat_;
}

void ChunkStorage::refill(int index, QStringView text) {
    std::vector<Chunk> fresh;
    for (qsizetype at = 0; at < text.size(); at += kFill) {
        fresh.push_back(makeChunk(text.sliced(at, std::min<qsizetype>(kFill, text.size() - at))));
    }
    chunks_.insert(chunks_.begin() + index, std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
}

void ChunkStorage::replace(int position, int removed, const QString& text) {
    flat_ = QString();
    flatValid_ = false;
    // Clamping to the last unit lets an insertion at the very end find the last chunk; an empty
    // storage has no chunk to look up.
    int first = chunks_.empty() ? 0 : chunkAt(std::min(position, length_ - 1));
    if (removed > 0) {
        int i = first;
        int skip = position - starts_[first];
        for (int left = removed; left > 0; skip = 0) {
            Chunk& c = chunks_[i];
            const int n = std::min(left, static_cast<int>(c.text.size()) - skip);
            // A fully covered chunk is erased and the next one slides into index i; a partly
            // covered one is cut and its LF offsets rebuilt. Small leftover chunks are not merged.
            if (n == c.text.size()) {
                chunks_.erase(chunks_.begin() + i);
            } else {
                c.text.remove(skip, n);
                c = makeChunk(c.text);
                ++i;
            }
            left -= n;
        }
        length_ -= removed;
        // The insertion below calls chunkAt, which reads starts_, so the sums must be rebuilt
        // first.
        renumber(std::max(first - 1, 0));
    }
    if (text.isEmpty()) {
        return;
    }
    if (chunks_.empty()) {
        refill(0, text);
        first = 0;
    } else {
        // Only this branch handles position equal to length_, appending to the last chunk with
        // skip equal to its size.
        first = position >= length_ ? static_cast<int>(chunks_.size()) - 1 : chunkAt(position);
        Chunk& c = chunks_[first];
        const int skip = position - starts_[first];
        // Within kMax the chunk grows in place; beyond it, the chunk and the insert are joined and
        // recut into kFill pieces, e.g. a 49,152-unit chunk plus 20,000 inserted units becomes
        // chunks of 49,152 and 20,000.
        if (c.text.size() + text.size() <= kMax) {
            c.text.insert(skip, text);
            c = makeChunk(c.text);
        } else {
            QString joined;
            joined.reserve(c.text.size() + text.size());
            joined.append(QStringView(c.text).first(skip))
                .append(text)
                .append(QStringView(c.text).sliced(skip));
            chunks_.erase(chunks_.begin() + first);
            refill(first, joined);
        }
    }
    length_ += static_cast<int>(text.size());
    renumber(std::max(first - 1, 0));
}

// Chunks before from keep their entries, and the sums continue from the end of chunk from - 1.
// hint_ is reset because the chunk indices may have moved.
void ChunkStorage::renumber(int from) {
    const int n = static_cast<int>(chunks_.size());
    starts_.resize(n);
    linesBefore_.resize(n);
    int position = 0;
    int lines = 0;
    if (from > 0 && from <= n) {
        position = starts_[from - 1] + static_cast<int>(chunks_[from - 1].text.size());
        lines = linesBefore_[from - 1] + static_cast<int>(chunks_[from - 1].lfs.size());
    }
    for (int i = from; i < n; ++i) {
        starts_[i] = position;
        linesBefore_[i] = lines;
        position += static_cast<int>(chunks_[i].text.size());
        lines += static_cast<int>(chunks_[i].lfs.size());
    }
    lfTotal_ = lines;
    hint_ = 0;
}

// An empty text leaves no chunks, a length of 0 and one line.
void ChunkStorage::reset(const QString& text) {
    chunks_.clear();
    chunks_.reserve(text.size() / kFill + 1);
    for (qsizetype a = 0; a < text.size(); a += kFill) {
        chunks_.push_back(
            makeChunk(QStringView(text).sliced(a, std::min<qsizetype>(kFill, text.size() - a))));
    }
    length_ = static_cast<int>(text.size());
    flat_ = QString();
    flatValid_ = false;
    renumber(0);
}
