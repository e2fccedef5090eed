#include "SuperEditor.h"

#include "TextQt.h"
#include "WordWrapLayout.h"

namespace {

QFont editorFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    return font;
}

}  // namespace

SuperEditor::SuperEditor(QWidget* parent) : QPlainTextEdit(parent) {
    // A layout of our own, so that a long line without break opportunities loads in linear time.
    auto* doc = new QTextDocument(this);
    auto* layout = new WordWrapLayout(doc, viewport());
    layout->setPaintDevice(viewport());
    doc->setDocumentLayout(layout);
    setDocument(doc);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFont(editorFont());
    // A one-line editor of 24 pixels must hold its line without scrolling.
    document()->setDocumentMargin(2);
    // The selection shows only while the editor has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
}

Text SuperEditor::text() const {
    return toText(toPlainText(), true);
}

void SuperEditor::setText(const Text& text) {
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(s);
}
