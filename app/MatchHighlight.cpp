#include "MatchHighlight.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTableView>

#include "ResultsModel.h"
#include "SpanFollower.h"
#include "TextEditor.h"

namespace {

// Hues apart from each other and from the matches' amber and orange.
const QColor kGroupHues[MatchHighlight::kGroupColours] = {
    QColor(30, 110, 255), QColor(0, 170, 70),  QColor(170, 60, 220), QColor(0, 180, 200),
    QColor(235, 40, 110), QColor(120, 180, 0), QColor(150, 90, 60),  QColor(90, 90, 230)};

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

// The part of [from, to) that line shows, in viewport coordinates, its line break included when
// the range goes on past it; empty when line shows none of it.
QRectF rangeRect(const VisualLine& l, int from, int to, qreal breakWidth) {
    const int lineEnd = l.end() + (l.breakAfter ? 1 : 0);
    if (!l.isValid() || to <= l.start || from >= lineEnd || from >= to) {
        return {};
    }
    const qreal x1 = l.xOf(std::max(from, l.start));
    qreal x2 = l.xOf(std::min(to, l.end()));
    if (l.breakAfter && to > l.end()) {
        x2 += breakWidth;
    }
    return QRectF(QPointF(std::min(x1, x2), l.top()), QPointF(std::max(x1, x2), l.bottom()));
}

}  // namespace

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

QColor MatchHighlight::groupBackground(const QPalette& palette, int group) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor& hue = kGroupHues[(std::max(group, 1) - 1) % kGroupColours];
    // As strong as the text allows: less of the hue until the text reads well on it.
    for (double t = isDark(palette) ? 0.6 : 0.5; t > 0; t -= 0.05) {
        const QColor c = mix(base, hue, t);
        if (contrast(c, text) >= 4.6) {
            return c;
        }
    }
    return base;
}

void MatchHighlight::paintUnder(QPainter& painter, const QRect& exposed,
                                const std::vector<VisualLine>& lines) {
    SpanHighlight::paintUnder(painter, exposed, lines);
    if (hasSpans() && !lines.empty()) {
        paintGroups(painter, lines, currentSpan());
    }
}

void MatchHighlight::paintGroups(QPainter& painter, const std::vector<VisualLine>& lines, int row) {
    const int groups = row >= 0 && results_.matches() ? results_.matches()->groupCount() : 0;
    if (groups == 0) {
        return;
    }
    struct Group {
        int number;
        SpanFollower::Range range;
    };
    std::vector<Group> shown;
    for (int g = 1; g <= groups; ++g) {
        const std::optional<SpanFollower::Range> range = results_.groupRange(row, g);
        if (range && range->count > 0) {
            shown.push_back({g, *range});
        }
    }
    // A group lies inside the longer ones around it, and inside an earlier group of equal length.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Group& a, const Group& b) { return a.range.count > b.range.count; });
    const QPalette& palette = editor_.palette();
    const qreal breakWidth = editor_.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    for (const Group& g : shown) {
        const QColor colour = groupBackground(palette, g.number);
        for (const VisualLine& l : lines) {
            const QRectF r = rangeRect(l, g.range.start, g.range.start + g.range.count, breakWidth);
            if (!r.isEmpty()) {
                painter.fillRect(r, colour);
            }
        }
    }
}
