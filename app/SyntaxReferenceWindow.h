#pragma once

#include <QWidget>

class EditorView;
class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct SyntaxPiece;

// The window "语法速查": the pieces of the pattern dialect by category, each with its token, a
// short explanation and an example, and on a second page the differences from JavaScript (the
// table the README shares). A double click or Enter on a piece applies it to the pattern editor
// as one undoable edit: its token goes to the caret (or replaces or wraps the selection), and the
// piece "字面文本" makes the selection a literal. The window is not modal and stays open while
// the user edits the pattern.
//
// User-interface thread only; patternEditor must outlive the window, or the window must be
// destroyed first.
class SyntaxReferenceWindow : public QWidget {
    Q_OBJECT

public:
    SyntaxReferenceWindow(EditorView& patternEditor, QWidget* parent);

    // Applies piece to the pattern editor; false, changing nothing and saying why in the window,
    // when there is nothing to apply it to (a literal without a selection).
    bool apply(const SyntaxPiece& piece);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyItem(QTreeWidgetItem* item);

    EditorView& patternEditor_;
    QTreeWidget* pieces_;
    QTableWidget* differences_;
    QLabel* hint_;
};
