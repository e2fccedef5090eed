#include "TextQt.h"

#include "CodePage.h"

Text toText(const QString& s, bool editorLineBreaks) {
    return utf16ToText(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                           static_cast<std::size_t>(s.size())),
                       editorLineBreaks);
}

QString toQString(const Text& text) {
    const std::u16string utf16 = textToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(utf16.data()),
                   static_cast<qsizetype>(utf16.size()));
}
