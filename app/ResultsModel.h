#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "MatchCollection.h"

// The results table: one row per match, column 0 the match number, column 1 the match text and
// one column per capture group. Rows are positions into one shared, immutable match collection;
// cell strings are made only when the view asks for them. User-interface thread only.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Where a row's match lies: UTF-16 offsets into the searched text, and the same range in
    // editor positions (each CR LF of the searched text counts one position).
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
    // Row's match position; a default Span when the row does not exist.
    Span span(int row) const;
    // The matches the rows show, with the text they were found in; null when there are no rows.
    const std::shared_ptr<const MatchCollection>& matches() const { return matches_; }

    // Deletes every row; the columns stay.
    void clearRows();
    // Deletes every column after the first keep ones.
    void keepColumns(int keep);
    void appendColumn(const QString& title);
    // Shows the first rowCount matches of matches. A different collection replaces the rows.
    void showRows(const std::shared_ptr<const MatchCollection>& matches, int rowCount);

    // Cells longer than this are cut for display (cellText gives them whole).
    static constexpr int kDisplayLimit = 4096;

private:
    int editorPosition(std::uint32_t utf16Index) const;

    QStringList titles_;
    std::shared_ptr<const MatchCollection> matches_;
    int rows_ = 0;
    // UTF-16 offsets of every CR that is followed by LF in the searched text; built on demand.
    mutable std::vector<std::uint32_t> lineBreaks_;
    mutable bool lineBreaksReady_ = false;
};
