#include "PlainTextMirror.h"

#include <algorithm>

#include <QTextCursor>
#include <QTextDocument>

QString plainTextForm(QString s) {
    for (QChar& c : s) {
        const unsigned u = c.unicode();
        // Cheap tests first: this runs over megabytes.
        if (u != QChar::Nbsp && u - 0x2028u > 1u && u - 0xFDD0u > 1u) {
            continue;
        }
        c = u == QChar::Nbsp ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    return s;
}

PlainTextMirror::PlainTextMirror(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {
    connect(document, &QTextDocument::contentsChange, this, &PlainTextMirror::follow);
    readAgainLater_.setSingleShot(true);
    readAgainLater_.setInterval(0);
    connect(&readAgainLater_, &QTimer::timeout, this, [this] {
        if (!valid_) {
            readAgain();
        }
    });
    readAgain();
}

QString PlainTextMirror::text() const {
    if (!valid_) {
        readAgain();
    }
    return text_;
}

void PlainTextMirror::follow(int position, int charsRemoved, int charsAdded) {
    if (!valid_) {
        return;  // read again as a whole soon
    }
    const int characters = document_->characterCount();  // the last paragraph separator included
    if (charsAdded > kLargeChange || position < 0 || position > text_.size()) {
        valid_ = false;
        readAgainLater_.start();
        return;
    }
    // Some changes count the last paragraph separator (replacing the whole text), others do not;
    // the copy never holds it, and a count that does not add up makes the copy anew.
    const int end = std::min(position + charsAdded, characters - 1);
    QString inserted;
    if (end > position) {
        QTextCursor cursor(document_);
        cursor.setPosition(position);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        inserted = plainTextForm(cursor.selectedText());
    }
    text_.replace(position, std::min<qsizetype>(charsRemoved, text_.size() - position), inserted);
    if (text_.size() != characters - 1) {
        valid_ = false;
        readAgainLater_.start();
    }
}

void PlainTextMirror::readAgain() const {
    text_ = document_->toPlainText();
    valid_ = true;
    ++wholeReads_;
}
