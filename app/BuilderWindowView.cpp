/*
 * Implements the keyword builder's view over the main window's controls. The keywords are read
 * from 编辑框1 and 编辑框2, and the expression is read from and written to 编辑框3. The pattern goes to
 * 超级编辑框1, and starting a match, messages and the clipboard are passed on to the runner and the
 * dialogs.
 */
#include "BuilderWindowView.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "MainControls.h"
#include "MatchRunner.h"
#include "EditorControl.h"
#include "TextQt.h"
#include "UserDialogs.h"

Text BuilderWindowView::frontKeyword() const {
    return toText(c_.编辑框1->text());
}

Text BuilderWindowView::backKeyword() const {
    return toText(c_.编辑框2->text());
}

Text BuilderWindowView::expression() const {
    return toText(c_.编辑框3->toPlainText(), true);
}

void BuilderWindowView::setExpression(const Text& expression) {
    c_.编辑框3->setPlainText(toQString(expression));
}

void BuilderWindowView::setPatternText(const Text& pattern) {
    c_.超级编辑框1->setText(pattern);
}

void BuilderWindowView::startMatch() {
    runner_.start();
}

void BuilderWindowView::showMessage(const QString& text, MessageIcon icon) {
    dialogs_.message(text, icon);
}

void BuilderWindowView::setClipboardText(const QString& text) {
    dialogs_.setClipboardText(text);
}
