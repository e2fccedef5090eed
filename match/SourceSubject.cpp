/*
 * Converts the editor text lazily and exactly once.
 */
#include "SourceSubject.h"

#include "CodePage.h"

std::shared_ptr<const std::u16string> SourceSubject::subject() {
    // call_once makes concurrent callers block until the one conversion is done.
    std::call_once(converted_, [this] {
        subject_ = std::make_shared<const std::u16string>(utf16ThroughCodePage(
            std::u16string_view(reinterpret_cast<const char16_t*>(editorText_.utf16()),
                                static_cast<std::size_t>(editorText_.size())),
            true));
        // The editor's copy is dropped once converted.
        editorText_ = QString();
    });
    return subject_;
}
