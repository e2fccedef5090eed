#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The matches of one execution over one subject text, as UTF-16 offsets into that text. Immutable
// once built and shared between threads through shared_ptr<const MatchCollection>.
class MatchCollection {
public:
    static constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

    MatchCollection(std::shared_ptr<const std::u16string> subject, int groupCount,
                    std::vector<std::uint32_t> spans);

    const std::shared_ptr<const std::u16string>& subject() const { return subject_; }
    // Number of capture groups of the pattern.
    int groupCount() const { return groupCount_; }
    int count() const { return static_cast<int>(spans_.size() / stride()); }

    // 0-based match index i < count(); group 0 is the whole match, 1..groupCount() the groups.
    // start() is kUnset for a group that took no part in the match.
    std::uint32_t start(int i, int group) const { return spans_[index(i, group)]; }
    std::uint32_t end(int i, int group) const { return spans_[index(i, group) + 1]; }
    bool isSet(int i, int group) const { return start(i, group) != kUnset; }

private:
    std::size_t stride() const { return 2 * static_cast<std::size_t>(groupCount_ + 1); }
    std::size_t index(int i, int group) const {
        return static_cast<std::size_t>(i) * stride() + 2 * static_cast<std::size_t>(group);
    }

    std::shared_ptr<const std::u16string> subject_;
    int groupCount_;
    std::vector<std::uint32_t> spans_;  // per match: (start, end) for group 0..groupCount
};
