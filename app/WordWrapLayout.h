#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTimer>

class QWidget;

// The text layout of the multi-line editors. It lays out every block as QPlainTextDocumentLayout
// does with the document's wrap mode, except that with QTextOption::WrapAtWordBoundaryOrAnywhere
// a line that starts a run of more than kLongRun characters without a break opportunity is
// broken anywhere at once: the result is the same (no line holds that many characters), and a
// long line without break opportunities takes time in proportion to its length, not its square.
//
// A block of more than kHugeBlock characters is laid out only as far as the editor shows it
// (and as far as its text cursor, when asked for the block's size), and further on demand; its
// line count and height until then are estimated from the characters per line laid out so far.
// Its layout then ends before the block does: a position past its last line has no line.
//
// User-interface thread only, like the document it lays out.
class WordWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    // viewport is the editor's viewport, whose width the text is wrapped to.
    WordWrapLayout(QTextDocument* document, QWidget* viewport);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

    static constexpr int kLongRun = 4096;
    static constexpr int kHugeBlock = 1 << 20;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // How far a block must be laid out: at least lines lines, and past position (within the block).
    struct Need {
        int lines = 0;
        int position = -1;
    };
    static constexpr int kScreensAhead = 3;

    // Whether the block's layout ends before its text does.
    static bool isPartial(const QTextBlock& block);
    // The lines the editor shows of block and a few screens beyond, and with withCursor the
    // text cursor's position and anchor.
    Need need(const QTextBlock& block, bool withCursor) const;
    // Lays a partly laid-out block out further when need asks for more.
    void extend(const QTextBlock& block, const Need& need);
    // Lays the block out anew; a huge block only as far as need asks.
    void layOut(const QTextBlock& block, const Need& need);

    QPointer<QWidget> viewport_;
    int blockCount_ = 1;  // the document's block count at the last documentChanged
    // Layouts are made on demand, also while a view adjusts its scroll bars to the document's
    // size; telling it of a new size at once would enter that adjustment again.
    QTimer sizeChangedLater_;
};
