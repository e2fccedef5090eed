#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QTextDocument;

// Characters of a document (a cursor's selection, a block's text) as toPlainText() gives them:
// the document's own separators and frame marks as LF, a no-break space as a space.
QString plainTextForm(QString s);

// A copy of a document's plain text, as QTextDocument::toPlainText gives it (line breaks as LF),
// kept up to date from the document's change notifications, so that reading it costs nothing
// however large the text is. A small edit costs about the size of the edit (plus moving the text
// after it); a large one reads the whole document again.
//
// User-interface thread only, like the document, which must outlive the mirror.
class PlainTextMirror : public QObject {
    Q_OBJECT

public:
    explicit PlainTextMirror(QTextDocument* document, QObject* parent = nullptr);

    // The document's plain text. Shares the copy; reads the document only when a change could not
    // be followed and the copy has not been made again since.
    QString text() const;

    // How many times the whole document has been read.
    int wholeReads() const { return wholeReads_; }

    // Changes of more characters than this read the whole document again.
    static constexpr int kLargeChange = 1 << 16;

private:
    void follow(int position, int charsRemoved, int charsAdded);
    void readAgain() const;

    QTextDocument* document_;
    // The document's characters, without its last paragraph separator; valid_ while it follows
    // every change.
    mutable QString text_;
    mutable bool valid_ = false;
    mutable int wholeReads_ = 0;
    // Reads the document again after its whole edit (one action may send several notifications),
    // rather than at the next click.
    QTimer readAgainLater_;
};
