#pragma once

#include <mutex>

#include "CurlTransfer.h"
#include "PageFetch.h"

// Mode 2: whole-body GETs over one transfer handle kept for the session's life, so that
// connections to the same server are reused. The program keeps one session until it ends. Any
// thread; calls on the same session run one after the other.
class HttpSession {
public:
    HttpSession() = default;
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // The whole body of a GET of url, cut before its first '#', whatever the status: an HTTP/1.0
    // request with "Accept: */*" that asks to keep the connection, the agent string kAgent, no
    // cache either way, redirects followed, through the proxy that the usual environment variables
    // name (read at every request). A transfer broken off (or stalled) after part of the body
    // keeps that part and says so in incomplete; a body longer than control.maxBodyBytes fails as
    // TooLarge. BadUrl for an empty URL, a scheme other than http and https, a URL that cannot be
    // split; UrlTooLong for one whose parts are too long (host 255 bytes, path and query 2047,
    // user name and password 127 each). url is in its wire form (wireUrl).
    PageResult httpFetchBody(const Text& url, const TransferControl& control);

    static constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

private:
    PageResult fetch(const Text& url, const TransferControl& control);

    std::mutex mutex_;
    CurlMulti multi_;  // guarded by mutex_; holds the connections kept for reuse
    CurlEasy easy_;    // guarded by mutex_
};
