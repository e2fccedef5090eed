#include "MatchHighlight.h"

#include <algorithm>

#include <QTableView>

#include "ResultsModel.h"
#include "SpanFollower.h"

MatchHighlight::MatchHighlight(TextEditor& editor, const ResultsModel& results, QTableView& table)
    : SpanHighlight(editor), results_(results), table_(&table) {
    connect(&results, &QAbstractItemModel::modelReset, this, &MatchHighlight::spansChanged);
    connect(&results, &QAbstractItemModel::rowsInserted, this, &MatchHighlight::spansChanged);
    connect(&results, &QAbstractItemModel::rowsRemoved, this, &MatchHighlight::spansChanged);
    connect(table.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MatchHighlight::currentChanged);
}

bool MatchHighlight::hasSpans() const {
    return results_.rowCount() > 0 && results_.editsKnown();
}

int MatchHighlight::spanCount() const {
    return results_.rowCount();
}

std::optional<SpanHighlight::Range> MatchHighlight::span(int row) const {
    const ResultsModel::Span s = results_.span(row);
    const std::optional<SpanFollower::Range> now =
        results_.edits().follow(s.editorStart, s.editorLength);
    if (!now) {
        return std::nullopt;
    }
    return Range{now->start, now->count};
}

int MatchHighlight::firstEndingAfter(int position) const {
    const SpanFollower& edits = results_.edits();
    return firstSpanWhere([&](int row) {
        const ResultsModel::Span s = results_.span(row);
        return edits.mapEnd(s.editorStart + s.editorLength) > position;
    });
}

int MatchHighlight::firstStartingFrom(int position) const {
    const SpanFollower& edits = results_.edits();
    return firstSpanWhere(
        [&](int row) { return edits.mapStart(results_.span(row).editorStart) >= position; });
}

int MatchHighlight::afterLost(int row) const {
    // The rows an edit removed all end where the removal was: one search passes all of them.
    // A kept non-empty row after row ends later than row does.
    const ResultsModel::Span s = results_.span(row);
    return std::max(row + 1,
                    firstEndingAfter(results_.edits().mapEnd(s.editorStart + s.editorLength)));
}

int MatchHighlight::currentSpan() const {
    return table_ ? table_->currentIndex().row() : -1;
}
