#pragma once

#include <QAccessibleWidget>

class TextEditor;

// What a screen reader reads of a TextEditor: its text (read a range at a time through the
// document, never copied whole), the caret and the selection.
class TextEditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextEditorAccessible(TextEditor* editor);

    // Registers the factory that makes this interface for every TextEditor (once).
    static void install();
    // Tell an active screen reader of a caret move and of an edit.
    static void notifyCaret(TextEditor* editor);
    static void notifyText(TextEditor* editor, int position, int removed, int added);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TextEditor* editor() const;
    // The range of the item of kind boundary that holds offset.
    void rangeAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const;
};
