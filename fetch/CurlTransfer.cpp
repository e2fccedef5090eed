#include "CurlTransfer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "Url.h"

namespace {

constexpr long kMaxRedirects = 20;
constexpr curl_off_t kMaxReserve = 64 << 20;

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SinkContext {
    const BodySink* sink;
    const TransferControl* control;
    bool stopped = false;
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

size_t readHeader(char*, size_t size, size_t count, void* user) {
    static_cast<SinkContext*>(user)->lastByte = std::chrono::steady_clock::now();
    return size * count;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* context = static_cast<SinkContext*>(user);
    const size_t bytes = size * count;
    context->lastByte = std::chrono::steady_clock::now();
    if (context->control->received != nullptr) {
        context->control->received->fetch_add(static_cast<std::int64_t>(bytes));
    }
    if (!(*context->sink)(std::string_view(data, bytes))) {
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

bool setCommonOptions(CURL* easy, const Text& url, const TransferControl& control) {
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
           curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                            static_cast<long>(control.connectTimeoutSeconds)) == CURLE_OK;
}

BodySink appendWholeBody(CURL* easy, std::string& body) {
    return [easy, &body, sized = false](std::string_view piece) mutable {
        if (!sized) {
            sized = true;
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && length <= kMaxReserve) {
                body.reserve(static_cast<std::size_t>(length));
            }
        }
        body.append(piece);
        return true;
    };
}

TransferOutcome runTransfer(CURLM* multi, CURL* easy, const TransferControl& control,
                            const BodySink& sink) {
    SinkContext context{&sink, &control};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &context);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        return TransferOutcome::Failed;
    }
    TransferOutcome outcome = TransferOutcome::Failed;
    {
        // The poll below sleeps until the socket or one of libcurl's timers needs us, or until
        // the stall time is up; a stop request wakes it at once. libcurl's own low-speed check
        // averages over several seconds, so it would notice a stall late: we time it ourselves.
        std::stop_callback wake(control.stop, [multi] { curl_multi_wakeup(multi); });
        const auto stallTime = std::chrono::seconds(control.stallTimeoutSeconds);
        int running = 1;
        while (running > 0) {
            if (control.stop.stop_requested()) {
                outcome = TransferOutcome::Cancelled;
                break;
            }
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                context.lastByte + stallTime - std::chrono::steady_clock::now());
            if (running > 0 && left.count() <= 0) {
                break;  // stalled: Failed
            }
            const int wait = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 3'600'000));
            if (running > 0 && curl_multi_poll(multi, nullptr, 0, wait, nullptr) != CURLM_OK) {
                break;
            }
        }
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    outcome = message->data.result == CURLE_OK ? TransferOutcome::Complete
                              : context.stopped                ? TransferOutcome::Stopped
                                                               : TransferOutcome::Failed;
                }
            }
        }
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
    return outcome;
}
