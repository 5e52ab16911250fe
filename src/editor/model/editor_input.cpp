/*
 * Turns keys, characters, mouse presses and pastes into edits, caret moves and selections on a
 * TextModel. KeyDown works by key code and hands Enter and Tab to Char, which types or deletes.
 * With a history attached, text changes come back through the model's change observer to
 * RecordChange, which decides whether they join the step before; caret moves are not text changes,
 * so RecordCaretMove has to be called before the caret moves. While the completion list is open it
 * takes over the arrows, Home and End, and typing closes and rebuilds it because it holds offsets
 * into the text.
 */
#include "editor/model/editor_input.h"

#include <algorithm>
#include <utility>

namespace orbenta {
namespace {

bool IsNavigationKey(int key) {
  return key == kKeyEnd || key == kKeyHome || key == kKeyLeft || key == kKeyUp || key == kKeyRight ||
         key == kKeyDown;
}

// Folds to upper case, so 'a' (97) becomes 65 and an underscore (95) sorts behind the letters.
// Units outside a to z compare by their plain value.
char16_t FoldAscii(char16_t ch) { return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch; }

// The list's order: letters compared without case, ties in text order.
bool CompletionBefore(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y;
  }
  // With equal beginnings the shorter word comes first: "for" before "foreach".
  return a.size() < b.size();
}

}  // namespace

EditorInput::EditorInput(TextModel& text, const SyntaxColouring& colouring) : text_(text), colouring_(colouring) {}

EditorInput::~EditorInput() {
  // The observer captures this object, so it must not outlive it. With no history attached there
  // is no observer of this object to take off.
  if (history_ != nullptr) text_.SetChangeObserver(nullptr);
}

void EditorInput::AttachHistory(UndoRedoData* history, std::function<void()> recorded) {
  history_ = history;
  recorded_ = std::move(recorded);
  if (history_ == nullptr) {
    text_.SetChangeObserver(nullptr);
  } else {
    text_.SetChangeObserver([this](const TextChange& change) { RecordChange(change); });
  }
}

void EditorInput::RecordChange(const TextChange& change) {
  // A replay changes the text too. Recording it would make Add drop the very records that could
  // still be redone.
  if (history_ == nullptr || replaying_) return;
  if (change.kind == TextChange::kReset) {
    // Records of the old document would replay at offsets that do not fit the new one.
    history_->Clear();
    if (recorded_) recorded_();
    return;
  }
  const int kind = change.kind == TextChange::kInsertion ? EditRecord::kInsertion : EditRecord::kDeletion;
  const EditRecord record{change.offset, change.text, kind};
  if (!typingKey_) {
    typing_ = TypingRun{};
    history_->Add(record);
  } else {
    // The first record of a key may continue the run; later ones are joined regardless. Typing x
    // over a selection records a deletion, then an insertion joined to it. The test has to come
    // before typing_ is overwritten and before Add changes the count.
    history_->Add(record, keyRecords_++ > 0 || ContinuesTyping(record));
    // Taken after Add, so the count includes this record. An "a" inserted at 5 leaves start 5 and
    // end 6, and the next character continues the run if it goes in at 6.
    typing_ = TypingRun{history_->Count(), kind, record.position, record.position + record.textLength(),
                        record.text.empty() ? char16_t{0} : record.text.back()};
  }
  if (recorded_) recorded_();
}

bool EditorInput::ContinuesTyping(const EditRecord& record) const {
  // Nothing else recorded and nothing undone since the run's last record.
  if (typing_.records != history_->Count() || history_->Current() != history_->Count()) return false;
  // The test for empty text also guards the front() call below.
  if (record.kind != typing_.kind || record.text.empty()) return false;
  if (record.kind == EditRecord::kInsertion) {
    // A word begun after blanks or signs begins a step of its own.
    return record.position == typing_.end && !(IsWordChar(record.text.front()) && !IsWordChar(typing_.last));
  }
  // Backspace goes on before the run, Delete at its place.
  return record.position + record.textLength() == typing_.start || record.position == typing_.start;
}

void EditorInput::RecordCaretMove() {
  if (history_ == nullptr || replaying_) return;
  // A fresh run has the count -1, which no history has, so the next typed record starts a step of
  // its own.
  typing_ = TypingRun{};
  history_->Add({text_.CaretOffset(), {}, EditRecord::kCaretMove});
  if (recorded_) recorded_();
}

