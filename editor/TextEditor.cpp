/*
 * Provides a scroll-area widget that owns a TextDocument and shows it through a LayoutCache of
 * wrapped layouts and a ViewportLines window over the visual lines. Document edits arrive in
 * contentsChange(), which updates the cache and the window, carries the anchor and caret across
 * the edit with follow(), and repaints. Every selection change goes through
 * setSelectionInternal(), which clamps both ends and emits cursorPositionChanged, selectionChanged
 * and copyAvailable only when they changed. The vertical bar counts visual lines. Its updates are
 * merged through a zero-delay timer, and syncingBar_ keeps the editor's own bar changes from being
 * taken for user scrolling. A timer toggles caretOn_ to blink the caret.
 */
#include "TextEditor.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>

#include "CaretMotion.h"
#include "EditorMouse.h"
#include "EditorScrollBar.h"
#include "LayoutCache.h"
#include "TextDocument.h"
#include "TextEditorAccessible.h"
#include "TextRenderer.h"
#include "TextSteps.h"
#include "ViewportLines.h"

namespace {

// The tab-stop value handed to the layout cache in updateFormat().
constexpr qreal kTabStop = 80;

// Where position goes when removed units at at are replaced by added ones: it stays before an
// insertion at it, goes to at from inside the removed units, and moves along after them.
int follow(int position, int at, int removed, int added) {
    // Traced for an edit at 5 that removes 3 units and adds 1: position 4 and position 5 stay
    // where they are, 6 and 7 inside the removal go to 5, 8 goes to 8 + 1 - 3 = 6, and 9 goes to
    // 7.
    if (position <= at) {
        return position;
    }
    if (position >= at + removed) {
        return position + added - removed;
    }
    return at;
}

}  // namespace

TextEditor::TextEditor(QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(std::make_unique<TextDocument>()),
      cache_(std::make_unique<LayoutCache>(*document_)),
      motion_(std::make_unique<CaretMotion>(*document_, *cache_)),
      lines_(std::make_unique<ViewportLines>(*cache_)),
      bar_(new EditorScrollBar(this)),
      mouse_(new EditorMouse(*this)) {
    TextEditorAccessible::install();
    setVerticalScrollBar(bar_);
    // There is no horizontal scrolling; the layout width follows the viewport width in
    // updateFormat().
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // One step is one visual line, because the bar's range counts visual lines.
    bar_->setSingleStep(1);
    // Cache and selection upkeep happen in the private contentsChange(); the other signals are
    // forwarded as the editor's own.
    connect(document_.get(), &TextDocument::contentsChange, this, &TextEditor::contentsChange);
    connect(document_.get(), &TextDocument::contentsChanged, this, &TextEditor::textChanged);
    connect(document_.get(), &TextDocument::undoAvailable, this, &TextEditor::undoAvailable);
    connect(document_.get(), &TextDocument::redoAvailable, this, &TextEditor::redoAvailable);
    // Sets the font, wrap width and bar range from the initial size.
    updateFormat();
}

TextEditor::~TextEditor() = default;

TextDocument& TextEditor::document() {
    return *document_;
}
const TextDocument& TextEditor::document() const {
    return *document_;
}

QString TextEditor::toPlainText() const {
    return document_->toPlainText();
}

void TextEditor::setPlainText(const QString& text) {
    document_->setPlainText(text);
    // After a whole-text replace, the view and caret go back to the start. The bar is updated at
    // once instead of waiting for the update that contentsChange scheduled.
    lines_->setTopPosition(0);
    setSelectionInternal(0, 0, false);
    updateScrollBar();
}

void TextEditor::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Input methods are turned off for read-only text; paintEvent also hides the caret then.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->update();
}

int TextEditor::selectionStart() const {
    return std::min(anchor_, position_);
}
int TextEditor::selectionEnd() const {
    return std::max(anchor_, position_);
}

QString TextEditor::selectedText() const {
    return document_->text(selectionStart(), selectionEnd() - selectionStart());
}

