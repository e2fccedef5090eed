/*
 * Serves a table of matches read from a shared match collection: rows_ says how many of its
 * matches are shown, and cells are built from subject offsets on each request. Editor positions of
 * a match come from a lazily built SubjectPositions index, keyed by source revision, and are then
 * shifted through the edits_ log that followEditsFrom starts and sourceEdited extends. The
 * editor's text is held only until that index is built, whichever comes first: a span request or
 * an edit.
 */
#include "ResultsModel.h"

#include <algorithm>

#include <QPixmap>

#include "TextQt.h"

ResultsModel::ResultsModel(QObject* parent)
    : QAbstractTableModel(parent), titles_{QStringLiteral("序号"), QStringLiteral("匹配文本 ")} {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children.
    return parent.isValid() ? 0 : rows_;
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // Only display text and tool tips are served; every other role gets an empty variant.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()) {
        return {};
    }
    QString text = cellText(index.row(), index.column());
    // Example: a 5000-character cell becomes 4096 characters plus an ellipsis.
    if (text.size() > kDisplayLimit) {
        text.truncate(kDisplayLimit);
        text.append(QChar(0x2026));
    }
    if (role == Qt::ToolTipRole) {
        // The whole text of a match cell, as plain text with its line breaks (a tool tip would
        // guess whether a text is markup).
        if (index.column() == 0 || text.isEmpty()) {
            // Neither the number column nor an empty cell gets a tool tip.
            return {};
        }
        text = withLfLineBreaks(std::move(text));
        // Lines up to about the width a tool tip takes stay whole; longer ones wrap.
        qsizetype longest = 0;
        // Example: a 100-character line switches to pre-wrap; 80 or fewer keep the lines
        // unwrapped. Escaping keeps any markup in the match literal.
        for (const QStringView line : QStringView(text).split(u'\n')) {
            longest = std::max(longest, line.size());
        }
        return QStringLiteral("<p style=\"white-space:%1\">%2</p>")
            .arg(longest <= 80 ? QStringLiteral("pre") : QStringLiteral("pre-wrap"),
                 text.toHtmlEscaped());
    }
    return text;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Section 2 is capture group 1, so the colour is asked for section - 1. Sections 0 and 1 get
    // no mark.
    if (orientation == Qt::Horizontal && role == Qt::DecorationRole && section >= 2 &&
        section < titles_.size() && groupColour_) {
        // A header shows a pixmap, not a colour, as its decoration.
        QPixmap mark(10, 10);
        mark.fill(groupColour_(section - 1));
        return mark;
    }
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < titles_.size()) {
        return titles_[section];
    }
    return {};
}

QString ResultsModel::cellText(int row, int column) const {
    // Any out-of-range row or column gives an empty string.
    if (row < 0 || row >= rows_ || column < 0 || column >= titles_.size()) {
        return {};
    }
    if (column == 0) {
        // Match numbers count from 1.
        return QString::number(row + 1);
    }
    // Column 1 is group 0, the whole match; column 2 is group 1.
    const int group = column - 1;
    // A group that took no part in the match shows as empty, the same as an empty capture.
    if (group > matches_->groupCount() || !matches_->isSet(row, group)) {
        return {};
    }
    const std::u16string& subject = *matches_->subject();
    const std::uint32_t start = matches_->start(row, group);
    const std::uint32_t end = matches_->end(row, group);
    // start and end are UTF-16 offsets into the subject, so its char16_t units are read as QChar
    // directly.
    return QString(reinterpret_cast<const QChar*>(subject.data() + start),
                   static_cast<qsizetype>(end - start));
}

// Uses group 0, the whole match. An empty match gets editor length 0 instead of going through
// editorEnd.
ResultsModel::Span ResultsModel::span(int row) const {
    if (row < 0 || row >= rows_) {
        return {};
    }
    Span s;
    const std::uint32_t start = matches_->start(row, 0);
    const std::uint32_t end = matches_->end(row, 0);
    s.start = static_cast<int>(start);
    s.length = static_cast<int>(end - start);
    const SubjectPositions& positions = subjectPositions();
    s.editorStart = positions.editorStart(start);
    s.editorLength = end == start ? 0 : positions.editorEnd(end) - s.editorStart;
    return s;
}

