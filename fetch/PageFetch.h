#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>

#include "Text.h"

// The page transfers of the three fetch modes and the decoding of a page. Each transfer blocks the
// calling thread until it is over and may run on any thread; none reports an error: a failure shows
// only in the result. Only http and https URLs are fetched, redirects are followed to http and
// https only, and certificates are verified against the system's CA bundle (a certificate error is
// a failed transfer).

// What the caller controls of a running transfer.
struct TransferControl {
    // A stop request ends the transfer at once; the transfer then counts as broken off.
    std::stop_token stop;
    // When set, the number of body bytes received so far, updated as they arrive.
    std::atomic<std::int64_t>* received = nullptr;
    // Connecting (name lookup and TLS included) fails after this many seconds.
    int connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this many seconds fails like a broken transfer.
    int stallTimeoutSeconds = 60;
};

// Mode 1: the first 1000 bytes of the body of requestUrl at most, padded with spaces to exactly
// 1000 bytes (ending earlier only at a zero byte in the body), whatever the status; 1000 spaces
// when nothing arrives. No proxy, never from a cache; the agent string is url without its user
// information, so that a password in it never goes into a header. It stops receiving once it has
// 1000 bytes.
Text fetchFirstKilobyte(const Text& url, const Text& requestUrl, const TransferControl& control);

// Mode 3: the whole body of a GET of requestUrl, whatever the status, through the proxy that the
// usual environment variables name; empty when the transfer fails or is broken off.
Bytes fetchWholeBody(const Text& requestUrl, const TransferControl& control);

// The page bytes, read as UTF-8, in code page 936: a character the code page lacks and each
// ill-formed part become '?'; a byte-order mark is converted like any other character. Ends at the
// first zero byte of text.
Text utf8ToGbk(const Text& text);
