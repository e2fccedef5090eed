#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>

#include "Text.h"

// The page transfers of the three fetch modes and the decoding of a page. Each transfer blocks the
// calling thread until it is over and may run on any thread; none throws, not even when memory
// runs out. Only http and https URLs are fetched, redirects are followed to http and https only,
// and certificates are verified against the system's CA bundle (a certificate error is a failed
// transfer).

// What the caller controls of a running transfer.
struct TransferControl {
    // A stop request ends the transfer at once, name lookup included: the call never waits for a
    // resolver that does not answer.
    std::stop_token stop;
    // When set, the number of body bytes received so far (mode 1: kept so far; mode 3: as sent,
    // before decoding), updated as they arrive.
    std::atomic<std::int64_t>* received = nullptr;
    // A transfer that receives no header for this many seconds from its start (name lookup,
    // connection and TLS included) fails as Timeout.
    int connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this many seconds fails like a broken transfer.
    int stallTimeoutSeconds = 60;
    // A body longer than this is not kept: the transfer stops and fails as TooLarge.
    std::int64_t maxBodyBytes = std::int64_t{256} << 20;
};

// Why a transfer gave no page.
enum class FetchFailure {
    None,             // a response arrived, with any status
    BadUrl,           // not an http or https URL that can be requested
    NameLookup,       // the host name could not be resolved
    Connect,          // the server refused the connection or could not be reached
    Certificate,      // the server's certificate was refused
    Tls,              // the secure connection failed otherwise
    Timeout,          // connecting took too long, or nothing arrived for the stall time
    Redirects,        // too many redirects
    Broken,           // the connection broke off before all of the body arrived (mode 3: also a
                      // compressed body whose stream ends early)
    TooLarge,         // the body grew past maxBodyBytes
    HeadersTooLarge,  // a response header line was longer than libcurl takes (100 KB)
    UrlTooLong,       // mode 2: a part of the URL does not fit its room
    Corrupt,          // mode 3: the compressed body is not a valid stream
    OutOfMemory,      // the body did not fit in memory
    Cancelled,        // a stop request ended the transfer
    Other,            // anything else; detail holds libcurl's reason
};

// The outcome of one transfer. bytes is the page when failure is None, else empty.
struct PageResult {
    std::string bytes;
    FetchFailure failure = FetchFailure::None;
    std::string detail;  // libcurl's own reason, in English; may be empty
    // A page that arrived only in part (modes 1 and 2 keep that part): why the rest did not,
    // Broken or Timeout; None for a whole page.
    FetchFailure incomplete = FetchFailure::None;
    // The body bytes received (mode 1: kept, before the padding; mode 3: as sent, compressed), for
    // a page that arrived in part and for a failure.
    std::int64_t received = 0;

    bool ok() const { return failure == FetchFailure::None; }
};

// Mode 1: the first 1000 bytes of the body of requestUrl at most, padded with spaces to exactly
// 1000 bytes, whatever the status; a transfer that breaks off (or stalls) before 1000 bytes, after
// part of the body, keeps that part and says so in incomplete. No proxy, never from a cache; the
// agent string is url without its user information, so that a password in it never goes into a
// header. It stops receiving once it has 1000 bytes. requestUrl is in its wire form (wireUrl).
PageResult fetchFirstKilobyte(const Text& url, const Text& requestUrl,
                              const TransferControl& control);

// Mode 3: the whole body of a GET of requestUrl, whatever the status, sent as a browser's request
// object does (a browser's agent string, "Accept-Encoding: gzip, deflate", the body decoded),
// through the proxy that the usual environment variables name. A transfer that breaks off midway,
// and a compressed body whose stream ends early, fail as Broken; a compressed body that is not a
// valid stream fails as Corrupt.
PageResult fetchWholeBody(const Text& requestUrl, const TransferControl& control);

// The agent string of mode 3.
inline constexpr const char* kBrowserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0 Safari/537.36";

// The page bytes, read as UTF-8, in code page 936: a character the code page lacks and each
// ill-formed part become '?'; a byte-order mark is converted like any other character. Ends at the
// first zero byte of text.
Text utf8ToGbk(const Text& text);
