#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>

class QMouseEvent;
class TextEditor;

// The mouse over a TextEditor's viewport: a click puts the caret, Shift+click and a drag extend
// the selection (scrolling while the pointer is beyond the top or bottom edge), a double click
// selects a word and a triple click a line, a drag that starts in the selection drags its text
// out, and a middle click pastes the X11 selection once. A finished selection is put on the
// X11 selection. Works through the editor's public interface. A child of the editor.
class EditorMouse : public QObject {
    Q_OBJECT

public:
    explicit EditorMouse(TextEditor& editor);

    // Each returns whether it took the event.
    bool press(QMouseEvent* event);
    bool doubleClick(QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release(QMouseEvent* event);

    // The range of the editor's text being dragged out by this mouse, or -1, -1; a drop of it
    // into the editor itself calls forgetDragged() when it has moved the text itself.
    int draggedFrom() const { return draggedFrom_; }
    int draggedTo() const { return draggedTo_; }
    void forgetDragged() { draggedFrom_ = draggedTo_ = -1; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Mode { None, Selecting, MaybeDragging, Words, Lines };

    void extendTo(const QPoint& point);
    void autoScrollStep();
    void startDrag();

    TextEditor& editor_;
    Mode mode_ = Mode::None;
    QPoint pressPoint_;
    QPoint lastPoint_;
    int firstStart_ = 0;  // the word or line that a double or triple click selected first
    int firstEnd_ = 0;
    QBasicTimer autoScroll_;
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;
    int draggedFrom_ = -1;
    int draggedTo_ = -1;
};