void TextEditor::setSelection(int anchor, int position) {
    // breakMerge() makes a later Typing or Erasing edit start a new undo step. Snapping both ends
    // to grapheme starts keeps a selection from splitting a cluster or surrogate pair.
    document_->breakMerge();
    const int length = document_->length();
    anchor = TextSteps::graphemeStartAtOrBefore(*document_, std::clamp(anchor, 0, length));
    position = TextSteps::graphemeStartAtOrBefore(*document_, std::clamp(position, 0, length));
    setSelectionInternal(anchor, position, false);
}

void TextEditor::setSelectionInternal(int anchor, int position, bool keepColumn) {
    const int length = document_->length();
    anchor = std::clamp(anchor, 0, length);
    position = std::clamp(position, 0, length);
    const bool hadSelection = hasSelection();
    const int oldStart = selectionStart();
    const int oldEnd = selectionEnd();
    const bool moved = position != position_;
    anchor_ = anchor;
    position_ = position;
    // Without keepColumn the remembered column_ is reset to -1.
    if (!keepColumn) {
        column_ = -1;
    }
    if (moved) {
        emit cursorPositionChanged();
    }
    // selectionChanged fires only when a selection exists before or after and its bounds moved, so
    // moving a bare caret emits only cursorPositionChanged.
    if ((hadSelection || hasSelection()) &&
        (oldStart != selectionStart() || oldEnd != selectionEnd())) {
        emit selectionChanged();
    }
    if (hadSelection != hasSelection()) {
        emit copyAvailable(hasSelection());
    }
    // Restarting the blink shows the caret at once after every move.
    restartBlink();
    viewport()->update();
    TextEditorAccessible::notifyCaret(this);
}

void TextEditor::selectAll() {
    document_->breakMerge();
    setSelectionInternal(0, document_->length(), false);
}

void TextEditor::moveCaret(int position, bool extend, bool keepColumn) {
    document_->breakMerge();
    setSelectionInternal(extend ? anchor_ : position, position, keepColumn);
    ensureCursorVisible();
}

void TextEditor::contentsChange(int position, int removed, int added) {
    // The cache learns of the edit before lines_, which reads its layouts, and both are updated
    // before the selection is moved and repainted.
    cache_->edited(position, removed, added);
    const int newAnchor = follow(anchor_, position, removed, added);
    const int newPosition = follow(position_, position, removed, added);
    lines_->edited(position, removed, added);
    if (newAnchor != anchor_ || newPosition != position_) {
        setSelectionInternal(newAnchor, newPosition, false);
    }
    // Scheduled rather than immediate, so an undo step's several contentsChange signals lead to
    // one bar update.
    scheduleScrollBarUpdate();
    viewport()->update();
    TextEditorAccessible::notifyText(this, position, removed, added);
}

void TextEditor::setUnderlay(EditorUnderlay* underlay) {
    underlay_ = underlay;
    viewport()->update();
}

void TextEditor::setShowWhitespaceMarks(bool show) {
    showWhitespace_ = show;
    viewport()->update();
}

// Scrolling.

int TextEditor::topLine() const {
    // Visual-line counts are 64-bit; values past INT32_MAX are clamped for the int API.
    return static_cast<int>(std::min<long long>(INT32_MAX, lines_->topNumber()));
}

int TextEditor::visualLineCount() const {
    return static_cast<int>(std::min<long long>(INT32_MAX, cache_->totalLines()));
}

int TextEditor::linesPerPage() const {
    // Both the result and the divisor are at least 1, so a tiny viewport or zero spacing still
    // yields one line per page.
    return std::max(1, (viewport()->height() - static_cast<int>(ViewportLines::kTop)) /
                           std::max(1, fontMetrics().lineSpacing()));
}

