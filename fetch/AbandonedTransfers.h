#pragma once

#include <stop_token>

#include "CurlTransfer.h"

// Transfers that ended before libcurl was done with them (cancelled, stalled), whose name lookup
// may still be running in a resolver thread of libcurl's that does not stop before the system's
// resolver answers, which can take minutes. They are cleaned up on a thread of their own, one after
// the other, so that no caller waits for a resolver; and new lookups wait while a few of them are
// still pending, so that cancelled lookups do not pile up threads. Process-wide, as the threads
// are; any thread.
class AbandonedTransfers {
public:
    // How many may be pending before a new lookup waits.
    static constexpr int kMaxPending = 3;

    // Takes over the handles of a transfer that did not finish (easy still in multi); returns at
    // once.
    static void abandon(CurlMulti multi, CurlEasy easy);

    // The number taken over and not yet cleaned up.
    static int pending();
    // The number of lookups waiting in waitForRoom.
    static int waiting();

    // Returns at once while fewer than kMaxPending are pending; otherwise waits until one has been
    // cleaned up. False, at once, when stop is requested.
    static bool waitForRoom(std::stop_token stop);
};
