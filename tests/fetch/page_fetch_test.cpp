// The three fetch modes against a loopback server.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "HttpSession.h"
#include "PageFetch.h"
#include "SelfSignedCertificate.h"
#include "TestHttpServer.h"
#include "TextOps.h"

namespace {

using Request = TestHttpServer::Request;
using Exchange = TestHttpServer::Exchange;

// A body whose every 1000-byte stretch differs: "0000 0001 0002 ...".
std::string numbered(std::size_t size) {
    // Builds the body from five-byte pieces "%04d " and trims it to size, so numbered(12) gives
    // "0000 0001 00". Because i wraps at 10000, the pattern repeats every 50,000 bytes, and kBig
    // holds it six times.
    std::string body;
    for (int i = 0; body.size() < size; ++i) {
        // Five characters and the terminator fit in eight bytes for every value of i % 10000.
        char piece[8];
        std::snprintf(piece, sizeof piece, "%04d ", i % 10000);
        body += piece;
    }
    // Cuts the last piece short when size is not a multiple of five; 300, 5000 and 300000 all are.
    body.resize(size);
    return body;
}

// What mode 1 yields for a page: resize makes exactly 1000 bytes, with spaces after a shorter page
// and a longer input cut at 1000.
std::string padded(std::string bytes) {
    bytes.resize(1000, ' ');
    return bytes;
}

const std::string k300 = numbered(300);
// "<html>gzip page 中</html>" three times, gzip-compressed.
const std::string kGzipped(
    "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xB3\xC9\x28\xC9\xCD\xB1\x4B\xAF\xCA\x2C\x50\x28"
    "\x48\x4C\x4F\x55\x78\xB2\x63\xAD\x8D\x3E\x58\xCC\x86\x0C\x19\x00\x8F\x30\x4F\x3F\x4E\x00"
    "\x00\x00",
    46);
// The text that kGzipped must decode to, built three times as in the comment above, so mode 3's
// decoding can be compared byte for byte.
const std::string kGunzipped = [] {
    std::string page;
    for (int i = 0; i < 3; ++i) {
        page += "<html>gzip page \xE4\xB8\xAD</html>";
    }
    return page;
}();
// k5000 spans several 1000-byte windows and kBig hundreds of them, so a cut or a reordering shows
// in the bytes.
const std::string k5000 = numbered(5000);
const std::string kBig = numbered(300000);

// data compressed by zlib: windowBits 16 + 15 for gzip, 15 for the zlib wrapping, -15 for raw
// deflate.
std::string compressed(const std::string& data, int windowBits) {
    // A zero-initialised z_stream leaves zalloc, zfree and opaque null, which zlib takes as its
    // default allocator; 8 is the memory level.
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper bound for the whole input, so the single deflate call with
    // Z_FINISH has room to finish, and total_out is the real size that out is then shrunk to.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The same 300,000-byte body in three wrappings; the cut and decoded cases below compare against
// kBig and against these sizes.
const std::string kBigGzip = compressed(kBig, 16 + 15);
const std::string kBigZlib = compressed(kBig, 15);
const std::string kBigRawDeflate = compressed(kBig, -15);

// The first size / 2 bytes, rounded down, so a 7-byte string gives 3; used to cut compressed
// streams mid-way.
std::string half(const std::string& bytes) {
    return bytes.substr(0, bytes.size() / 2);
}

// The pages of the tests, by path.
void serve(const Request& request, Exchange& exchange) {
    // Drops the query at the first '?', so "/page300?a=1" and "/page300?a=1?42" both serve the
    // 300-byte page.
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/page300") {
        exchange.send(TestHttpServer::response(200, k300));
    } else if (path == "/page5000") {
        exchange.send(TestHttpServer::response(200, k5000));
    } else if (path == "/big") {
        exchange.send(TestHttpServer::response(200, kBig));
    } else if (path == "/missing") {
        exchange.send(TestHttpServer::response(404, "no such page"));
    } else if (path == "/zero") {
        // The length 7 keeps the zero byte inside the body; the cases expect "abc" in every mode,
        // so nothing past that byte counts.
        exchange.send(TestHttpServer::response(200, std::string("abc\0def", 7)));
    } else if (path == "/redirect") {
        // A relative Location; the client must resolve it against the same server and end at the
        // 300-byte page.
        exchange.send(TestHttpServer::response(302, "moved", "Location: /page300\r\n"));
    } else if (path == "/chunked") {
        // No Content-Length; the pieces go out one by one.
        exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // k5000 goes out as seven 700-byte chunks and one of 100, each led by its size in hex
        // ("2bc" for 700, "64" for 100), then the zero-size chunk ends the body.
        for (std::size_t at = 0; at < k5000.size(); at += 700) {
            const std::string piece = k5000.substr(at, 700);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            exchange.send(size + piece + "\r\n");
        }
        exchange.send("0\r\n\r\n");
    } else if (path == "/drop") {
        // Promises 5000 bytes, sends 600 and hangs up.
        exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + k5000.substr(0, 600));
    } else if (path == "/reset") {
        // The same 600 bytes as /drop, but the connection is reset rather than closed, a second
        // kind of break.
        exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + k5000.substr(0, 600));
        exchange.resetOnReturn();
    } else if (path == "/badchunks") {
        // A valid 700-byte chunk ("2bc") comes first, then "zz" where a hex size belongs. The
        // client therefore has 700 body bytes when it must stop, and the 100 bytes after "zz"
        // never count as body.
        exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2bc\r\n" +
                      k5000.substr(0, 700) + "\r\nzz\r\n" + k5000.substr(700, 100));
    } else if (path == "/bigheader") {
        // A single header line of over 110,000 bytes, which every mode is expected to reject as
        // HeadersTooLarge.
        exchange.send(TestHttpServer::response(200, "small page",
                                               "X-Big: " + std::string(110000, 'h') + "\r\n"));
    } else if (path == "/gzipCut") {
        // The length announced is that of the part sent: only the stream tells it is cut.
        exchange.send(TestHttpServer::response(200, half(kBigGzip), "Content-Encoding: gzip\r\n"));
    } else if (path == "/gzipCutClose") {
        // Without Content-Length the close of the connection ends the body, so again only the gzip
        // stream shows the cut.
        exchange.send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" +
                      half(kBigGzip));
    } else if (path == "/deflateCut") {
        // The zlib-wrapped form cut in half and announced as deflate.
        exchange.send(
            TestHttpServer::response(200, half(kBigZlib), "Content-Encoding: deflate\r\n"));
    } else if (path == "/deflate") {
        // "Deflate" with a capital letter: mode 3 is expected to decode it, so the encoding name
        // is matched without regard to case.
        exchange.send(TestHttpServer::response(200, kBigZlib, "Content-Encoding: Deflate\r\n"));
    } else if (path == "/rawDeflate") {
        // Raw deflate without the zlib header, under the same "deflate" name; mode 3 is expected
        // to decode both forms.
        exchange.send(
            TestHttpServer::response(200, kBigRawDeflate, "Content-Encoding: deflate\r\n"));
    } else if (path == "/gzipBad") {
        // 15 bytes that are no gzip stream: mode 3 reports Corrupt with received 15.
        exchange.send(
            TestHttpServer::response(200, "not gzip at all", "Content-Encoding: gzip\r\n"));
    } else if (path == "/stall") {
        // Sends 100 of the 5000 promised bytes, then hold keeps the connection open with nothing
        // more. Only a stall timeout or a stop request can end the transfer.
        exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + k5000.substr(0, 100));
        exchange.hold();
    } else if (path == "/loop") {
        // Redirects to itself forever; every mode must give up with a Redirects failure.
        exchange.send(TestHttpServer::response(302, "", "Location: /loop\r\n"));
    } else if (path == "/endless") {
        // A chunked stream that never ends, as fast as the client takes it.
        exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Each chunk is 0x10000 = 65,536 bytes, with its size line "10000" in hex. Sending stops
        // only when send fails, once the client has gone.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'e') + "\r\n";
        while (exchange.send(chunk)) {
        }
    } else if (path == "/twoMegabytes") {
        // 2 << 20 is 2,097,152 bytes, twice the 1 << 20 limit set in ABodyOverTheLimitIsStopped.
        exchange.send(TestHttpServer::response(200, std::string(2 << 20, 't')));
    } else if (path == "/gzip") {
        // Compressed only for a client that asks for it.
        if (request.header("Accept-Encoding").find("gzip") != std::string::npos) {
            // Compressed only when Accept-Encoding names gzip, so "plain" shows that a mode did
            // not ask.
            exchange.send(TestHttpServer::response(200, kGzipped, "Content-Encoding: gzip\r\n"));
        } else {
            exchange.send(TestHttpServer::response(200, "plain"));
        }
    } else {
        // Any other path answers "?".
        exchange.send(TestHttpServer::response(200, "?"));
    }
}

