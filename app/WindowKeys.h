#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
struct MainControls;

// Keys of the main window beyond what its controls do by themselves:
// - Ctrl+Enter and F5 press "匹配" from anywhere in the window (the pattern editor included,
//   where Enter alone still inserts a line break);
// - Enter on a focused push button presses it;
// - Alt pressed and released alone, or F10, opens the first menu of the menu bar; Alt+A opens
//   "关于作者" and Alt+E "导出", which keep their captions (a mnemonic would add "(&A)" to them).
// User-interface thread only; the window and its controls must outlive it.
class WindowKeys : public QObject {
    Q_OBJECT

public:
    WindowKeys(QMainWindow& window, const MainControls& controls);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenu(QMenu* menu);
    // Whether a key event sent to receiver is one for this window while nothing lies over it.
    bool forWindow(QObject* receiver) const;

    QMainWindow& window_;
    const MainControls& c_;
    bool altAlone_ = false;  // Alt went down and nothing else has happened since
};
