#pragma once

class TextDocument;

// Where the caret goes for one step by character or by word, from a position in a
// TextDocument. Each step reads only a bounded window of text around the position (through
// TextDocument::text()), never a whole line, so it costs the same in a line of any length.
//
// Character steps follow grapheme clusters: an emoji sequence joined by U+200D, a flag (two
// regional indicators), a letter with its combining marks, a Hangul syllable built of jamo and a
// surrogate pair are each one step, and an LF is a step of its own. Word steps go to the start
// of the next word (past the spaces after the current one) or back to the start of the word
// before, and stop at every line break.
//
// A cluster or word longer than the window (thousands of combining marks, a run of text without
// any break) is cut at the window's edge, which is never inside a surrogate pair. A run of more
// regional indicators than the window holds may pair its flags from the window's edge.
//
// Every function clamps position to [0, doc.length()] and returns a position in that range;
// at the text's ends it returns the end it is at. User-interface thread, like the document.
class GraphemeSteps {
public:
    explicit GraphemeSteps(const TextDocument& doc) : doc_(doc) {}

    int nextGrapheme(int position) const;
    int previousGrapheme(int position) const;
    int nextWord(int position) const;
    int previousWord(int position) const;

    // The units read on each side of the position for one step.
    static constexpr int kWindow = 512;

private:
    int step(int position, bool forward, bool word) const;

    const TextDocument& doc_;
};
