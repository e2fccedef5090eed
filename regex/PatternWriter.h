#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The translated pattern as it grows, with the source index that each unit comes from.
class PatternWriter {
public:
    explicit PatternWriter(std::u16string_view source) : s_(source) {}

    // Appends the source's units from..to (to clipped to the source's end), each from itself.
    void copy(std::size_t from, std::size_t to);
    // Appends text, every unit of it from the source index origin.
    void insert(std::u16string_view text, std::size_t origin);
    // Drops what was appended after the first size units.
    void truncate(std::size_t size);

    std::size_t size() const { return pattern_.size(); }
    std::u16string& pattern() { return pattern_; }
    std::vector<std::uint32_t>& origin() { return origin_; }

private:
    std::u16string_view s_;
    std::u16string pattern_;
    std::vector<std::uint32_t> origin_;
};
