/*
 * Decompresses response bodies piece by piece with zlib, and reads a response's Content-Encoding
 * header through libcurl. The constructor picks the form from the header name, ignoring ASCII case
 * and surrounding blanks, and opens a zlib stream only for gzip and deflate. decode feeds each
 * piece through inflate into a 64 KB buffer and hands every filled part to the sink. A deflate
 * body waits in head_ until two bytes show whether it carries a zlib header, and the stream is
 * reopened raw when it does not. A failed set-up or bad data sets corrupt_, which fails every
 * later call.
 */
#include "ContentDecoder.h"

#include <zlib.h>

#include <array>

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) {
            inflateEnd(&z);
        }
    }
    // windowBits as inflateInit2 takes them.
    bool init(int windowBits) {
        if (open) {
            inflateEnd(&z);
        }
        z = z_stream{};
        open = inflateInit2(&z, windowBits) == Z_OK;
        return open;
    }
};

ContentDecoder::ContentDecoder(std::string_view encoding) {
    const std::string_view name = trimmed(encoding);
    if (sameLetters(name, "gzip") || sameLetters(name, "x-gzip")) {
        stream_ = std::make_unique<Stream>();
        // Adding 32 to the window bits lets inflate detect either a gzip or a zlib header.
        stream_->init(32 + MAX_WBITS);  // gzip, or zlib as some servers send it
    } else if (sameLetters(name, "deflate")) {
        stream_ = std::make_unique<Stream>();
        deflate_ = true;
        stream_->init(MAX_WBITS);
    }
    if (stream_ && !stream_->open) {
        corrupt_ = true;
    }
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::complete() const {
    return !stream_ || ended_;
}

bool ContentDecoder::decode(std::string_view piece, const BodySink& out) {
    if (!stream_) {
        return out(piece);
    }
    if (corrupt_) {
        return false;
    }
    if (ended_ || piece.empty()) {
        return true;
    }
    if (deflate_ && !rawTried_) {
        // "deflate" is meant to be zlib-wrapped, but some servers send the raw stream: the first
        // bytes tell which.
        head_.append(piece);
        if (head_.size() < 2) {
            return true;
        }
        rawTried_ = true;
        const auto first = static_cast<unsigned char>(head_[0]);
        const auto second = static_cast<unsigned char>(head_[1]);
        // A zlib header names method 8 in the low bits of its first byte and makes the two bytes,
        // read big-endian, a multiple of 31: 0x78 0x9C gives 30876, which is 31 times 996.
        const bool wrapped = (first & 0x0F) == 8 && ((first << 8) | second) % 31 == 0;
        if (!wrapped && !stream_->init(-MAX_WBITS)) {
            corrupt_ = true;
            return false;
        }
        const std::string head = std::move(head_);
        head_.clear();
        // The buffered bytes already include this piece, so they are decoded in its place.
        return decode(head, out);
    }
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(piece.size());
    std::array<char, 64 * 1024> buffer;
    while (z.avail_in > 0 && !ended_) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            corrupt_ = true;
            return false;
        }
        const std::size_t produced = buffer.size() - z.avail_out;
        if (produced > 0 && !out(std::string_view(buffer.data(), produced))) {
            return false;
        }
        if (status == Z_STREAM_END) {
            ended_ = true;
        } else if (status == Z_BUF_ERROR && produced == 0) {
            break;  // needs more input
        }
    }
    return true;
}

std::string contentEncoding(CURL* easy) {
    curl_header* header = nullptr;
    if (curl_easy_header(easy, "Content-Encoding", 0, CURLH_HEADER, -1, &header) != CURLHE_OK ||
        header == nullptr || header->value == nullptr) {
        return {};
    }
    return header->value;
}
