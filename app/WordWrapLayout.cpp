#include "WordWrapLayout.h"

#include <climits>

#include <QTextBlock>
#include <QTextBoundaryFinder>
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
class BreakScanner {
public:
    explicit BreakScanner(const QString& text)
        : text_(text), finder_(QTextBoundaryFinder::Line, text) {}

    // The first such position after p, or the text's length. REQUIRES: p does not decrease from
    // one call to the next (so that a block is scanned once).
    int after(int p) {
        while (boundary_ != -1 && boundary_ <= p) {
            boundary_ = static_cast<int>(finder_.toNextBoundary());
        }
        if (space_ <= p) {
            space_ = p + 1;
            while (space_ < text_.size() && !text_[space_].isSpace()) {
                ++space_;
            }
        }
        const int size = static_cast<int>(text_.size());
        return std::min(boundary_ == -1 ? size : boundary_, std::min(space_, size));
    }

private:
    const QString& text_;
    QTextBoundaryFinder finder_;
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
    // The base class lays out a block without lines itself; give it one laid out here.
    if (block.isValid() && block.layout()->lineCount() == 0) {
        const_cast<WordWrapLayout*>(this)->layOut(block);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void WordWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const bool sameBlockCount = blockCount == blockCount_;
    blockCount_ = blockCount;
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1));
    if (first != last || !sameBlockCount || !first.isValid() || first.length() == 0) {
        // Several blocks: the base class only drops their layouts, to be made again on demand.
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    // An edit within one block: the base class would lay the block out again itself.
    const qreal oldHeight = blockBoundingRect(first).height();
    layOut(first);
    if (blockBoundingRect(first).height() == oldHeight) {
        emit updateBlock(first);
    } else {
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    }
}

void WordWrapLayout::layOut(const QTextBlock& block) {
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
    BreakScanner breaks(text);
    qreal height = 0;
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
    }
    layout->endLayout();
    option.setWrapMode(mode);
    layout->setTextOption(option);

    const int lineCount = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != lineCount) {
        sizeChangedLater_.start();
    }
}
