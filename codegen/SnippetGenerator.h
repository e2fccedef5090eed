#pragma once

#include <optional>

#include "Text.h"

// The outcome of one click on "生成代码".
struct GeneratedSnippet {
    Text code;                // the snippet for the code editor
    Text pattern;             // the pattern as the pattern editor must hold it afterwards
    bool quoteFound = false;  // the pattern held a double quote: it was rewritten with "#引号"
                              // and the replace-quotes option must be checked
};

// Builds the snippet for the given source text, pattern editor text and case option.
GeneratedSnippet generateSnippet(const Text& source, const Text& pattern, bool caseSensitive);

// Applies replaceText with each (old, new) pair in turn to the result of the previous one.
// count and caseSensitive are passed to every replaceText; a start of 0 or an omitted start is 1;
// a pair with an empty old text changes nothing.
// clang-format off
Text replaceMany(const Text& text, std::optional<int> count, std::optional<int> start,
                 bool caseSensitive, const Text& old1, const Text& new1,
                 const Text& old2 = Text(), const Text& new2 = Text(),
                 const Text& old3 = Text(), const Text& new3 = Text(),
                 const Text& old4 = Text(), const Text& new4 = Text(),
                 const Text& old5 = Text(), const Text& new5 = Text());
// clang-format on
