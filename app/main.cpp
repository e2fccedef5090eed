#include <QApplication>
#include <QDir>

#include "Frame.h"
#include "MainWindow.h"
#include "Translation.h"
#include "UserDialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    loadToolkitTranslation();
    // The settings file lives beside the executable and is opened by a relative name.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QtUserDialogs dialogs;
    Frame frame;
    dialogs.setOwner(loadMainWindow(frame, dialogs));
    return frame.run();
}
