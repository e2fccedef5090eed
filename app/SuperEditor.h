#pragma once

#include <cstdint>
#include <vector>

#include <QPlainTextEdit>
#include <QTextLayout>
#include <QTimer>

#include "EditorUnderlay.h"
#include "EditorView.h"
#include "Text.h"
#include "WordWrapLayout.h"

class PlainTextMirror;
class WordWrapLayout;

// The multi-line plain-text editor of the main window (超级编辑框). Its text property reads every
// line break as CR LF; writing accepts CR LF, lone LF and lone CR as line breaks. Each character
// and each line break is one editor position. The selection shows only while the editor has the
// focus; Tab and Shift+Tab move the focus on rather than insert a tab. The selection properties
// convert only what they return, never the whole document, so they stay fast on a text of many
// megabytes.
//
// A block too long for one QTextLayout (see WordWrapLayout) is laid out in pieces, which
// QPlainTextEdit does not know of: while the text holds such a block, the editor paints its
// lines, turns clicks into positions and moves the cursor by keys itself, and keeps the cursor's
// line in view. User-interface thread only.
class SuperEditor : public QPlainTextEdit, public EditorView {
    Q_OBJECT

public:
    explicit SuperEditor(QWidget* parent = nullptr);

    // EditorView
    Text text() const override;
    // One undoable edit; the caret goes to the start.
    void setText(const Text& text) override;
    int selectionStart() const override;
    void setSelectionStart(int v) override;
    int selectedCount() const override;
    void setSelectedCount(int v) override;
    Text selectedText() const override;
    Text textAt(int start, int count) const override;
    int findInEditor(const Text& needle, int start = 0, bool caseSensitive = true,
                     bool wholeWord = false) const override;
    // Twice the number of positions: no position takes more than two bytes.
    int editorTextLength() const override;
    std::uint64_t contentRevision() const override { return revision_; }

    // The content as toPlainText() gives it (line breaks as LF), for callers that convert it
    // elsewhere. Kept up to date as the document changes, so reading it costs nothing however
    // large the text is.
    QString plainText() const override;
    // The content exactly as it stands, line breaks as CR LF: unlike text(), characters that the
    // code page lacks and no-break spaces are kept.
    QString rawText() const;
    // Replaces every occurrence of c by replacement in place, as one undo step; the rest of the
    // content, characters the code page lacks included, stays as it is.
    void replaceCharacter(QChar c, const QString& replacement);

    // Paints underlay under the text from the next paint on; null for none. underlay must stay
    // valid while the editor may paint: unset it first, or make it a child of the editor.
    void setUnderlay(EditorUnderlay* underlay);

    // The visual lines that the viewport shows from y top to y bottom, top to bottom.
    std::vector<ShownLine> shownLines(qreal top, qreal bottom) const;
    // The caret's rectangle at position, in viewport coordinates; empty when it is not shown.
    QRect positionRect(int position) const;
    // The position nearest to point of the viewport.
    int positionAt(const QPoint& point) const;
    // The number of the visual line that holds position in the whole text (laid out as far as
    // needed), and estimated without laying anything out; the position where a visual line
    // starts, estimated likewise.
    int lineNumberOf(int position) const;
    int estimatedLineNumberOf(int position) const;
    int estimatedPositionOfLine(int line) const;
    // Scrolls so that visual line line is the top line shown (as far as the text reaches). The
    // view then stays as it is until the cursor moves again.
    void setTopLine(int line);
    // Keeps the view as it is until the cursor moves again.
    void holdView();

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Shift+Enter breaks the line as Enter does (QPlainTextEdit would insert U+2028, which reads as
    // a line break but is one character of the paragraph).
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Clicks beside the vertical scroll bar's handle, and the caret's blinks in a huge line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The number of positions; the end of the text is this position.
    int endPosition() const;
    // Selects what the remembered start and count describe, cut at the end.
    void selectRemembered();
    // Lays out the block of the top line shown as far as the view needs it.
    void layOutTopBlock();

    // Whether the text holds a block laid out in pieces.
    bool hasHugeBlocks() const;
    // Paints the viewport line by line, for a text with such blocks.
    void paintLines(QPaintEvent* event);
    // Moves the cursor or deletes for a key as QPlainTextEdit would, where it cannot; false
    // when the key is not such a key or QPlainTextEdit can handle it.
    bool moveForKey(QKeyEvent* event);
    // Types the key's text or erases a character for Backspace in a huge line, as QPlainTextEdit
    // would, and takes a modifier key pressed alone; false when the key is not such a key or the
    // cursor is not in such a line.
    bool editForKey(QKeyEvent* event);
    // The next or previous cursor position from position: a character or a word further.
    int step(int position, bool forward, QTextLayout::CursorMode mode) const;
    // The word at position, as a double click selects it: its start and end.
    std::pair<int, int> wordAt(int position) const;
    // Scrolls so that position's line is shown.
    void reveal(int position);
    // About the number of whole lines the viewport shows.
    int linesShown() const;
    // The line before line (the last of the block before) and after it; invalid before the
    // first and after the last.
    WordWrapLayout::Line lineBefore(const WordWrapLayout::Line& line) const;
    WordWrapLayout::Line lineAfter(const WordWrapLayout::Line& line) const;
    // Lays out the line above the view.
    void settle();
    // Lines above the view's top line were renumbered by moved: scrolls along so that the same
    // text stays at the top.
    void keepTopLine(int moved);
    // The number of the top line with which the view shows line as its bottom line.
    int topLineShowing(const WordWrapLayout::Line& line) const;
    // The most the vertical scroll bar may go: the last line as the view's bottom line.
    void limitScrollRange();

    WordWrapLayout* layout_;          // owned by the document
    QObject* textControl_ = nullptr;  // QPlainTextEdit's input handler, a child
    bool selecting_ = false;  // the left button went down on the text, in a text with huge blocks
    QTimer revealLater_;      // shows the cursor's line once the action that moved it is done
    QTimer settleLater_;      // settle() after a paint
    bool painting_ = false;
    // The run of typing or of Backspace that a key in a huge line may go on with as one undo
    // step: where it left the cursor, and the content revision it left.
    enum class Run { None, Typing, Erasing };
    Run run_ = Run::None;
    int runEnd_ = -1;
    std::uint64_t runRevision_ = 0;
    int movedWhilePainting_ = 0;  // for keepTopLine once the paint is done
    int topPosition_ = -1;        // of the top line at the last paint of a text with huge blocks

    PlainTextMirror* mirror_;  // owned by the editor
    EditorUnderlay* underlay_ = nullptr;
    int rememberedStart_ = 0;  // >= 0
    int rememberedCount_ = 0;  // >= -1; -1 stands for the whole text
    std::uint64_t revision_ = 0;
};
