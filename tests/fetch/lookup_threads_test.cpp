// Cancelled name lookups against a resolver that never answers, in a network namespace of the
// test's own: the threads they leave stay few.
#include <gtest/gtest.h>

#include <dirent.h>

#include <future>
#include <stop_token>
#include <thread>

#include "AbandonedTransfers.h"
#include "PageFetch.h"
#include "SilentResolver.h"
#include "TestHttpServer.h"

namespace {

int silentResolver = -1;

int threadCount() {
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(tasks);
    }
    return count;
}

// Waits until condition holds; false after about a minute.
template <class Condition>
bool waitUntil(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

TEST(LookupThreadsTest, CancelledLookupsLeaveFewThreads) {
    if (silentResolver < 0) {
        GTEST_SKIP() << "no network namespace to be had";
    }
    TestHttpServer server([](const TestHttpServer::Request&, TestHttpServer::Exchange& exchange) {
        exchange.send(TestHttpServer::response(200, "page"));
    });
    const int before = threadCount();
    for (int i = 0; i < 10; ++i) {
        const int idle = threadCount();
        std::stop_source stop;
        const TransferControl control{stop.get_token(), nullptr};
        auto done = std::async(std::launch::async, [&control] {
            return fetchWholeBody(Text("http://stuck.example/"), control);
        });
        // The fetch's thread and, once the lookup has started, its resolver; or the lookup waits.
        ASSERT_TRUE(waitUntil([&] {
            return threadCount() >= idle + 2 || AbandonedTransfers::waiting() > 0;
        })) << "round "
            << i;
        stop.request_stop();
        EXPECT_EQ(done.get().failure, FetchFailure::Cancelled) << "round " << i;
    }
    // A resolver for each pending lookup and the thread that cleans them up.
    EXPECT_EQ(AbandonedTransfers::pending(), AbandonedTransfers::kMaxPending);
    EXPECT_LE(threadCount(), before + AbandonedTransfers::kMaxPending + 1);

    // A page from an IP address does not wait for them.
    EXPECT_EQ(fetchWholeBody(Text(server.url("/")), {}).bytes, "page");
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts.
    silentResolver = isolateWithSilentResolver();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
