#include "EditorPositions.h"

#include <algorithm>

namespace {

int countPositions(std::string_view bytes) {
    const std::size_t n = bytes.size();
    int count = static_cast<int>(n);
    for (std::size_t i = 0; i + 1 < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 || b == '\r') {
            --count;
            i += 2;
        } else {
            ++i;
        }
    }
    return count;
}

}  // namespace

int charCount(const Text& text) {
    return countPositions(text.view());
}

int charCount(const Bytes& bytes) {
    return countPositions(bytes.view());
}

LineBreakIndex::LineBreakIndex(std::u16string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            crLf_.push_back(static_cast<std::uint32_t>(i));
            ++i;
        }
    }
}

int LineBreakIndex::editorPosition(std::uint32_t utf16Offset) const {
    // Each CR LF that ends before utf16Offset takes two offsets but one position.
    const auto before =
        std::lower_bound(crLf_.begin(), crLf_.end(), utf16Offset,
                         [](std::uint32_t cr, std::uint32_t offset) { return cr + 1 < offset; });
    return static_cast<int>(utf16Offset) - static_cast<int>(before - crLf_.begin());
}