// kMode1 is fetchFirstKilobyte, kMode2 the session's httpFetchBody and kMode3 fetchWholeBody, as
// result() maps them.
enum Mode { kMode1, kMode2, kMode3 };

class PageFetchTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so no test inherits a proxy from the machine.
    static void SetUpTestSuite() {
        // The proxy settings of the machine play no part, except where a test sets them.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
    }

    // Mode 1 takes two URLs: the request goes to the second, and the first, without its user
    // information, becomes the User-Agent. Here both are the same; RequestsAsTheServerSeesThem
    // sets them apart.
    PageResult result(Mode mode, const std::string& url, const TransferControl& control = {}) {
        switch (mode) {
            case kMode1:
                return fetchFirstKilobyte(Text(url), Text(url), control);
            case kMode2:
                return session_.httpFetchBody(Text(url), control);
            case kMode3:
                return fetchWholeBody(Text(url), control);
        }
        // Reached only for a value outside the three enumerators.
        return PageResult();
    }

    // The page text that each mode leaves, as the handler makes it, or the failure's name.
    Text fetch(Mode mode, const std::string& url, const TransferControl& control = {}) {
        // ok() chooses between bytes and failure. A partial body with ok() true yields its bytes,
        // so its incomplete mark is seen only through result().
        const PageResult r = result(mode, url, control);
        return r.ok() ? Text(r.bytes) : failed(r.failure);
    }

    // Gives "failed: " followed by the enumerator's integer value, so an expected page and a
    // failure can be compared as one Text.
    static Text failed(FetchFailure failure) {
        return Text("failed: " + std::to_string(static_cast<int>(failure)));
    }

    // Each test gets a new fixture, hence a new server with an empty request log and a new
    // session.
    TestHttpServer server_{serve};
    // Shared by every mode-2 fetch within one test.
    HttpSession session_;
};

