#pragma once

class BuilderView;

// The click handlers of the page "贪婪模式": "加入", "清空", "复制" and "加入匹配".
// User-interface thread only; the view must outlive the handler.
class BuilderHandler {
public:
    explicit BuilderHandler(BuilderView& view) : view_(view) {}

    void addExpression();
    void clearExpression();
    void copyExpression();
    void addExpressionAndMatch();

private:
    BuilderView& view_;
};
