#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// A storage candidate measured against the editor's own: one QString and the positions of its
// LFs. Loading shares the given text; an edit moves everything after it.
//
// REQUIRES for every call: positions and counts within the text.
class FlatStorage {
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
