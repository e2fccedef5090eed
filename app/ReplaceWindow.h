#pragma once

#include <memory>

#include <QWidget>

class EditorControl;
class PreviewHighlight;
class QLabel;
class QPushButton;
class ReplaceRunner;
class ReplaceWindowView;
class UserDialogs;
struct MainControls;

// The window "替换" that 工具 → 替换… opens beside the main window (not modal): an editor for the
// replacement, the number of replacements, a read-only preview of the whole source text after
// replacement with the inserted parts highlighted and marked in its scroll bar, and the buttons
// 应用到源文本 and 复制结果. While it is shown, every change of the pattern, the options, the
// source text or the replacement starts a new preview run, which supersedes the one under way;
// hiding it stops the run. Controls keep their captions as objectName: 替换文本, 替换数量,
// 替换预览, 应用到源文本, 复制结果.
//
// User-interface thread only. main and dialogs must outlive it.
class ReplaceWindow : public QWidget {
    Q_OBJECT

public:
    ReplaceWindow(const MainControls& main, UserDialogs& dialogs, QWidget* parent);
    ~ReplaceWindow() override;

    ReplaceRunner& runner() const { return *runner_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void inputsChanged();

    EditorControl* replacement_;
    QLabel* count_;
    EditorControl* preview_;
    QPushButton* apply_;
    QPushButton* copy_;
    std::unique_ptr<ReplaceWindowView> view_;
    std::unique_ptr<ReplaceRunner> runner_;  // goes before view_
};