TEST_F(PageFetchTest, WhatEachModeYields) {
    // unusedPort gives a port with nothing listening, so the connection is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/page300";
    const std::string hostPort = server_.url("/page300").substr(7);
    const std::string connect = failed(FetchFailure::Connect).bytes();
    const std::string badUrl = failed(FetchFailure::BadUrl).bytes();
    const std::string redirects = failed(FetchFailure::Redirects).bytes();
    const struct {
        std::string url;
        std::string mode1;
        std::string mode2;
        std::string mode3;
    } cases[] = {
        {server_.url("/page300"), padded(k300), k300, k300},
        {server_.url("/page5000"), k5000.substr(0, 1000), k5000, k5000},
        {server_.url("/big"), kBig.substr(0, 1000), kBig, kBig},
        {server_.url("/missing"), padded("no such page"), "no such page", "no such page"},
        {server_.url("/redirect"), padded(k300), k300, k300},
        {server_.url("/chunked"), k5000.substr(0, 1000), k5000, k5000},
        // A break after part of the body keeps that part, except in mode 3.
        {server_.url("/drop"), padded(k5000.substr(0, 600)), k5000.substr(0, 600),
         failed(FetchFailure::Broken).bytes()},
        {server_.url("/zero"), "abc", "abc", "abc"},
        // Failures give no page but their reason.
        {refused, connect, connect, connect},
        {hostPort, badUrl, badUrl, badUrl},  // no scheme
        {"ftp://" + hostPort, badUrl, badUrl, badUrl},
        {"", badUrl, badUrl, badUrl},
        {server_.url("/loop"), redirects, redirects, redirects},
    };
    // Each case checks all three modes, so their differences stay side by side.
    for (const auto& c : cases) {
        EXPECT_EQ(fetch(kMode1, c.url), Text(c.mode1)) << "mode 1: " << c.url;
        EXPECT_EQ(fetch(kMode2, c.url), Text(c.mode2)) << "mode 2: " << c.url;
        EXPECT_EQ(fetch(kMode3, c.url), Text(c.mode3)) << "mode 3: " << c.url;
    }
}

