#include "PageFetch.h"

#include <algorithm>
#include <new>
#include <string>

#include "CodePage.h"
#include "CurlTransfer.h"
#include "Url.h"

namespace {

constexpr std::size_t kFirstKilobyte = 1000;

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const char* header) { list = curl_slist_append(list, header); }
};

PageResult failed(FetchFailure failure, std::string detail = {}) {
    PageResult result;
    result.failure = failure;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

PageResult fetchFirstKilobyte(const Text& url, const Text& requestUrl,
                              const TransferControl& control) {
    try {
        std::string page;
        page.reserve(kFirstKilobyte);
        const CurlEasy easy = newCurlEasy();
        const CurlMulti multi = newCurlMulti();
        if (!easy || !multi) {
            return failed(FetchFailure::OutOfMemory);
        }
        if (!setCommonOptions(easy.get(), requestUrl, control)) {
            return failed(FetchFailure::BadUrl);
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
            multi.get(), easy.get(), control,
            [&page, &control](std::string_view piece) {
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
        if (result.failure != FetchFailure::None && !(broken && !page.empty())) {
            return failed(result.failure, result.detail);
        }
        page.resize(kFirstKilobyte, ' ');
        PageResult ok;
        ok.bytes = std::move(page);
        return ok;
    } catch (const std::bad_alloc&) {
        return failed(FetchFailure::OutOfMemory);
    }
}

PageResult fetchWholeBody(const Text& requestUrl, const TransferControl& control) {
    try {
        const CurlEasy easy = newCurlEasy();
        const CurlMulti multi = newCurlMulti();
        if (!easy || !multi) {
            return failed(FetchFailure::OutOfMemory);
        }
        if (!setCommonOptions(easy.get(), requestUrl, control)) {
            return failed(FetchFailure::BadUrl);
        }
        curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, kBrowserAgent);
        // Sent as this header and decoded by libcurl.
        curl_easy_setopt(easy.get(), CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        BodyCollector collector(easy.get(), control.maxBodyBytes);
        const TransferResult result =
            runTransfer(multi.get(), easy.get(), control, collector.sink());
        if (collector.tooLarge()) {
            return failed(FetchFailure::TooLarge);
        }
        if (result.outcome != TransferOutcome::Complete) {
            return failed(result.failure, result.detail);
        }
        PageResult ok;
        ok.bytes = std::move(collector.body());
        return ok;
    } catch (const std::bad_alloc&) {
        return failed(FetchFailure::OutOfMemory);
    }
}

Text utf8ToGbk(const Text& text) {
    return utf8ToText(text.view());
}
