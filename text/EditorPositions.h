#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Text.h"

// Editor positions: 0-based character positions in a text editor, where a single-byte character,
// a double-byte character and a line break each count one, while the editor's text read as a Text
// gives each line break as CR LF. A character outside the Basic Multilingual Plane takes two
// positions in the editor (its UTF-16 surrogate pair), though its code-page form is one '?'. Any
// thread.

// The number of editor positions that these bytes occupy when they stand in an editor as its text,
// or as the start of it: a byte of 0x80 or more, or a CR, takes the byte after it along into one
// position; the last byte always counts one. Both forms give the same number for the same bytes.
int charCount(const Text& text);
int charCount(const Bytes& bytes);

// Maps offsets into a match run's subject to positions of the editor whose text the run searched.
// The subject is the editor's text through the code page (utf16ThroughCodePage with CR LF line
// breaks): each line break of the editor (one position) is CR LF there (two offsets), and each
// character outside the Basic Multilingual Plane (two positions, a surrogate pair) is one '?'.
// Every other unit is one offset and one position. Built in one pass over the text; each lookup is
// a binary search.
class SubjectPositions {
public:
    // What the text given to the constructor is.
    enum class Source {
        EditorText,  // the editor's own text, one unit per position (line breaks as LF)
        Subject,     // the subject itself: only its CR LF pairs are known, not its surrogate pairs
    };

    SubjectPositions() = default;
    SubjectPositions(std::u16string_view text, Source source);

    // Reads on in the editor's text (Source::EditorText): the same as if the constructor had been
    // given the text read so far followed by more. REQUIRES: the text read so far does not end
    // between a CR and its LF, nor between the two units of a surrogate pair.
    void appendEditorText(std::u16string_view more);

    // The position where a range that begins at offset begins: an offset between the CR and the LF
    // of a line break gives the position of that break.
    int editorStart(std::uint32_t offset) const;
    // The position where a range that ends at offset ends: an offset between the CR and the LF of a
    // line break gives the position after that break.
    int editorEnd(std::uint32_t offset) const;

    // The same lookups for offsets that mostly grow, as when a run's matches are walked in
    // order: each walks on from the previous lookup of its kind instead of searching, so that a
    // growing sequence costs the lookups plus the line breaks passed; a smaller offset is searched.
    // The positions must outlive it.
    class Walker {
    public:
        explicit Walker(const SubjectPositions& positions) : p_(positions) {}
        int editorStart(std::uint32_t offset);
        int editorEnd(std::uint32_t offset);

    private:
        const SubjectPositions& p_;
        std::size_t startBreaks_ = 0, startPairs_ = 0;  // values below the last offset
        std::size_t endBreaks_ = 0, endPairs_ = 0;
    };

private:
    std::vector<std::uint32_t> breaks_;  // subject offset of the CR of every line break, ascending
    std::vector<std::uint32_t> pairs_;   // subject offset of every '?' that stands for a pair
    std::uint32_t end_ = 0;              // the subject's length so far
    bool ended_ = false;                 // a U+0000 has ended the subject
};
