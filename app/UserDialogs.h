#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "MessageIcon.h"

// Message boxes, input boxes and the clipboard, behind one seam so that tests can answer a dialog
// without a person. Every member is called on the user-interface thread. The boxes show their
// texts as plain text (texts from the user or a web page are data, not markup), each CR LF, lone
// CR or lone LF as one line break.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A box with the caption "信息：" and an OK button, modal for the user-interface thread:
    // returns when it has been dismissed.
    virtual void message(const QString& text, MessageIcon icon) = 0;

    // The same box, but blocking nobody: returns at once; closed runs when the box is gone
    // (dismissed, closed through the result, or destroyed with the window). Calling the result
    // closes the box while it is open and does nothing afterwards.
    virtual std::function<void()> messageModeless(const QString& text, MessageIcon icon,
                                                  const QString& detail,
                                                  std::function<void()> closed) = 0;

    // A modal single-line input box: title, prompt, initial text (all of it selected), OK and
    // Cancel. The entered text on OK; nullopt on Cancel or when the box is closed.
    virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                             const QString& initial) = 0;
    // A modal box with Yes and No and no icon, modal for every window of the program. True for Yes,
    // false for No, nullopt when it was closed without an answer (Escape, the close box).
    virtual std::optional<bool> askYesNo(const QString& title, const QString& text) = 0;

    // A modal dialog that asks where to save a file: title, the file name it proposes, and name
    // filters such as "CSV 文件，UTF-8 (*.csv)", the first one chosen. It asks before an existing
    // file is replaced. The chosen path with the index of the filter chosen; nullopt on Cancel.
    struct SaveChoice {
        QString path;
        int filter = 0;
    };
    virtual std::optional<SaveChoice> saveFile(const QString& title, const QString& name,
                                               const QStringList& filters) = 0;

    // Empties the clipboard and leaves text on it as plain text.
    virtual void setClipboardText(const QString& text) = 0;
};

// The real dialogs. Modeless boxes are owned by owner (so they go with the main window) but are
// not modal for it.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const QString& text, MessageIcon icon) override;
    std::function<void()> messageModeless(const QString& text, MessageIcon icon,
                                          const QString& detail,
                                          std::function<void()> closed) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial) override;
    std::optional<bool> askYesNo(const QString& title, const QString& text) override;
    std::optional<SaveChoice> saveFile(const QString& title, const QString& name,
                                       const QStringList& filters) override;
    void setClipboardText(const QString& text) override;

private:
    QPointer<QWidget> owner_;
};
