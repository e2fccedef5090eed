#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "TextDocument.h"

// The undo steps of a TextDocument. Each edit is kept as where it happened, how many units its
// result occupies now and the units it replaced: an insertion costs only its length until it is
// undone, and undo and redo swap the two sides.
class UndoHistory {
public:
    // Replaces length units at position by text and returns the units it removed.
    using Apply = std::function<QString(int position, int length, const QString& text)>;

    // Records that removedText at position was replaced by added units. Drops what could have
    // been redone.
    void record(int position, const QString& removedText, int added, TextDocument::EditKind kind);
    void beginGroup();
    void endGroup();
    void breakMerge();

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < static_cast<int>(steps_.size()); }
    int undoSteps() const { return index_; }
    // Undo or redo one step through apply; the caret position after it, or -1 when there was
    // nothing to do. An open group is closed first.
    int undo(const Apply& apply);
    int redo(const Apply& apply);
    void clear();

    bool isModified() const { return clean_ != index_; }
    void setModified(bool modified);

private:
    struct Edit {
        int position;
        int length;    // units the edit's result occupies in the text now
        QString text;  // the units the edit replaced, which the next swap puts back
    };
    struct Step {
        std::vector<Edit> edits;
        TextDocument::EditKind kind;
    };

    bool mergeInto(Step& step, int position, const QString& removedText, int added,
                   TextDocument::EditKind kind) const;
    static bool joinEdits(std::vector<Edit>& edits, int position, const QString& removedText,
                          int added);

    std::vector<Step> steps_;
    int index_ = 0;           // steps applied; steps from index_ on can be redone
    int clean_ = 0;           // the index_ of the unmodified text, -1 when it cannot come back
    int depth_ = 0;           // open groups
    bool groupOpen_ = false;  // the open group has its step (the last applied one)
    bool mergeable_ = false;  // the last step may take the next Typing or Erasing edit
};
