/*
 * Paints ScrollBarMarks over the groove after QScrollBar's own paint, and routes left presses
 * inside the marks' strip to the marks instead of the slider. onStrip_ ties such a press to its
 * later moves and its release, so the whole gesture stays with the marks.
 */
#include "EditorScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ScrollBarMarks.h"

EditorScrollBar::EditorScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void EditorScrollBar::setMarks(ScrollBarMarks* marks) {
    marks_ = marks;
    // Clearing onStrip_ means a gesture begun on the earlier marks does not carry over to the new
    // ones.
    onStrip_ = false;
    update();
}

// Recomputed from the current style option on each call, so it follows resizes.
QRect EditorScrollBar::groove() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
}

void EditorScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (marks_ != nullptr) {
        QPainter painter(this);
        marks_->paintMarks(painter, groove());
    }
}

void EditorScrollBar::mousePressEvent(QMouseEvent* event) {
    if (marks_ != nullptr && event->button() == Qt::LeftButton) {
        const QRect strip = marks_->strip(groove());
        if (strip.contains(event->position().toPoint())) {
            onStrip_ = true;
            marks_->pressStrip(event->position().toPoint().y(), strip);
            event->accept();
            return;
        }
    }
    QScrollBar::mousePressEvent(event);
}

void EditorScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (onStrip_ && marks_ != nullptr) {
        const QRect strip = marks_->strip(groove());
        // With an empty strip, the move is still swallowed until release.
        if (!strip.isEmpty()) {
            marks_->pressStrip(event->position().toPoint().y(), strip);
        }
        event->accept();
        return;
    }
    QScrollBar::mouseMoveEvent(event);
}

void EditorScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (onStrip_) {
        onStrip_ = false;
        event->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(event);
}