void EditorInput::KeyDown(int key) {
  if (IsNavigationKey(key)) RecordCaretMove();
  const bool open = completion_.open;
  // Whether the selection outlives the key: only a key that moves the caret
  // without Shift, Ctrl or the list drops it. A key without a meaning of its
  // own leaves it to the character it makes, which replaces it.
  bool keep = false;
  switch (key) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
      if (open) {
        MoveCompletion(key);
        keep = true;
      } else {
        MoveCaret(key);
      }
      break;
    case kKeyHome:
    case kKeyEnd:
      if (open) {
        MoveCompletion(key);
      } else {
        MoveCaret(key);
      }
      break;
    case kKeyShift:
      // If Shift goes down again while it is held, as with key repeat, the flag keeps the anchor
      // from being moved to the present caret.
      if (!open && !shiftDown_) {
        // A new, empty selection anchored at the caret.
        shiftDown_ = true;
        text_.SetSelection(text_.GetCaretLine(), text_.GetCaretColumn(), text_.GetCaretLine(),
                           text_.GetCaretColumn());
      }
      break;
    case kKeyCtrl:
      if (!open) ctrlDown_ = true;
      break;
    case kKeyDelete:
      if (!open) {
        const TypedKey typed(*this);
        text_.DeleteAtCaret();
        keep = true;
      }
      break;
    case kKeyBackspace:
      if (!open) keep = true;  // the character deletes
      break;
    case kKeyC:
    case kKeyV:
      keep = !open;
      break;
    case kKeyEnter:
      Char(kCharEnter);
      break;
    case kKeyTab:
      Char(kCharTab);
      break;
    default:
      if (open) {
        MoveCompletion(key);
      } else {
        keep = true;
      }
      break;
  }
  // Ctrl+Home and Ctrl+End without Shift leave the selection behind, as Home and End do.
  const bool jumped = ctrlDown_ && !open && (key == kKeyHome || key == kKeyEnd);
  // The flags are read after the switch, so pressing Shift with the list closed does not drop the
  // selection it has just anchored. Left alone drops a selection, Ctrl+Left leaves it.
  if (!shiftDown_ && !keep && (!ctrlDown_ || jumped)) text_.ClearSelection();
}

void EditorInput::KeyUp(int key) {
  // While the list is open the key goes to the list and the flag stays.
  if (completion_.open) return;
  if (key == kKeyShift) shiftDown_ = false;
  if (key == kKeyCtrl) ctrlDown_ = false;
}

void EditorInput::ReleaseModifiers() { shiftDown_ = ctrlDown_ = false; }

void EditorInput::MoveCaret(int key) {
  const int last = text_.LineCount() - 1;
  // The caret is brought into the text before any step is taken from it. The clamp needs at least
  // one line, else its upper bound would be below 0.
  int line = std::clamp(text_.GetCaretLine(), 0, last);
  const auto lengthOf = [this](int l) { return static_cast<int>(text_.LineText(l).size()); };
  int col = std::clamp(text_.GetCaretColumn(), 0, lengthOf(line));
  switch (key) {
    case kKeyLeft:
      if (col > 0) {
        --col;
      } else if (line > 0) {
        --line;
        col = lengthOf(line);
      }
      break;
    case kKeyRight:
      if (col < lengthOf(line)) {
        ++col;
      } else if (line < last) {
        ++line;
        col = 0;
      }
      break;
    case kKeyUp:
      if (line == 0) {
        col = 0;
      } else {
        --line;
        // The wanted column is not remembered: going from column 20 over a line of 5 units carries
        // on at column 5.
        col = std::min(col, lengthOf(line));
      }
      break;
    case kKeyDown:
      if (line == last) {
        col = lengthOf(line);
      } else {
        ++line;
        col = std::min(col, lengthOf(line));
      }
      break;
    case kKeyHome:
      // With Ctrl the start of the script, else of the line.
      if (ctrlDown_) line = 0;
      col = 0;
      break;
    case kKeyEnd:
      if (ctrlDown_) line = last;
      col = lengthOf(line);
      break;
    default:
      return;
  }
  // Read before the setters below, because the old caret becomes the anchor when Shift extends and
  // no selection exists yet.
  const int oldLine = text_.GetCaretLine(), oldCol = text_.GetCaretColumn();
  text_.SetCaretLine(line);
  text_.SetCaretColumn(col);
  if (shiftDown_) {
    TextSelection selection = text_.GetSelection();
    if (selection.startLine < 0) selection = {oldLine, oldCol, oldLine, oldCol};
    // The start stays as the anchor and the end follows the caret, so the end may lie before the
    // start.
    text_.SetSelection(selection.startLine, selection.startCol, line, col);
  }
}

