/*
 * Adapts the editor widget to the EditorView the handlers use. Text goes out converted to Text and
 * comes in with LF line breaks. The selection is set through a remembered start and count, so
 * setting either one reselects using the other as it was last set. Searching and replacing work on
 * the document's plain text, where each position is one UTF-16 unit and each line break is one LF.
 */
#include "EditorControl.h"

#include <algorithm>
#include <climits>

#include <QFrame>

#include "TextDocument.h"
#include "TextQt.h"

namespace {

// 宋体, else a fixed-pitch face, so that columns of text line up and l, 1, I and | differ.
QFont editorFont() {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(9);
    return font;
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

EditorControl::EditorControl(QWidget* parent) : TextEditor(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFont(editorFont());
    // The selection shows only while the editor has the focus, also where a style paints the
    // inactive highlight itself.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
}

QString EditorControl::plainText() const {
    return toPlainText();
}

Text EditorControl::text() const {
    return toText(toPlainText(), true);
}

void EditorControl::setText(const Text& text) {
    setPlainText(withLfLineBreaks(toQString(text)));
}

QString EditorControl::rawText() const {
    QString s = toPlainText();
    // An LF in the document, as in "a\nb", comes out as "a\r\nb".
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

void EditorControl::replaceCharacter(QChar c, const QString& replacement) {
    TextDocument& doc = document();
    const QString text = doc.toPlainText();
    const QString with = withLfLineBreaks(replacement);
    doc.beginEditGroup();
    // From the end, so that the positions still to replace stay where they were found.
    for (qsizetype i = text.lastIndexOf(c); i >= 0; i = i > 0 ? text.lastIndexOf(c, i - 1) : -1) {
        doc.replace(static_cast<int>(i), 1, with);
    }
    doc.endEditGroup();
}

int EditorControl::selectionStart() const {
    return TextEditor::selectionStart();
}

int EditorControl::selectedCount() const {
    return selectionEnd() - TextEditor::selectionStart();
}

void EditorControl::setSelectionStart(int v) {
    rememberedStart_ = std::max(v, 0);
    selectRemembered();
}

void EditorControl::setSelectedCount(int v) {
    rememberedCount_ = std::max(v, -1);
    selectRemembered();
}

void EditorControl::selectRemembered() {
    const int end = document().length();
    int from = 0;
    int to = end;
    // With a length of 10, start 8 and count 5 select 8 to 10, while count -1 selects 0 to 10
    // whatever the start.
    if (rememberedCount_ != -1) {
        from = std::min(rememberedStart_, end);
        // The sum is taken in 64 bits so that a count near INT_MAX cannot overflow.
        to = static_cast<int>(std::min<qint64>(qint64{from} + rememberedCount_, end));
    }
    setSelection(from, to);
    ensureCursorVisible();
}

Text EditorControl::selectedText() const {
    return toText(TextEditor::selectedText(), true);
}

Text EditorControl::textAt(int start, int count) const {
    // A start equal to the length is allowed, and a count of zero or less gives empty Text.
    if (start < 0 || start > document().length() || count <= 0) {
        return Text();
    }
    return toText(document().text(start, count), true);
}

int EditorControl::findInEditor(const Text& needle, int start, bool caseSensitive,
                                bool wholeWord) const {
    start = std::max(start, 0);
    // An empty needle finds nothing rather than matching at start.
    if (needle.empty() || start > document().length()) {
        return -1;
    }
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString wanted = withLfLineBreaks(toQString(needle));
    const QString text = toPlainText();  // the document's shared copy
    for (qsizetype i = text.indexOf(wanted, start, cs); i >= 0;
         i = text.indexOf(wanted, i + 1, cs)) {
        const qsizetype after = i + wanted.size();
        // In "xab ab" the needle "ab" at 1 follows x and is skipped; at 4 it follows a space and
        // ends the text, so 4 is returned.
        if (!wholeWord || ((i == 0 || !isWordCharacter(text[i - 1])) &&
                           (after == text.size() || !isWordCharacter(text[after])))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int EditorControl::editorTextLength() const {
    // Capped at INT_MAX, because twice a length above INT_MAX / 2 would not fit in an int.
    return static_cast<int>(std::min<qint64>(2 * qint64{document().length()}, INT_MAX));
}

std::uint64_t EditorControl::contentRevision() const {
    return document().revision();
}