TEST_F(PageFetchTest, RequestsAsTheServerSeesThem) {
    const std::string page = server_.url("/page300?a=1");
    std::string withUser = page;
    withUser.insert(7, "ann:secret@");

    // The request goes to the URL with "?42"; the first URL supplies the agent and the
    // credentials.
    fetchFirstKilobyte(Text(withUser), Text(withUser + "?42"), {});
    fetch(kMode2, page + "?42");
    fetch(kMode3, page + "?42");
    const std::vector<Request> seen = server_.requests();
    // One request per fetch, in call order, so seen[0], seen[1] and seen[2] belong to modes 1, 2
    // and 3.
    ASSERT_EQ(seen.size(), 3u);

    // Mode 1: the URL is the agent, without its user information.
    EXPECT_EQ(seen[0].method, "GET");
    // The second '?' stays in the query as sent.
    EXPECT_EQ(seen[0].target, "/page300?a=1?42");
    EXPECT_EQ(seen[0].header("User-Agent"), page);
    EXPECT_EQ(seen[0].header("Authorization"), "Basic YW5uOnNlY3JldA==");  // ann:secret
    EXPECT_EQ(seen[0].header("Pragma"), "no-cache");

    // Mode 2: HTTP/1.0, the fixed agent string, any type accepted, no cache.
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/page300?a=1?42");
    EXPECT_EQ(seen[1].version, "HTTP/1.0");
    EXPECT_EQ(seen[1].header("User-Agent"), HttpSession::kAgent);
    EXPECT_EQ(seen[1].header("Accept"), "*/*");
    EXPECT_EQ(seen[1].header("Connection"), "Keep-Alive");
    EXPECT_EQ(seen[1].header("Pragma"), "no-cache");
    EXPECT_EQ(seen[1].header("Cache-Control"), "no-cache");

    EXPECT_EQ(seen[2].method, "GET");
    EXPECT_EQ(seen[2].target, "/page300?a=1?42");
}

TEST_F(PageFetchTest, ModeTwoCutsTheFragmentAndKeepsToItsSizeLimits) {
    // The fragment starts at '#', so the "?42" after it is cut as well.
    fetch(kMode2, server_.url("/page300?a=1#top?42"));
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].target, "/page300?a=1");

    // Path and query up to 2047 bytes, user name and password up to 127 each.
    const std::string longPath = "/page300?" + std::string(2047 - 9, 'q');
    EXPECT_EQ(fetch(kMode2, server_.url(longPath)), Text(k300));
    const Text badUrl = failed(FetchFailure::UrlTooLong);
    EXPECT_EQ(fetch(kMode2, server_.url(longPath + "q")), badUrl);
    std::string credentials = server_.url("/page300");
    credentials.insert(7, std::string(127, 'u') + ":" + std::string(127, 'p') + "@");
    EXPECT_EQ(fetch(kMode2, credentials), Text(k300));
    // A 128th character in the user name.
    credentials.insert(7, "u");
    EXPECT_EQ(fetch(kMode2, credentials), badUrl);
    // A 256-byte host name is refused the same way.
    EXPECT_EQ(fetch(kMode2, "http://" + std::string(256, 'h') + "/"), badUrl);
    // Three requests: the fragment case, the 2047-byte path and the 127-byte credentials.
    EXPECT_EQ(server_.requests().size(), 3u) << "a URL that does not fit is never requested";
}

TEST_F(PageFetchTest, RedirectsLeadToWebPagesOnly) {
    // Named by process id, so runs in parallel do not share the file.
    const std::filesystem::path secret =
        std::filesystem::temp_directory_path() / ("fetch_secret_" + std::to_string(::getpid()));
    std::ofstream(secret) << "local secret";
    TestHttpServer redirector([&](const Request& request, Exchange& exchange) {
        exchange.send(
            TestHttpServer::response(302, "", "Location: file://" + secret.string() + "\r\n"));
    });
    for (Mode mode : {kMode1, kMode2, kMode3}) {
        // findText gives -1 when "secret" is absent. Since the file's path contains "secret" as
        // well, neither the file's text nor its name may appear, whether the mode fails or yields
        // a body.
        EXPECT_EQ(findText(fetch(mode, redirector.url("/")), "secret"), -1) << "mode " << mode;
    }
    std::filesystem::remove(secret);
}

TEST_F(PageFetchTest, ProxyFromTheEnvironmentExceptInModeOne) {
    TestHttpServer proxy([](const Request& request, Exchange& exchange) {
        exchange.send(TestHttpServer::response(200, "via proxy " + request.target));
    });
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    const std::string page = server_.url("/page300");
    // Mode 1 ignores http_proxy and reaches the server directly.
    EXPECT_EQ(fetch(kMode1, page), Text(padded(k300)));
    // The proxy receives the absolute URL as its target and echoes it back.
    EXPECT_EQ(fetch(kMode2, page), Text("via proxy " + page));
    EXPECT_EQ(fetch(kMode3, page), Text("via proxy " + page));
    ::unsetenv("http_proxy");
}

