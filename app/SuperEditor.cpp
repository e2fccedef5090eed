#include "SuperEditor.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "PlainTextMirror.h"
#include "TextQt.h"
#include "WordWrapLayout.h"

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

// The needle's lines: every CR LF, lone CR or lone LF separates two of them.
QStringList needleLines(const Text& needle) {
    QString s = toQString(needle);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s.split(QLatin1Char('\n'));
}

}  // namespace

SuperEditor::SuperEditor(QWidget* parent) : QPlainTextEdit(parent) {
    // A layout of our own, so that a long line without break opportunities loads in linear time.
    auto* doc = new QTextDocument(this);
    layout_ = new WordWrapLayout(doc, viewport());
    layout_->setPaintDevice(viewport());
    doc->setDocumentLayout(layout_);
    setDocument(doc);
    mirror_ = new PlainTextMirror(doc, this);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFont(editorFont());
    setTabChangesFocus(true);
    // A one-line editor of 24 pixels must hold its line without scrolling.
    document()->setDocumentMargin(2);
    // The selection shows only while the editor has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { ++revision_; });
    // QPlainTextEdit keeps the cursor in view through the block's own layout, which a huge block
    // does not use.
    // Later, when the action that moved it is done: an edit may move the cursor far into a huge
    // block only for the action to put it back.
    revealLater_.setSingleShot(true);
    revealLater_.setInterval(0);
    connect(&revealLater_, &QTimer::timeout, this, [this] {
        if (hasHugeBlocks()) {
            reveal(textCursor().position());
        }
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (hasHugeBlocks()) {
            revealLater_.start();
        }
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { limitScrollRange(); });
    connect(layout_, &WordWrapLayout::topLineMoved, this, &SuperEditor::keepTopLine);
    // QPlainTextEdit moves the pixels by what it takes a huge block's lines to measure, which it
    // does not know: all is painted again instead.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (hasHugeBlocks()) {
            viewport()->update();
        }
    });
    settleLater_.setSingleShot(true);
    settleLater_.setInterval(0);
    connect(&settleLater_, &QTimer::timeout, this, [this] {
        if (movedWhilePainting_ != 0) {
            keepTopLine(std::exchange(movedWhilePainting_, 0));
        }
        if (hasHugeBlocks()) {
            settle();
        }
    });
    verticalScrollBar()->installEventFilter(this);
    // The object that handles QPlainTextEdit's input, for its caret blinks (eventFilter).
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            textControl_ = child;
            child->installEventFilter(this);
        }
    }
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (hasHugeBlocks()) {
            settleLater_.start();
        }
    });
}

QString SuperEditor::plainText() const {
    return mirror_->text();
}

Text SuperEditor::text() const {
    return toText(plainText(), true);
}

void SuperEditor::setText(const Text& text) {
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One undoable edit, not setPlainText, which would forget the undo history; the caret then
    // goes to the start, as setPlainText puts it.
    QTextCursor edit(document());
    edit.beginEditBlock();
    edit.select(QTextCursor::Document);
    edit.insertText(s);
    edit.endEditBlock();
    setTextCursor(QTextCursor(document()));
}

QString SuperEditor::rawText() const {
    const QString raw = document()->toRawText();
    QString s;
    s.reserve(raw.size());
    for (const QChar c : raw) {
        const unsigned u = c.unicode();
        // The document's own separators are line breaks.
        if (u - 0x2028u <= 1u || u - 0xFDD0u <= 1u) {
            s += QStringLiteral("\r\n");
        } else {
            s += c;
        }
    }
    return s;
}

void SuperEditor::replaceCharacter(QChar c, const QString& replacement) {
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (QTextCursor found = document()->find(QString(c), 0, QTextDocument::FindCaseSensitively);
         !found.isNull();
         found = document()->find(QString(c), found, QTextDocument::FindCaseSensitively)) {
        found.insertText(replacement);
    }
    edit.endEditBlock();
}

