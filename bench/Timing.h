#pragma once

#include <time.h>

#include <algorithm>
#include <iterator>

#include <QElapsedTimer>

// Wall-clock and calling-thread CPU time of one action, in milliseconds. The CPU time shows the
// action's own cost when other processes share the machine.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
Timing timed(F action) {
    QElapsedTimer clock;
    const double cpu = threadCpuMs();
    clock.start();
    action();
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

// The median of five runs of f, each returning a Timing (wall and CPU sorted on their own).
template <class F>
Timing medianOfFive(F f) {
    double wall[5];
    double cpu[5];
    for (int i = 0; i < 5; ++i) {
        const Timing t = f();
        wall[i] = t.wall;
        cpu[i] = t.cpu;
    }
    std::sort(std::begin(wall), std::end(wall));
    std::sort(std::begin(cpu), std::end(cpu));
    return {wall[2], cpu[2]};
}
