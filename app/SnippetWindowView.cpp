/*
 * Forwards each SnippetView call to one main-window control, reading or setting it directly. It
 * keeps no state of its own beyond the controls reference.
 */
#include "SnippetWindowView.h"

#include <QCheckBox>
#include <QTabWidget>

#include "MainControls.h"
#include "QuoteMarker.h"
#include "EditorControl.h"
#include "TextQt.h"

Text SnippetWindowView::sourceText() const {
    return c_.超级编辑框2->text();
}

Text SnippetWindowView::patternText() const {
    return c_.超级编辑框1->text();
}

bool SnippetWindowView::caseSensitive() const {
    return c_.选择框2->isChecked();
}

void SnippetWindowView::markQuotesInPattern() {
    // Every double quote in the pattern editor becomes the kQuoteMarker text.
    c_.超级编辑框1->replaceCharacter(QLatin1Char('"'), toQString(Text(kQuoteMarker)));
}

void SnippetWindowView::checkReplaceQuotes() {
    c_.选择框1->setChecked(true);
}

void SnippetWindowView::showCodePage() {
    c_.选择夹1->setCurrentIndex(kCodePage);
}

void SnippetWindowView::showCode(const Text& code) {
    // Focus moves to the code editor once it holds the code.
    c_.超级编辑框4->setText(code);
    c_.超级编辑框4->setFocus();
}
