#include "UnitSearch.h"

#include <algorithm>

namespace {

const char16_t* units(QStringView s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

}  // namespace

UnitSearch::UnitSearch(QStringView needle) : needle_(needle) {
    if (needle.size() >= kLongNeedle) {
        const char16_t* begin = units(needle);
        const char16_t* end = begin + needle.size();
        forward_.emplace(begin, end);
        backward_.emplace(std::make_reverse_iterator(end), std::make_reverse_iterator(begin));
    }
}

qsizetype UnitSearch::findForward(QStringView text, qsizetype from, qsizetype to) const {
    const qsizetype m = needle_.size();
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, text.size() - m + 1);
    if (m == 0 || from >= to) {
        return -1;
    }
    // Only the units an occurrence beginning before `to` can reach.
    const QStringView window = text.mid(from, to - from + m - 1);
    qsizetype at = -1;
    if (forward_) {
        const char16_t* begin = units(window);
        const char16_t* end = begin + window.size();
        const char16_t* hit = (*forward_)(begin, end).first;
        at = hit == end ? -1 : hit - begin;
    } else {
        at = window.indexOf(needle_);
    }
    return at < 0 ? -1 : from + at;
}

qsizetype UnitSearch::findBackward(QStringView text, qsizetype end) const {
    const qsizetype m = needle_.size();
    end = std::min(end, text.size());
    if (m == 0 || end < m) {
        return -1;
    }
    const QStringView window = text.first(end);
    if (!backward_) {
        return window.lastIndexOf(needle_, end - m);
    }
    const auto rbegin = std::make_reverse_iterator(units(window) + end);
    const auto rend = std::make_reverse_iterator(units(window));
    const auto hit = (*backward_)(rbegin, rend).first;
    // The occurrence found backwards ends where the reversed one begins.
    return hit == rend ? -1 : end - (hit - rbegin) - m;
}
