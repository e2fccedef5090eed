/*
 * Builds, each at most once, the subject converted through the code page and the position map from
 * the held editor text; call_once makes concurrent first callers wait and later ones reuse the
 * result.
 */
#include "ReplaceSource.h"

#include <string_view>

#include "CodePage.h"

namespace {

std::u16string_view view(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

std::shared_ptr<const std::u16string> ReplaceSource::subject() {
    std::call_once(converted_, [this] {
        subject_ =
            std::make_shared<const std::u16string>(utf16ThroughCodePage(view(editorText_), true));
    });
    return subject_;
}

const SubjectPositions& ReplaceSource::positions() {
    std::call_once(mapped_, [this] {
        positions_ = SubjectPositions(view(editorText_), SubjectPositions::Source::EditorText);
    });
    return positions_;
}
