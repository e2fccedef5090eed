#include "SourceFetchView.h"

#include <QProgressDialog>
#include <QRadioButton>

#include <new>
#include <string>

#include "EditorControl.h"
#include "TextQt.h"
#include "UserDialogs.h"

namespace {

QString progressLabel(std::int64_t bytes) {
    return QStringLiteral("正在下载网页源码……\n已接收 %1 字节").arg(bytes);
}

// The typed URL in code page 936; a character the code page lacks becomes its UTF-8 bytes,
// percent-encoded, rather than a '?' that would start a query.
Text urlToText(const QString& url) {
    std::string bytes;
    for (qsizetype i = 0; i < url.size();) {
        const qsizetype length = url.at(i).isHighSurrogate() && i + 1 < url.size() ? 2 : 1;
        const QString character = url.mid(i, length);
        i += length;
        const Text converted = toText(character);
        if (converted == Text("?") && character != QStringLiteral("?")) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            for (const char c : character.toUtf8()) {
                const auto b = static_cast<unsigned char>(c);
                bytes += '%';
                bytes += kHex[b >> 4];
                bytes += kHex[b & 0xF];
            }
        } else {
            bytes += converted.bytes();
        }
    }
    return Text(std::move(bytes));
}

}  // namespace

SourceFetchView::SourceFetchView(QWidget* window, Controls controls, UserDialogs& dialogs)
    : window_(window), controls_(controls), dialogs_(dialogs) {}

SourceFetchView::~SourceFetchView() {
    closeProgress();
}

std::optional<Text> SourceFetchView::inputText(const QString& title, const QString& prompt,
                                               const Text& initial) {
    const std::optional<QString> entered = dialogs_.inputText(title, prompt, toQString(initial));
    if (!entered) {
        return std::nullopt;
    }
    return urlToText(*entered);
}

std::optional<bool> SourceFetchView::askYesNo(const QString& title, const QString& text) {
    return dialogs_.askYesNo(title, text);
}

void SourceFetchView::showError(const QString& text) {
    dialogs_.message(text, MessageIcon::Error);
}

FetchMode SourceFetchView::selectedMode() const {
    if (controls_.mode1->isChecked()) {
        return FetchMode::Mode1;
    }
    if (controls_.mode2->isChecked()) {
        return FetchMode::Mode2;
    }
    if (controls_.mode3->isChecked()) {
        return FetchMode::Mode3;
    }
    return FetchMode::None;
}

bool SourceFetchView::replaceSourceText(const QString& text) {
    try {
        // One edit, so that one undo brings the earlier text back; the caret goes to the start.
        controls_.source->setPlainText(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SourceFetchView::showProgress(std::function<void()> cancelled) {
    closeProgress();
    auto* box = new QProgressDialog(window_);
    box->setObjectName(QStringLiteral("fetchProgress"));
    box->setWindowTitle(QStringLiteral("访问网络源码"));
    box->setLabelText(progressLabel(0));
    box->setCancelButtonText(QStringLiteral("取消"));
    box->setRange(0, 0);  // the size is unknown: a busy bar
    box->setAutoClose(false);
    box->setAutoReset(false);
    box->setWindowModality(Qt::ApplicationModal);
    // Cancel, Escape and the close box all come here.
    QObject::connect(box, &QProgressDialog::canceled, box, std::move(cancelled));
    progress_ = box;
    box->show();
}

void SourceFetchView::setProgress(std::int64_t bytesReceived) {
    if (progress_) {
        progress_->setLabelText(progressLabel(bytesReceived));
    }
}

void SourceFetchView::closeProgress() {
    if (!progress_) {
        return;
    }
    // Closing a progress box emits canceled: cut it off first. The box may be the sender of the
    // signal that brought us here, so it goes later.
    QProgressDialog* box = progress_;
    progress_ = nullptr;
    QObject::disconnect(box, &QProgressDialog::canceled, nullptr, nullptr);
    box->hide();
    box->deleteLater();
}
