#pragma once

#include <functional>
#include <vector>

#include <QString>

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
};