void TextEditor::updateScrollBar() {
    // Clearing the flag first lets a scheduled call that runs after a direct one simply repeat the
    // work.
    scrollBarPending_ = false;
    // setRange() and setValue() can emit valueChanged, which QAbstractScrollArea turns into
    // scrollContentsBy(); the flag makes that call return early.
    syncingBar_ = true;
    const int page = linesPerPage();
    const long long total = cache_->totalLines();
    bar_->setPageStep(page);
    // The maximum is total minus one page, so the last page fills the view. It is 0 for a text
    // shorter than a page and at most INT32_MAX.
    bar_->setRange(0, static_cast<int>(std::clamp<long long>(total - page, 0, INT32_MAX)));
    bar_->setValue(topLine());
    syncingBar_ = false;
}

void TextEditor::scheduleScrollBarUpdate() {
    // Merges repeated requests into one timer shot; updateScrollBar() clears the flag.
    if (!scrollBarPending_) {
        scrollBarPending_ = true;
        QTimer::singleShot(0, this, &TextEditor::updateScrollBar);
    }
}

void TextEditor::viewMoved() {
    viewport()->update();
    updateScrollBar();
}

void TextEditor::setTopLine(int line) {
    lines_->setTop(cache_->placeAt(std::max(0, line)));
    viewMoved();
}

void TextEditor::scrollByLines(int lines) {
    lines_->scrollBy(lines);
    viewMoved();
}

void TextEditor::scrollContentsBy(int /*dx*/, int dy) {
    if (syncingBar_ || dy == 0) {
        return;
    }
    // Only user scrolling reaches this point, since the editor's own bar changes return above.
    lines_->scrollTo(bar_->value(), 4 * linesPerPage());
    viewport()->update();
    // While the slider is held, the range and value are left alone so the drag is not disturbed.
    // Otherwise an update lines the bar up with where the view landed.
    if (!bar_->isSliderDown()) {
        scheduleScrollBarUpdate();
    }
}

std::vector<VisualLine> TextEditor::shownLines(qreal top, qreal bottom) const {
    return lines_->lines(top, bottom);
}

void TextEditor::ensurePositionVisible(int position, int contextLines) {
    lines_->reveal(cache_->place(position), contextLines);
    viewMoved();
}

void TextEditor::ensureCursorVisible() {
    lines_->revealNearest(cache_->place(position_));
    viewMoved();
}

QRect TextEditor::positionRect(int position) const {
    // Searches only the lines on screen, so a position that is scrolled out gives an empty
    // rectangle.
    for (const VisualLine& line : shownLines(0, viewport()->height())) {
        if (showsPosition(line, position)) {
            const qreal x = TextRenderer::cursorToX(line, position);
            return QRectF(x, line.top(), 1, line.height()).toAlignedRect();
        }
    }
    return {};
}

bool TextEditor::showsPosition(const VisualLine& line, int position) {
    // A line's end position belongs to the next visual line unless this line ends its line. For a
    // wrapped row [10, 20), position 20 is shown at the start of the following row.
    return position >= line.start &&
           (position < line.end() || (position == line.end() && line.lastOfLine));
}

// Picks the first line whose bottom lies below y. Points below all lines map to the last line, and
// an empty view maps to 0.
int TextEditor::positionAt(const QPoint& point) const {
    const std::vector<VisualLine> lines = shownLines(0, viewport()->height());
    if (lines.empty()) {
        return 0;
    }
    for (const VisualLine& line : lines) {
        if (point.y() < line.bottom()) {
            return TextRenderer::xToCursor(line, point.x());
        }
    }
    return TextRenderer::xToCursor(lines.back(), point.x());
}

int TextEditor::visualLineOf(int position) const {
    return static_cast<int>(cache_->numberOf(cache_->place(position)));
}

int TextEditor::estimatedVisualLineOf(int position) const {
    return static_cast<int>(cache_->numberOf(cache_->estimatedPlace(position)));
}

int TextEditor::estimatedPositionOfVisualLine(int line) const {
    return cache_->estimatedStart(cache_->placeAt(std::max(0, line)));
}

// Painting.

