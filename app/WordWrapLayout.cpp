#include "WordWrapLayout.h"

#include <climits>

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

// Why this class exists: with WrapAtWordBoundaryOrAnywhere, QTextLine first measures the text from
// the line's start up to the next break opportunity, and only when that does not fit does it lay
// the line out again breaking anywhere. On a line without break opportunities every wrapped line
// so measures the whole rest of the block, so a block of n characters costs about n * n / w for
// lines of w characters (1 M characters: half a minute). QPlainTextDocumentLayout lays out a block
// with one wrap mode for all its lines; this layout picks the mode line by line instead.

namespace {

// Where, after a line's start, QTextLine may first end a word: a line-break opportunity or a
// white-space character (it breaks at those, whatever the line-breaking rules say around them).
// In a huge block the line-breaking rules are applied to a window of the text at a time, so that
// a block laid out only in part is not analysed in full.
class BreakScanner {
public:
    explicit BreakScanner(const QString& text)
        : text_(text), window_(text.size() > WordWrapLayout::kHugeBlock ? kWindow : INT_MAX) {}

    // The first such position after p, or the text's length. REQUIRES: p does not decrease from
    // one call to the next (so that a block is scanned once).
    int after(int p) {
        const int size = static_cast<int>(text_.size());
        if (windowEnd_ < size && p + WordWrapLayout::kLongRun + 2 > windowEnd_) {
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

WordWrapLayout::WordWrapLayout(QTextDocument* document, QWidget* viewport)
    : QPlainTextDocumentLayout(document), viewport_(viewport) {
    sizeChangedLater_.setSingleShot(true);
    sizeChangedLater_.setInterval(0);
    connect(&sizeChangedLater_, &QTimer::timeout, this,
            [this] { emit documentSizeChanged(documentSize()); });
}

QRectF WordWrapLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid()) {
        return QRectF();
    }
    auto* self = const_cast<WordWrapLayout*>(this);
    // The base class lays out a block without lines itself; give it one laid out here.
    if (block.layout()->lineCount() == 0) {
        self->layOut(block, need(block, true));
    } else if (isPartial(block)) {
        self->extend(block, need(block, true));
    }
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (block.isVisible() && isPartial(block)) {
        const QTextLayout* layout = block.layout();
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const qreal perLine = (last.y() + last.height()) / layout->lineCount();
        const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
        rect.setHeight(perLine * block.lineCount() + margin);
    }
    return rect;
}

void WordWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const bool sameBlockCount = blockCount == blockCount_;
    blockCount_ = blockCount;
    const QTextBlock first = doc->findBlock(from);
    // The text added decides: a block count that did not change means that the text removed
    // held no more line breaks than that.
    const QTextBlock last = doc->findBlock(qMax(from, from + charsAdded - 1));
    if (first != last || !sameBlockCount || !first.isValid() || first.length() == 0) {
        // Several blocks: the base class only drops their layouts, to be made again on demand.
        // A huge block among them is laid out here as far as the view needs it instead: asked
        // for its size by the base class's signals, it would be laid out as far as the text
        // cursor, which an edit leaves at its end.
        bool huge = false;
        for (QTextBlock b = first; b.isValid() && !huge; b = b.next()) {
            huge = b.length() > kHugeBlock + 1;
            if (b == last) {
                break;
            }
        }
        if (!huge) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            return;
        }
        const bool wasBlocked = blockSignals(true);
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        blockSignals(wasBlocked);
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (b.length() > kHugeBlock + 1) {
                layOut(b, need(b, false));
            }
            if (b == last) {
                break;
            }
        }
        sizeChangedLater_.start();
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    // An edit within one block: the base class would lay the block out again itself. The text
    // cursor may still stand where the edit left it, far into a huge block, so only the view
    // counts here.
    const qreal oldHeight = first.layout()->lineCount() == 0
                                ? -1.
                                : QPlainTextDocumentLayout::blockBoundingRect(first).height();
    const int oldLines = first.lineCount();
    layOut(first, need(first, false));
    if (first.lineCount() == oldLines &&
        QPlainTextDocumentLayout::blockBoundingRect(first).height() == oldHeight) {
        emit updateBlock(first);
    } else {
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    }
}

