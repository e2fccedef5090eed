// The TextEditor's keyboard, input methods, clipboard and undo.

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "CaretMotion.h"
#include "LayoutCache.h"
#include "TextDocument.h"
#include "TextEditor.h"
#include "TextSteps.h"
#include "ViewportLines.h"

namespace {

// Units of text around the caret that an input method is given.
constexpr int kImWindow = 2048;

// Key text is typed only when every unit is printable, half of a surrogate pair, a format
// character or a non-spacing mark, so control characters that some keys produce are not inserted;
// an empty text is never typed.
bool isTypedText(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate() || c.category() == QChar::Other_Format ||
               c.category() == QChar::Mark_NonSpacing;
    });
}

}  // namespace

// Read-only blocks every edit that comes through here. replace() returns the end of the new text,
// the caret collapses there with no kept column, and the view scrolls to it.
void TextEditor::replaceRange(int from, int to, const QString& text, TextDocument::EditKind kind) {
    if (readOnly_) {
        return;
    }
    const int end = document_->replace(from, to - from, text, kind);
    setSelectionInternal(end, end, false);
    ensureCursorVisible();
}

void TextEditor::insertPlainText(const QString& text) {
    if (readOnly_) {
        return;
    }
    // Breaking the merge before and after makes the insertion its own undo step, never joined to a
    // typing or erasing run around it.
    document_->breakMerge();
    replaceRange(selectionStart(), selectionEnd(), text, TextDocument::EditKind::Plain);
    document_->breakMerge();
}

void TextEditor::typeText(const QString& text) {
    // Typing over a selection is wrapped in an edit group between merge breaks, so it undoes as
    // one step apart from the characters typed after it.
    if (hasSelection()) {
        document_->beginEditGroup();
        document_->breakMerge();
        replaceRange(selectionStart(), selectionEnd(), text, TextDocument::EditKind::Plain);
        document_->endEditGroup();
        document_->breakMerge();
        return;
    }
    // Without a selection, the Typing kind lets the document merge successive keystrokes into one
    // undo step.
    replaceRange(position_, position_, text, TextDocument::EditKind::Typing);
}

void TextEditor::erase(bool forward, bool word) {
    // With a selection, every erase key (with or without Ctrl) removes just the selection.
    if (hasSelection()) {
        document_->breakMerge();
        replaceRange(selectionStart(), selectionEnd(), QString(), TextDocument::EditKind::Plain);
        return;
    }
    int from = position_;
    int to = position_;
    if (forward) {
        to = word ? motion_->wordNext(position_) : motion_->characterNext(position_);
    } else if (word) {
        from = motion_->wordPrevious(position_);
    } else {
        // Backspace takes back one unit of a combining sequence, a whole surrogate pair or
        // emoji sequence otherwise, as editors do.
        from = motion_->characterPrevious(position_);
        // Example: "e" followed by a combining acute is one grapheme of 2 units. characterPrevious
        // gives position - 2, but the last unit is a non-spacing mark, so only the accent goes and
        // the "e" stays. A surrogate pair or a sequence ending in another kind of unit goes whole.
        if (position_ - from > 1 && !document_->at(position_ - 1).isSurrogate() &&
            document_->at(position_ - 1).category() == QChar::Mark_NonSpacing) {
            from = position_ - 1;
        }
    }
    // At the start or end of the text the step does not move, and nothing is changed or recorded.
    if (from == to) {
        return;
    }
    // A word erase is a Plain edit after a merge break, so each is its own undo step;
    // single-character erases use Erasing, so a run of Backspace presses merges.
    if (word) {
        document_->breakMerge();
    }
    replaceRange(from, to, QString(),
                 word ? TextDocument::EditKind::Plain : TextDocument::EditKind::Erasing);
}

void TextEditor::undo() {
    // The break closes any typing run first, so undo takes back the whole run. A negative result
    // means there was nothing to undo, and the caret stays.
    document_->breakMerge();
    const int at = document_->undo();
    if (at >= 0) {
        setSelectionInternal(at, at, false);
        ensureCursorVisible();
    }
}

void TextEditor::redo() {
    document_->breakMerge();
    const int at = document_->redo();
    if (at >= 0) {
        setSelectionInternal(at, at, false);
        ensureCursorVisible();
    }
}