void EditorInput::MoveCompletion(int key) {
  const int last = static_cast<int>(completion_.entries.size()) - 1;
  int current = completion_.current;
  switch (key) {
    case kKeyUp:
    case kKeyLeft:
      --current;
      break;
    case kKeyDown:
    case kKeyRight:
      ++current;
      break;
    case kKeyHome:
      current = 0;
      break;
    case kKeyEnd:
      current = last;
      break;
    case kKeyPageUp:
      current -= kCompletionPageRows;
      break;
    case kKeyPageDown:
      current += kCompletionPageRows;
      break;
    default:
      return;
  }
  // An open list has at least one entry, so last is 0 or more. With 25 entries, Page Down from 20
  // gives 30 and is cut back to 24.
  completion_.current = std::clamp(current, 0, last);
}

void EditorInput::InsertAtCaretAndStep(std::u16string_view units) {
  // Read before the insertion, so the caret's target does not depend on where inserting leaves it.
  // A line break put in at 10 leads to 12.
  const int at = text_.CaretOffset();
  text_.InsertTextAt(units, at);
  text_.MoveCaretToOffset(at + static_cast<int>(units.size()));
}

void EditorInput::Char(char16_t ch) {
  const bool open = completion_.open;
  switch (ch) {
    case kCharEnter:
      // A selection stays: Enter only breaks the line at the caret.
      if (open) {
        AcceptCompletion();
      } else {
        const TypedKey typed(*this);
        InsertAtCaretAndStep(u"\r\n");
      }
      return;
    case kCharBackspace: {
      {
        // Lets the deletion join a run of Backspaces; the mark ends with the block.
        const TypedKey typed(*this);
        text_.BackspaceAtCaret();
      }
      if (open) {
        // The old entries and offsets belong to the word before the change, so the list is built
        // anew.
        CloseCompletion();
        ShowCompletionList();
      }
      return;
    }
    case kCharEscape:
      if (open) CloseCompletion();
      return;
    case kCharSelectAll: {
      const int last = text_.LineCount() - 1;
      text_.SetSelection(0, 0, last, static_cast<int>(text_.LineText(last).size()));
      return;
    }
    case kCharCopy:
    // Swallowed so that these control characters do not land in the text; the clipboard goes
    // through CopySelection and Paste.
    case kCharPaste:
      return;
    case kCharTab:
      if (open) {
        AcceptCompletion();
        return;
      }
      break;
    default:
      if (ctrlDown_) {
        // Ctrl with a character key asks for the completion list.
        shiftDown_ = ctrlDown_ = false;
        ShowCompletionList();
        return;
      }
      break;
  }
  {
    const TypedKey typed(*this);
    if (!text_.GetSelection().IsEmpty()) text_.DeleteSelection();
    InsertAtCaretAndStep(std::u16string_view(&ch, 1));
  }
  if (open) {
    CloseCompletion();
    ShowCompletionList();
  }
}

void EditorInput::ShowCompletionList() {
  CloseCompletion();
  const std::u16string_view buffer = text_.GetBuffer();
  const int at = text_.CaretOffset();
  int start = at;
  while (start > 0 && IsWordChar(buffer[start - 1])) --start;
  // The word reaches to both sides of the caret, so a caret inside a word completes the whole of
  // it.
  int end = at;
  while (end < static_cast<int>(buffer.size()) && IsWordChar(buffer[end])) ++end;
  if (start == end) return;
  // A view into the text's own buffer, valid only while the text is unchanged; the entries
  // gathered below are copies.
  const std::u16string_view word = buffer.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  std::vector<std::u16string> entries;
  for (const WordList* list : {&colouring_.Keywords(), &colouring_.Constants()}) {
    for (const std::u16string& entry : list->words) {
      // Case counts here, though not in the sorting: "Fo" does not bring up "for".
      if (entry.starts_with(word)) entries.push_back(entry);
    }
  }
  // Nothing to offer: the word stays as it is, unselected.
  if (entries.empty()) return;
  // Words that differ only in case are ties, and the stable sort leaves keywords ahead of
  // constants.
  std::stable_sort(entries.begin(), entries.end(), CompletionBefore);
  completion_ = {true, std::move(entries), 0, start, end};
  text_.SelectRange(start, end);
  text_.MoveCaretToOffset(end);
}

