/*
 * Builds the subject and the position map lazily, each under its own once_flag, so concurrent
 * first callers wait and later calls return the stored result.
 */
#include "SourceSubject.h"

#include "CodePage.h"
#include "TextQt.h"

std::shared_ptr<const std::u16string> SourceSubject::subject() {
    std::call_once(converted_, [this] {
        subject_ = std::make_shared<const std::u16string>(
            utf16ThroughCodePage(utf16View(editorText_), true));
        // Dropping the editor's text here is why positions() needs EditorTextToo.
        if (keep_ == Keep::SubjectOnly) {
            editorText_ = QString();
        }
    });
    return subject_;
}

const SubjectPositions& SourceSubject::positions() {
    std::call_once(mapped_, [this] {
        positions_ = SubjectPositions(utf16View(editorText_), SubjectPositions::Source::EditorText);
    });
    return positions_;
}
