#include "AboutWindow.h"

#include <QLabel>
#include <QPainter>
#include <QShortcut>

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("关于窗口"));
    // The title shows nothing. An empty title would not do: window systems then show the
    // program's name in its place.
    setWindowTitle(QStringLiteral(" "));
    // Escape closes it, as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    // The labels are black whatever the desktop's colour scheme.
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, Qt::black);

    auto* caption = new QLabel(QStringLiteral("自愿打赏"), this);
    caption->setObjectName(QStringLiteral("透明标签1"));
    caption->setGeometry(88, 112, 56, 32);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setPalette(labels);

    auto* notice = new QLabel(QStringLiteral("本工具免费使用，打赏全凭自愿"), this);
    notice->setObjectName(QStringLiteral("透明标签4"));
    notice->setGeometry(19, 47, 208, 32);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    notice->setPalette(labels);
    QFont font = notice->font();
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    notice->setFont(font);

    auto* picture = new PictureBox(this);
    picture->setObjectName(QStringLiteral("图片框2"));
    picture->setGeometry(237, -9, 240, 248);
    picture->setPicture(QImage(QStringLiteral(":/about.jpg")));

    // An earlier control lies in front of a later one.
    notice->raise();
    caption->raise();
}

void PictureBox::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

QRect PictureBox::pictureRect() const {
    if (picture_.isNull()) {
        return {};
    }
    QSize size = picture_.size();
    if (size.width() > width() || size.height() > height()) {
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    }
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), picture_);
}
