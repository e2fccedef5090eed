#pragma once

#include <functional>
#include <memory>

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include "HugeBlockLayout.h"

class QPlainTextEdit;
class QWidget;

// The text layout of the multi-line editors. It lays out every block as QPlainTextDocumentLayout
// does with the document's wrap mode, except that with QTextOption::WrapAtWordBoundaryOrAnywhere
// a line that starts a run of more than kLongRun characters without a break opportunity is
// broken anywhere at once (see WrapLines.h), so that a long line without break opportunities
// takes time in proportion to its length.
//
// A block of more than kHugeBlock characters is laid out by a HugeBlockLayout, a piece at a time
// as its lines are asked for, and its own QTextLayout stays without lines: what QPlainTextEdit
// does with a block's layout (painting, hit tests, moving the cursor by lines) the editor does
// itself through lineAt and lineFor for such a block. Its line count and height are estimated
// where it is not laid out.
//
// User-interface thread only, like the document it lays out.
class WordWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    // viewport is the editor's viewport, whose width the text is wrapped to.
    WordWrapLayout(QTextDocument* document, QWidget* viewport);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

    static constexpr int kHugeBlock = 1 << 20;
    static bool isHuge(const QTextBlock& block) { return block.length() > kHugeBlock + 1; }
    // Whether the document holds a huge block.
    bool hasHugeBlocks() const { return *hugeBlocks_ > 0; }

    // A visual line of the document.
    struct Line {
        QTextBlock block;
        int index = -1;  // its number within the block
        QTextLine line;  // a line of layout
        const QTextLayout* layout = nullptr;
        std::shared_ptr<const QTextLayout> keep;  // keeps a piece of a huge block's layout
        int layoutPosition = 0;  // the document position of layout's first character
        // The bottom of the part of layout that belongs to this line's piece (layout
        // coordinates): a piece's layout may hold one more line, which the next piece shows.
        qreal layoutBottom = 0;

        bool valid() const { return layout != nullptr && line.isValid(); }
        int start() const { return layoutPosition + line.textStart(); }
        int end() const { return start() + line.textLength(); }
    };

    // Line index (from 0) of block, laid out as far as needed; invalid past its last line.
    Line lineAt(const QTextBlock& block, int index) const;
    // The line that shows position (the last of its block for the block's end).
    Line lineFor(int position) const;
    // The number of the visual line that holds position in the whole document, and the position
    // where visual line number starts; estimated past what is laid out of a huge block, without
    // laying anything out.
    int estimatedLineNumber(int position) const;
    int estimatedPosition(int lineNumber) const;
    // Tells the view of a new document size now, when one is pending.
    void flushSizeChange();

signals:
    // Lines laid out above the view's top line numbered lines more than estimated (fewer when
    // negative): the view keeps showing the same text when it scrolls by as many.
    void topLineMoved(int lines);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // The editor whose viewport the layout is for; null for none.
    const QPlainTextEdit* editor() const;
    // The number of the view's top line within block; 0 when the view's top is not in it.
    int topLineWithin(const QTextBlock& block) const;
    HugeBlockSetup setupFor(const QTextBlock& block) const;
    qreal lineWidth() const;
    // block's huge layout, made or started again when it does not fit the block.
    HugeBlockLayout* hugeLayout(const QTextBlock& block) const;
    // What find gives of block's huge layout, laid out as far as it asks; then sets the block's
    // line count.
    HugeBlockLayout::Line findInHuge(
        const QTextBlock& block,
        const std::function<HugeBlockLayout::Line(HugeBlockLayout&, const HugeBlockSetup&)>& find)
        const;
    // Lays out the piece of a huge block at the view's top (the first, when the top is not in
    // it) and sets the block's line count.
    void layOutHuge(const QTextBlock& block);
    void setLineCount(const QTextBlock& block, int lines);
    // Lays a block that is not huge out anew.
    void layOut(const QTextBlock& block);

    bool layingOut_ = false;  // while a huge block is laid out

    QPointer<QWidget> viewport_;
    int blockCount_ = 1;  // the document's block count at the last documentChanged
    // The number of huge layouts alive (each huge block's user data counts itself).
    std::shared_ptr<int> hugeBlocks_ = std::make_shared<int>(0);
    // Layouts are made on demand, also while a view adjusts its scroll bars to the document's
    // size; telling it of a new size at once would enter that adjustment again.
    QTimer sizeChangedLater_;
};