bool WordWrapLayout::isPartial(const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    const int count = layout->lineCount();
    if (count == 0) {
        return false;
    }
    const QTextLine last = layout->lineAt(count - 1);
    return last.textStart() + last.textLength() < block.length() - 1;
}

WordWrapLayout::Need WordWrapLayout::need(const QTextBlock& block, bool withCursor) const {
    Need result;
    const auto* editor =
        viewport_ ? qobject_cast<const QPlainTextEdit*>(viewport_->parentWidget()) : nullptr;
    if (editor == nullptr) {
        return result;
    }
    const qreal lineHeight =
        std::max(1., QFontMetricsF(document()->defaultFont(), viewport_).lineSpacing());
    const int screen = static_cast<int>(viewport_->height() / lineHeight) + 1;
    // The view's top line within the block; none when the view starts past it.
    int top = std::max(0, editor->verticalScrollBar()->value() - block.firstLineNumber());
    if (top >= block.lineCount()) {
        top = 0;
    }
    result.lines = top + kScreensAhead * screen;
    if (withCursor) {
        const QTextCursor cursor = editor->textCursor();
        const int end = std::max(cursor.position(), cursor.anchor()) - block.position();
        result.position = std::min(end, block.length() - 1);
    }
    return result;
}

void WordWrapLayout::extend(const QTextBlock& block, const Need& need) {
    const QTextLayout* layout = block.layout();
    const int count = layout->lineCount();
    const QTextLine last = layout->lineAt(count - 1);
    if (count >= need.lines && last.textStart() + last.textLength() > need.position) {
        return;
    }
    // Twice as far at least, so that scrolling down a huge block lays it out in linear time.
    layOut(block, {std::max(need.lines, 2 * count), need.position});
}

void WordWrapLayout::layOut(const QTextBlock& block, const Need& need) {
    QTextDocument* doc = document();
    QTextLayout* layout = block.layout();
    QTextOption option = doc->defaultTextOption();
    const QTextOption::WrapMode mode = option.wrapMode();
    layout->setTextOption(option);

    const qreal margin = doc->documentMargin();
    qreal width = viewport_ ? viewport_->width() : 0;
    if (width <= 0) {
        width = qreal(INT_MAX);  // not shown yet: one line per block, as the base class does
    }
    width -= 2 * margin;

    const QString text = block.text();
    const bool huge = text.size() > kHugeBlock;
    // Kept after the layout, so that painting does not analyse the whole text again.
    if (huge) {
        layout->setCacheEnabled(true);
    }
    BreakScanner breaks(text);
    qreal height = 0;
    int lineCount = 0;
    int end = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        if (mode == QTextOption::WrapAtWordBoundaryOrAnywhere) {
            const int start = line.textStart();
            option.setWrapMode(breaks.after(start) - start > kLongRun
                                   ? QTextOption::WrapAnywhere
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
        }
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0) {
            height += qCeil(line.leading());
        }
        ++lineCount;
        end = line.textStart() + line.textLength();
        if (huge && lineCount >= need.lines && end > need.position) {
            break;
        }
    }
    layout->endLayout();
    option.setWrapMode(mode);
    layout->setTextOption(option);

    // The lines of a block laid out in part: those laid out, and the rest estimated at as many
    // characters a line.
    const int remaining = static_cast<int>(text.size()) - end;
    const int lines =
        remaining <= 0 || end == 0
            ? lineCount
            : lineCount + static_cast<int>((qint64{remaining} * lineCount + end - 1) / end);
    const int oldCount = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? lines : 0);
    if (doc->lineCount() != oldCount) {
        sizeChangedLater_.start();
    }
}
