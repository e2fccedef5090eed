/*
 * Fetches whole pages for mode 2 over one easy handle and one multi handle that live as long as
 * the session, so connections to the same server can be reused from one call to the next.
 * httpFetchBody wraps fetch so that an allocation failure comes back as OutOfMemory and never as
 * an exception. fetch checks the URL first. Under mutex_ it then makes new handles if none are
 * left, clears the easy handle's options and sets the HTTP/1.0 GET with its headers. It runs the
 * transfer into a BodyCollector and sorts the outcome into a page, an incomplete page or a
 * failure.
 */
#include "HttpSession.h"

#include <new>
#include <string>

#include "Url.h"

namespace {

// Room for each part, terminating zero included.
constexpr std::size_t kHostRoom = 256;
constexpr std::size_t kPathRoom = 2048;
constexpr std::size_t kCredentialRoom = 128;

// Each room counts a terminating zero, so a part must be strictly shorter: a 255-byte host passes,
// a 256-byte one fails. A missing user name or password counts as empty.
bool fits(const UrlParts& parts) {
    return parts.host.size() < kHostRoom && parts.pathAndQuery.size() < kPathRoom &&
           parts.user.value_or("").size() < kCredentialRoom &&
           parts.password.value_or("").size() < kCredentialRoom;
}

}  // namespace

PageResult HttpSession::httpFetchBody(const Text& url, const TransferControl& control) {
    try {
        return fetch(url, control);
    } catch (const std::bad_alloc&) {
        PageResult result;
        result.failure = FetchFailure::OutOfMemory;
        return result;
    }
}

PageResult HttpSession::fetch(const Text& url, const TransferControl& control) {
    PageResult result;
    // With no '#', find gives npos and substr keeps the whole URL.
    const Text cut(url.view().substr(0, url.view().find('#')));
    const std::optional<UrlParts> parts = splitUrl(cut.view());
    if (!parts || !isWebScheme(parts->scheme)) {
        result.failure = FetchFailure::BadUrl;
        return result;
    }
    if (!fits(*parts)) {
        result.failure = FetchFailure::UrlTooLong;
        return result;
    }

    // The checks above touch no shared state, so a bad URL fails without waiting for another
    // caller's transfer.
    std::lock_guard lock(mutex_);
    // If either handle is missing, both are made anew, which also drops any connections the old
    // multi handle kept.
    if (!multi_ || !easy_) {
        multi_ = newCurlMulti();
        easy_ = newCurlEasy();
        if (!multi_ || !easy_) {
            multi_.reset();
            easy_.reset();
            result.failure = FetchFailure::OutOfMemory;
            return result;
        }
    }
    CURL* easy = easy_.get();
    // Forget the last request's options; the connections stay in the multi handle.
    curl_easy_reset(easy);
    if (!setCommonOptions(easy, cut)) {
        result.failure = FetchFailure::BadUrl;
        return result;
    }
    // An HTTP/1.0 server closes the connection after each answer unless asked to keep it.
    curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
    headers = curl_slist_append(headers, "Connection: Keep-Alive");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 100L * 1024);

    BodyCollector collector(easy, control.maxBodyBytes);
    // A transfer that does not finish takes the handles along; the next request makes new ones.
    const TransferResult transfer = runTransfer(multi_, easy_, control, collector.sink());
    // Only a handle that survived the transfer still refers to the list, so only then is the
    // option cleared before the list is freed.
    if (easy_) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    }
    curl_slist_free_all(headers);
    // A break after part of the body keeps that part.
    const bool broken =
        transfer.failure == FetchFailure::Broken || transfer.failure == FetchFailure::Timeout;
    // TooLarge comes before any transfer failure. Suppose a Timeout arrives after 500 body bytes:
    // those bytes are kept and incomplete is Timeout. A Timeout after 0 bytes is a plain failure.
    if (collector.tooLarge()) {
        result.failure = FetchFailure::TooLarge;
    } else if (transfer.failure != FetchFailure::None && !(broken && transfer.bodyBytes > 0)) {
        result.failure = transfer.failure;
        result.detail = transfer.detail;
    } else {
        result.bytes = std::move(collector.body());
        if (transfer.failure != FetchFailure::None) {
            result.incomplete = transfer.failure;
            result.detail = transfer.detail;
        }
    }
    // This is set on every path, TooLarge included.
    result.received = transfer.bodyBytes;
    return result;
}
