#pragma once

#include <cstdint>

#include <QString>

#include "EditorView.h"
#include "Text.h"
#include "TextEditor.h"

// A multi-line editor of the main window (超级编辑框): the editor widget in the window's look (宋体
// 9 pt or a fixed-pitch fallback, a thin sunken border, the selection shown only with the focus),
// seen by the handlers as an EditorView. Each character and each line break is one editor
// position (a character outside the Basic Multilingual Plane takes two, as in the document).
// Writing the text is one undoable replacement. Tab and Shift+Tab move the focus on.
//
// The selection properties and textAt convert only what they return; plainText() shares the
// document's copy. User-interface thread only.
class EditorControl : public TextEditor, public EditorView {
    Q_OBJECT

public:
    explicit EditorControl(QWidget* parent = nullptr);

    // EditorView
    Text text() const override;
    QString plainText() const override;
    void setText(const Text& text) override;
    int selectionStart() const override;
    void setSelectionStart(int v) override;
    int selectedCount() const override;
    void setSelectedCount(int v) override;
    Text selectedText() const override;
    Text textAt(int start, int count) const override;
    int findInEditor(const Text& needle, int start = 0, bool caseSensitive = true,
                     bool wholeWord = false) const override;
    // Twice the number of positions: no position takes more than two bytes.
    int editorTextLength() const override;
    std::uint64_t contentRevision() const override;

    // The content exactly as it stands, line breaks as CR LF: unlike text(), characters that the
    // code page lacks and no-break spaces are kept.
    QString rawText() const;
    // Replaces every occurrence of c by replacement, as one undo step; the rest of the content,
    // characters the code page lacks included, stays as it is.
    void replaceCharacter(QChar c, const QString& replacement);

private:
    // Selects what the remembered start and count describe, cut at the end, and shows the caret.
    void selectRemembered();

    int rememberedStart_ = 0;  // >= 0
    int rememberedCount_ = 0;  // >= -1; -1 stands for the whole text
};
