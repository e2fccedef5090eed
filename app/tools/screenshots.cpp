// Renders the main window on each of its pages, at its design size and 200 x 100 pixels larger,
// and the about window, as PNG files into the folder named by argv[1].
#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <cstdio>

#include "AboutWindow.h"
#include "Frame.h"
#include "MainWindow.h"
#include "UserDialogs.h"

// Picks the offscreen platform when none is set, so the pictures can be made without a display; a
// platform named in the environment still wins.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    QtUserDialogs dialogs;
    Frame frame;
    MainWindow* window = loadMainWindow(frame, dialogs);
    dialogs.setOwner(window);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("选择夹1"));
    // The design size is read before any resize, so both passes are based on the size the window
    // was loaded with.
    const QSize design = window->size();
    int written = 0;
    for (const QSize size : {design, design + QSize(200, 100)}) {
        window->resize(size);
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // Lets the page switch, relayout and paint be handled before the grab, so the picture
            // shows the new page at the new size.
            QApplication::processEvents();
            const QString name = QStringLiteral("main-%1x%2-page%3.png")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(page);
            written += window->grab().save(out.filePath(name)) ? 1 : 0;
        }
    }

    AboutWindow about;
    about.resize(about.designSize());
    about.show();
    QApplication::processEvents();
    written += about.grab().save(out.filePath(QStringLiteral("about.png"))) ? 1 : 0;
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    // Nine is two sizes times four pages plus the about picture; any other page count, or any
    // failed save, gives exit status 1.
    return written == 9 ? 0 : 1;
}
