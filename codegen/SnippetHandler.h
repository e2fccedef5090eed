#pragma once

class SnippetView;

// The click handler of "生成代码": writes the snippet for the current pattern and options into
// the code editor. User-interface thread only; the view must outlive the handler.
class SnippetHandler {
public:
    explicit SnippetHandler(SnippetView& view) : view_(view) {}

    void generate();

private:
    SnippetView& view_;
};
