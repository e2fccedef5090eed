/*
 * Feeds SpanHighlight the inserted parts of a replace preview, read from replacement.inserted as
 * flat start and end pairs. setPreview swaps the preview in and calls spansChanged.
 */
#include "PreviewHighlight.h"

#include <algorithm>

#include "ReplaceView.h"

PreviewHighlight::PreviewHighlight(TextEditor& editor) : SpanHighlight(editor) {}

void PreviewHighlight::setPreview(std::shared_ptr<const ReplacePreview> preview) {
    preview_ = std::move(preview);
    spansChanged();
}

bool PreviewHighlight::hasSpans() const {
    return preview_ && preview_->replacement.count() > 0;
}

int PreviewHighlight::spanCount() const {
    return preview_ ? preview_->replacement.count() : 0;
}

std::optional<SpanHighlight::Range> PreviewHighlight::span(int i) const {
    const std::vector<std::uint32_t>& s = preview_->replacement.inserted;
    // Span i is the pair at 2i and 2i+1, doubled in size_t. For i = 3, s[6] = 40 and s[7] = 45
    // give Range{40, 5}.
    const auto at = 2 * static_cast<std::size_t>(i);
    return Range{static_cast<int>(s[at]), static_cast<int>(s[at + 1] - s[at])};
}

int PreviewHighlight::firstEndingAfter(int position) const {
    const std::vector<std::uint32_t>& s = preview_->replacement.inserted;
    return firstSpanWhere([&](int i) {
        // Comparing in 64 bits keeps unsigned ends correct against any int position, negative ones
        // included.
        return static_cast<std::int64_t>(s[2 * static_cast<std::size_t>(i) + 1]) > position;
    });
}

int PreviewHighlight::firstStartingFrom(int position) const {
    const std::vector<std::uint32_t>& s = preview_->replacement.inserted;
    return firstSpanWhere([&](int i) {
        return static_cast<std::int64_t>(s[2 * static_cast<std::size_t>(i)]) >= position;
    });
}
