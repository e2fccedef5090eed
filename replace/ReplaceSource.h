#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <QString>

#include "EditorPositions.h"

// The source editor's text at one content revision, with what replace runs make of it: the
// subject the regex class searches (utf16ThroughCodePage with CR LF line breaks) and the map from
// that subject back to the editor's positions. Each is made once, by the first run that needs it,
// and shared by the later runs over the same text.
//
// Made on the user-interface thread; the members may be called from any thread.
class ReplaceSource {
public:
    // editorText: the editor's text, line breaks as LF.
    explicit ReplaceSource(QString editorText) : editorText_(std::move(editorText)) {}

    const QString& editorText() const { return editorText_; }
    // Never null. The first call converts (one pass over the text); calls made meanwhile wait.
    std::shared_ptr<const std::u16string> subject();
    // The first call builds it (one pass over the text); calls made meanwhile wait.
    const SubjectPositions& positions();

private:
    const QString editorText_;
    std::once_flag converted_;
    std::shared_ptr<const std::u16string> subject_;  // once converted
    std::once_flag mapped_;
    SubjectPositions positions_;  // once mapped
};
