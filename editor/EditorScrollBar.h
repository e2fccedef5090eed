#pragma once

#include <QScrollBar>

class ScrollBarMarks;

// The editor's vertical scroll bar: a QScrollBar that paints marks over its groove and hands
// presses on the marks' strip to them. Its values are visual line numbers.
class EditorScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit EditorScrollBar(QWidget* parent = nullptr);

    // marks paints over the bar from the next paint on; null for none. marks must stay valid
    // while set: unset it first, or give it the bar's lifetime.
    void setMarks(ScrollBarMarks* marks);
    ScrollBarMarks* marks() const { return marks_; }
    // The groove, in the bar's coordinates.
    QRect groove() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ScrollBarMarks* marks_ = nullptr;
    bool onStrip_ = false;  // the left button went down on the marks' strip
};
