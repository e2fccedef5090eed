#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "PageFetch.h"

// What the three modes share of libcurl. Any thread; one handle on one thread at a time.

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// New handles, after libcurl's one-time set-up. Null when libcurl cannot make one.
CurlEasy newCurlEasy();
CurlMulti newCurlMulti();

// Receives the body in pieces; false to stop receiving (the transfer then ends as Stopped). A
// std::bad_alloc it throws also stops the transfer, which then fails as out of memory.
using BodySink = std::function<bool(std::string_view piece)>;

enum class TransferOutcome {
    Complete,  // the whole body arrived
    Stopped,   // the sink asked to stop
    Failed,    // no connection, a protocol or certificate error, a break or a stall
    Cancelled  // control.stop was requested
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    FetchFailure failure = FetchFailure::Other;  // why it Failed; None otherwise
    std::string detail;                          // libcurl's reason for a failure
    std::int64_t bodyBytes = 0;                  // body bytes handed to the sink
};

// Runs the transfer that easy is set up for inside multi, handing the body to sink and counting it
// in control.received (unless countProgress is false). Returns when it is over, when no header has
// arrived for control's connect time or nothing (header or body) for its stall time after that
// (Failed, Timeout), or at once after a stop request. A name lookup waits first while a few
// abandoned ones are pending (AbandonedTransfers), unless the host is an IP address; that wait
// counts against no time-out. A transfer that did not finish goes to AbandonedTransfers with its
// handles: multi and easy are then null.
TransferResult runTransfer(CurlMulti& multi, CurlEasy& easy, const TransferControl& control,
                           const BodySink& sink, bool countProgress = true);

// Sets what every mode wants: the URL as put on the wire (wireUrl), http and https only (for
// redirects too), redirects followed, no signals. False, with nothing set, for a URL that is not
// http or https.
bool setCommonOptions(CURL* easy, const Text& url);

// Collects the whole body, up to a limit, reserving room for it up front when the response gives
// its length (never more than the limit).
class BodyCollector {
public:
    BodyCollector(CURL* easy, std::int64_t limit) : easy_(easy), limit_(limit) {}
    // A sink that appends to body(); it stops, with tooLarge() set, before the body would pass the
    // limit. The collector must outlive the transfer.
    BodySink sink();
    std::string& body() { return body_; }
    bool tooLarge() const { return tooLarge_; }

private:
    CURL* easy_;
    std::int64_t limit_;
    std::string body_;
    bool sized_ = false;
    bool tooLarge_ = false;
};

// The failure that a libcurl result stands for; bodyStarted tells whether any of the body had
// arrived (libcurl reports a header line over its 100 KB limit as running out of memory).
FetchFailure failureOf(CURLcode code, bool bodyStarted = true);
