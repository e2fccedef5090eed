#pragma once

#include <cstdint>

#include "MatchView.h"

struct MainControls;
class ResultsModel;
class UserDialogs;

// The match run's view of the main window. User-interface thread only; controls, results and
// dialogs must outlive it.
class MatchWindowView : public MatchView {
public:
    MatchWindowView(const MainControls& controls, ResultsModel& results, UserDialogs& dialogs)
        : c_(controls), results_(results), dialogs_(dialogs) {}

    QString patternText() const override;
    Inputs readInputs() const override;
    void showMessage(const QString& text, MessageIcon icon) override;
    void showMessageModeless(const QString& text, MessageIcon icon, const QString& detail,
                             std::function<void()> closed) override;
    void clearResults() override;
    void setCurrentPage(int page) override;
    void appendResultColumn(const QString& title, int width) override;
    void showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                        int rowCount) override;

private:
    const MainControls& c_;
    ResultsModel& results_;
    UserDialogs& dialogs_;
    // The source editor's content revision at the last readInputs: the current run's, since only
    // the current run's steps reach the view.
    mutable std::uint64_t sourceRevision_ = 0;
};
