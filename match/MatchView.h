#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "MessageIcon.h"

class MatchCollection;

// What a match run needs of the window. Every member is called on the user-interface thread only.
class MatchView {
public:
    struct Inputs {
        QString pattern;  // the pattern editor's text, line breaks as LF
        bool caseSensitive = true;
        bool replaceQuotes = true;
    };

    virtual ~MatchView() = default;

    virtual QString patternText() const = 0;
    virtual Inputs readInputs() const = 0;
    // The source editor's text, line breaks as LF.
    virtual QString sourceText() const = 0;

    // Modal for the user-interface thread: returns when the user has dismissed the box.
    virtual void showMessage(const QString& text, MessageIcon icon) = 0;
    // Returns at once; closed runs on the user-interface thread when the box is gone. The result
    // closes the box while it is open and does nothing afterwards.
    virtual std::function<void()> showMessageModeless(const QString& text, MessageIcon icon,
                                                      const QString& detail,
                                                      std::function<void()> closed) = 0;

    // Deletes every row and every column after the two fixed ones.
    virtual void clearResults() = 0;
    // Shows page and gives the keyboard focus to its main control.
    virtual void setCurrentPage(int page) = 0;
    // Shows the busy pointer over the window's client area, or the usual pointers again.
    virtual void setBusy(bool busy) = 0;
    // Puts text into the status bar, where it stays until the next call.
    virtual void showStatus(const QString& text) = 0;
    virtual void appendResultColumn(const QString& title, int width) = 0;
    // Shows the first rowCount matches of matches as rows (rowCount only grows within one run).
    virtual void showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                                int rowCount) = 0;
};
