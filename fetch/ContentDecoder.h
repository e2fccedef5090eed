#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CurlTransfer.h"

// Undoes the Content-Encoding of a response body, gzip or deflate (zlib-wrapped or raw), as the
// pieces arrive, and tells whether the compressed stream was complete: a stream cut short (a
// connection closed early, a Content-Length that ends inside it) leaves complete() false. A body
// without one of these encodings passes through unchanged and counts as complete. Any thread; one
// body per decoder.
class ContentDecoder {
public:
    // encoding: the response's Content-Encoding header ("gzip", "x-gzip", "deflate", any case);
    // anything else passes through.
    explicit ContentDecoder(std::string_view encoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes piece and hands the result to out in pieces; false when the data is not a valid
    // stream, when out returns false, or when memory runs out (std::bad_alloc from out goes
    // through). Bytes after the end of the stream are ignored.
    bool decode(std::string_view piece, const BodySink& out);

    // True when the stream has ended (always for a body passed through).
    bool complete() const;

    // True when the data was not a valid stream.
    bool corrupt() const { return corrupt_; }

private:
    struct Stream;
    bool start(std::string_view piece);

    std::unique_ptr<Stream> stream_;  // null: passed through
    bool deflate_ = false;
    bool rawTried_ = false;
    bool ended_ = false;
    bool corrupt_ = false;
    std::string head_;  // the first bytes of a deflate body, kept until its form is known
};

// The Content-Encoding of the last response that easy received; empty when there is none.
std::string contentEncoding(CURL* easy);
