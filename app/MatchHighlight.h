#pragma once

#include <vector>

#include <QColor>
#include <QObject>
#include <QPointer>

#include "EditorUnderlay.h"
#include "ScrollBarMarks.h"

class EditorScrollBar;
class QPalette;
class QTableView;
class ResultsModel;
class TextEditor;

// Every match of the results table shown in the source editor: a soft background under each
// match, a stronger one under the match of the table's current row, and marks in a thin strip
// along the inner edge of the editor's vertical scroll bar where matches lie in the whole text; a
// click on the strip scrolls there. It paints only: the editor's text, selection, undo history and
// properties stay as they are.
//
// The matches are the rows' recorded spans, followed through the editor's edits since their run
// read the text: a span an edit touched is no longer shown, and nothing is shown without rows or
// while those edits are not known. A paint finds the first visible match by a binary search over
// the rows and walks only the visible ones, so its cost does not grow with the number of matches.
// Over the current row's match each capture group has a colour of its own (groupBackground), an
// inner group drawn over the group around it; a group an edit touched loses its colour.
// The strip's marks are counted once per pixel row, when they are first painted after the rows,
// the text, the editor's lines or the strip's height changed. Empty matches have no background.
//
// Paints under the editor's text as its underlay and over its scroll bar as the bar's marks.
// Belongs to the editor (a child of it). User-interface thread only.
class MatchHighlight : public QObject, public EditorUnderlay, public ScrollBarMarks {
    Q_OBJECT

public:
    // Shows the rows of results in editor, the current row of table more strongly. results must
    // outlive editor.
    MatchHighlight(TextEditor& editor, const ResultsModel& results, QTableView& table);

    // The background of a match in an editor with palette: current for the match of the current
    // row. Both keep the palette's text readable, on a light base and on a dark one alike.
    static QColor matchBackground(const QPalette& palette, bool current);

    // The background of capture group group (1-based) of the current row's match: kGroupColours
    // colours in turn, each keeping the palette's text at a contrast of at least 4.5:1, on a light
    // base and on a dark one alike.
    static QColor groupBackground(const QPalette& palette, int group);
    static constexpr int kGroupColours = 8;

    // EditorUnderlay
    void paintUnder(QPainter& painter, const QRect& exposed,
                    const std::vector<VisualLine>& lines) override;

    // ScrollBarMarks: a click or a drag on the strip scrolls there.
    void paintMarks(QPainter& painter, const QRect& groove) override;
    QRect strip(const QRect& groove) const override;
    void pressStrip(int y, const QRect& strip) override;

private:
    bool hasMatches() const;
    // The current row's capture groups over its match, outer ones first.
    void paintGroups(QPainter& painter, const std::vector<VisualLine>& lines, int row);
    void rowsChanged();
    void marksChanged();
    // The first row whose match, where it stands now, ends after position / starts at or after it.
    int firstRowEndingAfter(int position) const;
    int firstRowStartingFrom(int position) const;
    // The first row after row that may be kept, passing over the rows that an edit lost with row
    // (and empty ones where row ends). REQUIRES: an edit lost row's match.
    int rowAfterLost(int row) const;
    // The editor position where visual line starts (the scroll bar counts visual lines).
    int positionOfLine(int line) const;

    void countMarks(int height);

    TextEditor& editor_;
    EditorScrollBar& bar_;
    const ResultsModel& results_;
    QPointer<QTableView> table_;
    std::vector<bool> marks_;  // per pixel row of the strip; valid while !marksDirty_
    bool marksDirty_ = true;
};