// The cache is valid only for the rows' revision; a new run with a different revision rebuilds it.
const SubjectPositions& ResultsModel::subjectPositions() const {
    if (positions_ && positionsFor_ == sourceRevision_) {
        return *positions_;
    }
    // The held editor text is used only if it was read at the same revision the rows were found
    // in.
    if (!sourceText_.isNull() && followedFrom_ == sourceRevision_) {
        indexSourceText();
    } else {
        // Without the editor's text only the line breaks are known.
        positions_.emplace(*matches_->subject(), SubjectPositions::Source::Subject);
        positionsFor_ = sourceRevision_;
    }
    return *positions_;
}

// Records the revision the text came from, then drops the text so the editor's copy is no longer
// shared.
void ResultsModel::indexSourceText() const {
    positions_.emplace(utf16View(sourceText_), SubjectPositions::Source::EditorText);
    positionsFor_ = followedFrom_;
    sourceText_ = QString();
}

// The edit log restarts at the new revision. If positions already exist for it, the text is not
// kept.
void ResultsModel::followEditsFrom(std::uint64_t revision, const QString& sourceText) {
    edits_.reset();
    followedFrom_ = revision;
    const bool indexed = positions_ && positionsFor_ == revision;
    sourceText_ = indexed ? QString() : sourceText;
}

// Positions are built from the text before the first edit changes the editor. Later edits only go
// into the log.
void ResultsModel::sourceEdited(int position, int removed, int added) {
    if (!sourceText_.isNull()) {
        indexSourceText();  // while the text it needs is still the editor's
    }
    edits_.edit(position, removed, added);
}

std::optional<SpanFollower::Range> ResultsModel::editorRange(int row) const {
    // Without a log that starts at the rows' revision, editor positions cannot be followed.
    if (row < 0 || row >= rows_ || !editsKnown()) {
        return std::nullopt;
    }
    const Span s = span(row);
    return edits_.follow(s.editorStart, s.editorLength);
}

std::optional<SpanFollower::Range> ResultsModel::groupRange(int row, int group) const {
    // Group 0 is rejected: that range is editorRange's.
    if (row < 0 || row >= rows_ || group < 1 || group > matches_->groupCount() ||
        !matches_->isSet(row, group) || !editsKnown()) {
        return std::nullopt;
    }
    const std::uint32_t start = matches_->start(row, group);
    const std::uint32_t end = matches_->end(row, group);
    const SubjectPositions& positions = subjectPositions();
    const int editorStart = positions.editorStart(start);
    // Same mapping as span(), but for the group's own offsets.
    const int editorLength = end == start ? 0 : positions.editorEnd(end) - editorStart;
    return edits_.follow(editorStart, editorLength);
}

void ResultsModel::clearRows() {
    // Nothing to clear, so no reset signal is sent.
    if (rows_ == 0 && !matches_) {
        return;
    }
    // A full reset, not a row removal, so views and listeners of modelReset see a new run.
    beginResetModel();
    rows_ = 0;
    matches_.reset();
    endResetModel();
}

void ResultsModel::keepColumns(int keep) {
    if (titles_.size() <= keep) {
        return;
    }
    // Removes columns keep through the last. For example, keep 2 leaves the number and match text
    // columns.
    beginRemoveColumns(QModelIndex(), keep, static_cast<int>(titles_.size()) - 1);
    titles_.resize(keep);
    endRemoveColumns();
}

void ResultsModel::appendColumn(const QString& title) {
    const int column = static_cast<int>(titles_.size());
    beginInsertColumns(QModelIndex(), column, column);
    titles_.append(title);
    endInsertColumns();
}

void ResultsModel::showRows(const std::shared_ptr<const MatchCollection>& matches, int rowCount,
                            std::uint64_t sourceRevision) {
    // A different collection clears the old rows before the new revision is taken.
    if (matches != matches_) {
        clearRows();
        matches_ = matches;
        sourceRevision_ = sourceRevision;
    }
    // Rows only grow. Example: 100 rows shown, showRows with the same collection and 250 inserts
    // rows 100 to 249; a count of 80 changes nothing.
    rowCount = std::min(rowCount, matches_ ? matches_->count() : 0);
    if (rowCount <= rows_) {
        return;
    }
    beginInsertRows(QModelIndex(), rows_, rowCount - 1);
    rows_ = rowCount;
    endInsertRows();
}
