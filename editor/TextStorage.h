#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// The units of a TextDocument and the positions of its LFs. It knows nothing of undo or
// signals; the text it is given is already normalised (no CR).
//
// REQUIRES for every call: positions and counts within the text (the document clamps them).
class TextStorage {
public:
    int length() const;
    int lineCount() const;
    int lineStart(int line) const;
    int lineOf(int position) const;
    QChar at(int position) const;
    QString text(int position, int count) const;
    QString toPlainText() const;

    void replace(int position, int removed, const QString& text);
    void reset(const QString& text);

private:
    QString text_;
    std::vector<int> lfs_;  // positions of the LFs, ascending
};
