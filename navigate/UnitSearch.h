#pragma once

#include <vector>

#include <QStringView>

// A case-sensitive search for one needle in UTF-16 texts, unit by unit. Linear in the text however
// long the needle and however repetitive the text: a short needle goes through Qt's own search
// (at most a short compare per unit), a long one through Knuth-Morris-Pratt, which reads each unit
// of the text a bounded number of times. (The standard library's Boyer-Moore searchers take
// quadratic time on a needle like a...ab over a...a: 20 s for 100,000 units over 5 million.) An
// empty needle is never found. Not thread-safe; the needle's units must outlive the search.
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

    // Needles at least this long go through Knuth-Morris-Pratt.
    static constexpr qsizetype kLongNeedle = 32;

private:
    QStringView needle_;
    // For a long needle: forward_[i] is the length of the longest proper border of the first i + 1
    // units of the needle; backward_ the same for the needle read backwards.
    std::vector<qsizetype> forward_;
    std::vector<qsizetype> backward_;
};
