/*
 * Copies text unit by unit, putting a backslash before dialect metacharacters and writing the
 * marker's '#' as \x23.
 */
#include "LiteralEscape.h"

QString escapeLiteral(const QString& text) {
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    static const QString marker = QStringLiteral("#引号");
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (special.contains(c)) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('#') && QStringView(text).sliced(i).startsWith(marker)) {
            out += QStringLiteral("\\x23");
        } else {
            out += c;
        }
    }
    return out;
}
