#pragma once

#include <cstdint>
#include <vector>

// The number of visual lines of each document line, each marked estimated or exact, in about 4
// bytes a line. Lines are kept in chunks of at most kChunk with the sum of each chunk, so that a
// prefix sum, a search by visual line and an insertion or removal of lines cost O(kChunk +
// chunks) rather than O(lines): a text of 5 M lines needs no pass over all of them per edit.
class LineCounts {
public:
    static constexpr int kChunk = 2048;
    static constexpr int kMaxCount = 0x3fffffff;

    LineCounts();

    int size() const { return size_; }
    // The sum of all counts.
    long long total() const { return total_; }

    // REQUIRES: 0 <= line < size().
    int count(int line) const;
    bool isExact(int line) const;
    void set(int line, int count, bool exact);

    // Inserts n lines before line (0 <= line <= size()), each with count, estimated.
    void insert(int line, int n, int count);
    // Inserts counts.size() estimated lines before line with those counts.
    void insert(int line, const std::vector<int>& counts);
    // Removes n lines from line. REQUIRES: 0 <= line, line + n <= size().
    void erase(int line, int n);
    // Replaces everything by n estimated lines with the counts that countOf(i) gives.
    template <typename F>
    void reset(int n, F countOf) {
        chunks_.clear();
        size_ = 0;
        total_ = 0;
        for (int i = 0; i < n; i += kChunk) {
            Chunk c;
            const int end = i + kChunk < n ? i + kChunk : n;
            c.counts.reserve(end - i);
            for (int j = i; j < end; ++j) {
                const int v = clampCount(countOf(j));
                c.counts.push_back(static_cast<std::uint32_t>(v));
                c.sum += v;
            }
            total_ += c.sum;
            size_ += end - i;
            chunks_.push_back(std::move(c));
        }
        if (chunks_.empty()) {
            chunks_.emplace_back();
        }
    }

    // The sum of the counts of the lines before line (0 <= line <= size()).
    long long before(int line) const;
    // The line that holds visual line number v, and v's number within it; v is clamped to
    // [0, total() - 1]. REQUIRES: size() > 0.
    int lineAt(long long v, int* within) const;

private:
    struct Chunk {
        std::vector<std::uint32_t> counts;  // bit 31: exact
        long long sum = 0;
    };
    static constexpr std::uint32_t kExact = 0x80000000u;
    static int clampCount(int v) { return v < 0 ? 0 : (v > kMaxCount ? kMaxCount : v); }
    // The chunk that holds line and line's index in it.
    int chunkOf(int line, int* index) const;
    void split(int chunk);

    std::vector<Chunk> chunks_;
    int size_ = 0;
    long long total_ = 0;
};
