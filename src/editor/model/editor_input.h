#pragma once

// What the editor's keys, characters, mouse buttons and clipboard commands do
// to its text, caret and selection, and the word-completion list. The widget
// turns its events into these calls (a key going down, a key going up, a
// character, a press at a text position) and then shows the result. With a
// history attached, every change of the text and every caret move by a
// navigation key or a click is recorded; a new document empties the history.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/edit_history.h"
#include "editor/model/syntax_colouring.h"
#include "editor/model/text_model.h"

namespace orbenta {

// The keys the editor tells apart, numbered as the keyboard's virtual keys.
enum EditorKey : int {
  kKeyNone = 0,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyShift = 16,
  kKeyCtrl = 17,
  kKeyEscape = 27,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyDelete = 46,
  kKeyC = 67,
  kKeyV = 86,
};

// Characters with a meaning of their own: Ctrl with a letter arrives as a
// control character (Ctrl+A 1, Ctrl+C 3, Ctrl+H 8, Ctrl+I 9, Ctrl+M 13, Ctrl+V 22).
inline constexpr char16_t kCharSelectAll = 1;
inline constexpr char16_t kCharCopy = 3;
inline constexpr char16_t kCharBackspace = 8;
inline constexpr char16_t kCharTab = 9;
inline constexpr char16_t kCharEnter = 13;
inline constexpr char16_t kCharPaste = 22;
inline constexpr char16_t kCharEscape = 27;

// The word-completion pop-up: the words offered (keywords and constants that
// begin with the word at the caret, sorted), the one chosen, and the word
// they would replace.
struct CompletionList {
  bool open = false;
  std::vector<std::u16string> entries;
  int current = -1;
  int wordStart = 0;  // offsets of the word being completed
  int wordEnd = 0;
};

class EditorInput {
 public:
  // Rows the list moves for Page Up and Page Down.
  static constexpr int kCompletionPageRows = 10;

  EditorInput(TextModel& text, const SyntaxColouring& colouring);
  ~EditorInput();
  EditorInput(const EditorInput&) = delete;
  EditorInput& operator=(const EditorInput&) = delete;

  // Records into `history` from now on; `recorded` is called after each record.
  void AttachHistory(UndoRedoData* history, std::function<void()> recorded);
  UndoRedoData* History() const { return history_; }

  // Keyboard. Tab and Enter act on their key-down and produce no character;
  // every other key that makes a character goes on to Char.
  void KeyDown(int key);
  void KeyUp(int key);
  void Char(char16_t ch);
  // Shift and Ctrl released where the editor did not see it (it lost the focus).
  void ReleaseModifiers();
  bool ShiftDown() const { return shiftDown_; }
  bool CtrlDown() const { return ctrlDown_; }

  // Mouse, at text positions.
  void ButtonDown(int line, int col);
  void Drag(int line, int col);
  void ButtonUp();
  // Selects the word at a position: a blank clears the selection, a unit that
  // is neither blank nor word character is selected alone.
  void SelectWordAt(int line, int col);

  // Clipboard commands. Paste replaces the selection and leaves the caret
  // behind the pasted text.
  std::u16string CopySelection() const { return text_.SelectedText(); }
  void Paste(std::u16string_view clipboard);
  void DeleteSelection() { text_.DeleteSelection(); }

  // The completion list.
  const CompletionList& Completion() const { return completion_; }
  void ShowCompletionList();
  void SelectCompletion(int index);
  void CloseCompletion();

  // Replays a history record without recording it.
  void ApplyEditRecord(const EditRecord& record, bool backwards);

 private:
  // The run of typing the last typed record belongs to: a change made by a
  // key that types (a character, Enter, Backspace, Delete) is undone with the
  // changes typed before it as one step while it goes on where they ended, of
  // the same kind and, for characters, within a word or the blanks and signs
  // after one. A record of anything else ends the run.
  struct TypingRun {
    int records = -1;  // the history's record count after the run's last record
    int kind = 0;
    int start = 0;  // offsets of the run's last record
    int end = 0;
    char16_t last = 0;  // its last unit
  };
  // While a key that types is handled: its first record may continue the run,
  // the others belong to the first (typing over a selection).
  class TypedKey {
   public:
    explicit TypedKey(EditorInput& input) : input_(input) {
      input_.typingKey_ = true;
      input_.keyRecords_ = 0;
    }
    ~TypedKey() { input_.typingKey_ = false; }
    TypedKey(const TypedKey&) = delete;
    TypedKey& operator=(const TypedKey&) = delete;

   private:
    EditorInput& input_;
  };
  bool ContinuesTyping(const EditRecord& record) const;

  void RecordCaretMove();
  void RecordChange(const TextChange& change);
  void MoveCaret(int key);
  void MoveCompletion(int key);
  void AcceptCompletion();
  void InsertAtCaretAndStep(std::u16string_view units);

  TextModel& text_;
  const SyntaxColouring& colouring_;
  UndoRedoData* history_ = nullptr;
  std::function<void()> recorded_;
  bool replaying_ = false;
  TypingRun typing_;
  bool typingKey_ = false;
  int keyRecords_ = 0;
  bool shiftDown_ = false;
  bool ctrlDown_ = false;
  CompletionList completion_;
};

}  // namespace orbenta
