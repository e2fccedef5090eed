#pragma once

#include <deque>
#include <functional>
#include <map>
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

    // An input box (title, prompt, initial text), a Yes/No box (title, text, empty) or a save
    // dialog (title, proposed name, the filters one per line).
    struct Asked {
        QString title;
        QString prompt;
        QString initial;
    };

    void message(const QString& text, MessageIcon icon) override {
        shown.push_back({text, icon, QString(), false});
    }

    std::function<void()> messageModeless(const QString& text, MessageIcon icon,
                                          const QString& detail,
                                          std::function<void()> closed) override {
        shown.push_back({text, icon, detail, true});
        if (!holdModeless) {
            closed();
            return [] {};
        }
        const int id = nextBox_++;
        open.emplace(id, std::move(closed));
        return [this, id] {
            if (const auto box = open.find(id); box != open.end()) {
                const auto boxClosed = std::move(box->second);
                open.erase(box);
                ++closedByProgram;
                boxClosed();
            }
        };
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

    std::optional<SaveChoice> saveFile(const QString& title, const QString& name,
                                       const QStringList& filters) override {
        asked.push_back({title, name, filters.join(u'\n')});
        if (saveAnswers.empty()) {
            return std::nullopt;
        }
        const std::optional<SaveChoice> answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    void setClipboardText(const QString& text) override {
        clipboard = text;
        ++clipboardWrites;
    }

    void dismissAll() {
        auto boxes = std::move(open);
        open.clear();
        for (auto& [id, closed] : boxes) {
            closed();
        }
    }

    std::vector<Shown> shown;
    std::vector<Asked> asked;
    std::deque<std::optional<QString>> inputAnswers;    // nullopt: Cancel
    std::deque<std::optional<bool>> yesNoAnswers;       // nullopt: closed without an answer
    std::deque<std::optional<SaveChoice>> saveAnswers;  // nullopt: Cancel
    QString clipboard;
    int clipboardWrites = 0;
    bool holdModeless = false;
    std::map<int, std::function<void()>> open;  // held boxes, in the order shown
    int closedByProgram = 0;  // held boxes closed through messageModeless's result

private:
    int nextBox_ = 0;
};
