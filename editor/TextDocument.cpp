/*
 * Keeps one editor's text in a TextStorage and its undo history in an UndoHistory, and sends every
 * edit down one path. Inserted text is normalised to LF breaks and clamped. change() then applies
 * it, raises the revision and emits contentsChange and contentsChanged, and the history records
 * it. Undo and redo pass change() to the history as the callback that reapplies each edit, so they
 * emit the same content signals without recording anything. Each mutating method holds a
 * StateWatch, so the undo, redo and modification signals fire once, after the whole action, and
 * only for states that flipped. The reset methods clear the history instead of recording.
 */
#include "TextDocument.h"

#include <algorithm>

#include "TextScan.h"
#include "TextStorage.h"
#include "UndoHistory.h"

namespace {

// CR LF, a lone CR and U+2029 become LF; a QString without them is shared, not copied.
QString normalised(QStringView text) {
    // Fast path: text with no CR and no U+2029 needs no rewrite.
    if (!TextScan::holdsOtherBreaks(text)) {
        return text.toString();
    }
    // Sizing the output to the input is enough because each unit writes at most one unit, and a CR
    // LF pair writes one unit for two.
    QString out;
    out.resize(text.size());
    QChar* dst = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            *dst++ = u'\n';
            // A CR followed by an LF consumes both and writes one LF, so "a\r\nb" (4 units)
            // becomes "a\nb" (3 units).
            if (i + 1 < n && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            *dst++ = c.unicode() == 0x2029 ? QChar(u'\n') : c;
        }
    }
    // Trims the tail left unused by merged CR LF pairs.
    out.truncate(dst - out.constData());
    return out;
}

// When breaks are present the text is scanned twice: once here and once by the view overload.
QString normalised(const QString& text) {
    if (!TextScan::holdsOtherBreaks(text)) {
        return text;
    }
    return normalised(QStringView(text));
}

}  // namespace

// Emits the availability and modification signals that an action changed, after it.
class TextDocument::StateWatch {
public:
    // Snapshots the three states before the action. As a local, it is destroyed after the action's
    // contentsChange signals, so state signals always follow content signals.
    explicit StateWatch(TextDocument& doc)
        : doc_(doc),
          undo_(doc.isUndoAvailable()),
          redo_(doc.isRedoAvailable()),
          modified_(doc.isModified()) {}
    ~StateWatch() {
        if (undo_ != doc_.isUndoAvailable()) {
            // The negated snapshot is the new value, since the state is known to have flipped.
            emit doc_.undoAvailable(!undo_);
        }
        if (redo_ != doc_.isRedoAvailable()) {
            emit doc_.redoAvailable(!redo_);
        }
        if (modified_ != doc_.isModified()) {
            emit doc_.modificationChanged(!modified_);
        }
    }

private:
    TextDocument& doc_;
    bool undo_;
    bool redo_;
    bool modified_;
};

TextDocument::TextDocument(QObject* parent)
    : QObject(parent),
      storage_(std::make_unique<TextStorage>()),
      undo_(std::make_unique<UndoHistory>()) {}

TextDocument::~TextDocument() = default;

int TextDocument::length() const {
    return storage_->length();
}

int TextDocument::lineCount() const {
    return storage_->lineCount();
}

int TextDocument::lineStart(int line) const {
    return storage_->lineStart(line);
}

int TextDocument::lineEnd(int line) const {
    return line + 1 < lineCount() ? storage_->lineStart(line + 1) - 1 : length();
}

int TextDocument::lineOf(int position) const {
    return storage_->lineOf(std::clamp(position, 0, length()));
}

void TextDocument::lineStarts(int first, int count, std::vector<int>& out) const {
    storage_->lineStarts(first, count, out);
}

QChar TextDocument::at(int position) const {
    return position >= 0 && position < length() ? storage_->at(position) : QChar();
}

QString TextDocument::text(int position, int count) const {
    const int start = std::clamp(position, 0, length());
    // The sum is taken in qint64 so that position + count cannot overflow int, and a negative
    // count counts as 0. For example, position 5 and count 10 on a length of 8 give [5, 8), which
    // is 3 units.
    const int end = std::clamp(static_cast<qint64>(position) + std::max(count, 0),
                               static_cast<qint64>(start), static_cast<qint64>(length()));
    // A request for the whole text goes to toPlainText() so that it shares the cached copy.
    if (start == 0 && end == length()) {
        return storage_->toPlainText();
    }
    return end > start ? storage_->text(start, end - start) : QString();
}

QString TextDocument::toPlainText() const {
    return storage_->toPlainText();
}

std::uint64_t TextDocument::revision() const {
    return revision_;
}

int TextDocument::replace(int position, int removed, QStringView text, EditKind kind) {
    return replaceNormalised(position, removed, normalised(text), kind);
}

int TextDocument::replace(int position, int removed, const QString& text, EditKind kind) {
    return replaceNormalised(position, removed, normalised(text), kind);
}

