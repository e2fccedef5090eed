#pragma once

#include <memory>

#include "SpanHighlight.h"

struct ReplacePreview;

// The inserted parts of a replace preview shown in the editor that holds its text (see
// SpanHighlight). The editor's text is the preview's and is not edited while shown.
class PreviewHighlight : public SpanHighlight {
    Q_OBJECT

public:
    explicit PreviewHighlight(TextEditor& editor);

    // Shows preview's inserted parts from now on; null for none.
    void setPreview(std::shared_ptr<const ReplacePreview> preview);

protected:
    bool hasSpans() const override;
    int spanCount() const override;
    std::optional<Range> span(int i) const override;
    int firstEndingAfter(int position) const override;
    int firstStartingFrom(int position) const override;

private:
    std::shared_ptr<const ReplacePreview> preview_;
};
