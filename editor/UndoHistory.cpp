/*
 * Keeps undo steps, each a list of edits that hold a position, the count of units inserted there
 * and the text removed there. record folds an edit into an open group's step, merges it into the
 * last step, or starts a new step. undo and redo hand each edit to the apply callback and store
 * what it returns. index_ divides done steps from undone ones; clean_ holds the index
 * setModified(false) recorded, or -1.
 */
#include "UndoHistory.h"

using Kind = TextDocument::EditKind;

void UndoHistory::record(int position, const QString& removedText, int added, Kind kind) {
    if (index_ < static_cast<int>(steps_.size())) {
        // A new edit drops all undone steps, and a clean index among them can no longer be
        // reached.
        steps_.erase(steps_.begin() + index_, steps_.end());
        if (clean_ > index_) {
            clean_ = -1;
        }
    }
    if (depth_ > 0 && groupOpen_) {
        if (clean_ == index_) {
            clean_ = -1;  // the clean step itself changes
        }
        Step& step = steps_.back();
        if (!joinEdits(step.edits, position, removedText, added)) {
            step.edits.push_back({position, added, removedText});
        }
        return;
    }
    // Merging into the step before the clean index would change the document while index_ stays
    // put, leaving the document marked clean.
    if (depth_ == 0 && mergeable_ && clean_ != index_ && !steps_.empty() &&
        mergeInto(steps_.back(), position, removedText, added, kind)) {
        return;
    }
    steps_.push_back({{{position, added, removedText}}, depth_ > 0 ? Kind::Plain : kind});
    ++index_;
    // A step opened inside a group is Plain and takes the group's later edits. Only ungrouped,
    // non-Plain steps may merge.
    groupOpen_ = depth_ > 0;
    mergeable_ = depth_ == 0 && kind != Kind::Plain;
}

bool UndoHistory::mergeInto(Step& step, int position, const QString& removedText, int added,
                            Kind kind) const {
    if (kind == Kind::Plain || step.kind != kind) {
        return false;
    }
    const Edit& last = step.edits.back();
    if (kind == Kind::Typing) {
        // Typing continues only where the last insertion ends. Other kinds need two pure removals
        // that meet at the last edit's position.
        if (last.position + last.length != position) {
            return false;
        }
    } else if (added != 0 || last.length != 0 ||
               (position + removedText.size() != last.position && position != last.position)) {
        return false;
    }
    if (!joinEdits(step.edits, position, removedText, added)) {
        step.edits.push_back({position, added, removedText});
    }
    return true;
}

// Folds an edit into the last one when together they are one contiguous replacement.
bool UndoHistory::joinEdits(std::vector<Edit>& edits, int position, const QString& removedText,
                            int added) {
    if (edits.empty()) {
        return false;
    }
    Edit& last = edits.back();
    if (removedText.isEmpty() && position == last.position + last.length) {
        // Example: {10, 3, ""} plus 1 unit inserted at 13 gives {10, 4, ""}. Removing "b" at 9
        // next to {10, 0, "c"} gives {9, 0, "bc"}.
        last.length += added;  // typing on
        return true;
    }
    if (added == 0 && last.length == 0) {
        if (position + removedText.size() == last.position) {
            last.text.prepend(removedText);  // Backspace
            last.position = position;
            return true;
        }
        if (position == last.position) {
            last.text.append(removedText);  // Delete
            return true;
        }
    }
    return false;
}

void UndoHistory::beginGroup() {
    ++depth_;
}

void UndoHistory::endGroup() {
    if (depth_ > 0 && --depth_ == 0) {
        groupOpen_ = false;
        mergeable_ = false;
    }
}

void UndoHistory::breakMerge() {
    mergeable_ = false;
}

int UndoHistory::undo(const Apply& apply) {
    depth_ = 0;
    groupOpen_ = false;
    mergeable_ = false;
    if (!canUndo()) {
        return -1;
    }
    Step& step = steps_[--index_];
    for (auto e = step.edits.rbegin(); e != step.edits.rend(); ++e) {
        // Edits are undone last to first. Each edit's length becomes the size of the text just put
        // back, and its text becomes whatever apply returned; redo applies that in turn.
        QString removed = apply(e->position, e->length, e->text);
        e->length = static_cast<int>(e->text.size());
        e->text = std::move(removed);
    }
    const Edit& first = step.edits.front();
    return first.position + first.length;
}

int UndoHistory::redo(const Apply& apply) {
    depth_ = 0;
    groupOpen_ = false;
    mergeable_ = false;
    if (!canRedo()) {
        return -1;
    }
    Step& step = steps_[index_++];
    for (Edit& e : step.edits) {
        QString removed = apply(e.position, e.length, e.text);
        e.length = static_cast<int>(e.text.size());
        e.text = std::move(removed);
    }
    const Edit& last = step.edits.back();
    return last.position + last.length;
}

void UndoHistory::clear() {
    const bool modified = isModified();
    steps_.clear();
    index_ = 0;
    clean_ = modified ? -1 : 0;
    groupOpen_ = false;
    mergeable_ = false;
}

void UndoHistory::setModified(bool modified) {
    clean_ = modified ? -1 : index_;
}
