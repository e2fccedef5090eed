/*
 * Stores each document line's visual-line count as one 32-bit value, with bit 31 marking the count
 * as exact, in chunks that also keep their own sum. Lookups walk the chunks by size or sum and
 * then scan within a single chunk. Inserts grow a chunk until it exceeds 2 * kChunk and is split.
 * Erases remove a chunk once it empties. chunks_ is never left empty.
 */
#include "LineCounts.h"

#include <algorithm>

LineCounts::LineCounts() {
    // The one empty chunk gives chunkOf() and insert() a chunk to land in even with no lines.
    chunks_.emplace_back();
}

int LineCounts::chunkOf(int line, int* index) const {
    int c = 0;
    const int last = static_cast<int>(chunks_.size()) - 1;
    // The walk never leaves the last chunk, so an index at or past the total lands there.
    while (c < last && line >= static_cast<int>(chunks_[c].counts.size())) {
        line -= static_cast<int>(chunks_[c].counts.size());
        ++c;
    }
    *index = line;
    return c;
}

int LineCounts::count(int line) const {
    int i = 0;
    const int c = chunkOf(line, &i);
    return static_cast<int>(chunks_[c].counts[i] & ~kExact);
}

bool LineCounts::isExact(int line) const {
    int i = 0;
    const int c = chunkOf(line, &i);
    return (chunks_[c].counts[i] & kExact) != 0;
}

void LineCounts::set(int line, int count, bool exact) {
    int i = 0;
    const int c = chunkOf(line, &i);
    std::uint32_t& slot = chunks_[c].counts[i];
    const int old = static_cast<int>(slot & ~kExact);
    // Clamping to kMaxCount keeps bit 31 free for the exact flag.
    const int v = clampCount(count);
    slot = static_cast<std::uint32_t>(v) | (exact ? kExact : 0u);
    chunks_[c].sum += v - old;
    total_ += v - old;
}

void LineCounts::insert(int line, int n, int count) {
    if (n <= 0) {
        return;
    }
    const int v = clampCount(count);
    int i = 0;
    int c = chunkOf(line, &i);
    // Appending after the last line goes to the end of the last chunk.
    if (line == size_) {
        c = static_cast<int>(chunks_.size()) - 1;
        i = static_cast<int>(chunks_[c].counts.size());
    }
    Chunk& chunk = chunks_[c];
    chunk.counts.insert(chunk.counts.begin() + i, n, static_cast<std::uint32_t>(v));
    chunk.sum += static_cast<long long>(v) * n;
    total_ += static_cast<long long>(v) * n;
    size_ += n;
    // Splitting cuts the chunk into runs of kChunk. For example, 4100 counts become runs of 2048,
    // 2048 and 4.
    if (static_cast<int>(chunk.counts.size()) > 2 * kChunk) {
        split(c);
    }
}

void LineCounts::insert(int line, const std::vector<int>& counts) {
    if (counts.empty()) {
        return;
    }
    int i = 0;
    int c = chunkOf(line, &i);
    if (line == size_) {
        c = static_cast<int>(chunks_.size()) - 1;
        i = static_cast<int>(chunks_[c].counts.size());
    }
    Chunk& chunk = chunks_[c];
    std::vector<std::uint32_t> values;
    values.reserve(counts.size());
    long long sum = 0;
    for (int v : counts) {
        values.push_back(static_cast<std::uint32_t>(clampCount(v)));
        sum += clampCount(v);
    }
    chunk.counts.insert(chunk.counts.begin() + i, values.begin(), values.end());
    chunk.sum += sum;
    total_ += sum;
    size_ += static_cast<int>(counts.size());
    if (static_cast<int>(chunk.counts.size()) > 2 * kChunk) {
        split(c);
    }
}

void LineCounts::split(int c) {
    std::vector<Chunk> parts;
    const std::vector<std::uint32_t>& counts = chunks_[c].counts;
    for (std::size_t i = 0; i < counts.size(); i += kChunk) {
        Chunk part;
        const std::size_t end = std::min(counts.size(), i + kChunk);
        part.counts.assign(counts.begin() + static_cast<long>(i),
                           counts.begin() + static_cast<long>(end));
        for (std::uint32_t x : part.counts) {
            // Chunk sums leave out the exact bit.
            part.sum += x & ~kExact;
        }
        parts.push_back(std::move(part));
    }
    chunks_.erase(chunks_.begin() + c);
    chunks_.insert(chunks_.begin() + c, std::make_move_iterator(parts.begin()),
                   std::make_move_iterator(parts.end()));
}

void LineCounts::erase(int line, int n) {
    while (n > 0) {
        int i = 0;
        const int c = chunkOf(line, &i);
        Chunk& chunk = chunks_[c];
        const int take = std::min(n, static_cast<int>(chunk.counts.size()) - i);
        long long removed = 0;
        for (int j = i; j < i + take; ++j) {
            removed += chunk.counts[j] & ~kExact;
        }
        chunk.counts.erase(chunk.counts.begin() + i, chunk.counts.begin() + i + take);
        chunk.sum -= removed;
        total_ -= removed;
        size_ -= take;
        n -= take;
        // An emptied chunk is removed unless it is the only one, so chunkOf() always finds a
        // chunk.
        if (chunk.counts.empty() && chunks_.size() > 1) {
            chunks_.erase(chunks_.begin() + c);
        }
    }
}

// Whole chunks before the line add their stored sums, and only the line's own chunk is scanned
// count by count.
long long LineCounts::before(int line) const {
    long long sum = 0;
    for (const Chunk& chunk : chunks_) {
        const int n = static_cast<int>(chunk.counts.size());
        if (line >= n) {
            sum += chunk.sum;
            line -= n;
            continue;
        }
        for (int j = 0; j < line; ++j) {
            sum += chunk.counts[j] & ~kExact;
        }
        break;
    }
    return sum;
}

int LineCounts::lineAt(long long v, int* within) const {
    // With a total of 0 the number clamps to 0, and the zero-count fallback below returns the last
    // line.
    v = std::clamp<long long>(v, 0, std::max<long long>(0, total_ - 1));
    int line = 0;
    for (const Chunk& chunk : chunks_) {
        // A chunk is skipped by its sum, but the last chunk is never skipped, so the search always
        // ends inside a chunk.
        if (v >= chunk.sum && &chunk != &chunks_.back()) {
            v -= chunk.sum;
            line += static_cast<int>(chunk.counts.size());
            continue;
        }
        for (std::uint32_t x : chunk.counts) {
            const long long n = x & ~kExact;
            if (v < n) {
                *within = static_cast<int>(v);
                return line;
            }
            v -= n;
            ++line;
        }
        break;
    }
    // Only with zero counts at the end: the last line.
    *within = 0;
    return std::max(0, size_ - 1);
}
