#pragma once

#include <QPointer>

#include "SpanHighlight.h"

class QTableView;
class ResultsModel;

// Every match of the results table shown in the source editor (see SpanHighlight), the match of
// the table's current row more strongly.
//
// The matches are the rows' recorded spans, followed through the editor's edits since their run
// read the text: a span an edit touched is no longer shown, and nothing is shown without rows or
// while those edits are not known.
class MatchHighlight : public SpanHighlight {
    Q_OBJECT

public:
    // Shows the rows of results in editor, the current row of table more strongly. results must
    // outlive editor.
    MatchHighlight(TextEditor& editor, const ResultsModel& results, QTableView& table);

protected:
    bool hasSpans() const override;
    int spanCount() const override;
    std::optional<Range> span(int row) const override;
    int firstEndingAfter(int position) const override;
    int firstStartingFrom(int position) const override;
    // Passes over the rows that an edit lost with row (and empty ones where row ends).
    int afterLost(int row) const override;
    int currentSpan() const override;

private:
    const ResultsModel& results_;
    QPointer<QTableView> table_;
};
