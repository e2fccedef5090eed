/*
 * Runs the transfers of modes 1 and 3, each on fresh easy and multi handles made by
 * prepareTransfer, so nothing is reused between calls. Both catch bad_alloc and return
 * OutOfMemory, and both build their failures with failed. Mode 1 keeps the body through a sink
 * that caps it at 1000 bytes, then pads it. Mode 3 sends each piece through a ContentDecoder,
 * chosen from the response's encoding, before the BodyCollector applies the size limit. utf8ToGbk
 * converts page bytes to code page 936.
 */
#include "PageFetch.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "CodePage.h"
#include "ContentDecoder.h"
#include "CurlTransfer.h"
#include "Url.h"

namespace {

// 1000 bytes, not 1024.
constexpr std::size_t kFirstKilobyte = 1000;

// Owns the header list and frees it on leaving the scope, which comes only after runTransfer has
// returned.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const char* header) { list = curl_slist_append(list, header); }
};

// received defaults to 0 for failures that happen before any body.
PageResult failed(FetchFailure failure, std::string detail = {}, std::int64_t received = 0) {
    PageResult result;
    result.failure = failure;
    result.detail = std::move(detail);
    result.received = received;
    return result;
}

// Makes the handles of one transfer with the options every fetch shares: FetchFailure::None, or
// why the transfer cannot start (OutOfMemory, BadUrl).
FetchFailure prepareTransfer(CurlEasy& easy, CurlMulti& multi, const Text& requestUrl) {
    // Both handles are made before either is checked, and a handle that was made is still held by
    // the caller when the other one failed.
    easy = newCurlEasy();
    multi = newCurlMulti();
    if (!easy || !multi) {
        return FetchFailure::OutOfMemory;
    }
    return setCommonOptions(easy.get(), requestUrl) ? FetchFailure::None : FetchFailure::BadUrl;
}

}  // namespace

PageResult fetchFirstKilobyte(const Text& url, const Text& requestUrl,
                              const TransferControl& control) {
    try {
        std::string page;
        page.reserve(kFirstKilobyte);
        CurlEasy easy;
        CurlMulti multi;
        if (const FetchFailure failure = prepareTransfer(easy, multi, requestUrl);
            failure != FetchFailure::None) {
            return failed(failure);
        }
        const std::string agent = withoutUserInfo(url).bytes();
        HeaderList headers;
        // Always from the server: no cache on the way may answer.
        headers.add("Pragma: no-cache");
        headers.add("Cache-Control: no-cache");
        curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");  // direct, whatever the environment says
        curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.list);
        // The progress counts only the bytes kept.
        const TransferResult result = runTransfer(
            multi, easy, control,
            [&page, &control](std::string_view piece) {
                // page never grows past 1000 bytes. With 900 kept, a 300-byte piece adds 100 and
                // returns false, which ends receiving. The progress shows 1000.
                page.append(piece.substr(0, kFirstKilobyte - page.size()));
                if (control.received != nullptr) {
                    control.received->store(static_cast<std::int64_t>(page.size()));
                }
                return page.size() < kFirstKilobyte;
            },
            false);
        // A break after part of the body keeps that part, as one read would have.
        const bool broken =
            result.failure == FetchFailure::Broken || result.failure == FetchFailure::Timeout;
        // A Broken or Timeout break with at least one byte kept gives a page. Any failure with
        // nothing kept is returned as a failure, with the kept count as received.
        if (result.failure != FetchFailure::None && !(broken && !page.empty())) {
            return failed(result.failure, result.detail, static_cast<std::int64_t>(page.size()));
        }
        PageResult ok;
        ok.received = static_cast<std::int64_t>(page.size());
        if (result.failure != FetchFailure::None) {
            ok.incomplete = result.failure;
            ok.detail = result.detail;
        }
        // received was taken before the padding. For example, 600 bytes kept gives received 600
        // and a 1000-byte page ending in 400 spaces.
        page.resize(kFirstKilobyte, ' ');
        ok.bytes = std::move(page);
        return ok;
    } catch (const std::bad_alloc&) {
        return failed(FetchFailure::OutOfMemory);
    }
}

PageResult fetchWholeBody(const Text& requestUrl, const TransferControl& control) {
    try {
        CurlEasy easy;
        CurlMulti multi;
        if (const FetchFailure failure = prepareTransfer(easy, multi, requestUrl);
            failure != FetchFailure::None) {
            return failed(failure);
        }
        CURL* handle = easy.get();
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kBrowserAgent);
        // Sent as this header; the body comes as sent and is decoded here, since libcurl takes a
        // compressed stream cut short for a whole one.
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        BodyCollector collector(handle, control.maxBodyBytes);
        const BodySink collect = collector.sink();
        std::unique_ptr<ContentDecoder> decoder;
        // The decoder is made at the first piece, once the response's headers are in, so that
        // contentEncoding can read the handle. A body with no pieces leaves it null.
        const BodySink sink = [&](std::string_view piece) {
            if (!decoder) {
                decoder = std::make_unique<ContentDecoder>(contentEncoding(handle));
            }
            return decoder->decode(piece, collect);
        };
        const TransferResult result = runTransfer(multi, easy, control, sink);
        // The checks run in order: size limit, bad stream, unfinished transfer, early end of the
        // stream. Unlike mode 1 and mode 2, this mode never keeps a partial body.
        if (collector.tooLarge()) {
            return failed(FetchFailure::TooLarge);
        }
        if (decoder && decoder->corrupt()) {
            return failed(FetchFailure::Corrupt, {}, result.bodyBytes);
        }
        if (result.outcome != TransferOutcome::Complete) {
            return failed(result.failure, result.detail, result.bodyBytes);
        }
        // For example, a gzip stream whose connection closed cleanly before the stream's end fails
        // here as Broken.
        if (decoder && !decoder->complete()) {
            return failed(FetchFailure::Broken, "the compressed page ends early", result.bodyBytes);
        }
        PageResult ok;
        ok.received = result.bodyBytes;
        // received counts the bytes as sent, before decoding, so for a compressed page it differs
        // from the size of bytes.
        ok.bytes = std::move(collector.body());
        return ok;
    } catch (const std::bad_alloc&) {
        return failed(FetchFailure::OutOfMemory);
    }
}

// Delegates to utf8ToText on the raw bytes.
Text utf8ToGbk(const Text& text) {
    return utf8ToText(text.view());
}
