#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <QString>

#include "EditorPositions.h"

// The source editor's text at one content revision, with what runs make of it: the subject the
// regex class searches (every unit kept or turned into '?' as the code page has it, line breaks as
// CR LF: utf16ThroughCodePage) and the map from that subject back to the editor's positions. Each
// is made once, by the first run that needs it, and shared by the later runs over the same text.
//
// Made on the user-interface thread; the members may be called from any thread.
class SourceSubject {
public:
    // What the runs over this text need besides the subject.
    enum class Keep {
        SubjectOnly,   // the first subject() lets go of the editor's text
        EditorTextToo  // editorText() and positions() stay available
    };

    // editorText: the editor's text, line breaks as LF.
    explicit SourceSubject(QString editorText, Keep keep = Keep::EditorTextToo)
        : editorText_(std::move(editorText)), keep_(keep) {}

    // REQUIRES: Keep::EditorTextToo.
    const QString& editorText() const { return editorText_; }
    // Never null. The first call converts (one pass over the text); calls made meanwhile wait.
    std::shared_ptr<const std::u16string> subject();
    // The first call builds it (one pass over the text); calls made meanwhile wait.
    // REQUIRES: Keep::EditorTextToo.
    const SubjectPositions& positions();

private:
    QString editorText_;  // until converted, with Keep::SubjectOnly
    const Keep keep_;
    std::once_flag converted_;
    std::shared_ptr<const std::u16string> subject_;  // once converted
    std::once_flag mapped_;
    SubjectPositions positions_;  // once mapped
};
