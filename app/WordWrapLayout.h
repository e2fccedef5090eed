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
// User-interface thread only, like the document it lays out.
class WordWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    // viewport is the editor's viewport, whose width the text is wrapped to.
    WordWrapLayout(QTextDocument* document, QWidget* viewport);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

    static constexpr int kLongRun = 4096;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layOut(const QTextBlock& block);

    QPointer<QWidget> viewport_;
    int blockCount_ = 1;  // the document's block count at the last documentChanged
    // Layouts are made on demand, also while a view adjusts its scroll bars to the document's
    // size; telling it of a new size at once would enter that adjustment again.
    QTimer sizeChangedLater_;
};
