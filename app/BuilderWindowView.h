#pragma once

#include "BuilderView.h"

struct MainControls;
class MatchRunner;
class UserDialogs;

// The keyword builder's view of the main window. User-interface thread only; controls, runner and
// dialogs must outlive it.
class BuilderWindowView : public BuilderView {
public:
    BuilderWindowView(const MainControls& controls, MatchRunner& runner, UserDialogs& dialogs)
        : c_(controls), runner_(runner), dialogs_(dialogs) {}

    Text frontKeyword() const override;
    Text backKeyword() const override;
    Text expression() const override;
    void setExpression(const Text& expression) override;
    void setPatternText(const Text& pattern) override;
    void startMatch() override;
    void showMessage(const QString& text, MessageIcon icon) override;
    void setClipboardText(const QString& text) override;

private:
    const MainControls& c_;
    MatchRunner& runner_;
    UserDialogs& dialogs_;
};
