/*
 * Paints match spans as backgrounds under the editor's text and as marks in a strip of its scroll
 * bar. The constructor registers the object as the editor's underlay and the bar's mark source.
 * Edits and scroll range changes only mark the per-pixel mark cache dirty; paintMarks rebuilds it
 * lazily at its current height. Spans are read by index as optional ranges, and an empty one is
 * skipped with afterLost.
 */
#include "SpanHighlight.h"

#include <algorithm>

#include <QPainter>

#include "EditorScrollBar.h"
#include "TextDocument.h"
#include "TextEditor.h"

namespace {

const QColor kAmber(255, 200, 0);
const QColor kOrange(255, 128, 0);

}  // namespace

// Linear blend per channel, rounded. Example: white with orange at 0.6 gives green 255 + (128 -
// 255) * 0.6 + 0.5, which truncates to 179, so the result is (255, 179, 102).
QColor SpanHighlight::mix(const QColor& a, const QColor& b, double t) {
    const auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// Dark when the background is darker than the text.
bool SpanHighlight::isDark(const QPalette& palette) {
    return palette.color(QPalette::Base).lightnessF() < palette.color(QPalette::Text).lightnessF();
}

SpanHighlight::SpanHighlight(TextEditor& editor)
    : QObject(&editor), editor_(editor), bar_(*editor.editorScrollBar()) {
    editor.setUnderlay(this);
    bar_.setMarks(this);
    connect(&editor.document(), &TextDocument::contentsChange, this, &SpanHighlight::marksChanged);
    connect(&bar_, &QAbstractSlider::rangeChanged, this, &SpanHighlight::marksChanged);
}

QColor SpanHighlight::matchBackground(const QPalette& palette, bool current) {
    const QColor base = palette.color(QPalette::Base);
    // Dark and light palettes use different blend amounts; the current span always blends more
    // orange than the others blend amber.
    if (isDark(palette)) {
        return current ? mix(base, kOrange, 0.45) : mix(base, kAmber, 0.25);
    }
    return current ? mix(base, kOrange, 0.6) : mix(base, kAmber, 0.35);
}

// New spans change both the painted text and the marks.
void SpanHighlight::spansChanged() {
    marksDirty_ = true;
    editor_.viewport()->update();
    bar_.update();
}

// Marks are unchanged: the current span's line is drawn fresh in each paintMarks.
void SpanHighlight::currentChanged() {
    editor_.viewport()->update();
    bar_.update();
}

// Only the bar shows marks, so the editor viewport is not repainted.
void SpanHighlight::marksChanged() {
    marksDirty_ = true;
    bar_.update();
}

void SpanHighlight::paintUnder(QPainter& painter, const QRect& /*exposed*/,
                               const std::vector<VisualLine>& lines) {
    if (!hasSpans() || lines.empty()) {
        return;
    }

    const QPalette& palette = editor_.palette();
    const QColor soft = matchBackground(palette, false);
    const QColor strong = matchBackground(palette, true);
    const int current = currentSpan();
    const qreal breakWidth = editor_.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int count = spanCount();
    // Spans are in order and do not overlap: one pass over the lines and the spans together.
    int i = firstEndingAfter(lines.front().start);
    for (const VisualLine& l : lines) {
        if (!l.isValid()) {
            continue;
        }
        // The line break counts as one position. Example: a line from 10 to 20 with a break has
        // lineEnd 21.
        const int lineEnd = l.end() + (l.breakAfter ? 1 : 0);
        while (i < count) {
            const std::optional<Range> s = span(i);
            if (!s) {
                i = afterLost(i);
                continue;
            }
            // Empty spans draw nothing; spans ending before this line are passed by.
            if (s->count == 0 || s->start + s->count <= l.start) {
                ++i;
                continue;
            }
            const int from = s->start;
            const int to = s->start + s->count;
            if (from >= lineEnd) {
                break;
            }
            // min and max on x below keep the rectangle valid when text runs right to left.
            const qreal x1 = l.xOf(std::max(from, l.start));
            qreal x2 = l.xOf(std::min(to, l.end()));
            if (l.breakAfter && to > l.end()) {
                x2 += breakWidth;  // the line break is part of the span
            }
            painter.fillRect(
                QRectF(QPointF(std::min(x1, x2), l.top()), QPointF(std::max(x1, x2), l.bottom())),
                i == current ? strong : soft);
            // The index stays put, so the same span is drawn again on the next line. Example: a
            // span from 18 to 22 on a line ending at 21.
            if (to > lineEnd) {
                break;  // it goes on in the next line
            }
            ++i;
        }
    }
}

// The right third of the groove, at least 3 px. Example: a groove 15 wide gives 5 px at its right
// edge.
QRect SpanHighlight::strip(const QRect& groove) const {
    if (!hasSpans()) {
        return QRect();
    }
    const int width = std::max(3, groove.width() / 3);
    return QRect(groove.right() - width + 1, groove.top(), width, groove.height());
}

void SpanHighlight::countMarks(int height) {
    marks_.assign(static_cast<std::size_t>(std::max(height, 0)), false);
    marksDirty_ = false;
    // The scroll bar counts visual lines, so the range plus one page is the total line count.
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    if (!hasSpans() || height <= 0 || lines <= 0) {
        return;
    }
    // Pixel row y stands for the visual lines from y * lines / height on, and for one at least.
    int lastLine = -1;
    int from = 0;
    int first = 0;
    for (int y = 0; y < height; ++y) {
        const int line = static_cast<int>(y * lines / height);
        const int endLine = std::max(line + 1, static_cast<int>((y + 1) * lines / height));
        // When a row starts where the last ended, its start and first span are reused; otherwise
        // they are looked up again.
        if (line != lastLine) {
            from = editor_.estimatedPositionOfVisualLine(line);
            first = firstStartingFrom(from);
        }
        const int to = editor_.estimatedPositionOfVisualLine(endLine);
        const int end = firstStartingFrom(to);
        // A span that starts here...
        bool marked = false;
        // Empty spans are skipped until one is found in the row.
        for (int i = first; i < end;) {
            if (span(i)) {
                marked = true;
                break;
            }
            i = afterLost(i);
        }
        // ...or one that starts above and reaches into it.
        if (!marked && first > 0) {
            const std::optional<Range> before = span(first - 1);
            marked = before && before->start + before->count > from;
        }
        marks_[static_cast<std::size_t>(y)] = marked;
        lastLine = endLine;
        from = to;
        first = end;
    }
}

void SpanHighlight::paintMarks(QPainter& painter, const QRect& groove) {
    if (!hasSpans()) {
        return;
    }
    const QRect strip = this->strip(groove);
    // Rebuilt when dirty or when the strip's height no longer matches the cache.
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
        // A run of marked rows is filled as one rectangle.
        while (end < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(end)]) {
            ++end;
        }
        painter.fillRect(QRect(strip.left(), strip.top() + y, strip.width(), end - y), mark);
        y = end;
    }
    // The current span, as a line across the strip.
    const int current = currentSpan();
    const std::optional<Range> s = current >= 0 ? span(current) : std::nullopt;
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    if (s && lines > 0) {
        const int line = editor_.estimatedVisualLineOf(s->start);
        const int y = strip.top() + static_cast<int>(qint64{line} * strip.height() / lines);
        painter.fillRect(
            QRect(strip.left() - 1, std::min(y, strip.bottom() - 1), strip.width() + 1, 2),
            kOrange);
    }
}

void SpanHighlight::pressStrip(int y, const QRect& strip) {
    if (strip.height() <= 0) {
        return;
    }
    const qint64 lines = qint64{bar_.maximum()} - bar_.minimum() + bar_.pageStep();
    const qint64 line = bar_.minimum() + qint64{y - strip.top()} * lines / strip.height();
    bar_.setValue(static_cast<int>(
        std::clamp<qint64>(line - bar_.pageStep() / 2, bar_.minimum(), bar_.maximum())));
}
