#include "CurlTransfer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>

#include <arpa/inet.h>

#include "AbandonedTransfers.h"
#include "Url.h"

namespace {

constexpr long kMaxRedirects = 20;
// libcurl's own connect time-out, when it strikes during a name lookup, waits for the resolver
// (minutes); runTransfer times the connection itself, so libcurl's is put far beyond it.
constexpr long kCurlConnectTimeoutSeconds = 24L * 3600;
constexpr std::size_t kReserveAll = 1 << 20;

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SinkContext {
    const BodySink* sink;
    const TransferControl* control;
    CURL* easy;
    bool countProgress = true;
    bool stopped = false;
    bool outOfMemory = false;
    bool headerSeen = false;
    std::int64_t bodyBytes = 0;
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

size_t readHeader(char*, size_t size, size_t count, void* user) {
    auto* context = static_cast<SinkContext*>(user);
    context->lastByte = std::chrono::steady_clock::now();
    context->headerSeen = true;
    return size * count;
}

// True when the host of the URL being fetched is an IP address, which takes no resolver thread.
bool numericHost(CURL* easy) {
    const char* url = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr) {
        return false;
    }
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts) {
        return false;
    }
    std::string host(parts->host);
    int family = AF_INET;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        family = AF_INET6;
    }
    unsigned char address[16];
    return ::inet_pton(family, host.c_str(), address) == 1;
}

int resolverStarting(void*, void*, void* user) {
    auto* context = static_cast<SinkContext*>(user);
    if (numericHost(context->easy)) {
        return 0;
    }
    if (!AbandonedTransfers::waitForRoom(context->control->stop)) {
        return 1;  // fails the lookup; the caller sees the stop request
    }
    context->lastByte = std::chrono::steady_clock::now();
    return 0;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* context = static_cast<SinkContext*>(user);
    const size_t bytes = size * count;
    context->lastByte = std::chrono::steady_clock::now();
    context->bodyBytes += static_cast<std::int64_t>(bytes);
    if (context->countProgress && context->control->received != nullptr) {
        context->control->received->fetch_add(static_cast<std::int64_t>(bytes));
    }
    bool more = false;
    try {
        more = (*context->sink)(std::string_view(data, bytes));
    } catch (const std::bad_alloc&) {
        context->outOfMemory = true;
    }
    if (!more) {
        context->stopped = true;
        return 0;  // ends the transfer with a write error, which the caller takes as Stopped
    }
    return bytes;
}

}  // namespace

CurlEasy newCurlEasy() {
    initialiseCurl();
    return CurlEasy(curl_easy_init());
}

CurlMulti newCurlMulti() {
    initialiseCurl();
    return CurlMulti(curl_multi_init());
}

bool setCommonOptions(CURL* easy, const Text& url) {
    const std::optional<UrlParts> parts = splitUrl(url.view());
    if (!parts || !isWebScheme(parts->scheme)) {
        return false;
    }
    const std::string wire = wireUrl(url.view());
    return curl_easy_setopt(easy, CURLOPT_URL, wire.c_str()) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kCurlConnectTimeoutSeconds) == CURLE_OK;
}

BodySink BodyCollector::sink() {
    return [this](std::string_view piece) {
        if (!sized_) {
            sized_ = true;
            curl_off_t length = -1;
            curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0) {
                body_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(length, limit_)));
            }
        }
        if (static_cast<std::int64_t>(body_.size() + piece.size()) > limit_) {
            tooLarge_ = true;
            return false;
        }
        if (body_.size() + piece.size() > body_.capacity() && body_.size() >= kReserveAll) {
            // Past the first megabyte, room up to the limit is taken at once: only the pages
            // written count in memory, and the body is never copied into a larger buffer while
            // the old one is still there (which would take twice its size, or more where the
            // string rounds its growth up).
            try {
                body_.reserve(static_cast<std::size_t>(limit_));
            } catch (const std::bad_alloc&) {
                // Not that much address space: grow as usual.
            }
        }
        body_.append(piece);
        return true;
    };
}

