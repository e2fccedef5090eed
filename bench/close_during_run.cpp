// Runs the program's main window as the program does, starts "(a+)+$" over a source text on which
// it backtracks without end (lines of 22 letters a and " x"), waits until the window shows the
// busy pointer, prints "closing" and closes the window. The process must then end on its own.
//
//   close_during_run [megabytes]   (10 unless given)
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "EditorControl.h"
#include "Frame.h"
#include "MainWindow.h"
#include "UserDialogs.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);

    const QString line = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n");  // 26 bytes with CR LF
    window->findChild<EditorControl*>(QStringLiteral("超级编辑框1"))
        ->setPlainText(QStringLiteral("(a+)+$"));
    window->findChild<EditorControl*>(QStringLiteral("超级编辑框2"))
        ->setPlainText(line.repeated(megabytes * 1000 * 1000 / 26));
    window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (window->clientArea()->cursor().shape() == Qt::BusyCursor) {
            poll.stop();
            std::puts("closing");
            std::fflush(stdout);
            window->close();
        }
    });
    poll.start(5);
    return frame.run();
}
