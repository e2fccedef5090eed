#include "PageFetch.h"

#include <algorithm>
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

}  // namespace

Text fetchFirstKilobyte(const Text& url, const Text& requestUrl, const TransferControl& control) {
    std::string page;
    page.reserve(kFirstKilobyte);
    const CurlEasy easy = newCurlEasy();
    const CurlMulti multi = newCurlMulti();
    if (easy && multi && setCommonOptions(easy.get(), requestUrl, control)) {
        const std::string agent = withoutUserInfo(url).bytes();
        HeaderList headers;
        // Always from the server: no cache on the way may answer.
        headers.add("Pragma: no-cache");
        headers.add("Cache-Control: no-cache");
        curl_easy_setopt(easy.get(), CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(easy.get(), CURLOPT_PROXY, "");  // direct, whatever the environment says
        curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.list);
        runTransfer(multi.get(), easy.get(), control, [&page](std::string_view piece) {
            page.append(piece.substr(0, kFirstKilobyte - page.size()));
            return page.size() < kFirstKilobyte;
        });
    }
    page.resize(kFirstKilobyte, ' ');
    return Text(std::move(page));
}

Bytes fetchWholeBody(const Text& requestUrl, const TransferControl& control) {
    std::string body;
    const CurlEasy easy = newCurlEasy();
    const CurlMulti multi = newCurlMulti();
    if (!easy || !multi || !setCommonOptions(easy.get(), requestUrl, control)) {
        return Bytes();
    }
    curl_easy_setopt(easy.get(), CURLOPT_HTTPGET, 1L);
    const TransferOutcome outcome =
        runTransfer(multi.get(), easy.get(), control, appendWholeBody(easy.get(), body));
    return outcome == TransferOutcome::Complete ? Bytes(std::move(body)) : Bytes();
}

Text utf8ToGbk(const Text& text) {
    return utf8ToText(text.view());
}
