#include "UserDialogs.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "TextQt.h"

namespace {

const QString kCaption = QStringLiteral("信息：");
constexpr int kDetailWidth = 480;
// Wide enough for a usual URL.
constexpr int kInputWidth = 560;
// Far beyond the longest URL fetched, so that a longer one arrives whole enough to be refused
// with a reason rather than cut silently (the line edit's own default is 32,767).
constexpr int kInputMaxLength = 1 << 20;

QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Left alone, a label guesses whether its text is markup.
void showPlainText(QWidget& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

// A message box with the caption "信息：" and an OK button, its texts plain.
QMessageBox* messageBox(MessageIcon icon, const QString& text, const QString& detail,
                        QWidget* owner) {
    auto* box =
        new QMessageBox(toQt(icon), kCaption, withLfLineBreaks(text), QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box->setInformativeText(withLfLineBreaks(detail));
    }
    showPlainText(*box);
    // The box takes its width from the main text; a longer line of the detail gets room up to
    // kDetailWidth rather than wrapping after a few characters.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        label->setMinimumWidth(std::min(widest + 1, kDetailWidth));
    }
    return box;
}

}  // namespace

void QtUserDialogs::message(const QString& text, MessageIcon icon) {
    const std::unique_ptr<QMessageBox> box(messageBox(icon, text, QString(), nullptr));
    box->exec();
}

std::function<void()> QtUserDialogs::messageModeless(const QString& text, MessageIcon icon,
                                                     const QString& detail,
                                                     std::function<void()> closed) {
    QMessageBox* box = messageBox(icon, text, detail, owner_);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] { closed(); });
    box->show();
    return [guard = QPointer<QMessageBox>(box)] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    };
}

std::optional<QString> QtUserDialogs::inputText(const QString& title, const QString& prompt,
                                                const QString& initial) {
    // On the heap: the owner may be destroyed while the box runs its event loop, and the box with
    // it.
    const QPointer<QInputDialog> box = new QInputDialog(owner_);
    box->setWindowTitle(title);
    box->setLabelText(prompt);
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowModality(Qt::ApplicationModal);
    if (auto* edit = box->findChild<QLineEdit*>()) {
        edit->setMaxLength(kInputMaxLength);
        edit->setMinimumWidth(kInputWidth);
    }
    box->setTextValue(initial);
    if (auto* edit = box->findChild<QLineEdit*>()) {
        edit->selectAll();  // typing replaces the proposal
    }
    showPlainText(*box);
    const bool accepted = box->exec() == QDialog::Accepted;
    if (!box) {
        return std::nullopt;
    }
    const QString text = box->textValue();
    delete box.data();
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

std::optional<bool> QtUserDialogs::askYesNo(const QString& title, const QString& text) {
    // No owner, so that the box is modal for every window rather than for one.
    QMessageBox box(QMessageBox::NoIcon, title, withLfLineBreaks(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    showPlainText(box);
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

std::optional<UserDialogs::SaveChoice> QtUserDialogs::saveFile(const QString& title,
                                                               const QString& name,
                                                               const QStringList& filters) {
    QFileDialog dialog(owner_, title, QDir::home().filePath(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    const QString suffix = QFileInfo(name).suffix();
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveChoice{dialog.selectedFiles().front(),
                      std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())))};
}
