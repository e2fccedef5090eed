#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

// One hand-over from a worker to the user-interface thread: the worker waits until the
// user-interface thread has finished (or skipped) the step, or until the run is stopped. Shared
// between the two threads through a shared_ptr.
class Completion {
public:
    void finish(bool performed) {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            performed_ = performed;
        }
        cv_.notify_all();
    }

    // True when the step was performed; false when it was skipped or the run was stopped.
    bool wait(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, stop, [this] { return done_; });
        return done_ && performed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
    bool done_ = false;       // guarded by mutex_
    bool performed_ = false;  // guarded by mutex_
};
