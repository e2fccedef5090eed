#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QSize>
#include <QWidget>

// A top-level window of the system. loadWindow raises onCreated and then onSizeChanged once,
// before the window is first shown, and the window applies its layout to its own client size.
class SystemWindow {
public:
    virtual ~SystemWindow() = default;
    virtual QWidget* widget() = 0;
    virtual void onCreated() {}
    // Reads the window's own client size.
    virtual void onSizeChanged() {}
    // The outer size of the window, frame included.
    virtual QSize designSize() const = 0;
};

// The application frame: the system's windows, the exit actions and the end of the event loop.
// One instance, made by the start routine and handed to whoever loads windows. User-interface
// thread only.
class Frame : public QObject {
    Q_OBJECT

public:
    using ExitAction = void (*)();

    Frame();
    ~Frame() override;

    // Creates the window with create() (null: not loaded, false), raises its created and
    // size-changed events, centres it on the screen and shows it. With modal true every other
    // window of the system is disabled and the call returns only after the window has been
    // destroyed (closing it destroys it). The frame takes ownership of the window.
    bool loadWindow(const std::function<SystemWindow*()>& create, bool modal);

    // Handles every event waiting for the user-interface thread and returns at once, without
    // waiting for new ones. A waiting request to quit is not carried out but stays queued for the
    // event loop, so that nested dialogs opened afterwards still run.
    void processPendingEvents();

    // Appends action unless it is already registered.
    void registerExitAction(ExitAction action);

    // Runs the event loop when a window exists, then shuts down. Returns the exit code (0).
    int run();

    // Number of the system's windows that exist now.
    int windowCount() const { return static_cast<int>(windows_.size()); }

    // Centres a top-level widget of outer size outer on its screen.
    static void centre(QWidget* window, QSize outer);

protected:
    bool event(QEvent* event) override;

private:
    void windowDestroyed(QObject* window);
    void postQuitRequest();
    void shutDown();

    std::vector<QWidget*> windows_;
    std::vector<ExitAction> exitActions_;
    bool loopStarted_ = false;
    int pendingEventsDepth_ = 0;  // processPendingEvents calls under way
    bool quitDeferred_ = false;   // a quit request arrived during processPendingEvents
};
