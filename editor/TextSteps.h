#pragma once

#include <utility>

class TextDocument;

// Grapheme boundaries and words of a document, for cutting long lines into pieces and for a
// double click (the caret's own steps are GraphemeSteps'). Each reads a bounded window of text
// around the position (a few hundred units, never a whole line) and runs QTextBoundaryFinder over
// it, from a point where a grapheme surely begins (after a line break, or between two characters
// that always part), so that a long line costs no more than a short one. A grapheme longer than the
// window (a run of hundreds of combining marks) is stepped through in window-sized parts.
class TextSteps {
public:
    // The next and the previous grapheme boundary after/before position; the end and the start
    // of the text at the ends. A line break is a grapheme of its own.
    static int nextGrapheme(const TextDocument& document, int position);
    static int previousGrapheme(const TextDocument& document, int position);
    // Whether a grapheme boundary lies at position (true at both ends of the text).
    static bool isGraphemeBoundary(const TextDocument& document, int position);
    // position, or the grapheme boundary before it when it lies inside a grapheme.
    static int graphemeStartAtOrBefore(const TextDocument& document, int position);

    // The word (or the run of other characters) at position, as a double click selects it.
    static std::pair<int, int> wordAt(const TextDocument& document, int position);
};
