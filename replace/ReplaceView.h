#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "Replacement.h"

// A finished preview: the source text with every match replaced.
struct ReplacePreview {
    Replacement replacement;  // status Done
    // When replacement's text holds no CR and no U+2029: true, and the positions of its LFs,
    // ascending, found on the worker so that the window only swaps the text in.
    bool prepared = false;
    std::vector<int> lineBreaks;
    // The source editor's content revision that the run read.
    std::uint64_t sourceRevision = 0;
    // From the start of the run to the hand-over.
    std::chrono::milliseconds elapsed{0};
};

// What a replace run needs of its window. Every member is called on the user-interface thread
// only.
class ReplaceView {
public:
    struct Inputs {
        QString pattern;  // the pattern editor's text, line breaks as LF
        bool caseSensitive = true;
        bool replaceQuotes = true;
        QString replacement;  // line breaks as LF
        QString source;       // the source editor's text, line breaks as LF
        std::uint64_t sourceRevision = 0;
    };

    virtual ~ReplaceView() = default;

    virtual Inputs readInputs() const = 0;
    // The pattern editor's text alone, for the check that it is not empty.
    virtual QString patternText() const = 0;
    // Shows preview. Returns what the view let go of (the preview it showed before, or null), so
    // that the caller frees it where it costs nothing: a preview can hold hundreds of megabytes.
    virtual std::shared_ptr<const ReplacePreview> showPreview(
        std::shared_ptr<const ReplacePreview> preview) = 0;
    // Why there is no preview: text on one line, detail (possibly empty) as the match run's
    // message gives it.
    virtual void showFailure(const QString& text, const QString& detail) = 0;
};
