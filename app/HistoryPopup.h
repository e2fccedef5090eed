#pragma once

#include <vector>

#include <QFrame>
#include <QPointer>

#include "PatternHistory.h"

class QLineEdit;
class QListWidget;

// The list of past patterns that opens under the pattern editor: a filter line above the list.
// Typing filters the list (the patterns that hold the typed text, regardless of case); Up and
// Down (and Page Up, Page Down) move through it; Enter, or a double click, chooses the current
// entry; Delete removes it; Escape closes the list, and so does the focus going anywhere outside
// it. The filter line keeps the focus while the list is open; the focus returns to the anchor
// when Escape or a choice closes it.
//
// A child of the window's client area, drawn over the controls below the anchor; hidden until
// opened. User-interface thread only.
class HistoryPopup : public QFrame {
    Q_OBJECT

public:
    explicit HistoryPopup(QWidget* parent);
    ~HistoryPopup() override;

    // Shows entries (newest first) under anchor, as wide as it, with the first entry current and
    // an empty filter, and gives the filter line the focus. anchor must be a widget of the same
    // window; the list follows it while open.
    void open(std::vector<HistoryEntry> entries, QWidget* anchor);
    // Hides the list; the focus goes back to the anchor when the list had it.
    void close();

    // The entries as the list shows them now, after the filter.
    int shownCount() const;

signals:
    void chosen(const HistoryEntry& entry);
    void removeRequested(const HistoryEntry& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void place();
    void chooseCurrent();
    void removeCurrent();
    // The entry of the list's current row; null when there is none.
    const HistoryEntry* currentEntry() const;

    QLineEdit* filter_;
    QListWidget* list_;
    QPointer<QWidget> anchor_;
    std::vector<HistoryEntry> entries_;
};
