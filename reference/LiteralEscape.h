#pragma once

#include <QString>

// text as a pattern that matches exactly text: every character the pattern dialect gives a
// meaning ( \ ^ $ . | ? * + ( ) [ ] { } ) gets a backslash, and the '#' of the quote marker
// "#引号" becomes \x23, so that the literal stays literal with "替换引号" too. Everything else,
// line breaks included, is copied. Any thread.
QString escapeLiteral(const QString& text);
