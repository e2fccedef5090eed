#pragma once

#include <functional>
#include <iterator>
#include <optional>

#include <QStringView>

// A case-sensitive search for one needle in UTF-16 texts, unit by unit. Linear in the text however
// long the needle and however repetitive the text: a short needle goes through Qt's own search, a
// long one through Boyer-Moore with the good-suffix rule (so a 100,000-unit needle costs about one
// pass over the text, not one compare per unit). An empty needle is never found. Not thread-safe;
// the needle's units must outlive the search.
class UnitSearch {
public:
    explicit UnitSearch(QStringView needle);

    qsizetype needleSize() const { return needle_.size(); }

    // The start of the first occurrence that begins in [from, to) and lies wholly inside text; -1
    // when there is none. from below 0 counts as 0.
    qsizetype findForward(QStringView text, qsizetype from, qsizetype to) const;
    // The start of the last occurrence that lies wholly inside the first end units of text; -1
    // when there is none.
    qsizetype findBackward(QStringView text, qsizetype end) const;

    // Needles at least this long go through Boyer-Moore.
    static constexpr qsizetype kLongNeedle = 32;

private:
    using Forward = std::boyer_moore_searcher<const char16_t*>;
    using Backward = std::boyer_moore_searcher<std::reverse_iterator<const char16_t*>>;

    QStringView needle_;
    std::optional<Forward> forward_;    // for a long needle
    std::optional<Backward> backward_;  // for a long needle
};
