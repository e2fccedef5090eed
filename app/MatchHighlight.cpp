#include "MatchHighlight.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QPainter>
#include <QTableView>

#include "EditorScrollBar.h"
#include "ResultsModel.h"
#include "SpanFollower.h"
#include "TextDocument.h"
#include "TextEditor.h"

namespace {

QColor mix(const QColor& a, const QColor& b, double t) {
    const auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightnessF() < palette.color(QPalette::Text).lightnessF();
}

const QColor kAmber(255, 200, 0);
const QColor kOrange(255, 128, 0);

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

// Where a match lies now, or nullopt when an edit touched it.
std::optional<SpanFollower::Range> followed(const ResultsModel& results, int row) {
    const ResultsModel::Span s = results.span(row);
    return results.edits().follow(s.editorStart, s.editorLength);
}

}  // namespace

MatchHighlight::MatchHighlight(TextEditor& editor, const ResultsModel& results, QTableView& table)
    : QObject(&editor),
      editor_(editor),
      bar_(*editor.editorScrollBar()),
      results_(results),
      table_(&table) {
    editor.setUnderlay(this);
    bar_.setMarks(this);
    connect(&results, &QAbstractItemModel::modelReset, this, &MatchHighlight::rowsChanged);
    connect(&results, &QAbstractItemModel::rowsInserted, this, &MatchHighlight::rowsChanged);
    connect(&results, &QAbstractItemModel::rowsRemoved, this, &MatchHighlight::rowsChanged);
    connect(table.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        editor_.viewport()->update();
        bar_.update();
    });
    connect(&editor.document(), &TextDocument::contentsChange, this, &MatchHighlight::marksChanged);
    connect(&bar_, &QAbstractSlider::rangeChanged, this, &MatchHighlight::marksChanged);
}

