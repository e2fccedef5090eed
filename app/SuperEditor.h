#pragma once

#include <QPlainTextEdit>

#include "Text.h"

// The multi-line plain-text editor of the main window. Its text property reads every line break
// as CR LF; writing accepts CR LF, lone LF and lone CR as line breaks. Each character and each
// line break is one editor position.
class SuperEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit SuperEditor(QWidget* parent = nullptr);

    Text text() const;
    void setText(const Text& text);

    // The content with line breaks as LF, for callers that convert it elsewhere.
    QString plainText() const { return toPlainText(); }
};
