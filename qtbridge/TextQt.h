#pragma once

#include <string_view>

#include <QString>
#include <QStringView>

#include "Text.h"

// Conversions at the boundary between Qt's strings and the code-page texts. Any thread.

// The text of a Qt string in code page 936; with editorLineBreaks every line break becomes CR LF.
Text toText(const QString& s, bool editorLineBreaks = false);

QString toQString(const Text& text);

// The units of s, without a copy; valid as long as s's data is.
inline std::u16string_view utf16View(QStringView s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// s with every line break (CR LF, a lone CR, a lone LF) as one LF, as editors and labels hold
// them.
QString withLfLineBreaks(QString s);
