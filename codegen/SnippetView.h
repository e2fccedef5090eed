#pragma once

#include "Text.h"

// What the snippet handler needs of the window. User-interface thread only.
class SnippetView {
public:
    virtual ~SnippetView() = default;

    virtual Text sourceText() const = 0;   // the source editor's text, line breaks as CR LF
    virtual Text patternText() const = 0;  // the pattern editor's text, line breaks as CR LF
    virtual bool caseSensitive() const = 0;

    // Turns every double quote in the pattern editor into the marker "#引号"; every other
    // character of the editor stays as the user typed it.
    virtual void markQuotesInPattern() = 0;
    virtual void checkReplaceQuotes() = 0;
    virtual void showCodePage() = 0;
    // Writes the code editor and gives it the keyboard focus.
    virtual void showCode(const Text& code) = 0;
};