void TextEditor::copy() {
    if (hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

void TextEditor::cut() {
    if (hasSelection() && !readOnly_) {
        // Copies first: the replacement below collapses the selection.
        copy();
        document_->breakMerge();
        replaceRange(selectionStart(), selectionEnd(), QString(), TextDocument::EditKind::Plain);
    }
}

void TextEditor::paste() {
    if (readOnly_) {
        return;
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only the text flavour is used; richer clipboard content arrives as its plain text.
    if (data != nullptr && data->hasText()) {
        insertPlainText(data->text());
    }
}

void TextEditor::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that keypad keys match the same tests as the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const int key = event->key();

    // Standard sequences come first, then common alternates that a platform's bindings may lack.
    // The order matters: Shift+Delete is taken as cut here before editForKey could treat it as a
    // forward delete.
    if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo || (ctrl && key == Qt::Key_Y) ||
               (ctrl && shift && key == Qt::Key_Z)) {
        redo();
    } else if (event == QKeySequence::Copy || (ctrl && key == Qt::Key_Insert)) {
        copy();
    } else if (event == QKeySequence::Cut || (shift && key == Qt::Key_Delete && !ctrl)) {
        cut();
    } else if (event == QKeySequence::Paste || (shift && key == Qt::Key_Insert && !ctrl)) {
        paste();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (!moveForKey(key, shift, ctrl) && !editForKey(event, ctrl)) {
        // An unused key is ignored, so it travels on to the parent widgets and the window's
        // shortcuts.
        event->ignore();
        return;
    }
    event->accept();
}

bool TextEditor::moveForKey(int key, bool shift, bool ctrl) {
    // Up and Down aim at the x kept from the previous vertical move; any other state starts from
    // the caret's own x.
    const qreal column = column_ >= 0 ? column_ : motion_->xOf(position_);
    // Page keys move one line fewer than the viewport shows, keeping one line of context, and at
    // least 1: with 30 lines shown a page is 29.
    const int page = std::max(1, linesPerPage() - 1);
    const CaretMotion::Move move = motion_->forKey(key, ctrl, shift, position_, selectionStart(),
                                                   selectionEnd(), column, page);
    if (move.position < 0) {
        return false;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        // The view scrolls by the same number of lines as the caret moves.
        lines_->scrollBy(key == Qt::Key_PageDown ? page : -page);  // the view moves a page too
    }
    moveCaret(move.position, shift, move.keepsColumn);
    if (move.keepsColumn) {
        column_ = column;
    }
    return true;
}

bool TextEditor::editForKey(QKeyEvent* event, bool ctrl) {
    const int key = event->key();
    if (readOnly_) {
        // A read-only editor takes no editing key; false lets the key be ignored and passed on.
        return false;
    }
    switch (key) {
        case Qt::Key_Backspace:
            erase(false, ctrl);
            return true;
        case Qt::Key_Delete:
            erase(true, ctrl);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl) {
                // Ctrl+Return is left to the window rather than breaking the line.
                return false;
            }
            // A line break is always its own undo step, ending any typing run.
            document_->breakMerge();
            typeText(QStringLiteral("\n"));
            document_->breakMerge();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab and Backtab are never inserted; returning false keeps them for moving the focus.
            return false;
        default:
            break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // AltGr can arrive as Ctrl+Alt, so text typed with it is accepted although Ctrl is set.
    const bool altGr = mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier);
    if ((ctrl && !altGr) || !isTypedText(event->text())) {
        return false;
    }
    typeText(event->text());
    return true;
}

void TextEditor::inputMethodEvent(QInputMethodEvent* event) {
    if (readOnly_) {
        event->ignore();
        return;
    }
    // Only a commit or a replacement edits the text; an event carrying just a preedit only changes
    // what is shown.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int from = selectionStart();
        int to = selectionEnd();
        // Without a selection the replacement is relative to the caret and clamped to the text:
        // caret 10, start -3, length 3 replaces 7 to 10.
        if (event->replacementLength() > 0 && !hasSelection()) {
            from = std::max(0, position_ + event->replacementStart());
            to = std::min(document_->length(), from + event->replacementLength());
        }
        document_->breakMerge();
        replaceRange(from, to, event->commitString(), TextDocument::EditKind::Plain);
        document_->breakMerge();
    }
    preedit_ = event->preeditString();
    // The preedit is painted at the caret through the layout cache and never enters the document;
    // an empty one clears it.
    cache_->setPreedit(position_, preedit_);
    viewport()->update();
    event->accept();
}

QVariant TextEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    const int line = document_->lineOf(position_);
    // The window is at most kImWindow / 2 units each side of the caret, inside its line, so a huge
    // line is never handed over whole. Positions are reported relative to from: caret 5000 on a
    // line starting at 0 gives from 3976 and a cursor position of 1024.
    const int from = std::max(document_->lineStart(line), position_ - kImWindow / 2);
    const int to = std::min(document_->lineEnd(line), position_ + kImWindow / 2);
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly_;
        case Qt::ImCursorRectangle:
        case Qt::ImInputItemClipRectangle:
            return query == Qt::ImCursorRectangle ? QVariant(positionRect(position_))
                                                  : QVariant(viewport()->rect());
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition:
            return position_ - from;
        case Qt::ImAnchorPosition:
            // The anchor is clamped into the window, so an anchor outside it reports the nearer
            // window edge.
            return std::clamp(anchor_, from, to) - from;
        case Qt::ImSurroundingText:
            return document_->text(from, to - from);
        case Qt::ImCurrentSelection:
            // Only the part of the selection inside the window, and an empty text when they do not
            // overlap.
            return document_->text(
                std::max(selectionStart(), from),
                std::max(0, std::min(selectionEnd(), to) - std::max(selectionStart(), from)));
        case Qt::ImTextBeforeCursor:
            return document_->text(from, position_ - from);
        case Qt::ImTextAfterCursor:
            return document_->text(position_, to - position_);
        case Qt::ImHints:
            return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImMaximumTextLength:
            // A null value means no limit on the length.
            return QVariant();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}
