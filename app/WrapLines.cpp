#include "WrapLines.h"

#include <algorithm>
#include <climits>

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

// Why this exists: with WrapAtWordBoundaryOrAnywhere, QTextLine first measures the text from the
// line's start up to the next break opportunity, and only when that does not fit does it lay the
// line out again breaking anywhere. On a line without break opportunities every wrapped line so
// measures the whole rest of the text, so n characters cost about n * n / w for lines of w
// characters (1 M characters: half a minute). Here the mode is picked line by line instead.

namespace {

constexpr int kWindowed = 1 << 20;

// Where, after a line's start, QTextLine may first end a word: a line-break opportunity or a
// white-space character (it breaks at those, whatever the line-breaking rules say around them).
// In a long text the line-breaking rules are applied to a window of the text at a time, so that
// a text laid out only in part is not analysed in full.
class BreakScanner {
public:
    explicit BreakScanner(const QString& text)
        : text_(text), window_(text.size() > kWindowed ? kWindow : INT_MAX) {}

    // The first such position after p, or the text's length. REQUIRES: p does not decrease from
    // one call to the next (so that the text is scanned once).
    int after(int p) {
        const int size = static_cast<int>(text_.size());
        if (windowEnd_ < size && p + kLongRun + 2 > windowEnd_) {
            // A few characters before p as context; the window's own ends are no opportunities.
            windowStart_ = window_ == INT_MAX ? 0 : std::max(0, p - kContext);
            windowEnd_ = window_ == INT_MAX ? size : std::min(size, p + window_);
            finder_ =
                QTextBoundaryFinder(QTextBoundaryFinder::Line, text_.constData() + windowStart_,
                                    windowEnd_ - windowStart_);
            boundary_ = windowStart_;
        }
        while (boundary_ != -1 && boundary_ <= p) {
            const qsizetype next = finder_.toNextBoundary();
            boundary_ = next == -1 || windowStart_ + next >= windowEnd_
                            ? (windowEnd_ == size ? -1 : windowEnd_)
                            : static_cast<int>(windowStart_ + next);
        }
        if (space_ <= p) {
            space_ = p + 1;
            while (space_ < size && !text_[space_].isSpace()) {
                ++space_;
            }
        }
        return std::min(boundary_ == -1 ? size : boundary_, std::min(space_, size));
    }

private:
    static constexpr int kWindow = 1 << 16;
    static constexpr int kContext = 64;

    const QString& text_;
    const int window_;
    QTextBoundaryFinder finder_;
    int windowStart_ = 0;
    int windowEnd_ = -1;  // before the first window
    int boundary_ = 0;
    int space_ = 0;
};

}  // namespace

qreal lineAdvance(const QTextLine& line) {
    return line.height() + (line.leading() < 0 ? qCeil(line.leading()) : 0);
}

qreal wrapLines(QTextLayout& layout, const QString& text, QTextOption option, qreal width,
                qreal margin, const std::function<bool(const QTextLine&, int)>& enough) {
    const QTextOption::WrapMode mode = option.wrapMode();
    layout.setTextOption(option);
    BreakScanner breaks(text);
    qreal height = 0;
    int count = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (mode == QTextOption::WrapAtWordBoundaryOrAnywhere) {
            const int start = line.textStart();
            option.setWrapMode(breaks.after(start) - start > kLongRun
                                   ? QTextOption::WrapAnywhere
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
        }
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += lineAdvance(line);
        ++count;
        if (enough(line, count)) {
            break;
        }
    }
    layout.endLayout();
    option.setWrapMode(mode);
    layout.setTextOption(option);
    return height;
}
