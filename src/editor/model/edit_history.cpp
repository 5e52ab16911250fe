/*
 * Keeps edit records in a list that current_ splits into records in effect and undone ones. Undo
 * and Redo only move current_; the text itself changes when ApplyEditRecord replays a record.
 */
#include "editor/model/edit_history.h"

#include <utility>

namespace orbenta {

void UndoRedoData::Add(EditRecord record, bool joinPrevious) {
  history_.resize(static_cast<size_t>(current_));
  // Outside a group, the very first record is never joined, since nothing stands before it.
  record.joined = (joinPrevious && current_ > 0) || (groupDepth_ > 0 && groupRecords_ > 0);
  if (groupDepth_ > 0) ++groupRecords_;
  history_.push_back(std::move(record));
  current_ = static_cast<int>(history_.size());
}

void UndoRedoData::BeginGroup() {
  if (groupDepth_++ == 0) groupRecords_ = 0;
}

void UndoRedoData::EndGroup() {
  if (groupDepth_ > 0) --groupDepth_;
}

bool UndoRedoData::Undo() {
  if (!CanUndo()) return false;
  --current_;
  return true;
}

bool UndoRedoData::Redo() {
  if (!CanRedo()) return false;
  ++current_;
  return true;
}

void UndoRedoData::Clear() {
  history_.clear();
  current_ = 0;
  groupRecords_ = 0;
}

void ApplyEditRecord(TextModel& text, const EditRecord& record, bool backwards) {
  int offset = record.position;
  if (record.kind == EditRecord::kInsertion || record.kind == EditRecord::kDeletion) {
    // Undoing a deletion and redoing an insertion both put the units back; the other two pairings
    // take them out.
    const bool insert = (record.kind == EditRecord::kDeletion) == backwards;
    if (insert) {
      text.InsertTextAt(record.text, record.position);
      offset = record.position + record.textLength();
    } else {
      text.RemoveTextAt(record.position, record.textLength());
    }
    text.ClearSelection();
  }
  text.MoveCaretToOffset(offset);
}

}  // namespace orbenta
