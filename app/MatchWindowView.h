#pragma once

#include <cstdint>

#include "MatchView.h"

struct MainControls;
class QWidget;
class ResultsModel;
class UserDialogs;

// The match run's view of the main window. User-interface thread only; controls, the client
// area, results and dialogs must outlive it.
class MatchWindowView : public MatchView {
public:
    MatchWindowView(const MainControls& controls, QWidget& clientArea, ResultsModel& results,
                    UserDialogs& dialogs);

    QString patternText() const override;
    Inputs readInputs() const override;
    QString sourceText() const override;
    void showMessage(const QString& text, MessageIcon icon) override;
    std::function<void()> showMessageModeless(const QString& text, MessageIcon icon,
                                              const QString& detail,
                                              std::function<void()> closed) override;
    void clearResults() override;
    void setCurrentPage(int page) override;
    void setBusy(bool busy) override;
    void showStatus(const QString& text) override;
    void appendResultColumn(const QString& title, int width) override;
    void showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                        int rowCount) override;

private:
    const MainControls& c_;
    QWidget& clientArea_;
    ResultsModel& results_;
    UserDialogs& dialogs_;
    // The source editor's content revision at the last readInputs: the current run's, since only
    // the current run's steps reach the view.
    mutable std::uint64_t sourceRevision_ = 0;
    // The width last given to 序号 so that its numbers show whole; 0 when it has its own.
    int numberColumnWidth_ = 0;
};