int TextDocument::replaceNormalised(int position, int removed, const QString& inserted,
                                    EditKind kind) {
    const int start = std::clamp(position, 0, length());
    // removed is cut to what is left after start, so count + start never passes length().
    const int count = std::clamp(removed, 0, length() - start);
    // A no-op returns before the watch: no revision bump, no signals and no undo entry.
    if (count == 0 && inserted.isEmpty()) {
        return start;
    }
    StateWatch watch(*this);
    // The removed text is read before the storage changes because the history needs it for undo.
    // For example, replace(2, 3, "xy") returns 2 + 2 = 4.
    const QString removedText = change(start, count, inserted);
    undo_->record(start, removedText, static_cast<int>(inserted.size()), kind);
    return start + static_cast<int>(inserted.size());
}

void TextDocument::setPlainText(QStringView text) {
    replaceNormalised(0, length(), normalised(text), EditKind::Plain);
}

void TextDocument::setPlainText(const QString& text) {
    replaceNormalised(0, length(), normalised(text), EditKind::Plain);
}

void TextDocument::setPreparedText(const QString& text, std::vector<int> lineBreaks) {
    // These checks run only in debug builds; a release build trusts the caller's offsets.
    Q_ASSERT(!TextScan::holdsOtherBreaks(text));
    Q_ASSERT(static_cast<qsizetype>(lineBreaks.size()) == TextScan::countLf(text));
    const int old = length();
    if (old == 0 && text.isEmpty()) {
        return;
    }
    StateWatch watch(*this);
    // The same steps as change() and replaceNormalised(), with the storage built from the
    // offsets given.
    const QString removedText = old > 0 ? storage_->toPlainText() : QString();
    // Builds the line index from the given offsets instead of scanning the text.
    storage_->reset(text, std::move(lineBreaks));
    ++revision_;
    emit contentsChange(0, old, static_cast<int>(text.size()));
    emit contentsChanged();
    undo_->record(0, removedText, static_cast<int>(text.size()), EditKind::Plain);
}

void TextDocument::resetPreparedText(const QString& text, std::vector<int> lineBreaks) {
    Q_ASSERT(!TextScan::holdsOtherBreaks(text));
    Q_ASSERT(static_cast<qsizetype>(lineBreaks.size()) == TextScan::countLf(text));
    StateWatch watch(*this);
    // The history is cleared and marked unmodified before the content changes, so the watch
    // reports both as one transition. The content signals are skipped when empty text replaces
    // empty text.
    undo_->clear();
    undo_->setModified(false);
    const int old = length();
    storage_->reset(text, std::move(lineBreaks));
    ++revision_;
    if (old != 0 || !text.isEmpty()) {
        emit contentsChange(0, old, static_cast<int>(text.size()));
        emit contentsChanged();
    }
}

std::vector<int> TextDocument::lineBreaksOf(QStringView text) {
    std::vector<int> out;
    // Two passes: one counts the LFs so the vector is allocated once, and one collects them.
    out.reserve(TextScan::countLf(text));
    TextScan::forEachLf(text, [&out](qsizetype i) { out.push_back(static_cast<int>(i)); });
    return out;
}

void TextDocument::resetText(QStringView text) {
    resetNormalised(normalised(text));
}

void TextDocument::resetText(const QString& text) {
    resetNormalised(normalised(text));
}

void TextDocument::resetNormalised(const QString& inserted) {
    StateWatch watch(*this);
    undo_->clear();
    undo_->setModified(false);
    const int old = length();
    storage_->reset(inserted);
    ++revision_;
    if (old != 0 || !inserted.isEmpty()) {
        emit contentsChange(0, old, static_cast<int>(inserted.size()));
        emit contentsChanged();
    }
}

QString TextDocument::change(int position, int removed, const QString& text) {
    // Reads the doomed units before replacing them. The revision rises before the signals, so
    // slots see the new value.
    QString removedText = removed > 0 ? this->text(position, removed) : QString();
    storage_->replace(position, removed, text);
    ++revision_;
    emit contentsChange(position, removed, static_cast<int>(text.size()));
    emit contentsChanged();
    return removedText;
}

void TextDocument::beginEditGroup() {
    undo_->beginGroup();
}

void TextDocument::endEditGroup() {
    undo_->endGroup();
}

void TextDocument::breakMerge() {
    undo_->breakMerge();
}

bool TextDocument::isUndoAvailable() const {
    return undo_->canUndo();
}

bool TextDocument::isRedoAvailable() const {
    return undo_->canRedo();
}

int TextDocument::availableUndoSteps() const {
    return undo_->undoSteps();
}

int TextDocument::undo() {
    StateWatch watch(*this);
    // The history reapplies each edit of the step through change(), so every edit emits
    // contentsChange and none is recorded again.
    return undo_->undo([this](int p, int n, const QString& t) { return change(p, n, t); });
}

int TextDocument::redo() {
    StateWatch watch(*this);
    return undo_->redo([this](int p, int n, const QString& t) { return change(p, n, t); });
}

void TextDocument::clearUndo() {
    StateWatch watch(*this);
    undo_->clear();
}

bool TextDocument::isModified() const {
    return undo_->isModified();
}

void TextDocument::setModified(bool modified) {
    StateWatch watch(*this);
    undo_->setModified(modified);
}
