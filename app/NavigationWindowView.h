#pragma once

#include "NavigationView.h"

class Frame;
struct MainControls;
class QWidget;
class ResultsModel;
class UserDialogs;

// Source navigation's view of the main window. User-interface thread only; window, controls,
// results and dialogs must outlive it (the frame outlives every window).
class NavigationWindowView : public NavigationView {
public:
    NavigationWindowView(QWidget& window, const MainControls& controls, ResultsModel& results,
                         UserDialogs& dialogs, Frame& frame)
        : window_(window), c_(controls), results_(results), dialogs_(dialogs), frame_(frame) {}

    EditorView& sourceEditor() override;
    EditorView& searchEditor() override;
    void showSourcePage() override;
    void focusSourceEditor() override;
    void revealSourceSelection() override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    QString cellText(int row, int column) const override;
    int rowCount() const override;
    void makeRowVisible(int row) override;
    std::optional<EditorRange> recordedMatch(int row) const override;
    void showMessage(const QString& text, MessageIcon icon) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial) override;
    void setClipboardText(const QString& text) override;
    bool processPendingEvents() override;

    // Lines of context kept above a revealed selection start, when the editor holds four times as
    // many.
    static constexpr int kContextLines = 3;

private:
    QWidget& window_;
    const MainControls& c_;
    ResultsModel& results_;
    UserDialogs& dialogs_;
    Frame& frame_;
};
