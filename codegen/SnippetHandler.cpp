/*
 * Shows the code page first, then writes the generated snippet. A pattern that held a quote is
 * also marked, and its option is checked.
 */
#include "SnippetHandler.h"

#include "SnippetGenerator.h"
#include "SnippetView.h"

void SnippetHandler::generate() {
    view_.showCodePage();
    const GeneratedSnippet snippet =
        generateSnippet(view_.sourceText(), view_.patternText(), view_.caseSensitive());
    if (snippet.quoteFound) {
        view_.markQuotesInPattern();
        view_.checkReplaceQuotes();
    }
    view_.showCode(snippet.code);
}
