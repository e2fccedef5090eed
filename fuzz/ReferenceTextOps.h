#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The text operations written again, plainly, from their definitions: 1-based positions walked one
// at a time in 64-bit integers (so no argument can overflow them), no shortcuts, speed no concern.
// The fuzz targets compare the real operations with these. Texts and buffers are std::string; a
// text never holds a zero byte (the caller makes sure).
namespace reference {

int compareText(const std::string& a, const std::string& b);
std::string leftText(const std::string& text, std::int64_t n);
std::string midText(const std::string& text, std::int64_t start, std::int64_t n);
int byteCode(const std::string& text, std::optional<std::int64_t> position);

// start omitted is the same as 1 for the forward find.
std::int64_t findText(const std::string& text, const std::string& needle,
                      std::optional<std::int64_t> start, bool ignoreCase);
std::int64_t findTextBackward(const std::string& text, const std::string& needle,
                              std::optional<std::int64_t> start, bool ignoreCase);

std::string replaceText(const std::string& text, const std::string& old,
                        const std::string& replacement, std::optional<std::int64_t> start,
                        std::optional<std::int64_t> count, bool caseSensitive);

int textToInt(const std::string& text);
std::string intToText(int value);

std::string bytesLeft(const std::string& bytes, std::int64_t n);
std::string bytesMid(const std::string& bytes, std::int64_t start, std::int64_t n);
// The bytes before the first zero byte.
std::string bytesToText(const std::string& bytes);

}  // namespace reference
