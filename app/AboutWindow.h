#pragma once

#include <QWidget>

#include "Frame.h"

// The about window: a static picture, the caption "自愿打赏" and a short notice. It closes
// through its frame or with Escape.
class AboutWindow : public QWidget, public SystemWindow {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    QSize designSize() const override { return {487, 227}; }
};

// Shows one picture centred; a picture larger than the box is scaled down uniformly to fit.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPicture(const QImage& picture);
    // Where the picture is drawn, in the box's coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};
