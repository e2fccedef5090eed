#include "UserDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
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

std::optional<QString> QtUserDialogs::inputText(const QString& title, const QString& prompt,
                                                const QString& initial) {
    QInputDialog box;
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(initial);
    box.setWindowModality(Qt::ApplicationModal);
    // Showing the box focuses its line edit and selects all of it, so typing replaces the text.
    if (box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.textValue();
}

bool QtUserDialogs::askYesNo(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
