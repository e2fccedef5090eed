#pragma once

#include <optional>
#include <vector>

#include <QString>

// One piece of the pattern dialect as the syntax reference lists it. Any thread.
struct SyntaxPiece {
    enum class Action {
        Insert,          // puts open and close into the pattern
        EscapeSelection  // makes the selected part of the pattern a literal
    };
    QString category;
    // Inserted before the selection and after it: a piece with a close wraps the selection, one
    // without replaces it.
    QString open;
    QString close;
    QString explanation;  // in Chinese, one sentence
    QString example;
    Action action = Action::Insert;

    // The token as the list shows it: open, then "…" and close when there is a close.
    QString shown() const;
};

// Every piece, grouped by category in the order the list shows them: characters, classes,
// anchors, groups, look-around, quantifiers (greedy, lazy, possessive), back references, the
// options and flags, and the literal.
const std::vector<SyntaxPiece>& syntaxPieces();

// A pattern after a piece has been applied to it, and the selection to show: [start, start +
// length), length 0 for a caret.
struct PieceResult {
    QString pattern;
    int selectionStart = 0;
    int selectionLength = 0;
};

// Applies piece to pattern with the selection [start, end) (positions in UTF-16 units, clamped
// to the pattern, in either order). Insert: the caret goes between open and close when nothing
// was selected, else after the close. EscapeSelection: the escaped text replaces the selection
// and is selected; nullopt when nothing is selected.
std::optional<PieceResult> applyPiece(const SyntaxPiece& piece, const QString& pattern, int start,
                                      int end);
