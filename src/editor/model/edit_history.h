#pragma once

// The undo history of a script editor: one record per caret move or change of
// the text, oldest first, and how far the records are in effect. Records made
// inside a group (a replace all) are one step: undone and redone together; so
// are the records of a run of typing that the editor joins.

#include <string>
#include <vector>

#include "editor/model/text_model.h"

namespace orbenta {

// One step of the history. A caret move holds the caret's offset before the
// move and no text; an insertion or a deletion holds its units and the offset
// of the first of them.
struct EditRecord {
  enum Kind : int { kCaretMove = 0, kInsertion = 2, kDeletion = 3 };

  int position = 0;
  std::u16string text;
  int kind = kCaretMove;
  // Undone and redone together with the record before it (same group).
  bool joined = false;

  int textLength() const { return static_cast<int>(text.size()); }
  bool operator==(const EditRecord&) const = default;
};

class UndoRedoData {
 public:
  // Drops every record that was undone (it can no longer be redone) and
  // appends the record, which is then in effect. Inside a group every record
  // but the group's first is joined to the one before it; with `joinPrevious`
  // the record is joined to the one before it in any case (when there is one).
  void Add(EditRecord record, bool joinPrevious = false);
  // Records added from BeginGroup to the matching EndGroup make one step.
  // Groups nest; the outermost one counts.
  void BeginGroup();
  void EndGroup();
  // Every record in effect can be undone, the oldest included.
  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ < static_cast<int>(history_.size()); }
  // Step back over the newest record in effect, or forward over the next one;
  // false, with nothing changed, when there is none.
  bool Undo();
  bool Redo();
  // The newest record in effect: the one Undo steps back over, or after a
  // successful Redo the one it stepped forward over. Only while CanUndo holds.
  const EditRecord& GetCurrentRecord() const { return history_[static_cast<size_t>(current_ - 1)]; }
  // Whether the record Redo would step forward over belongs to the step of
  // the record before it.
  bool NextIsJoined() const { return CanRedo() && history_[static_cast<size_t>(current_)].joined; }

  // The number of records in effect, and of all records.
  int Current() const { return current_; }
  int Count() const { return static_cast<int>(history_.size()); }
  void Clear();

 private:
  std::vector<EditRecord> history_;
  int current_ = 0;
  int groupDepth_ = 0;
  int groupRecords_ = 0;  // records added in the open group
};

// One group of the history for a scope.
class EditGroup {
 public:
  explicit EditGroup(UndoRedoData& history) : history_(history) { history_.BeginGroup(); }
  ~EditGroup() { history_.EndGroup(); }
  EditGroup(const EditGroup&) = delete;
  EditGroup& operator=(const EditGroup&) = delete;

 private:
  UndoRedoData& history_;
};

// Replays one record on the text: backwards undoes it, forwards redoes it.
// A removal takes exactly the record's units, a CR LF at the start included;
// after an insertion or a removal there is no selection. The caret goes to the
// resulting offset.
void ApplyEditRecord(TextModel& text, const EditRecord& record, bool backwards);

}  // namespace orbenta
