#pragma once

#include <filesystem>
#include <functional>

#include <QObject>
#include <QThreadPool>

class EditorView;
class HistoryPopup;
class QCheckBox;
class QWidget;
struct HistoryEntry;

// The pattern history of the main window: records the pattern and its options each time a run
// starts, and opens the list of past patterns under the pattern editor (on Alt+Down in the editor,
// or through open()); a chosen entry replaces the editor's text as one undoable edit and sets the
// two options, Delete in the list removes an entry from the settings file.
//
// Reaches the pattern editor only through its widget (for the key and the place of the list) and
// its EditorView. A pattern that holds a character outside the code page is not recorded (a run
// refuses it). The settings file is written on a thread of the handler's own, one write after the
// other, so that a run never waits for the disk; the list reads it once those writes are done.
// User-interface thread only; every reference must outlive the handler, whose destructor waits
// for the writes under way.
class HistoryHandler : public QObject {
    Q_OBJECT

public:
    // settingsFile gives the settings file's path at each use. The list is a child of
    // popupParent, which holds the editor.
    HistoryHandler(QWidget& editorWidget, EditorView& editor, QCheckBox& caseSensitive,
                   QCheckBox& replaceQuotes, QWidget& popupParent,
                   std::function<std::filesystem::path()> settingsFile);

    // Adds the editor's pattern with the options' states to the history. Bound to the start of
    // every run.
    void record();
    // Opens the list under the pattern editor with the history as the settings file holds it now.
    void open();

protected:
    // Alt+Down in the pattern editor.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore(const HistoryEntry& entry);
    void remove(const HistoryEntry& entry);

    QWidget& editorWidget_;
    EditorView& editor_;
    QCheckBox& caseSensitive_;
    QCheckBox& replaceQuotes_;
    HistoryPopup* popup_;  // a child of popupParent
    std::function<std::filesystem::path()> settingsFile_;
    QThreadPool writer_;  // one thread: writes in the order they were asked for
};
