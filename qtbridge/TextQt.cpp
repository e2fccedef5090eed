/*
 * Converts between QString and code-page Text through UTF-16, and folds line breaks to LF.
 */
#include "TextQt.h"

#include "CodePage.h"

Text toText(const QString& s, bool editorLineBreaks) {
    return utf16ToText(utf16View(s), editorLineBreaks);
}

QString toQString(const Text& text) {
    const std::u16string utf16 = textToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(utf16.data()),
                   static_cast<qsizetype>(utf16.size()));
}

QString withLfLineBreaks(QString s) {
    if (s.contains(QLatin1Char('\r'))) {
        // CR LF must go first, so that it becomes one LF rather than two. For example, "a\r\nb\rc"
        // becomes "a\nb\nc".
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return s;
}
