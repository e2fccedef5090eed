#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "UserDialogs.h"

// Answers every dialog at once (or, with holdModeless, keeps modeless boxes open until dismissed)
// and records what was shown, asked and copied. Input and Yes/No boxes take their answers from the
// queues the test fills; an empty queue answers Cancel or No.
class FakeDialogs : public UserDialogs {
public:
    struct Shown {
        QString text;
        MessageIcon icon;
        QString detail;
        bool modeless;
    };

    // An input box (title, prompt, initial text) or a Yes/No box (title, text, empty).
    struct Asked {
        QString title;
        QString prompt;
        QString initial;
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

    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial) override {
        asked.push_back({title, prompt, initial});
        if (inputAnswers.empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }

    std::optional<bool> askYesNo(const QString& title, const QString& text) override {
        asked.push_back({title, text, QString()});
        if (yesNoAnswers.empty()) {
            return false;
        }
        const std::optional<bool> yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }

    void setClipboardText(const QString& text) override {
        clipboard = text;
        ++clipboardWrites;
    }

    void dismissAll() {
        auto boxes = std::move(open);
        open.clear();
        for (auto& closed : boxes) {
            closed();
        }
    }

    std::vector<Shown> shown;
    std::vector<Asked> asked;
    std::deque<std::optional<QString>> inputAnswers;  // nullopt: Cancel
    std::deque<std::optional<bool>> yesNoAnswers;     // nullopt: closed without an answer
    QString clipboard;
    int clipboardWrites = 0;
    bool holdModeless = false;
    std::vector<std::function<void()>> open;
};
