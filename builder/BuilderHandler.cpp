/*
 * Turns the builder page's clicks into view calls. The handler keeps no state: each method reads
 * the view and writes back through it.
 */
#include "BuilderHandler.h"

#include "BuilderView.h"
#include "KeywordBuilder.h"
#include "TextOps.h"
#include "TextQt.h"

void BuilderHandler::addExpression() {
    const std::optional<Text> expression =
        buildExpression(view_.frontKeyword(), view_.backKeyword());
    // If either keyword is empty, the modal message shows and the box keeps its previous
    // expression.
    if (!expression) {
        view_.showMessage(QString::fromUtf8(kMissingKeywordMessage), MessageIcon::None);
        return;
    }
    view_.setExpression(*expression);
}

void BuilderHandler::clearExpression() {
    view_.setExpression(Text());
}

void BuilderHandler::copyExpression() {
    view_.setClipboardText(toQString(view_.expression()));
}

void BuilderHandler::addExpressionAndMatch() {
    const Text expression = view_.expression();
    // An empty box gets the same message, and no match starts.
    if (compareText(expression, Text()) == 0) {
        view_.showMessage(QString::fromUtf8(kMissingKeywordMessage), MessageIcon::None);
        return;
    }
    view_.setPatternText(expression);
    view_.startMatch();
}
