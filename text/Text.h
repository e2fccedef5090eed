#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// A byte string in code page 936. It never holds a zero byte: every constructor copies only the
// bytes before the first zero byte it is given. The empty text also stands for an absent text.
class Text {
public:
    Text() = default;
    Text(const char* zeroTerminated);
    explicit Text(std::string_view bytes);
    // Takes over the buffer instead of copying it; still cut at the first zero byte.
    explicit Text(std::string&& bytes);

    const std::string& bytes() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    const char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // 0-based byte access as an unsigned value. REQUIRES: i < size().
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    friend bool operator==(const Text&, const Text&) = default;

private:
    std::string bytes_;
};

// A byte buffer with an explicit length; it may hold zero bytes.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    explicit Bytes(std::string&& bytes) : bytes_(std::move(bytes)) {}

    const std::string& bytes() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    friend bool operator==(const Bytes&, const Bytes&) = default;

private:
    std::string bytes_;
};

// Prints printable ASCII as is and every other byte as \xHH (for test failure messages).
std::ostream& operator<<(std::ostream& os, const Text& text);
std::ostream& operator<<(std::ostream& os, const Bytes& bytes);
