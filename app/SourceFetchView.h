#pragma once

#include <QPointer>

#include "FetchView.h"

class QProgressDialog;
class QRadioButton;
class QWidget;
class EditorControl;
class UserDialogs;

// The main window's side of the web source fetch: the mode radio buttons, the source editor, the
// two questions through the dialog seam, and the progress box. User-interface thread only.
class SourceFetchView : public FetchView {
public:
    struct Controls {
        QRadioButton* mode1;
        QRadioButton* mode2;
        QRadioButton* mode3;
        EditorControl* source;
    };

    // window owns the controls and the progress box; dialogs must outlive this view.
    SourceFetchView(QWidget* window, Controls controls, UserDialogs& dialogs);
    ~SourceFetchView() override;

    std::optional<Text> inputText(const QString& title, const QString& prompt,
                                  const Text& initial) override;
    std::optional<bool> askYesNo(const QString& title, const QString& text) override;
    void showError(const QString& text) override;
    FetchMode selectedMode() const override;
    bool replaceSourceText(const QString& text) override;
    void showProgress(std::function<void()> cancelled) override;
    void setProgress(std::int64_t bytesReceived) override;
    void closeProgress() override;

private:
    QWidget* window_;
    Controls controls_;
    UserDialogs& dialogs_;
    QPointer<QProgressDialog> progress_;
};
