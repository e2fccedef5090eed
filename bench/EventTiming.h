#pragma once

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "Timing.h"

// Times every event the user-interface thread handles, nested ones as part of the event that
// sent them. A stall that is much longer than the longest event came from outside the program's
// handlers: the event loop itself, or the machine.
class EventTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    // The longest event since the last reset, in milliseconds.
    double longestEventMs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        QElapsedTimer clock;
        clock.start();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        longestEventMs = std::max(longestEventMs, clock.nsecsElapsed() / 1e6);
        return handled;
    }

private:
    int depth_ = 0;  // user-interface thread only
};

// Measures the longest time the event loop stays away, with a precise timer that fires whenever
// the loop is free: the longest gap in wall-clock time, and the most CPU time the user-interface
// thread spent in one gap (which leaves out the time other processes on a shared machine take);
// beside them the longest single event.
class StallMeter {
public:
    struct Stall {
        double wall = 0;  // milliseconds
        double cpu = 0;
        double event = 0;
    };

    explicit StallMeter(EventTimingApplication& app) : app_(app) {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuMs();
        max_ = {};
        app_.longestEventMs = 0;
        ticker_.start();
    }
    // The longest stall since start.
    Stall stop() {
        tick();
        ticker_.stop();
        max_.event = app_.longestEventMs;
        return max_;
    }
    double elapsedMs() const { return clock_.nsecsElapsed() / 1e6; }

private:
    void tick() {
        const double now = clock_.nsecsElapsed() / 1e6;
        const double cpu = threadCpuMs();
        max_.wall = std::max(max_.wall, now - last_);
        max_.cpu = std::max(max_.cpu, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }

    EventTimingApplication& app_;
    QTimer ticker_;
    QElapsedTimer clock_;
    double last_ = 0;
    double lastCpu_ = 0;
    Stall max_;
};
