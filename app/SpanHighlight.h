#pragma once

#include <algorithm>
#include <optional>
#include <ranges>
#include <vector>

#include <QColor>
#include <QObject>

#include "EditorUnderlay.h"
#include "ScrollBarMarks.h"

class EditorScrollBar;
class QPalette;
class TextEditor;

// Spans of an editor's text shown in it: a soft background under each span, a stronger one under
// the current span, and marks in a thin strip along the inner edge of the editor's vertical
// scroll bar where spans lie in the whole text; a click on the strip scrolls there. It paints
// only: the editor's text, selection, undo history and properties stay as they are.
//
// A subclass says where the spans are: in order and not overlapping, each where it stands in the
// editor's text now or lost (to an edit). A paint finds the first visible span by a binary search
// and walks only the visible ones, so its cost does not grow with the number of spans. The strip's
// marks are counted once per pixel row, when they are first painted after the spans, the text, the
// editor's lines or the strip's height changed. Empty spans have no background.
//
// Paints under the editor's text as its underlay and over its scroll bar as the bar's marks.
// Belongs to the editor (a child of it). User-interface thread only.
class SpanHighlight : public QObject, public EditorUnderlay, public ScrollBarMarks {
    Q_OBJECT

public:
    // Where a span lies in the editor's text.
    struct Range {
        int start = 0;
        int count = 0;
    };

    explicit SpanHighlight(TextEditor& editor);

    // The background of a span in an editor with palette: current for the current span. Both keep
    // the palette's text readable, on a light base and on a dark one alike.
    static QColor matchBackground(const QPalette& palette, bool current);
    // a and b mixed, t of b; whether palette is dark (light text on a dark base).
    static QColor mix(const QColor& a, const QColor& b, double t);
    static bool isDark(const QPalette& palette);

    // EditorUnderlay
    void paintUnder(QPainter& painter, const QRect& exposed,
                    const std::vector<VisualLine>& lines) override;

    // ScrollBarMarks: a click or a drag on the strip scrolls there.
    void paintMarks(QPainter& painter, const QRect& groove) override;
    QRect strip(const QRect& groove) const override;
    void pressStrip(int y, const QRect& strip) override;

protected:
    // Whether there is anything to show; spanCount() and the rest are asked only then.
    virtual bool hasSpans() const = 0;
    virtual int spanCount() const = 0;
    // Where span i stands now; nullopt when it is lost.
    virtual std::optional<Range> span(int i) const = 0;
    // The first span that, where it stands now, ends after position / starts at or after it.
    virtual int firstEndingAfter(int position) const = 0;
    virtual int firstStartingFrom(int position) const = 0;
    // The first of the spans 0..spanCount()-1 for which reached(i) holds, spanCount() for none;
    // reached must be false up to some span and true from it on. A binary search.
    template <class Reached>
    int firstSpanWhere(Reached reached) const {
        const auto spans = std::views::iota(0, spanCount());
        return *std::ranges::partition_point(spans, [&](int i) { return !reached(i); });
    }
    // The first span after lost that may be kept. REQUIRES: span(lost) is lost.
    virtual int afterLost(int lost) const { return lost + 1; }
    // The span shown more strongly and marked across the strip; -1 for none.
    virtual int currentSpan() const { return -1; }

    // The spans changed: repaints the text and the strip.
    void spansChanged();
    // The current span changed: repaints the text and the strip, whose marks stay.
    void currentChanged();

    TextEditor& editor_;
    EditorScrollBar& bar_;

private:
    void marksChanged();
    void countMarks(int height);

    std::vector<bool> marks_;  // per pixel row of the strip; valid while !marksDirty_
    bool marksDirty_ = true;
};
