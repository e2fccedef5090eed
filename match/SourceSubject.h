#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <QString>

// The source editor's text as the regex class searches it: every unit kept or turned into '?' as
// the code page has it, line breaks as CR LF (utf16ThroughCodePage). Made once, by the first run
// that needs it, and shared by every later run over the same editor text.
//
// Made on the user-interface thread from the editor's text; subject() may be called from any
// thread.
class SourceSubject {
public:
    // editorText: the editor's text, line breaks as LF.
    explicit SourceSubject(QString editorText) : editorText_(std::move(editorText)) {}

    // The converted text, never null. The first call converts (one pass over the text) and lets go
    // of the editor's text; calls made meanwhile wait for it and share the result.
    std::shared_ptr<const std::u16string> subject();

private:
    std::once_flag converted_;
    QString editorText_;                             // until converted
    std::shared_ptr<const std::u16string> subject_;  // once converted
};
