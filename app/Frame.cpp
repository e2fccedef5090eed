#include "Frame.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWindow>

Frame::Frame() {
    // Message boxes are not the system's windows: the program ends when the last system window
    // is gone, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
}

Frame::~Frame() {
    shutDown();
}

bool Frame::loadWindow(const std::function<SystemWindow*()>& create, bool modal) {
    SystemWindow* window = create();
    if (window == nullptr) {
        return false;
    }
    QWidget* w = window->widget();
    w->setAttribute(Qt::WA_DeleteOnClose);
    windows_.push_back(w);
    connect(w, &QObject::destroyed, this, &Frame::windowDestroyed);

    // The design size is the outer size, frame included. Where the platform knows the frame
    // before the window is shown it is taken off; elsewhere the whole size goes to the window.
    w->winId();
    const QMargins frame = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    w->resize(window->designSize().shrunkBy(frame));
    window->onCreated();
    window->onSizeChanged();
    centre(w, window->designSize());

    if (!modal) {
        w->show();
        return true;
    }
    std::vector<QPointer<QWidget>> others;
    for (QWidget* other : windows_) {
        if (other != w && other->isEnabled()) {
            other->setEnabled(false);
            others.emplace_back(other);
        }
    }
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    for (auto& other : others) {
        if (other) {
            other->setEnabled(true);
        }
    }
    return true;
}

namespace {

const QEvent::Type kQuitRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

void Frame::processPendingEvents() {
    ++pendingEventsDepth_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --pendingEventsDepth_;
    if (pendingEventsDepth_ == 0 && quitDeferred_) {
        quitDeferred_ = false;
        postQuitRequest();
    }
}

void Frame::postQuitRequest() {
    QCoreApplication::postEvent(this, new QEvent(kQuitRequest));
}

bool Frame::event(QEvent* event) {
    if (event->type() != kQuitRequest) {
        return QObject::event(event);
    }
    // Taken inside processPendingEvents, quitting would end every nested loop at once, and each
    // one started later would return at once too: keep the request for the loop instead.
    if (pendingEventsDepth_ > 0) {
        quitDeferred_ = true;
    } else {
        QCoreApplication::quit();
    }
    return true;
}

void Frame::registerExitAction(ExitAction action) {
    if (std::find(exitActions_.begin(), exitActions_.end(), action) == exitActions_.end()) {
        exitActions_.push_back(action);
    }
}

int Frame::run() {
    if (!windows_.empty()) {
        loopStarted_ = true;
        QApplication::exec();
    }
    shutDown();
    return 0;
}

void Frame::centre(QWidget* window, QSize outer) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

void Frame::windowDestroyed(QObject* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (windows_.empty() && loopStarted_) {
        postQuitRequest();
    }
}

void Frame::shutDown() {
    while (!windows_.empty()) {
        delete windows_.back();  // windowDestroyed takes it out of the list
    }
    const auto actions = std::move(exitActions_);
    exitActions_.clear();
    for (ExitAction action : actions) {
        action();
    }
}