QColor MatchHighlight::matchBackground(const QPalette& palette, bool current) {
    const QColor base = palette.color(QPalette::Base);
    if (isDark(palette)) {
        return current ? mix(base, kOrange, 0.45) : mix(base, kAmber, 0.25);
    }
    return current ? mix(base, kOrange, 0.6) : mix(base, kAmber, 0.35);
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

bool MatchHighlight::hasMatches() const {
    return results_.rowCount() > 0 && results_.editsKnown();
}

void MatchHighlight::rowsChanged() {
    marksDirty_ = true;
    editor_.viewport()->update();
    bar_.update();
}

void MatchHighlight::marksChanged() {
    marksDirty_ = true;
    bar_.update();
}

int MatchHighlight::firstRowEndingAfter(int position) const {
    const SpanFollower& edits = results_.edits();
    int lo = 0;
    int hi = results_.rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const ResultsModel::Span s = results_.span(mid);
        if (edits.mapEnd(s.editorStart + s.editorLength) > position) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

int MatchHighlight::firstRowStartingFrom(int position) const {
    const SpanFollower& edits = results_.edits();
    int lo = 0;
    int hi = results_.rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (edits.mapStart(results_.span(mid).editorStart) >= position) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

void MatchHighlight::paintUnder(QPainter& painter, const QRect& /*exposed*/,
                                const std::vector<VisualLine>& lines) {
    if (!hasMatches() || lines.empty()) {
        return;
    }

    const QPalette& palette = editor_.palette();
    const QColor soft = matchBackground(palette, false);
    const QColor strong = matchBackground(palette, true);
    const int current = table_ ? table_->currentIndex().row() : -1;
    const qreal breakWidth = editor_.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int rows = results_.rowCount();
    // Matches are in order and do not overlap: one pass over the lines and the rows together.
    int row = firstRowEndingAfter(lines.front().start);
    for (const VisualLine& l : lines) {
        if (!l.isValid()) {
            continue;
        }
        const int lineEnd = l.end() + (l.breakAfter ? 1 : 0);
        while (row < rows) {
            const std::optional<SpanFollower::Range> span = followed(results_, row);
            if (!span) {
                row = rowAfterLost(row);
                continue;
            }
            if (span->count == 0 || span->start + span->count <= l.start) {
                ++row;
                continue;
            }
            const int from = span->start;
            const int to = span->start + span->count;
            if (from >= lineEnd) {
                break;
            }
            const qreal x1 = l.xOf(std::max(from, l.start));
            qreal x2 = l.xOf(std::min(to, l.end()));
            if (l.breakAfter && to > l.end()) {
                x2 += breakWidth;  // the line break is part of the match
            }
            painter.fillRect(
                QRectF(QPointF(std::min(x1, x2), l.top()), QPointF(std::max(x1, x2), l.bottom())),
                row == current ? strong : soft);
            if (to > lineEnd) {
                break;  // it goes on in the next line
            }
            ++row;
        }
    }
    paintGroups(painter, lines, current);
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

int MatchHighlight::rowAfterLost(int row) const {
    // The rows an edit removed all end where the removal was: one search passes all of them.
    // A kept non-empty row after row ends later than row does.
    const ResultsModel::Span s = results_.span(row);
    return std::max(row + 1,
                    firstRowEndingAfter(results_.edits().mapEnd(s.editorStart + s.editorLength)));
}

int MatchHighlight::positionOfLine(int line) const {
    return editor_.estimatedPositionOfVisualLine(line);
}

QRect MatchHighlight::strip(const QRect& groove) const {
    if (!hasMatches()) {
        return QRect();
    }
    const int width = std::max(3, groove.width() / 3);
    return QRect(groove.right() - width + 1, groove.top(), width, groove.height());
}

void MatchHighlight::countMarks(int height) {
    marks_.assign(static_cast<std::size_t>(std::max(height, 0)), false);
    marksDirty_ = false;
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    if (!hasMatches() || height <= 0 || lines <= 0) {
        return;
    }
    // Pixel row y stands for the visual lines from y * lines / height on, and for one at least.
    int lastLine = -1;
    int from = 0;
    int firstRow = 0;
    for (int y = 0; y < height; ++y) {
        const int line = static_cast<int>(y * lines / height);
        const int endLine = std::max(line + 1, static_cast<int>((y + 1) * lines / height));
        if (line != lastLine) {
            from = positionOfLine(line);
            firstRow = firstRowStartingFrom(from);
        }
        const int to = positionOfLine(endLine);
        const int endRow = firstRowStartingFrom(to);
        // A match that starts here...
        bool marked = false;
        for (int row = firstRow; row < endRow;) {
            if (followed(results_, row)) {
                marked = true;
                break;
            }
            row = rowAfterLost(row);
        }
        // ...or one that starts above and reaches into it.
        if (!marked && firstRow > 0) {
            const std::optional<SpanFollower::Range> before = followed(results_, firstRow - 1);
            marked = before && before->start + before->count > from;
        }
        marks_[static_cast<std::size_t>(y)] = marked;
        lastLine = endLine;
        from = to;
        firstRow = endRow;
    }
}

void MatchHighlight::paintMarks(QPainter& painter, const QRect& groove) {
    if (!hasMatches()) {
        return;
    }
    const QRect strip = this->strip(groove);
    if (marksDirty_ || marks_.size() != static_cast<std::size_t>(std::max(strip.height(), 0))) {
        countMarks(strip.height());
    }
    const QColor mark = isDark(bar_.palette()) ? kAmber : kAmber.darker(115);
    for (int y = 0; y < static_cast<int>(marks_.size());) {
        if (!marks_[static_cast<std::size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(end)]) {
            ++end;
        }
        painter.fillRect(QRect(strip.left(), strip.top() + y, strip.width(), end - y), mark);
        y = end;
    }
    // The current row's match, as a line across the strip.
    const int current = table_ ? table_->currentIndex().row() : -1;
    const std::optional<SpanFollower::Range> span =
        current >= 0 ? followed(results_, current) : std::nullopt;
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    if (span && lines > 0) {
        const int line = editor_.estimatedVisualLineOf(span->start);
        const int y = strip.top() + static_cast<int>(qint64{line} * strip.height() / lines);
        painter.fillRect(
            QRect(strip.left() - 1, std::min(y, strip.bottom() - 1), strip.width() + 1, 2),
            kOrange);
    }
}

void MatchHighlight::pressStrip(int y, const QRect& strip) {
    if (strip.height() <= 0) {
        return;
    }
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    const qint64 line = bar_.minimum() + qint64{y - strip.top()} * lines / strip.height();
    bar_.setValue(static_cast<int>(
        std::clamp<qint64>(line - bar_.pageStep() / 2, bar_.minimum(), bar_.maximum())));
}
