// A library that scripts/check_package preloads (LD_PRELOAD) into the installed program: once a
// top-level window is shown and exposed, it prints two lines in UTF-8 on standard output,
// "window: " and the window's title, then "cancel: " and the toolkit's caption for a Cancel button
// (Chinese when the program has loaded Qt's translation), and closes the window as its close box
// would, so the program ends by itself. It changes nothing else in the program.
#include <cstdio>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

void watchForWindow() {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->isExposed()) {
                poll->stop();
                std::printf(
                    "window: %s\ncancel: %s\n", window->title().toUtf8().constData(),
                    QCoreApplication::translate("QPlatformTheme", "Cancel").toUtf8().constData());
                std::fflush(stdout);
                window->close();
                return;
            }
        }
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForWindow)
