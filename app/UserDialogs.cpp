#include "UserDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

const QString kCaption = QStringLiteral("信息：");

QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtUserDialogs::message(const QString& text, MessageIcon icon) {
    QMessageBox box(toQt(icon), kCaption, text, QMessageBox::Ok);
    box.exec();
}

void QtUserDialogs::messageModeless(const QString& text, MessageIcon icon, const QString& detail,
                                    std::function<void()> closed) {
    auto* box = new QMessageBox(toQt(icon), kCaption, text, QMessageBox::Ok, owner_);
    if (!detail.isEmpty()) {
        box->setInformativeText(detail);
    }
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] { closed(); });
    box->show();
}

void QtUserDialogs::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
