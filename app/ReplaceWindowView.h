#pragma once

#include <memory>

#include "ReplaceView.h"

class EditorControl;
class PreviewHighlight;
class QLabel;
class QPushButton;
class UserDialogs;
struct MainControls;

// The replace preview's view of the main window and of the replace window: the inputs come from
// the pattern editor, the options and the source editor of the one and the replacement editor of
// the other; the preview goes to the replace window. Also carries out its two buttons.
// User-interface thread only; every control and dialogs must outlive it.
class ReplaceWindowView : public ReplaceView {
public:
    struct Controls {
        EditorControl* replacement;   // the replacement text
        QLabel* count;                // the number of replacements, or why there are none
        EditorControl* preview;       // read-only
        PreviewHighlight* highlight;  // of preview
        QPushButton* apply;           // 应用到源文本
        QPushButton* copy;            // 复制结果
    };

    ReplaceWindowView(const MainControls& main, const Controls& controls, UserDialogs& dialogs);

    Inputs readInputs() const override;
    QString patternText() const override;
    std::shared_ptr<const ReplacePreview> showPreview(
        std::shared_ptr<const ReplacePreview> preview) override;
    void showFailure(const QString& text, const QString& detail) override;

    // A run has started: the preview shown no longer follows the inputs until its result comes.
    void runStarted();
    // 应用到源文本: replaces the source text by the preview's as one undoable edit (from the first
    // replacement to the last), the source editor's view and caret staying where they were.
    // Nothing happens unless the preview shown is that of the source text as it stands.
    void applyToSource();
    // 复制结果: puts the preview's text on the clipboard.
    void copyResult();

    const std::shared_ptr<const ReplacePreview>& preview() const { return preview_; }

private:
    bool isCurrent() const;
    void updateButtons();

    const MainControls& main_;
    Controls c_;
    UserDialogs& dialogs_;
    std::shared_ptr<const ReplacePreview> preview_;  // the one shown; null before the first
    bool current_ = false;  // preview_ is the result of the inputs as they stand
};
