#pragma once

#include <QString>

#include "Text.h"

// Conversions at the boundary between Qt's strings and the code-page texts. Any thread.

// The text of a Qt string in code page 936; with editorLineBreaks every line break becomes CR LF.
Text toText(const QString& s, bool editorLineBreaks = false);

QString toQString(const Text& text);
