#pragma once

#include <cstdint>

#include <QPlainTextEdit>

#include "EditorUnderlay.h"
#include "EditorView.h"
#include "Text.h"

class PlainTextMirror;

// The multi-line plain-text editor of the main window (超级编辑框). Its text property reads every
// line break as CR LF; writing accepts CR LF, lone LF and lone CR as line breaks. Each character
// and each line break is one editor position. The selection shows only while the editor has the
// focus; Tab and Shift+Tab move the focus on rather than insert a tab. The selection properties
// convert only what they return, never the whole document, so they stay fast on a text of many
// megabytes. User-interface thread only.
class SuperEditor : public QPlainTextEdit, public EditorView {
    Q_OBJECT

public:
    explicit SuperEditor(QWidget* parent = nullptr);

    // EditorView
    Text text() const override;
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
    std::uint64_t contentRevision() const override { return revision_; }

    // The content as toPlainText() gives it (line breaks as LF), for callers that convert it
    // elsewhere. Kept up to date as the document changes, so reading it costs nothing however
    // large the text is.
    QString plainText() const override;
    // The content exactly as it stands, line breaks as CR LF: unlike text(), characters that the
    // code page lacks and no-break spaces are kept.
    QString rawText() const;
    // Replaces every occurrence of c by replacement in place, as one undo step; the rest of the
    // content, characters the code page lacks included, stays as it is.
    void replaceCharacter(QChar c, const QString& replacement);

    // Paints underlay under the text from the next paint on; null for none. underlay must stay
    // valid while the editor may paint: unset it first, or make it a child of the editor.
    void setUnderlay(EditorUnderlay* underlay);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Shift+Enter breaks the line as Enter does (QPlainTextEdit would insert U+2028, which reads as
    // a line break but is one character of the paragraph).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The number of positions; the end of the text is this position.
    int endPosition() const;
    // Selects what the remembered start and count describe, cut at the end.
    void selectRemembered();
    // Lays out the block of the top line shown as far as the view needs it.
    void layOutTopBlock();

    PlainTextMirror* mirror_;  // owned by the editor
    EditorUnderlay* underlay_ = nullptr;
    int rememberedStart_ = 0;  // >= 0
    int rememberedCount_ = 0;  // >= -1; -1 stands for the whole text
    std::uint64_t revision_ = 0;
};
