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
// while those edits are not known. Over the current row's match each capture group has a colour of
// its own (groupBackground), an inner group drawn over the group around it; a group an edit
// touched loses its colour.
class MatchHighlight : public SpanHighlight {
    Q_OBJECT

public:
    // Shows the rows of results in editor, the current row of table more strongly. results must
    // outlive editor.
    MatchHighlight(TextEditor& editor, const ResultsModel& results, QTableView& table);

    // The background of capture group group (1-based) of the current row's match: kGroupColours
    // colours in turn, each keeping the palette's text at a contrast of at least 4.5:1, on a light
    // base and on a dark one alike.
    static QColor groupBackground(const QPalette& palette, int group);
    static constexpr int kGroupColours = 8;

    // EditorUnderlay: the matches, then the current row's groups.
    void paintUnder(QPainter& painter, const QRect& exposed,
                    const std::vector<VisualLine>& lines) override;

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
    // The current row's capture groups over its match, outer ones first.
    void paintGroups(QPainter& painter, const std::vector<VisualLine>& lines, int row);

    const ResultsModel& results_;
    QPointer<QTableView> table_;
};
