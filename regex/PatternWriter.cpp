/*
 * Builds the translated pattern together with origin_, one source index per appended unit: copy
 * records each unit's own index, insert repeats one index, and truncate shortens both alike.
 */
#include "PatternWriter.h"

#include <algorithm>

void PatternWriter::copy(std::size_t from, std::size_t to) {
    to = std::min(to, s_.size());
    for (std::size_t k = from; k < to; ++k) {
        pattern_ += s_[k];
        origin_.push_back(static_cast<std::uint32_t>(k));
    }
}

void PatternWriter::insert(std::u16string_view text, std::size_t origin) {
    pattern_ += text;
    origin_.insert(origin_.end(), text.size(), static_cast<std::uint32_t>(origin));
}

void PatternWriter::truncate(std::size_t size) {
    pattern_.resize(size);
    origin_.resize(size);
}
