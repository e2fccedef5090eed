#pragma once

#include <QString>

#include "MessageIcon.h"
#include "Text.h"

// What the keyword builder's handler needs of the window. User-interface thread only.
class BuilderView {
public:
    virtual ~BuilderView() = default;

    virtual Text frontKeyword() const = 0;
    virtual Text backKeyword() const = 0;
    // The built expression's box, line breaks as CR LF.
    virtual Text expression() const = 0;
    virtual void setExpression(const Text& expression) = 0;

    virtual void setPatternText(const Text& pattern) = 0;
    // Starts a match run exactly as a click on "匹配" does.
    virtual void startMatch() = 0;

    // Modal: returns when the box has been dismissed.
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
    virtual void setClipboardText(const QString& text) = 0;
};
