#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include "EditorPositions.h"
#include "MatchCollection.h"
#include "SpanFollower.h"

// The results table: one row per match, column 0 the match number, column 1 the match text and
// one column per capture group. Rows are positions into one shared, immutable match collection;
// cell strings are made only when the view asks for them. User-interface thread only.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Where a row's match lies, as the run recorded it: UTF-16 offsets into the searched text, and
    // the same range in the source editor's positions as they were when the run read the editor.
    struct Span {
        int start = -1;
        int length = 0;
        int editorStart = -1;
        int editorLength = 0;
    };

    explicit ResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The whole text of a cell; empty for a cell that does not exist.
    QString cellText(int row, int column) const;
    // Row's match position; a default Span when the row does not exist. A match of only the CR or
    // only the LF of a line break covers that line break's position. The first call after a new
    // run indexes the searched text's line breaks and surrogate pairs (one pass over it).
    Span span(int row) const;
    // The matches the rows show, with the text they were found in; null when there are no rows.
    const std::shared_ptr<const MatchCollection>& matches() const { return matches_; }

    // Deletes every row; the columns stay.
    void clearRows();
    // Deletes every column after the first keep ones.
    void keepColumns(int keep);
    void appendColumn(const QString& title);
    // Shows the first rowCount matches of matches. A different collection replaces the rows and
    // takes sourceRevision: the source editor's content revision when the run read its text.
    void showRows(const std::shared_ptr<const MatchCollection>& matches, int rowCount,
                  std::uint64_t sourceRevision);
    // The content revision of the source editor that the rows were found in.
    std::uint64_t sourceRevision() const { return sourceRevision_; }

    // The edits of the source editor since a run read its text at revision: called at that read,
    // with the text read (line breaks as LF; shared, not copied), then sourceEdited for every
    // change of the editor's document (its contentsChange).
    void followEditsFrom(std::uint64_t revision, const QString& sourceText);
    void sourceEdited(int position, int removed, int added);
    // Where row's match stands in the source editor now, in editor positions: as the run recorded
    // it, moved by the edits since; nullopt for a row that does not exist, when an edit touched the
    // match, or when the edits since the run read the text are not known.
    std::optional<SpanFollower::Range> editorRange(int row) const;
    // Where capture group group (1-based) of row's match stands in the source editor now, as
    // editorRange does for the match; nullopt also for a group that took no part in the match.
    std::optional<SpanFollower::Range> groupRange(int row, int group) const;
    // The colour that marks the column header of capture group group (1-based): a square of it as
    // the header's decoration; none until it is set.
    void setGroupColour(std::function<QColor(int group)> colour) {
        groupColour_ = std::move(colour);
    }
    // The edits since the rows' text was read; meaningful only while editsKnown().
    const SpanFollower& edits() const { return edits_; }
    bool editsKnown() const { return matches_ && followedFrom_ == sourceRevision_; }

    // Cells longer than this are cut for display and in tool tips (cellText gives them whole).
    static constexpr int kDisplayLimit = 4096;

private:
    // The positions of the rows' text, built on first use.
    const SubjectPositions& subjectPositions() const;
    void indexSourceText() const;

    QStringList titles_;
    std::function<QColor(int)> groupColour_;
    std::shared_ptr<const MatchCollection> matches_;
    int rows_ = 0;
    std::uint64_t sourceRevision_ = 0;
    SpanFollower edits_;  // since followedFrom_
    std::uint64_t followedFrom_ = 0;
    // The editor's text at followedFrom_, until positions_ is built from it: at the first span() or
    // at the first edit, so that the editor never has to copy its text for us.
    mutable QString sourceText_;
    mutable std::optional<SubjectPositions> positions_;
    mutable std::uint64_t positionsFor_ = 0;  // the source revision positions_ maps
};
