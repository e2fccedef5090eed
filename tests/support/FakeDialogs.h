#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "UserDialogs.h"

// Answers every dialog at once (or, with holdModeless, keeps modeless boxes open until dismissed)
// and records what was shown and copied.
class FakeDialogs : public UserDialogs {
public:
    struct Shown {
        QString text;
        MessageIcon icon;
        QString detail;
        bool modeless;
    };

    void message(const QString& text, MessageIcon icon) override {
        shown.push_back({text, icon, QString(), false});
    }

    void messageModeless(const QString& text, MessageIcon icon, const QString& detail,
                         std::function<void()> closed) override {
        shown.push_back({text, icon, detail, true});
        if (holdModeless) {
            open.push_back(std::move(closed));
        } else {
            closed();
        }
    }

    void setClipboardText(const QString& text) override {
        clipboard = text;
        ++clipboardWrites;
    }

    // Records the box and gives inputAnswer.
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial) override {
        inputs.push_back({title, prompt, initial});
        return inputAnswer;
    }

    // Records the box and gives yesNoAnswer.
    bool askYesNo(const QString& title, const QString& text) override {
        questions.push_back({title, text});
        return yesNoAnswer;
    }

    void dismissAll() {
        auto boxes = std::move(open);
        open.clear();
        for (auto& closed : boxes) {
            closed();
        }
    }

    std::vector<Shown> shown;
    QString clipboard;
    int clipboardWrites = 0;
    bool holdModeless = false;
    std::vector<std::function<void()>> open;
    std::vector<QStringList> inputs;     // title, prompt, initial text of each input box
    std::optional<QString> inputAnswer;  // nullopt: Cancel
    std::vector<QStringList> questions;  // title, text of each Yes/No box
    bool yesNoAnswer = true;
};
