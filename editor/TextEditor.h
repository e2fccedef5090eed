#pragma once

#include <memory>
#include <vector>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QString>

#include "EditorUnderlay.h"
#include "TextDocument.h"
#include "VisualLine.h"

class CaretMotion;
class EditorMouse;
class EditorScrollBar;
class LayoutCache;
class QMenu;
class ViewportLines;

// A plain-text editor for texts of any shape: many short lines, one line of hundreds of
// megabytes, or both. Its text is a TextDocument (UTF-16, every line break one LF). Lines wrap
// at the viewport's width as QTextLayout wraps them (QTextOption::WrapAtWordBoundaryOrAnywhere),
// in the widget's font and palette. Only what is shown, or what a jump or a key needs, is laid
// out; the rest counts estimated visual lines.
//
// Positions are document positions (0 to document().length()). The selection runs from anchor()
// to cursorPosition() (the caret); it is shown only while the editor has the focus. The caret
// steps by grapheme. Tab and Shift+Tab move the focus on; the editor never inserts a tab. Every
// change the user makes is an undoable edit; typing and erasing runs are grouped.
//
// The vertical scroll bar (an EditorScrollBar) counts visual lines: its value is the number of
// the top line shown, its page step the number of lines the viewport shows (at least 1).
//
// User-interface thread only.
class TextEditor : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit TextEditor(QWidget* parent = nullptr);
    ~TextEditor() override;

    TextDocument& document();
    const TextDocument& document() const;

    // The whole text, line breaks as LF; shares the document's copy (see TextDocument).
    QString toPlainText() const;
    // Replaces the whole text as one undoable edit; the caret goes to the start.
    void setPlainText(const QString& text);

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    int cursorPosition() const { return position_; }
    int anchor() const { return anchor_; }
    int selectionStart() const;
    int selectionEnd() const;
    bool hasSelection() const { return anchor_ != position_; }
    QString selectedText() const;
    // Selects from anchor to position, both clamped to the text and put on grapheme boundaries;
    // the caret goes to position. Does not scroll (see ensureCursorVisible).
    void setSelection(int anchor, int position);
    void setCursorPosition(int position) { setSelection(position, position); }

    // Paints underlay under the text from the next paint on; null for none. underlay must stay
    // valid while set: unset it first, or make it outlive the editor.
    void setUnderlay(EditorUnderlay* underlay);
    EditorScrollBar* editorScrollBar() const { return bar_; }

    // A faint mark for each line break, tab and trailing space, painted only.
    void setShowWhitespaceMarks(bool show);
    bool showWhitespaceMarks() const { return showWhitespace_; }

    // The visual lines the viewport shows between y top and y bottom (viewport coordinates), top
    // to bottom. Lays out what they need.
    std::vector<VisualLine> shownLines(qreal top, qreal bottom) const;
    // The caret's rectangle at position, in viewport coordinates; empty when it is not shown.
    QRect positionRect(int position) const;
    // The position nearest to point (viewport coordinates).
    int positionAt(const QPoint& point) const;

    // The number of the visual line that holds position in the whole text: its own document
    // line (or piece) laid out, the lines above counted as laid out or as estimated.
    int visualLineOf(int position) const;
    // The same without laying anything out.
    int estimatedVisualLineOf(int position) const;
    // The position where visual line number line starts, estimated where not laid out; clamped
    // to the text.
    int estimatedPositionOfVisualLine(int line) const;
    // The number of visual lines of the text, estimated where not laid out; at least 1.
    int visualLineCount() const;
    // The number of the top line shown.
    int topLine() const;
    // Scrolls so that visual line line is the top line (as far as the text reaches).
    void setTopLine(int line);
    // Scrolls by lines visual lines, up when negative.
    void scrollByLines(int lines);
    // A jump: scrolls, when position is not shown, so that its line is shown with contextLines
    // visual lines above it (fewer at the top of the text).
    void ensurePositionVisible(int position, int contextLines = 0);
    // Scrolls as little as needed to show the caret.
    void ensureCursorVisible();

    // Builds the standard editing menu (undo, redo, cut, copy, paste, delete, select all), in
    // Qt's translated captions. The caller owns it.
    QMenu* createStandardContextMenu();

    // Answers with a window of a few thousand units of the caret's line around the caret.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    // Replaces the selection with text as the user's input would (one undo step).
    void insertPlainText(const QString& text);

signals:
    void textChanged();
    void selectionChanged();
    void cursorPositionChanged();
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void contentsChange(int position, int removed, int added);
    void setSelectionInternal(int anchor, int position, bool keepColumn);
    // A caret movement by the user: the anchor stays when extending.
    void moveCaret(int position, bool extend, bool keepColumn);
    // Replaces [from, to) by text as an edit of kind and puts the caret after it.
    void replaceRange(int from, int to, const QString& text, TextDocument::EditKind kind);
    void typeText(const QString& text);
    void erase(bool forward, bool word);
    bool moveForKey(int key, bool shift, bool ctrl);
    // Whether the editor takes key rather than a shortcut of the window.
    static bool isEditingKey(QKeyEvent* key);
    bool editForKey(QKeyEvent* event, bool ctrl);

    // The view scrolled: repaint and show it on the scroll bar.
    void viewMoved();
    static bool showsPosition(const VisualLine& line, int position);
    int linesPerPage() const;
    void updateFormat();
    void updateScrollBar();
    void scheduleScrollBarUpdate();
    void restartBlink();

    std::unique_ptr<TextDocument> document_;
    std::unique_ptr<LayoutCache> cache_;
    std::unique_ptr<CaretMotion> motion_;
    std::unique_ptr<ViewportLines> lines_;
    EditorScrollBar* bar_;
    EditorUnderlay* underlay_ = nullptr;

    int position_ = 0;
    int anchor_ = 0;
    qreal column_ = -1;  // the x that Up and Down keep; -1 for the caret's own
    bool readOnly_ = false;
    bool showWhitespace_ = false;
    bool caretOn_ = false;
    QBasicTimer blink_;
    QString preedit_;

    bool syncingBar_ = false;
    bool scrollBarPending_ = false;

    EditorMouse* mouse_;     // a child
    int dropPosition_ = -1;  // the caret shown while text is dragged over the editor
};
