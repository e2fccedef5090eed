/*
 * Finds one needle in UTF-16 text forwards or backwards. The constructor builds Knuth-Morris-Pratt
 * border tables only for long needles, and both searches treat empty tables as the sign to use
 * Qt's indexOf and lastIndexOf instead.
 */
#include "UnitSearch.h"

#include <algorithm>

namespace {

// The border table of the m units at(0) .. at(m - 1).
template <class At>
std::vector<qsizetype> borders(qsizetype m, At at) {
    // q is the border carried over from the previous unit, shrunk through earlier entries until
    // the next unit extends it; for "abab" the table is 0, 0, 1, 2.
    std::vector<qsizetype> border(static_cast<std::size_t>(m), 0);
    qsizetype q = 0;
    for (qsizetype i = 1; i < m; ++i) {
        while (q > 0 && at(q) != at(i)) {
            q = border[static_cast<std::size_t>(q - 1)];
        }
        if (at(q) == at(i)) {
            ++q;
        }
        border[static_cast<std::size_t>(i)] = q;
    }
    return border;
}

}  // namespace

UnitSearch::UnitSearch(QStringView needle) : needle_(needle) {
    const qsizetype m = needle.size();
    // Shorter needles keep both tables empty.
    if (m >= kLongNeedle) {
        forward_ = borders(m, [needle](qsizetype i) { return needle[i]; });
        // The reversed needle's table lets findBackward match from the needle's last unit towards
        // its first.
        backward_ = borders(m, [needle, m](qsizetype i) { return needle[m - 1 - i]; });
    }
}

qsizetype UnitSearch::findForward(QStringView text, qsizetype from, qsizetype to) const {
    const qsizetype m = needle_.size();
    from = std::max<qsizetype>(from, 0);
    // Clipping `to` keeps every candidate start wholly inside text: with 10 units and a needle of
    // 3, starts run up to 7. A needle longer than text leaves `to` at or below 0, so nothing is
    // found.
    to = std::min(to, text.size() - m + 1);
    if (m == 0 || from >= to) {
        return -1;
    }
    // Only the units an occurrence beginning before `to` can reach.
    const qsizetype limit = to + m - 1;
    if (forward_.empty()) {
        const qsizetype at = text.first(limit).indexOf(needle_, from);
        return at;
    }
    const QStringView window = text.first(limit);
    const QChar first = needle_[0];
    qsizetype q = 0;  // units of the needle matched so far
    for (qsizetype i = from; i < limit; ++i) {
        if (q == 0) {
            // Qt's search for one unit skips most of a text quickly.
            i = window.indexOf(first, i);
            if (i < 0) {
                return -1;
            }
        }
        const QChar c = text[i];
        while (q > 0 && needle_[q] != c) {
            q = forward_[static_cast<std::size_t>(q - 1)];
        }
        // Reaching m matched units at i means the occurrence ends at i and starts m - 1 units
        // earlier.
        if (needle_[q] == c && ++q == m) {
            return i - m + 1;
        }
    }
    return -1;
}

qsizetype UnitSearch::findBackward(QStringView text, qsizetype end) const {
    const qsizetype m = needle_.size();
    end = std::min(end, text.size());
    if (m == 0 || end < m) {
        return -1;
    }
    if (backward_.empty()) {
        // Searching back from end - m finds the last start whose occurrence still ends within the
        // first end units.
        return text.first(end).lastIndexOf(needle_, end - m);
    }
    const QStringView window = text.first(end);
    const QChar last = needle_[m - 1];
    qsizetype q = 0;  // units of the needle matched so far, from its end
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (q == 0) {
            i = window.lastIndexOf(last, i);
            if (i < 0) {
                return -1;
            }
        }
        const QChar c = text[i];
        // q counts units matched from the needle's end, so needle_[m - 1 - q] is the next one
        // wanted moving left; at q == m the occurrence starts at i.
        while (q > 0 && needle_[m - 1 - q] != c) {
            q = backward_[static_cast<std::size_t>(q - 1)];
        }
        if (needle_[m - 1 - q] == c && ++q == m) {
            return i;
        }
    }
    return -1;
}
