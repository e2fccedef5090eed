#pragma once

#include <curl/curl.h>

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

// Receives the body in pieces; false to stop receiving (the transfer then ends as Stopped).
using BodySink = std::function<bool(std::string_view piece)>;

enum class TransferOutcome {
    Complete,  // the whole body arrived
    Stopped,   // the sink asked to stop
    Failed,    // no connection, a protocol or certificate error, a break or a stall
    Cancelled  // control.stop was requested
};

// Sets what every mode wants: the URL as put on the wire, http and https only (for redirects
// too), redirects followed, the connect time-out of control, no signals. False, with nothing set,
// for a URL that is not http or https.
bool setCommonOptions(CURL* easy, const Text& url, const TransferControl& control);

// A sink that appends the whole body to body, reserving room for it up front when the response
// gives its length (up to 64 MB, so that a false length cannot take gigabytes).
BodySink appendWholeBody(CURL* easy, std::string& body);

// Runs the transfer that easy is set up for inside multi, handing the body to sink and counting it
// in control.received. Returns when it is over, when nothing (header or body) has arrived for
// control's stall time (Failed), or at once after a stop request.
TransferOutcome runTransfer(CURLM* multi, CURL* easy, const TransferControl& control,
                            const BodySink& sink);