TransferResult runTransfer(CurlMulti& multiHandle, CurlEasy& easyHandle,
                           const TransferControl& control, const BodySink& sink,
                           bool countProgress) {
    TransferResult result;
    CURLM* multi = multiHandle.get();
    CURL* easy = easyHandle.get();
    SinkContext context{&sink, &control, easy, countProgress};
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &context);
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, resolverStarting);
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, &context);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    const auto forgetContext = [easy] {
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, nullptr);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, nullptr);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    };
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        forgetContext();
        return result;
    }
    int running = 1;
    {
        // The poll below sleeps until the socket or one of libcurl's timers needs us, or until
        // the connect or stall time is up; a stop request wakes it at once. libcurl's own
        // low-speed check averages over several seconds, so it would notice a stall late: we time
        // it ourselves.
        std::stop_callback wake(control.stop, [multi] { curl_multi_wakeup(multi); });
        const auto connectTime = std::chrono::seconds(control.connectTimeoutSeconds);
        const auto stallTime = std::chrono::seconds(control.stallTimeoutSeconds);
        while (running > 0) {
            if (control.stop.stop_requested()) {
                result.outcome = TransferOutcome::Cancelled;
                result.failure = FetchFailure::Cancelled;
                break;
            }
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                break;
            }
            const auto limit = context.headerSeen ? stallTime : connectTime;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                context.lastByte + limit - std::chrono::steady_clock::now());
            if (running > 0 && left.count() <= 0) {
                result.failure = FetchFailure::Timeout;
                break;
            }
            const int wait = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 3'600'000));
            if (running > 0 && curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK) {
                break;
            }
        }
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE || message->easy_handle != easy) {
                    continue;
                }
                const CURLcode code = message->data.result;
                if (control.stop.stop_requested()) {
                    result.outcome = TransferOutcome::Cancelled;
                    result.failure = FetchFailure::Cancelled;
                } else if (code == CURLE_OK) {
                    result.outcome = TransferOutcome::Complete;
                    result.failure = FetchFailure::None;
                } else if (context.outOfMemory) {
                    result.failure = FetchFailure::OutOfMemory;
                } else if (context.stopped) {
                    result.outcome = TransferOutcome::Stopped;
                    result.failure = FetchFailure::None;
                } else {
                    result.failure = failureOf(code, context.bodyBytes > 0);
                    result.detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
                }
            }
        }
    }
    forgetContext();
    result.bodyBytes = context.bodyBytes;
    if (running > 0) {
        // Removing the handle now would wait for a name lookup that may still run.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        AbandonedTransfers::abandon(std::move(multiHandle), std::move(easyHandle));
    } else {
        curl_multi_remove_handle(multi, easy);
    }
    return result;
}

FetchFailure failureOf(CURLcode code, bool bodyStarted) {
    switch (code) {
        case CURLE_OK:
            return FetchFailure::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return FetchFailure::BadUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return FetchFailure::NameLookup;
        case CURLE_COULDNT_CONNECT:
            return FetchFailure::Connect;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return FetchFailure::Certificate;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
            return FetchFailure::Tls;
        case CURLE_OPERATION_TIMEDOUT:
            return FetchFailure::Timeout;
        case CURLE_TOO_MANY_REDIRECTS:
            return FetchFailure::Redirects;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            return FetchFailure::Broken;
        case CURLE_OUT_OF_MEMORY:
            // Our own sink reports its failures itself; before the body, libcurl says this of a
            // header line over its limit.
            return bodyStarted ? FetchFailure::OutOfMemory : FetchFailure::HeadersTooLarge;
#if LIBCURL_VERSION_NUM >= 0x080600
        case CURLE_TOO_LARGE:
            return bodyStarted ? FetchFailure::Other : FetchFailure::HeadersTooLarge;
#endif
        default:
            return FetchFailure::Other;
    }
}
