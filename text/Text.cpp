/*
 * Builds Text values that stop at the first zero byte, and prints Text and Bytes with every
 * non-printable byte escaped.
 */
#include "Text.h"

Text::Text(const char* zeroTerminated) {
    // A null pointer leaves the text empty.
    if (zeroTerminated != nullptr) {
        bytes_.assign(zeroTerminated);
    }
}

// With no zero byte, find gives npos and substr keeps the whole view.
Text::Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}

Text::Text(std::string&& bytes) : bytes_(std::move(bytes)) {
    if (const auto zero = bytes_.find('\0'); zero != std::string::npos) {
        bytes_.resize(zero);
    }
}

namespace {

void printEscaped(std::ostream& os, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            os << c;
        } else {
            // High nibble first: byte 0x0A prints as \x0A.
            os << "\\x" << kHex[b >> 4] << kHex[b & 0xF];
        }
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Text& text) {
    printEscaped(os, text.view());
    return os;
}

std::ostream& operator<<(std::ostream& os, const Bytes& bytes) {
    printEscaped(os, bytes.view());
    return os;
}
