/*
 * Exposes a TextEditor to screen readers through Qt's accessibility framework. A factory,
 * registered once by install(), builds a TextEditorAccessible for each widget whose class name is
 * TextEditor. That object answers both the widget interface and the text interface by reading the
 * editor's document, caret and selection on demand. Text reads are capped at kMaxRead units, so a
 * huge line or document is never handed over whole. The editor reports moves and edits through
 * notifyCaret and notifyText, which do nothing unless an assistive client is active; every
 * boundary query goes through rangeAt.
 */
#include "TextEditorAccessible.h"

#include <algorithm>

#include "TextDocument.h"
#include "TextEditor.h"
#include "TextSteps.h"

namespace {

// The most units an event or a whole-text read hands a screen reader at once.
constexpr int kMaxRead = 1 << 16;

// Only a widget reporting the class name TextEditor gets an interface; for anything else this
// returns null, so Qt uses its other factories or its defaults.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TextEditor") && object != nullptr && object->isWidgetType()) {
        return new TextEditorAccessible(static_cast<TextEditor*>(object));
    }
    return nullptr;
}

}  // namespace

TextEditorAccessible::TextEditorAccessible(TextEditor* editor)
    : QAccessibleWidget(editor, QAccessible::EditableText) {}

void TextEditorAccessible::install() {
    // The static flag keeps a repeated install() from adding the same factory to Qt's list again.
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(factory);
    }
}

void TextEditorAccessible::notifyCaret(TextEditor* editor) {
    // isActive() is false while no assistive client listens, so no event is built for each caret
    // move.
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(editor, editor->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void TextEditorAccessible::notifyText(TextEditor* editor, int position, int removed, int added) {
    if (!QAccessible::isActive()) {
        return;
    }
    // By now the removed text is gone from the document, so the event carries only spaces of the
    // removed length, capped at kMaxRead: deleting 5 units sends 5 spaces.
    if (removed > 0) {
        QAccessibleTextRemoveEvent event(editor, position,
                                         QString(std::min(removed, kMaxRead), QLatin1Char(' ')));
        QAccessible::updateAccessibility(&event);
    }
    // The inserted text is read back from the document after the edit, starting at position; an
    // insert of 100000 units sends only its first 65536.
    if (added > 0) {
        QAccessibleTextInsertEvent event(
            editor, position, editor->document().text(position, std::min(added, kMaxRead)));
        QAccessible::updateAccessibility(&event);
    }
}

TextEditor* TextEditorAccessible::editor() const {
    return static_cast<TextEditor*>(widget());
}

void* TextEditorAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Advertising the text interface lets a screen reader call the QAccessibleTextInterface
    // methods below on this same object.
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString TextEditorAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        // Only the first kMaxRead units; longer texts are read range by range through the text
        // interface.
        return editor()->document().text(0, kMaxRead);
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TextEditorAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !editor()->isReadOnly();
    s.readOnly = editor()->isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void TextEditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // There is at most one selection, so any index but 0, or no selection, reports 0 to 0; the
    // start is never after the end, whichever way the user selected.
    if (selectionIndex == 0 && editor()->hasSelection()) {
        *startOffset = editor()->selectionStart();
        *endOffset = editor()->selectionEnd();
    }
}

int TextEditorAccessible::selectionCount() const {
    return editor()->hasSelection() ? 1 : 0;
}

void TextEditorAccessible::addSelection(int startOffset, int endOffset) {
    // The editor holds one selection, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void TextEditorAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        // Collapses the selection onto the caret, which stays where it is.
        editor()->setCursorPosition(editor()->cursorPosition());
    }
}

void TextEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        editor()->setSelection(startOffset, endOffset);
    }
}

int TextEditorAccessible::cursorPosition() const {
    return editor()->cursorPosition();
}

void TextEditorAccessible::setCursorPosition(int position) {
    editor()->setCursorPosition(position);
}

QString TextEditorAccessible::text(int startOffset, int endOffset) const {
    // An end before the start becomes a read of length 0 rather than a negative length.
    return editor()->document().text(startOffset, std::max(0, endOffset - startOffset));
}

void TextEditorAccessible::rangeAt(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                   int* end) const {
    const TextDocument& document = editor()->document();
    // Clamping makes an offset outside the text still name a real item; an offset equal to the
    // length is kept.
    offset = std::clamp(offset, 0, document.length());
    switch (boundary) {
        // A character is one grapheme, so a surrogate pair or a letter with its combining marks is
        // one item.
        case QAccessible::CharBoundary:
            *start = offset;
            *end = TextSteps::nextGrapheme(document, offset);
            break;
        case QAccessible::WordBoundary:
            std::tie(*start, *end) = TextSteps::wordAt(document, offset);
            break;
        case QAccessible::NoBoundary:
            *start = 0;
            *end = document.length();
            break;
        // The range takes the unit after lineEnd as well (the line's LF), clamped to the length on
        // the last line, which has none.
        default: {  // sentences, paragraphs and lines: the document line
            const int line = document.lineOf(offset);
            *start = document.lineStart(line);
            *end = std::min(document.length(), document.lineEnd(line) + 1);
            break;
        }
    }
}

QString TextEditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    // The range, and the endOffset reported with it, is cut to kMaxRead units after its start, so
    // asking for the whole text or a long line returns a prefix.
    rangeAt(offset, boundaryType, startOffset, endOffset);
    *endOffset = std::min(*endOffset, *startOffset + kMaxRead);
    return text(*startOffset, *endOffset);
}

QString TextEditorAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    rangeAt(offset, boundaryType, &start, &end);
    // The item holding offset begins the text, so nothing comes before it.
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    // The previous item is the one holding the unit just before this one starts: for a line
    // starting at 10, offset 9 is looked up, which lies on the line above.
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextEditorAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    rangeAt(offset, boundaryType, &start, &end);
    // The item reaches the end of the text, so an empty range at the length is reported.
    if (end >= editor()->document().length()) {
        *startOffset = *endOffset = editor()->document().length();
        return {};
    }
    // The next item is the one that starts where this one ends.
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

int TextEditorAccessible::characterCount() const {
    return editor()->document().length();
}

QRect TextEditorAccessible::characterRect(int offset) const {
    const QRect r = editor()->positionRect(offset);
    // A position that is not shown has an empty rectangle; it is reported as a null rectangle
    // rather than mapped.
    if (r.isEmpty()) {
        return {};
    }
    // Screen readers expect screen coordinates: the top-left is mapped from the viewport to
    // global, and the size stays.
    const QPoint global = editor()->viewport()->mapToGlobal(r.topLeft());
    return QRect(global, r.size());
}

int TextEditorAccessible::offsetAtPoint(const QPoint& point) const {
    // The reverse of characterRect: a screen point is mapped into the viewport before the lookup.
    return editor()->positionAt(editor()->viewport()->mapFromGlobal(point));
}

void TextEditorAccessible::scrollToSubstring(int startIndex, int /*endIndex*/) {
    // Only the start is brought into view; ensurePositionVisible scrolls only when that position
    // is not already shown.
    editor()->ensurePositionVisible(startIndex);
}

// No formatting attributes exist, so an empty range at offset and an empty string are reported.
QString TextEditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
