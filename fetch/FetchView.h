#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "Text.h"

// The longest URL fetched, in bytes of code page 936.
inline constexpr int kMaxUrlBytes = 64 * 1024;

// The radio group "取码模式:".
enum class FetchMode { None, Mode1, Mode2, Mode3 };

// What the web source fetch needs of the window. Every member is called on the user-interface
// thread only.
class FetchView {
public:
    virtual ~FetchView() = default;

    // A modal single-line input box with initial all selected; the entered text on OK, nullopt on
    // Cancel or when the box is closed. A character that code page 936 lacks comes back as its
    // UTF-8 bytes, percent-encoded, as a URL wants it. The box takes at least kMaxUrlBytes + 1
    // characters, so that a longer URL can be told apart.
    virtual std::optional<Text> inputText(const QString& title, const QString& prompt,
                                          const Text& initial) = 0;
    // A modal box with Yes and No and no icon, modal for every window. True for Yes, false for
    // No, nullopt when it was closed without an answer (Escape, the close box).
    virtual std::optional<bool> askYesNo(const QString& title, const QString& text) = 0;
    // A box with the error icon, modal for every window; returns when it has been dismissed.
    virtual void showError(const QString& text) = 0;
    // The same with the warning icon.
    virtual void showWarning(const QString& text) = 0;

    // The first selected of 单选框_模式1, 单选框_模式2 and 单选框_模式3; None when none is.
    virtual FetchMode selectedMode() const = 0;
    // Replaces the whole text of the source editor 超级编辑框2 by text as one undo step, in a time
    // that does not grow with the text's size but for a pass over its line starts. REQUIRES: text
    // holds no CR and no U+2029, and lineBreaks holds the positions of all of its LFs, ascending
    // (a PageText). False, with the editor as it was, when memory ran out.
    virtual bool replaceSourceText(const QString& text, std::vector<int> lineBreaks) = 0;

    // Shows a box, modal for every window, that tells how many bytes have arrived and offers
    // Cancel; returns at once. cancelled runs when the user cancels or closes it, never after
    // closeProgress.
    virtual void showProgress(std::function<void()> cancelled) = 0;
    virtual void setProgress(std::int64_t bytesReceived) = 0;
    // Closes the box of showProgress, if it is open.
    virtual void closeProgress() = 0;
};
