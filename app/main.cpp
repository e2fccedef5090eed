#include <QApplication>
#include <QDir>

#include "Frame.h"
#include "MainWindow.h"
#include "RememberedUrl.h"
#include "Translation.h"
#include "UserDialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    loadToolkitTranslation();
    // The program runs in its own directory, where its settings file lies.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QtUserDialogs dialogs;
    Frame frame;
    frame.registerExitAction(releaseRememberedUrl);
    dialogs.setOwner(loadMainWindow(frame, dialogs));
    return frame.run();
}