void SuperEditor::keyPressEvent(QKeyEvent* event) {
    if (hasHugeBlocks() && (editForKey(event) || moveForKey(event))) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int SuperEditor::endPosition() const {
    return document()->characterCount() - 1;
}

int SuperEditor::selectionStart() const {
    return textCursor().selectionStart();
}

int SuperEditor::selectedCount() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void SuperEditor::setSelectionStart(int v) {
    rememberedStart_ = std::max(v, 0);
    selectRemembered();
}

void SuperEditor::setSelectedCount(int v) {
    rememberedCount_ = std::max(v, -1);
    selectRemembered();
}

void SuperEditor::selectRemembered() {
    const int end = endPosition();
    int from = 0;
    int to = end;
    if (rememberedCount_ != -1) {
        from = std::min(rememberedStart_, end);
        to = static_cast<int>(std::min<qint64>(qint64{from} + rememberedCount_, end));
    }
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

Text SuperEditor::selectedText() const {
    return toText(plainTextForm(textCursor().selectedText()), true);
}

Text SuperEditor::textAt(int start, int count) const {
    const int end = endPosition();
    if (start < 0 || start > end || count <= 0) {
        return Text();
    }
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(static_cast<int>(std::min<qint64>(qint64{start} + count, end)),
                       QTextCursor::KeepAnchor);
    return toText(plainTextForm(cursor.selectedText()), true);
}

int SuperEditor::findInEditor(const Text& needle, int start, bool caseSensitive,
                              bool wholeWord) const {
    start = std::max(start, 0);
    if (needle.empty() || start > endPosition()) {
        return -1;
    }
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QStringList lines = needleLines(needle);
    const QString& first = lines.front();
    const QString& last = lines.back();
    // Block by block, so that only the blocks searched are read out of the document.
    for (QTextBlock block = document()->findBlock(start); block.isValid(); block = block.next()) {
        const QString text = plainTextForm(block.text());
        const int from = std::max(0, start - block.position());
        if (lines.size() == 1) {
            for (int i = text.indexOf(first, from, cs); i >= 0;
                 i = text.indexOf(first, i + 1, cs)) {
                const int after = i + static_cast<int>(first.size());
                if (!wholeWord || ((i == 0 || !isWordCharacter(text[i - 1])) &&
                                   (after == text.size() || !isWordCharacter(text[after])))) {
                    return block.position() + i;
                }
            }
            continue;
        }
        // Over line breaks: the first line ends this block, the middle ones are whole blocks,
        // the last one begins the block after them.
        const int i = static_cast<int>(text.size() - first.size());
        if (i < from || QStringView(text).mid(i).compare(first, cs) != 0 ||
            (wholeWord && i > 0 && isWordCharacter(text[i - 1]))) {
            continue;
        }
        QTextBlock next = block.next();
        bool matches = true;
        for (qsizetype k = 1; matches && k + 1 < lines.size(); ++k, next = next.next()) {
            matches = next.isValid() && plainTextForm(next.text()).compare(lines[k], cs) == 0;
        }
        if (matches && next.isValid()) {
            const QString lastBlock = plainTextForm(next.text());
            matches =
                lastBlock.startsWith(last, cs) && (!wholeWord || lastBlock.size() == last.size() ||
                                                   !isWordCharacter(lastBlock[last.size()]));
            if (matches) {
                return block.position() + i;
            }
        }
    }
    return -1;
}

int SuperEditor::editorTextLength() const {
    return static_cast<int>(std::min<qint64>(2 * qint64{endPosition()}, INT_MAX));
}

void SuperEditor::setUnderlay(EditorUnderlay* underlay) {
    underlay_ = underlay;
    viewport()->update();
}

void SuperEditor::layOutTopBlock() {
    // A huge block is laid out only as far as the view has reached: lay it out as far as the top
    // line before anything measures offsets within it.
    const QTextBlock top = document()->findBlockByLineNumber(verticalScrollBar()->value());
    if (top.isValid()) {
        document()->documentLayout()->blockBoundingRect(top);
    }
}

void SuperEditor::scrollContentsBy(int dx, int dy) {
    layOutTopBlock();
    QPlainTextEdit::scrollContentsBy(dx, dy);
}

void SuperEditor::paintEvent(QPaintEvent* event) {
    layOutTopBlock();
    if (hasHugeBlocks()) {
        paintLines(event);
        return;
    }
    if (underlay_ != nullptr) {
        QPainter painter(viewport());
        const QRect exposed = event->rect();
        underlay_->paintUnder(painter, exposed, shownLines(exposed.top(), exposed.bottom() + 1));
    }
    QPlainTextEdit::paintEvent(event);
}
