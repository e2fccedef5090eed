#pragma once

#include <QString>

#include "CodePage.h"
#include "Text.h"

// Conversions at the boundary between Qt's strings and the code-page texts.

// The text of a Qt string in code page 936; with editorLineBreaks every line break becomes CR LF.
inline Text toText(const QString& s, bool editorLineBreaks = false) {
    return utf16ToText(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                                           static_cast<std::size_t>(s.size())),
                       editorLineBreaks);
}

inline QString toQString(const Text& text) {
    const std::u16string utf16 = textToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(utf16.data()),
                   static_cast<qsizetype>(utf16.size()));
}
