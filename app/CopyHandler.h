#pragma once

struct MainControls;
class UserDialogs;

// The click handlers of the two copy buttons that touch nothing but the window: 按钮7 copies the
// pattern, 按钮12 the generated code. User-interface thread only; controls and dialogs must
// outlive it.
class CopyHandler {
public:
    CopyHandler(const MainControls& controls, UserDialogs& dialogs)
        : c_(controls), dialogs_(dialogs) {}

    void copyPattern();
    void copyCode();

private:
    const MainControls& c_;
    UserDialogs& dialogs_;
};