void TextEditor::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // QRect's bottom is inclusive, hence the + 1.
    const std::vector<VisualLine> lines = shownLines(exposed.top(), exposed.bottom() + 1);
    if (underlay_ != nullptr) {
        underlay_->paintUnder(painter, exposed, lines);
    }
    const bool focused = hasFocus();
    // The selection is painted only while focused; from == to == 0 paints none.
    const int from = focused ? selectionStart() : 0;
    const int to = focused ? selectionEnd() : 0;
    QColor faint = palette().color(QPalette::Text);
    faint.setAlpha(90);
    // The lines of one layout are painted together.
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i + 1;
        // Gathers the consecutive visual lines that share one layout so they are painted in one
        // call.
        while (j < lines.size() && lines[j].layout == lines[i].layout) {
            ++j;
        }
        TextRenderer::paintLines(painter, &lines[i], static_cast<int>(j - i), palette(), from, to,
                                 exposed);
        i = j;
    }
    if (showWhitespace_) {
        for (const VisualLine& line : lines) {
            TextRenderer::paintWhitespace(painter, line, faint);
        }
    }
    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    for (const VisualLine& line : lines) {
        // The caret needs focus, the blink's on phase and an editable text. The drop marker below
        // is painted regardless.
        if (focused && caretOn_ && !readOnly_ && showsPosition(line, position_)) {
            TextRenderer::paintCaret(painter, line, position_, std::max(1, caretWidth),
                                     palette().color(QPalette::Text));
        }
        if (dropPosition_ >= 0 && showsPosition(line, dropPosition_)) {
            TextRenderer::paintCaret(painter, line, dropPosition_, std::max(1, caretWidth),
                                     palette().color(QPalette::Text));
        }
    }
    if (bar_->value() != topLine() && !bar_->isSliderDown()) {
        scheduleScrollBarUpdate();  // lines above the top were laid out: the number moved
    }
}

void TextEditor::updateFormat() {
    lines_->setHeight(viewport()->height());
    // The wrap width is the viewport minus both margins, never below 1.
    const qreal width = std::max<qreal>(1, viewport()->width() - 2 * ViewportLines::kMargin);
    cache_->setFormat(font(), width, kTabStop);
    updateScrollBar();
    viewport()->update();
}

void TextEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    lines_->setHeight(viewport()->height());
    updateFormat();
}

void TextEditor::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateFormat();
    }
}

// The caret's blink.

void TextEditor::restartBlink() {
    // The flash time is a whole on-off cycle, so the caret toggles every half. With a flash time
    // of 0 or less there is no timer, and the caret stays on while focused.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    caretOn_ = hasFocus();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
}

void TextEditor::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void TextEditor::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretOn_ = false;
    viewport()->update();
}

void TextEditor::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        // Repaints only the caret's rectangle, widened a little on both sides to cover the caret's
        // width.
        const QRect r = positionRect(position_);
        if (!r.isEmpty()) {
            viewport()->update(r.adjusted(-2, 0, 4, 0));
        }
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

bool TextEditor::focusNextPrevChild(bool next) {
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool TextEditor::event(QEvent* event) {
    // Accepting ShortcutOverride sends the key to the editor's key handling instead of letting it
    // trigger a window shortcut.
    if (event->type() == QEvent::ShortcutOverride && isEditingKey(static_cast<QKeyEvent*>(event))) {
        // Editing keys belong to the editor, not to a shortcut of the window.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool TextEditor::isEditingKey(QKeyEvent* key) {
    if (key == QKeySequence::Undo || key == QKeySequence::Redo || key == QKeySequence::Copy ||
        key == QKeySequence::Cut || key == QKeySequence::Paste || key == QKeySequence::SelectAll) {
        return true;
    }
    // The keypad flag is ignored so that keypad arrows and Enter count as their main-keyboard
    // keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    // Any modifier besides Shift and Ctrl, such as Alt or Meta, leaves the key to shortcuts.
    if (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Insert:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Ctrl+Enter and Ctrl+Return are left to shortcuts.
            return !ctrl;
        case Qt::Key_Y:
        case Qt::Key_Z:
            return ctrl;
        default:
            // Printable text typed without Ctrl is editing; other Ctrl+letter combinations are
            // left to shortcuts.
            return !ctrl && !key->text().isEmpty() && key->text().at(0).isPrint();
    }
}