TEST_F(PageFetchTest, AStalledTransferFailsLikeABrokenOne) {
    TransferControl control;
    // One second without a new byte ends the transfer.
    control.stallTimeoutSeconds = 1;
    for (Mode mode : {kMode1, kMode2}) {
        const PageResult r = result(mode, server_.url("/stall"), control);
        // Modes 1 and 2 keep the 100 bytes and report the timeout in incomplete, not in failure.
        EXPECT_EQ(r.bytes, mode == kMode1 ? padded(k5000.substr(0, 100)) : k5000.substr(0, 100));
        EXPECT_EQ(r.incomplete, FetchFailure::Timeout) << "mode " << mode;
        EXPECT_EQ(r.received, 100) << "mode " << mode;
    }
    // Mode 3 gives no page and a Timeout failure, yet still counts the 100 bytes.
    const PageResult r = result(kMode3, server_.url("/stall"), control);
    EXPECT_EQ(r.failure, FetchFailure::Timeout);
    EXPECT_EQ(r.received, 100);
}

TEST_F(PageFetchTest, ABrokenTransferKeepsWhatArrivedAndSaysSo) {
    const struct {
        const char* path;
        std::size_t arrived;
    } cases[] = {
        {"/drop", 600},       // a body shorter than its Content-Length
        {"/reset", 600},      // a connection reset
        {"/badchunks", 700},  // a chunk size that is no number
    };
    // For each break, modes 1 and 2 return ok with what arrived, marked Broken, while mode 3 fails
    // with Broken. All three count the same number of bytes.
    for (const auto& c : cases) {
        const std::string part = k5000.substr(0, c.arrived);
        const auto n = static_cast<std::int64_t>(c.arrived);
        const PageResult mode1 = result(kMode1, server_.url(c.path));
        EXPECT_TRUE(mode1.ok()) << c.path;
        EXPECT_EQ(mode1.bytes, padded(part)) << c.path;
        EXPECT_EQ(mode1.incomplete, FetchFailure::Broken) << c.path;
        EXPECT_EQ(mode1.received, n) << c.path;
        const PageResult mode2 = result(kMode2, server_.url(c.path));
        EXPECT_TRUE(mode2.ok()) << c.path;
        EXPECT_EQ(mode2.bytes, part) << c.path;
        EXPECT_EQ(mode2.incomplete, FetchFailure::Broken) << c.path;
        EXPECT_EQ(mode2.received, n) << c.path;
        const PageResult mode3 = result(kMode3, server_.url(c.path));
        EXPECT_EQ(mode3.failure, FetchFailure::Broken) << c.path;
        EXPECT_EQ(mode3.received, n) << c.path;
    }
    // A whole page, and mode 1's first 1000 bytes of a longer one, are no part.
    for (const char* path : {"/page300", "/page5000", "/chunked"}) {
        // A page that ends normally reports None, including mode 1's 1000 of 5000 bytes, where it
        // stops by choice.
        EXPECT_EQ(result(kMode1, server_.url(path)).incomplete, FetchFailure::None) << path;
        EXPECT_EQ(result(kMode2, server_.url(path)).incomplete, FetchFailure::None) << path;
    }
}

TEST_F(PageFetchTest, ModeThreeTellsACompressedStreamCutShort) {
    const struct {
        const char* path;
        FetchFailure failure;
        std::size_t received;
    } cases[] = {
        {"/gzipCut", FetchFailure::Broken, kBigGzip.size() / 2},
        {"/gzipCutClose", FetchFailure::Broken, kBigGzip.size() / 2},
        {"/deflateCut", FetchFailure::Broken, kBigZlib.size() / 2},
        {"/gzipBad", FetchFailure::Corrupt, 15},
        {"/deflate", FetchFailure::None, kBigZlib.size()},
        {"/rawDeflate", FetchFailure::None, kBigRawDeflate.size()},
    };
    // received counts the compressed bytes off the wire, so the cut cases expect half the stream's
    // size, not half of kBig. A failure leaves bytes empty.
    for (const auto& c : cases) {
        const PageResult r = result(kMode3, server_.url(c.path));
        EXPECT_EQ(r.failure, c.failure) << c.path;
        EXPECT_EQ(r.received, static_cast<std::int64_t>(c.received)) << c.path;
        EXPECT_EQ(r.bytes, c.failure == FetchFailure::None ? kBig : "") << c.path;
    }
}

