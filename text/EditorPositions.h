#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Text.h"

// Editor positions: 0-based character positions in a text editor, where a single-byte character,
// a double-byte character and a line break each count one, while the editor's text read as a Text
// gives each line break as CR LF. Any thread.

// The number of editor positions that these bytes occupy when they stand in an editor as its text,
// or as the start of it: a byte of 0x80 or more, or a CR, takes the byte after it along into one
// position; the last byte always counts one. Both forms give the same number for the same bytes.
int charCount(const Text& text);
int charCount(const Bytes& bytes);

// Maps offsets into a UTF-16 text whose line breaks are CR LF (an editor's text as the match run
// searched it) to editor positions, where each CR LF counts one. Built in one pass over the text;
// each lookup is a binary search over the line breaks.
class LineBreakIndex {
public:
    LineBreakIndex() = default;
    explicit LineBreakIndex(std::u16string_view text);

    // The editor position of utf16Offset. An offset that falls between the CR and the LF of a line
    // break maps to the position after that break.
    int editorPosition(std::uint32_t utf16Offset) const;

private:
    std::vector<std::uint32_t> crLf_;  // offset of the CR of every CR LF, ascending
};
