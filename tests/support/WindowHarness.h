#pragma once

#include <QPushButton>
#include <QTest>

#include "Frame.h"
#include "MainWindow.h"
#include "UserDialogs.h"

// The real main window, loaded through its own frame, with its controls found by name.
class WindowHarness {
public:
    explicit WindowHarness(UserDialogs& dialogs) : window(loadMainWindow(frame, dialogs)) {}

    template <class W = QWidget>
    W* control(const char* name) const {
        auto* w = window->findChild<W*>(QString::fromUtf8(name));
        if (w == nullptr) {
            qFatal("no control %s", name);
        }
        return w;
    }

    void click(const char* name) const {
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
    }

    Frame frame;  // destroys the window with it
    MainWindow* window;
};
