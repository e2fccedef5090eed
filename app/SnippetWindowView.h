#pragma once

#include "SnippetView.h"

struct MainControls;

// The snippet handler's view of the main window. User-interface thread only; the controls must
// outlive it.
class SnippetWindowView : public SnippetView {
public:
    explicit SnippetWindowView(const MainControls& controls) : c_(controls) {}

    Text sourceText() const override;
    Text patternText() const override;
    bool caseSensitive() const override;
    void markQuotesInPattern() override;
    void checkReplaceQuotes() override;
    void showCodePage() override;
    void showCode(const Text& code) override;

private:
    const MainControls& c_;
};
