#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringView>

class TextStorage;
class UndoHistory;

// The text of one editor and its undo history, without any view.
//
// The text is UTF-16; every line break is one LF (U+000A). Positions are 0-based offsets in
// UTF-16 units, from 0 to length(). Line i (0-based) is the run of units after the i-th LF and
// before the next one; the empty text has one empty line. A character outside the Basic
// Multilingual Plane takes two positions (its surrogates); views step over such pairs and over
// grapheme clusters themselves.
//
// Every change goes through replace() (or setPlainText(), which is a replace() of everything).
// Inserted text is normalised first: CR LF, a lone CR and U+2029 become LF, so the stored text
// never holds a CR. Each insertion is normalised on its own: a CR that ends one insertion and an
// LF that starts the next one are two line breaks, as two Enter keys would be. Reads never lay
// anything out and never copy more than they return, except toPlainText(), whose cost is stated
// there.
//
// User-interface thread only. The QString returned by toPlainText() may be read by any thread.
class TextDocument : public QObject {
    Q_OBJECT

public:
    // How an edit joins the undo history.
    enum class EditKind {
        Plain,   // its own undo step (or part of the open edit group)
        Typing,  // joins the step before when that was Typing and ended where this one starts
        Erasing  // joins the step before when that was Erasing and this one removes the units
                 // just before or just after it (Backspace and Delete held down)
    };

    explicit TextDocument(QObject* parent = nullptr);
    ~TextDocument() override;

    int length() const;
    // The number of lines: LF count + 1, so at least 1.
    int lineCount() const;
    // REQUIRES: 0 <= line < lineCount(). Where the line starts, and where it ends (the position
    // of its LF, or length() for the last line).
    int lineStart(int line) const;
    int lineEnd(int line) const;
    // Appends to out the starts of lines first to first + count - 1, cut at lineCount(); nothing
    // when first is out of range. Reads the line index, never the text: costs count plus a
    // logarithm, so a view can walk the lines of a page of millions of them in slices.
    void lineStarts(int first, int count, std::vector<int>& out) const;
    // The line that holds position; an LF belongs to the line it ends. Positions outside
    // [0, length()] are clamped.
    int lineOf(int position) const;
    // The unit at position; QChar() outside [0, length()).
    QChar at(int position) const;
    // The count units from position, cut at both ends of the text; empty when nothing is left.
    // Costs about count plus a logarithm of the text's size.
    QString text(int position, int count) const;
    // The whole text. Built on the first call after a change and kept until the next change, so
    // repeated reads of an unchanged text share one copy and cost nothing.
    QString toPlainText() const;
    // Changes with every change of the content; equal values mean equal content.
    std::uint64_t revision() const;

    // Replaces removed units from position with text (normalised, above). position and removed
    // are clamped to the text. Emits contentsChange and contentsChanged when anything changed;
    // an empty replacement by nothing records nothing. Returns the position after the inserted
    // text.
    int replace(int position, int removed, QStringView text, EditKind kind = EditKind::Plain);
    // Replaces the whole text as one undo step.
    void setPlainText(QStringView text);
    // Replaces the whole text and forgets the undo history (a new editor's first text). The
    // text is not modified afterwards.
    void resetText(QStringView text);
    // The same for a QString: a text without CR and U+2029 is kept by sharing it, not copied, so
    // a loaded page costs its size once.
    int replace(int position, int removed, const QString& text, EditKind kind = EditKind::Plain);
    void setPlainText(const QString& text);
    void resetText(const QString& text);

    // Replaces the whole text as one undo step, exactly as setPlainText(text) would (the same
    // content, undo step and signals), with a text prepared off the user-interface thread:
    // lineBreaks saves the scans for line breaks, so this costs no time of the text's size (an
    // old text in many pieces is joined for the undo history first). The text is shared, not
    // copied. REQUIRES: text holds no CR and no U+2029 (lineBreaksOf() tells), and lineBreaks
    // holds the positions of all of its LFs, ascending, as lineBreaksOf() gives them.
    void setPreparedText(const QString& text, std::vector<int> lineBreaks);
    // Replaces the whole text and forgets the undo history, exactly as resetText(text) would,
    // with a text prepared as for setPreparedText() (the same REQUIRES): no scan of the text.
    void resetPreparedText(const QString& text, std::vector<int> lineBreaks);
    // The positions of text's LFs, ascending, for setPreparedText(). Any thread.
    static std::vector<int> lineBreaksOf(QStringView text);

    // Edits between begin and end form one undo step. Groups nest; the outermost end closes
    // the step. An empty group records nothing.
    void beginEditGroup();
    void endEditGroup();
    // The next Typing or Erasing edit starts a new undo step (the caret moved in between).
    void breakMerge();

    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    int availableUndoSteps() const;
    // Undoes or redoes the last step as one change per edit it holds (each emits
    // contentsChange). Returns where the caret belongs after it (the end of the last edit
    // restored; deletions that followed one another at one place count as one edit), or -1
    // when there was nothing to undo or redo. An open edit group is closed first (its later
    // endEditGroup() does nothing).
    int undo();
    int redo();
    // The history is forgotten; the text stays.
    void clearUndo();

    // Whether the text differs from the last setModified(false) (undo back to it clears it).
    bool isModified() const;
    void setModified(bool modified);

signals:
    // Emitted after every change, like QTextDocument::contentsChange: removed units at position
    // were replaced by added units. The text is already changed; a slot may read it but must not
    // change it (an undo emits this once per edit of its step, in the middle of the step).
    void contentsChange(int position, int removed, int added);
    // Emitted after every change, after contentsChange.
    void contentsChanged();
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void modificationChanged(bool modified);

private:
    class StateWatch;

    int replaceNormalised(int position, int removed, const QString& text, EditKind kind);
    void resetNormalised(const QString& text);
    // Replaces without recording; returns the units removed.
    QString change(int position, int removed, const QString& text);

    std::unique_ptr<TextStorage> storage_;
    std::unique_ptr<UndoHistory> undo_;
    std::uint64_t revision_ = 0;
};
