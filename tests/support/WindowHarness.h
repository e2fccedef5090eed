#pragma once

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "FetchRunner.h"
#include "Frame.h"
#include "MainWindow.h"
#include "UserDialogs.h"

// The real main window, loaded through its own frame, with its controls found by name. Its
// settings file (the URL, the pattern history) lies in a folder of its own that goes with it.
class WindowHarness {
public:
    explicit WindowHarness(UserDialogs& dialogs) : window(loadMainWindow(frame, dialogs)) {
        window->fetchRunner().setSettingsDirectory(
            QFile::encodeName(settingsDirectory.path()).toStdString());
    }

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

    QTemporaryDir settingsDirectory;
    Frame frame;  // destroys the window with it
    MainWindow* window;
};