TEST_F(PageFetchTest, AHeaderLineOverItsLimitIsTooLarge) {
    for (Mode mode : {kMode1, kMode2, kMode3}) {
        // Mode 1 too, which otherwise keeps partial pages, fails on the header before any body.
        EXPECT_EQ(result(mode, server_.url("/bigheader")).failure, FetchFailure::HeadersTooLarge)
            << "mode " << mode;
    }
}

TEST_F(PageFetchTest, ABodyOverTheLimitIsStopped) {
    TransferControl control;
    // 1 << 20 is 1,048,576 bytes.
    control.maxBodyBytes = 1 << 20;
    for (Mode mode : {kMode2, kMode3}) {
        for (const char* path : {"/endless", "/twoMegabytes"}) {
            // Exceeding the limit ends the transfer and keeps no partial body, unlike a break.
            const PageResult r = result(mode, server_.url(path), control);
            EXPECT_EQ(r.failure, FetchFailure::TooLarge) << "mode " << mode << " " << path;
            EXPECT_TRUE(r.bytes.empty());
        }
    }
    // Mode 1 keeps its 1000 bytes of an endless page; progress counts only those.
    std::atomic<std::int64_t> received{0};
    // received counts only the 1000 bytes mode 1 keeps, though the server keeps sending.
    control.received = &received;
    EXPECT_EQ(fetch(kMode1, server_.url("/endless"), control), Text(std::string(1000, 'e')));
    EXPECT_EQ(received.load(), 1000);
    // A page of exactly the limit is kept.
    control.maxBodyBytes = static_cast<std::int64_t>(kBig.size());
    EXPECT_EQ(fetch(kMode2, server_.url("/big"), control), Text(kBig));
    EXPECT_EQ(fetch(kMode3, server_.url("/big"), control), Text(kBig));
}

TEST_F(PageFetchTest, ModeThreeAsksForCompressionAndDecodesIt) {
    // Decoding kGzipped must give kGunzipped with its UTF-8 bytes unchanged.
    EXPECT_EQ(fetch(kMode3, server_.url("/gzip")), Text(kGunzipped));
    ASSERT_EQ(server_.requests().size(), 1u);
    const Request seen = server_.requests()[0];
    // Mode 3 sends the browser agent and asks for both encodings it decodes.
    EXPECT_EQ(seen.header("User-Agent"), kBrowserAgent);
    EXPECT_EQ(seen.header("Accept-Encoding"), "gzip, deflate");
    // Mode 2 asks for no compression and gets none.
    EXPECT_EQ(fetch(kMode2, server_.url("/gzip")), Text("plain"));
}

TEST_F(PageFetchTest, AStopRequestEndsTheTransferAndProgressIsCounted) {
    for (Mode mode : {kMode1, kMode2, kMode3}) {
        std::stop_source stop;
        std::atomic<std::int64_t> received{0};
        // Aggregate order: the stop token first, then the progress counter.
        TransferControl control{stop.get_token(), &received};
        auto done = std::async(std::launch::async,
                               [&] { return fetch(mode, server_.url("/stall"), control); });
        // /stall sends 100 body bytes. Waiting for all of them means the stop arrives while the
        // transfer is blocked on the held connection.
        while (received.load() < 100) {
            std::this_thread::yield();
        }
        stop.request_stop();
        done.get();  // returns although the server never finishes the page
        // The stop adds nothing, and no mode counts more than arrived.
        EXPECT_EQ(received.load(), 100) << "mode " << mode;
    }
}

TEST_F(PageFetchTest, CertificatesAreVerified) {
    TestHttpServer tls(
        [](const Request&, Exchange& exchange) {
            exchange.send(TestHttpServer::response(200, "secure page"));
        },
        kSelfSignedCertificate, kSelfSignedKey);
    const std::string url = tls.url("/");

    // The server works for a client that does not check.
    std::string body;
    // A separate libcurl client with peer verification off shows that the server and its
    // certificate work in themselves.
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    // The unary + turns the captureless lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. Returning s * n tells libcurl that every byte was taken.
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(p, s * n);
            return s * n;
        });
    ASSERT_EQ(curl_easy_perform(easy), CURLE_OK);
    curl_easy_cleanup(easy);
    ASSERT_EQ(body, "secure page");

    // Against the same self-signed certificate, every mode refuses with Certificate.
    for (Mode mode : {kMode1, kMode2, kMode3}) {
        EXPECT_EQ(fetch(mode, url), failed(FetchFailure::Certificate)) << "mode " << mode;
    }
}

}  // namespace
