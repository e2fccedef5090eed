#include "AbandonedTransfers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

struct Abandoned {
    CurlMulti multi;
    CurlEasy easy;
};

struct State {
    std::mutex mutex;
    std::condition_variable_any cleaned;
    std::deque<Abandoned> queue;  // guarded by mutex; the front one is being cleaned up
    bool cleaning = false;        // guarded by mutex: the cleaning thread runs
    int waiting = 0;              // guarded by mutex
};

// Never destroyed: the cleaning thread may still wait for a resolver when the process ends.
State& state() {
    static State* const s = new State;
    return *s;
}

void cleanUp() {
    State& s = state();
    std::unique_lock lock(s.mutex);
    while (!s.queue.empty()) {
        CURLM* multi = s.queue.front().multi.get();
        CURL* easy = s.queue.front().easy.get();
        lock.unlock();
        // Without CURLOPT_QUICK_EXIT this waits for the handle's resolver thread to end.
        curl_multi_remove_handle(multi, easy);
        lock.lock();
        Abandoned done = std::move(s.queue.front());
        s.queue.pop_front();
        lock.unlock();
        done.easy.reset();
        done.multi.reset();
        s.cleaned.notify_all();
        lock.lock();
    }
    s.cleaning = false;
}

}  // namespace

void AbandonedTransfers::abandon(CurlMulti multi, CurlEasy easy) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.queue.push_back({std::move(multi), std::move(easy)});
    if (!s.cleaning) {
        try {
            std::thread(cleanUp).detach();
            s.cleaning = true;
        } catch (const std::system_error&) {
            // No thread to be had now: the next transfer abandoned tries again.
        }
    }
}

int AbandonedTransfers::pending() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.queue.size());
}

int AbandonedTransfers::waiting() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.waiting;
}

bool AbandonedTransfers::waitForRoom(std::stop_token stop) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    ++s.waiting;
    const bool room =
        s.cleaned.wait(lock, stop, [&s] { return static_cast<int>(s.queue.size()) < kMaxPending; });
    --s.waiting;
    return room;
}
