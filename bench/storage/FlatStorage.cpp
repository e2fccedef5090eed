/*
 * Holds the whole text in one QString beside an ascending vector of LF positions, so line queries
 * are binary searches over that vector, reads slice the string, and replace patches both.
 */
#include "FlatStorage.h"

#include <algorithm>

namespace {

void appendLfs(QStringView text, int offset, std::vector<int>& out) {
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        out.push_back(offset + static_cast<int>(i));
    }
}

}  // namespace

int FlatStorage::length() const {
    return static_cast<int>(text_.size());
}

int FlatStorage::lineCount() const {
    return static_cast<int>(lfs_.size()) + 1;
}

int FlatStorage::lineStart(int line) const {
    return line == 0 ? 0 : lfs_[line - 1] + 1;
}

// Counts the LFs before the position, so an LF belongs to the line it ends.
int FlatStorage::lineOf(int position) const {
    return static_cast<int>(std::lower_bound(lfs_.begin(), lfs_.end(), position) - lfs_.begin());
}

QChar FlatStorage::at(int position) const {
    return text_.at(position);
}

QString FlatStorage::text(int position, int count) const {
    return text_.mid(position, count);
}

QString FlatStorage::toPlainText() const {
    return text_;
}

// LFs in [position, position + removed) are dropped, later ones shift by the length change, and
// the inserted text's LFs take their place; e.g. LFs {5, 10, 20} with replace(8, 4, "a\nb") become
// {5, 9, 19}.
void FlatStorage::replace(int position, int removed, const QString& text) {
    text_.replace(position, removed, text);
    const auto first = std::lower_bound(lfs_.begin(), lfs_.end(), position);
    const auto last = std::lower_bound(first, lfs_.end(), position + removed);
    const int shift = static_cast<int>(text.size()) - removed;
    for (auto i = last; i != lfs_.end(); ++i) {
        *i += shift;
    }
    std::vector<int> added;
    appendLfs(text, position, added);
    const auto at = lfs_.erase(first, last);
    lfs_.insert(at, added.begin(), added.end());
}

void FlatStorage::reset(const QString& text) {
    text_ = text;
    lfs_.clear();
    appendLfs(text_, 0, lfs_);
}