void EditorInput::SelectCompletion(int index) {
  // A closed list has no entries, and the clamp below would get an upper bound of -1.
  if (!completion_.open) return;
  completion_.current = std::clamp(index, 0, static_cast<int>(completion_.entries.size()) - 1);
}

void EditorInput::CloseCompletion() { completion_ = CompletionList{}; }

void EditorInput::AcceptCompletion() {
  // The list is closed first and the work goes on from the copy. With "pri" at 10 to 13 and the
  // entry "print", 3 units go, 5 come in at 10 and the caret ends at 15.
  const CompletionList accepted = std::exchange(completion_, CompletionList{});
  if (accepted.current < 0 || accepted.current >= static_cast<int>(accepted.entries.size())) return;
  const std::u16string& entry = accepted.entries[static_cast<size_t>(accepted.current)];
  text_.ClearSelection();
  text_.RemoveTextAt(accepted.wordStart, accepted.wordEnd - accepted.wordStart);
  text_.InsertTextAt(entry, accepted.wordStart);
  text_.MoveCaretToOffset(accepted.wordStart + static_cast<int>(entry.size()));
}

void EditorInput::ButtonDown(int line, int col) {
  if (text_.CaretOffset() > 0) RecordCaretMove();
  CloseCompletion();
  if (shiftDown_) {
    TextSelection selection = text_.GetSelection();
    if (selection.startLine < 0) {
      selection.startLine = text_.GetCaretLine();
      selection.startCol = text_.GetCaretColumn();
    }
    text_.SetSelection(selection.startLine, selection.startCol, line, col);
  } else {
    // An empty selection at the press is the anchor that Drag extends from.
    text_.SetSelection(line, col, line, col);
  }
  text_.SetCaretLine(line);
  text_.SetCaretColumn(col);
}

void EditorInput::Drag(int line, int col) {
  const TextSelection& selection = text_.GetSelection();
  // Without an anchor there is nothing to extend, so the drag is ignored.
  if (selection.startLine < 0 || selection.startCol < 0) return;
  text_.SetSelection(selection.startLine, selection.startCol, line, col);
  text_.SetCaretLine(line);
  text_.SetCaretColumn(col);
}

void EditorInput::ButtonUp() {
  // A click without a drag leaves the empty selection from ButtonDown, which is dropped here.
  if (text_.GetSelection().IsEmpty()) text_.ClearSelection();
}

void EditorInput::SelectWordAt(int line, int col) {
  if (line < 0 || line >= text_.LineCount()) return;
  const std::u16string_view units = text_.LineText(line);
  const int length = static_cast<int>(units.size());
  col = std::clamp(col, 0, length);
  // Beyond the last unit stands the line end, which counts as a blank.
  const auto unitAt = [&](int i) { return i < length ? units[i] : kCarriageReturn; };
  if (IsSpaceChar(unitAt(col))) {
    text_.ClearSelection();
    return;
  }
  int start = col;
  while (start > 0 && IsWordChar(unitAt(start))) --start;
  // The loop stops at 0 or on the unit before the word, and the latter is stepped over. In "a+b"
  // at column 1 the start becomes 2 and the end stays 1, which selects the plus sign backwards.
  if (!IsWordChar(unitAt(start))) ++start;
  int end = col;
  while (end < length && IsWordChar(unitAt(end))) ++end;
  // A unit that is no word character is selected alone, from behind it back to it.
  text_.SetSelection(line, start, line, end);
  text_.SetCaretLine(line);
  text_.SetCaretColumn(end);
}

void EditorInput::Paste(std::u16string_view clipboard) {
  // The selection goes even when the clipboard is empty. No typed key is marked here, so a paste
  // ends the run of typing.
  if (!text_.GetSelection().IsEmpty()) text_.DeleteSelection();
  if (clipboard.empty()) return;
  InsertAtCaretAndStep(clipboard);
}

void EditorInput::ApplyEditRecord(const EditRecord& record, bool backwards) {
  // The replay may shift or remove the word whose offsets the list holds.
  CloseCompletion();
  replaying_ = true;
  // The qualified name is needed to reach the free function, since the member of the same name
  // hides it.
  orbenta::ApplyEditRecord(text_, record, backwards);
  replaying_ = false;
}

}  // namespace orbenta
