/*
 * Keeps the pattern history in step with the editor. record queues an entry for the current
 * pattern and check boxes, remove queues taking an entry out, and Alt+Down in the editor opens the
 * popup with the stored entries. The writes run in turn on writer_, against the file that
 * settingsFile returns when each write is queued. open waits for them before reading, and choosing
 * an entry restores its pattern and check boxes.
 */
#include "HistoryHandler.h"

#include <QCheckBox>
#include <QKeyEvent>

#include "EditorView.h"
#include "HistoryPopup.h"
#include "PatternCharacters.h"
#include "PatternHistory.h"
#include "TextQt.h"

namespace {

bool isOpenKey(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // The keypad flag is masked off so that the keypad's Down arrow also counts; any other
    // modifier beside Alt does not.
    return key->key() == Qt::Key_Down &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

}  // namespace

HistoryHandler::HistoryHandler(QWidget& editorWidget, EditorView& editor, QCheckBox& caseSensitive,
                               QCheckBox& replaceQuotes, QWidget& popupParent,
                               std::function<std::filesystem::path()> settingsFile)
    : editorWidget_(editorWidget),
      editor_(editor),
      caseSensitive_(caseSensitive),
      replaceQuotes_(replaceQuotes),
      popup_(new HistoryPopup(&popupParent)),
      settingsFile_(std::move(settingsFile)) {
    // A single thread makes the adds and removes reach the file in the order they were queued.
    writer_.setMaxThreadCount(1);
    editorWidget_.installEventFilter(this);
    connect(popup_, &HistoryPopup::chosen, this, &HistoryHandler::restore);
    connect(popup_, &HistoryPopup::removeRequested, this, &HistoryHandler::remove);
}

void HistoryHandler::record() {
    const QString typed = editor_.plainText();
    // Each unit takes at least a byte of the code page: a longer text is never kept.
    if (static_cast<std::size_t>(typed.size()) > PatternHistory::kMaxPatternBytes ||
        findCharacterOutsideCodePage(utf16View(typed))) {
        return;
    }
    // A write that fails is not reported: the run goes on, and the history stays as it was.
    writer_.start(
        [file = settingsFile_(), entry = HistoryEntry{editor_.text(), caseSensitive_.isChecked(),
                                                      replaceQuotes_.isChecked()}] {
            PatternHistory(file).add(entry);
        });
}

void HistoryHandler::open() {
    // Waiting first makes the list include every add and remove queued so far.
    writer_.waitForDone();
    popup_->open(PatternHistory(settingsFile_()).entries(), &editorWidget_);
}

void HistoryHandler::restore(const HistoryEntry& entry) {
    editor_.setText(entry.pattern);
    // The count is set to 0 first, so that moving the start selects nothing.
    editor_.setSelectedCount(0);
    editor_.setSelectionStart(editor_.editorTextLength());  // the caret at the end
    caseSensitive_.setChecked(entry.caseSensitive);
    replaceQuotes_.setChecked(entry.replaceQuotes);
    editorWidget_.setFocus(Qt::PopupFocusReason);
}

void HistoryHandler::remove(const HistoryEntry& entry) {
    writer_.start([file = settingsFile_(), pattern = entry.pattern] {
        PatternHistory(file).remove(pattern);
    });
}

bool HistoryHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &editorWidget_) {
        if (event->type() == QEvent::ShortcutOverride && isOpenKey(event)) {
            event->accept();  // a key of the editor, not a window shortcut
            return true;
        }
        if (event->type() == QEvent::KeyPress && isOpenKey(event)) {
            open();
            return true;
        }
    }
    // Every other event and object goes on as usual.
    return QObject::eventFilter(watched, event);
}
