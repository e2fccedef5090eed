#include "UserDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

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
    QInputDialog box(owner_);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(initial);
    box.setWindowModality(Qt::ApplicationModal);
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->selectAll();  // typing replaces the proposal
    }
    if (box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.textValue();
}

std::optional<bool> QtUserDialogs::askYesNo(const QString& title, const QString& text) {
    // No owner, so that the box is modal for every window rather than for one. The label breaks
    // lines at LF; the CR of a CR LF pair is dropped so that only the break reaches it.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    // Escape and the close box would otherwise count as No: they press a button nobody sees.
    QAbstractButton* closed = box.addButton(QString(), QMessageBox::RejectRole);
    closed->hide();
    box.setEscapeButton(closed);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) {
        return true;
    }
    if (box.clickedButton() == box.button(QMessageBox::No)) {
        return false;
    }
    return std::nullopt;
}

void QtUserDialogs::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
