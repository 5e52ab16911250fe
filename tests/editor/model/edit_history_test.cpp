/*
 * Drives a document, its key and mouse input and its undo history together, and checks which
 * records edits make and what replaying them does to text and caret. RecordingEditor joins the
 * parts: a simulated key changes the text, the attached history takes the records, and Undo and
 * Redo hand a record back to the input for replay. Two tests use UndoRedoData alone; the tables of
 * cases run each case on a fresh editor, so no state passes between them. Offsets count UTF-16
 * units, so a CR LF takes two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/model/edit_history.h"
#include "editor/model/editor_input.h"
#include "editor/model/syntax_colouring.h"
#include "editor/model/text_model.h"

namespace orbenta::test {
namespace {

// A script editor's document, input and history, without a window.
struct RecordingEditor {
  TextModel text;
  SyntaxColouring colouring;
  // Declared after text and colouring because members are constructed in that order and the input
  // is built from both.
  EditorInput input{text, colouring};
  UndoRedoData history;
  int notices = 0;

  explicit RecordingEditor(std::u16string_view initial, int caretLine = 0, int caretCol = 0) {
    // The text is loaded before the history is attached: with it attached, SetText gives a notice
    // of its own, and the counts in notices would no longer start at 0.
    text.SetText(initial);
    text.SetCaretLine(caretLine);
    text.SetCaretColumn(caretCol);
    colouring.SetSyntaxMode(kSyntaxScript);
    // The callback captures this, so a RecordingEditor must stay where it was constructed; a
    // copy's input would still count into the first object.
    input.AttachHistory(&history, [this] { ++notices; });
  }

  void Type(std::string_view letters) {
    for (const char ch : letters) {
      // KeyDown gets the code of the capital for a small letter ('a' is 97, less 32 is 65) and
      // 0x10000 plus the character for anything else, so a blank is 0x10020. The character itself
      // follows through Char. Capitals would take the second way; the cases type none.
      input.KeyDown(ch >= 'a' && ch <= 'z' ? ch - 32 : 0x10000 + ch);
      input.Char(static_cast<char16_t>(ch));
    }
  }
  void Key(int key) {
    input.KeyDown(key);
    // Backspace needs the key and its character; Enter, Tab, Delete and the arrows are sent as
    // KeyDown alone.
    if (key == kKeyBackspace) input.Char(kCharBackspace);
  }
  // The main window's Undo and Redo commands.
  bool Undo() {
    if (!history.CanUndo()) return false;
    // Copied before the history moves: after Undo the current record is already the one before it.
    // Redo works the other way round, moving first and then reading.
    const EditRecord record = history.GetCurrentRecord();
    history.Undo();
    // True replays the record backwards, taking an insertion out or putting a deletion back; Redo
    // passes false.
    input.ApplyEditRecord(record, true);
    return true;
  }
  bool Redo() {
    if (!history.Redo()) return false;
    input.ApplyEditRecord(history.GetCurrentRecord(), false);
    return true;
  }
  // The editor's own Undo and Redo: a record with those joined to it.
  bool UndoStep() {
    if (!history.CanUndo()) return false;
    for (;;) {
      // The flag belongs to the record about to be undone and ties it to the one before, so it is
      // read first. With flags false, true, true the loop undoes three records and stops at the
      // false one.
      const bool joined = history.GetCurrentRecord().joined;
      Undo();
      if (!joined || !history.CanUndo()) return true;
    }
  }
  bool RedoStep() {
    // Going forward, the flag to look at is that of the next record, so one record is redone first
    // and then those joined to it.
    if (!Redo()) return false;
    while (history.NextIsJoined()) Redo();
    return true;
  }
};

TEST(UndoRedoData, EveryRecordCanBeUndoneAndRedone) {
  UndoRedoData history;
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.Undo());
  history.Add({0, u"a", EditRecord::kInsertion});
  EXPECT_TRUE(history.CanUndo());  // the oldest record too
  history.Add({1, u"b", EditRecord::kInsertion});
  EXPECT_EQ(history.GetCurrentRecord().text, u"b");
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(history.GetCurrentRecord().text, u"a");
  EXPECT_TRUE(history.Undo());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.CanRedo());
  EXPECT_TRUE(history.Redo());
  EXPECT_EQ(history.GetCurrentRecord().text, u"a");
  // A new record drops the one that was undone.
  history.Add({1, u"c", EditRecord::kInsertion});
  EXPECT_FALSE(history.CanRedo());
  // Both records were undone and only "a" redone, so "c" takes the place of "b" and the count is
  // 2, not 3.
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.GetCurrentRecord().text, u"c");
}

TEST(UndoRedoData, RecordsOfAGroupAreOneStep) {
  UndoRedoData history;
  history.Add({0, u"a", EditRecord::kInsertion});
  {
    const EditGroup outer(history);
    history.Add({1, u"b", EditRecord::kInsertion});
    {
      const EditGroup inner(history);  // a nested group belongs to the outer one
      history.Add({2, u"c", EditRecord::kInsertion});
    }
    history.Add({3, u"d", EditRecord::kInsertion});
  }
  history.Add({4, u"e", EditRecord::kInsertion});
  std::vector<bool> joined;
  while (history.CanUndo()) {
    // The walk goes from newest to oldest; inserting at the front puts the flags in the order a,
    // b, c, d, e.
    joined.insert(joined.begin(), history.GetCurrentRecord().joined);
    history.Undo();
  }
  // Only the group's records after its first are joined to the one before them.
  EXPECT_EQ(joined, (std::vector<bool>{false, false, true, true, false}));
  // Everything is undone here, so the next record is "a", which was added outside the group.
  EXPECT_FALSE(history.NextIsJoined());
  history.Redo();
  EXPECT_FALSE(history.NextIsJoined());  // "b" begins the group
  history.Redo();
  EXPECT_TRUE(history.NextIsJoined());
  // A group that adds nothing changes nothing; an emptied history starts no group half-way.
  history.BeginGroup();
  // The group stays open across Clear, so "x" is added inside it but has no record before it to be
  // joined to.
  history.Clear();
  history.Add({0, u"x", EditRecord::kInsertion});
  history.EndGroup();
  EXPECT_FALSE(history.GetCurrentRecord().joined);
  history.EndGroup();  // unmatched: harmless
  history.Add({1, u"y", EditRecord::kInsertion});
  EXPECT_FALSE(history.GetCurrentRecord().joined);
}

// Each sequence of edits is undone step by step back to the original text and
// redone to the final text; no step may leave a text that was never there.
TEST(EditHistory, EditSequencesUndoToTheOriginalAndRedoToTheFinalText) {
  struct Case {
    const char* name;
    const char16_t* original;
    int line, col;
    std::function<void(RecordingEditor&)> edit;
    // The word final is special to C++ only in certain places, so it can name a field.
    const char16_t* final;
  };
  const std::vector<Case> cases = {
      {"typing into the empty document", u"\r\n", 0, 0, [](RecordingEditor& e) { e.Type("abc"); }, u"abc\r\n"},
      {"typing over a selection", u"x = 12\r\n", 0, 4,
       [](RecordingEditor& e) {
         e.text.SetSelection(0, 4, 0, 6);
         e.Type("7");
       },
       u"x = 7\r\n"},
      {"Backspace across CR LF", u"ab\r\ncd\r\n", 1, 0, [](RecordingEditor& e) { e.Key(kKeyBackspace); },
       u"abcd\r\n"},
      {"Backspace over a whole line", u"ab\r\ncd", 1, 2,
       [](RecordingEditor& e) {
         // Three presses leave "a" and a CR LF: d, c and b are gone, and the line they emptied is
         // gone with them.
         for (int i = 0; i < 3; ++i) e.Key(kKeyBackspace);
       },
       u"a\r\n"},
      {"Delete at a line end joins lines", u"ab\r\ncd\r\n", 0, 2, [](RecordingEditor& e) { e.Key(kKeyDelete); },
       u"abcd\r\n"},
      {"Delete at the end changes nothing", u"ab\r\n", 0, 2, [](RecordingEditor& e) { e.Key(kKeyDelete); },
       u"ab\r\n"},
      {"Enter and Tab", u"ab\r\n", 0, 1,
       [](RecordingEditor& e) {
         e.Key(kKeyEnter);
         e.Key(kKeyTab);
       },
       u"a\r\n\tb\r\n"},
      {"cut", u"one two\r\n", 0, 0,
       [](RecordingEditor& e) {
         e.text.SetSelection(0, 3, 0, 7);
         EXPECT_EQ(e.input.CopySelection(), u" two");
         e.input.DeleteSelection();
       },
       u"one\r\n"},
      {"cut everything of a text without a final line end", u"one", 0, 0,
       [](RecordingEditor& e) {
         // An emptied document reads back as a single CR LF, yet undoing must restore "one"
         // without a line end.
         e.input.Char(kCharSelectAll);
         e.input.DeleteSelection();
       },
       u"\r\n"},
      {"paste over a selection", u"f(x)\r\n", 0, 2,
       [](RecordingEditor& e) {
         e.text.SetSelection(0, 2, 0, 3);
         e.input.Paste(u"a\r\nb");
       },
       u"f(a\r\nb)\r\n"},
      {"replace", u"a a\r\n", 0, 0,
       [](RecordingEditor& e) {
         e.text.SelectRange(0, 1);
         e.text.ReplaceSelection(u"aa");
         // SelectRange takes document offsets, unlike the line and column pairs of SetSelection.
         // The first replacement makes the text one unit longer, so the second "a" moves from 2 to
         // 3.
         e.text.SelectRange(3, 4);
         e.text.ReplaceSelection(u"aa");
       },
       u"aa aa\r\n"},
      {"replace everything", u"abc", 0, 0,
       [](RecordingEditor& e) {
         e.text.SelectRange(0, 3);
         e.text.ReplaceSelection(u"xyz\r\n");
       },
       u"xyz\r\n"},
      {"completion", u"wh\r\n", 0, 2,
       [](RecordingEditor& e) {
         // Ctrl with a blank opens the completion list. Enter then takes the entry instead of
         // breaking the line, turning "wh" into "while".
         e.input.KeyDown(kKeyCtrl);
         e.input.Char(u' ');
         e.input.KeyUp(kKeyCtrl);
         e.Key(kKeyEnter);
       },
       u"while\r\n"},
      {"arrows between edits", u"ab\r\n", 0, 2,
       [](RecordingEditor& e) {
         e.Key(kKeyLeft);
         e.Type("x");
         e.Key(kKeyHome);
         e.Type("y");
       },
       u"yaxb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEditor e(c.original, c.line, c.col);
    c.edit(e);
    ASSERT_EQ(e.text.GetText(), c.final);
    const int records = e.history.Count();
    while (e.Undo()) {
      // Even a document with nothing in it reads as CR LF, so an empty string would mean that a
      // replay went wrong.
      EXPECT_FALSE(e.text.GetText().empty());
    }
    EXPECT_EQ(e.text.GetText(), c.original);
    // Position 0 means that no record is left to undo; after the redo loop the position equals the
    // number of records again.
    EXPECT_EQ(e.history.Current(), 0);
    while (e.Redo()) {
    }
    EXPECT_EQ(e.text.GetText(), c.final);
    EXPECT_EQ(e.history.Current(), records);
    // Compared after both replay loops, so a replay that recorded or reported itself would raise
    // the count.
    EXPECT_EQ(e.notices, records);  // one notice per record, none for the replays
  }
}

// Every key still makes its records; the editor's Undo takes back a run of typing at once: a word
// with the blanks and signs typed after it, a run of Backspace or of Delete. Anything else between
// two keys (a caret move, another kind of change, an undo) ends the run.
TEST(EditHistory, TypingIsUndoneByWordOrRunOfTyping) {
  struct Case {
    const char* name;
    const char16_t* text;
    int line, col;
    std::function<void(RecordingEditor&)> edit;
    std::vector<std::u16string> afterEachUndo;  // the last one is the text before the edit
  };
  // A step begins at the first letter of a word: "x = cos(y);" splits into "x = ", "cos(" and
  // "y);", and each undo takes the last of these away.
  const std::vector<Case> cases = {
      {"a word", u"", 0, 0, [](RecordingEditor& e) { e.Type("abc"); }, {u"\r\n"}},
      {"words with what follows them", u"", 0, 0, [](RecordingEditor& e) { e.Type("x = cos(y);"); },
       {u"x = cos(\r\n", u"x = \r\n", u"\r\n"}},
      {"a line break ends nothing, the next word begins a step", u"", 0, 0,
       [](RecordingEditor& e) {
         // The Enter belongs to the step of "ab". Undoing "cd" therefore leaves two CR LFs, the
         // typed one and the document's own.
         e.Type("ab");
         e.Key(kKeyEnter);
         e.Type("cd");
       },
       {u"ab\r\n\r\n", u"\r\n"}},
      {"a run of Backspace", u"abcd\r\n", 0, 4,
       [](RecordingEditor& e) {
         for (int i = 0; i < 3; ++i) e.Key(kKeyBackspace);
       },
       {u"abcd\r\n"}},
      {"a run of Delete", u"abcd\r\n", 0, 0,
       [](RecordingEditor& e) {
         for (int i = 0; i < 3; ++i) e.Key(kKeyDelete);
       },
       {u"abcd\r\n"}},
      {"Backspace after typing is a step of its own", u"", 0, 0,
       [](RecordingEditor& e) {
         e.Type("abc");
         e.Key(kKeyBackspace);
         e.Key(kKeyBackspace);
         e.Type("x");
       },
       {u"a\r\n", u"abc\r\n", u"\r\n"}},
      {"a caret move ends the run", u"", 0, 0,
       [](RecordingEditor& e) {
         e.Type("ab");
         // The caret move is a step of its own that leaves the text alone, which is why "ab" is
         // expected twice in a row.
         e.Key(kKeyLeft);
         e.Type("x");
       },
       {u"ab\r\n", u"ab\r\n", u"\r\n"}},
      {"typing over a selection is one step with the word it begins", u"x = 12\r\n", 0, 4,
       [](RecordingEditor& e) {
         // The deletion of "12", the "7" and the "5" are three records undone in one step.
         e.text.SetSelection(0, 4, 0, 6);
         e.Type("75");
       },
       {u"x = 12\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEditor e(c.text, c.line, c.col);
    c.edit(e);
    const std::u16string final = e.text.GetText();
    std::vector<std::u16string> texts;
    while (e.UndoStep()) texts.push_back(e.text.GetText());
    EXPECT_EQ(texts, c.afterEachUndo);
    while (e.RedoStep()) {
    }
    EXPECT_EQ(e.text.GetText(), final);
  }
  // Typing after an undo begins a new run.
  RecordingEditor e(u"");
  e.Type("ab");
  e.UndoStep();
  e.Type("cd");
  e.UndoStep();
  EXPECT_EQ(e.text.GetText(), u"\r\n");
  EXPECT_FALSE(e.history.CanUndo());
}

TEST(EditHistory, RecordsFollowTheKeysThatMakeThem) {
  struct Case {
    const char* name;
    const char16_t* text;
    int line, col;
    std::function<void(RecordingEditor&)> edit;
    // A record holds offset, text, kind and the joined flag, which is false when left out. The
    // offset of a deletion is where the removed text began: Backspace at offset 4 of "ab", CR LF,
    // "cd" records 2.
    std::vector<EditRecord> records;
  };
  const std::vector<Case> cases = {
      {"Backspace at a line start records the CR LF before it", u"ab\r\ncd", 1, 0,
       [](RecordingEditor& e) { e.Key(kKeyBackspace); }, {{2, u"\r\n", EditRecord::kDeletion}}},
      {"Delete within the last two units records nothing", u"ab\r\n", 0, 2,
       [](RecordingEditor& e) { e.Key(kKeyDelete); }, {}},
      {"Enter records CR LF", u"ab", 0, 2, [](RecordingEditor& e) { e.Key(kKeyEnter); },
       {{2, u"\r\n", EditRecord::kInsertion}}},
      {"typing over a selection records the deletion, then the letter", u"abcd", 0, 1,
       [](RecordingEditor& e) {
         e.text.SetSelection(0, 1, 0, 3);
         e.Type("x");
       },
       {{1, u"bc", EditRecord::kDeletion}, {1, u"x", EditRecord::kInsertion, true}}},
      {"navigation keys record the caret before them, moved or not", u"ab", 0, 0,
       [](RecordingEditor& e) {
         // Right records 0 and moves to 1; Up records 1 and, on the first line, goes to 0; End
         // then records that 0.
         e.Key(kKeyRight);
         e.Key(kKeyUp);
         e.Key(kKeyEnd);
       },
       {{0, u"", EditRecord::kCaretMove}, {1, u"", EditRecord::kCaretMove}, {0, u"", EditRecord::kCaretMove}}},
      {"a click records the caret it moves, not one at offset 0", u"abc", 0, 0,
       [](RecordingEditor& e) {
         // The first click leaves offset 0 and records nothing; the second leaves offset 2 and
         // records it.
         e.input.ButtonDown(0, 2);
         e.input.ButtonDown(0, 1);
       },
       {{2, u"", EditRecord::kCaretMove}}},
      {"Shift, Ctrl, Escape and keys without a meaning record nothing", u"abc", 0, 1,
       [](RecordingEditor& e) {
         // A selection is set so that a key that deleted or replaced it would show up as a record.
         e.text.SetSelection(0, 0, 0, 2);
         e.Key(kKeyShift);
         e.input.KeyUp(kKeyShift);
         e.Key(kKeyEscape);
         e.input.Char(kCharEscape);
         e.Key(kKeyPageDown);
         e.Key(0x10000 + 0x30);  // F1
       },
       {}},
      {"with the list open, arrows still record and Delete records nothing", u"wh", 0, 2,
       [](RecordingEditor& e) {
         e.input.KeyDown(kKeyCtrl);
         e.input.Char(u' ');
         // A failed ASSERT leaves only this lambda, which must return void for it to compile; the
         // comparison of records still runs.
         ASSERT_TRUE(e.input.Completion().open);
         e.Key(kKeyDown);
         e.Key(kKeyDelete);
       },
       {{2, u"", EditRecord::kCaretMove}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEditor e(c.text, c.line, c.col);
    c.edit(e);
    std::vector<EditRecord> records;
    while (e.history.CanUndo()) {
      records.insert(records.begin(), e.history.GetCurrentRecord());
      // Only the history moves back here; the text is not replayed, since just the records are
      // compared.
      e.history.Undo();
    }
    EXPECT_EQ(records, c.records);
  }
}

TEST(EditHistory, CaretMovesAreUndoneToTheCaretsBefore) {
  RecordingEditor e(u"abcdef", 0, 5);
  // The caret goes from 5 to 4, 3 and 2, and the records hold the offsets it left: 5, 4 and 3.
  for (int i = 0; i < 3; ++i) e.Key(kKeyLeft);
  EXPECT_EQ(e.text.CaretOffset(), 2);
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.text.CaretOffset(), 3);
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.text.CaretOffset(), 4);
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.text.CaretOffset(), 5);
  // Redo of a caret move goes to the record's offset, as its Undo did.
  EXPECT_TRUE(e.Redo());
  // The first record holds 5, so redoing it leaves the caret there and does not repeat the move to
  // 4.
  EXPECT_EQ(e.text.CaretOffset(), 5);
  // A new caret move after Undo ends what could be redone.
  e.Key(kKeyRight);
  EXPECT_FALSE(e.history.CanRedo());
}

TEST(EditHistory, RedoInsertsAtTheRecordsOffsetWhereverTheCaretIs) {
  RecordingEditor e(u"abc", 0, 1);
  e.Type("x");
  EXPECT_TRUE(e.Undo());
  // Moving the caret on the model itself makes no record, so the undone "x" can still be redone;
  // an arrow key would have dropped it.
  e.text.SetCaretColumn(3);
  EXPECT_TRUE(e.Redo());
  EXPECT_EQ(e.text.GetText(), u"axbc");
  // The "x" goes in at its recorded offset 1, not at the caret's 3, and the caret ends just behind
  // it.
  EXPECT_EQ(e.text.CaretOffset(), 2);
  EXPECT_TRUE(e.text.GetSelection().IsEmpty());
}

TEST(EditHistory, ANewDocumentEmptiesTheHistory) {
  RecordingEditor e(u"abc", 0, 3);
  e.Type("de");
  e.text.SetText(u"x");
  EXPECT_EQ(e.history.Count(), 0);
  EXPECT_FALSE(e.Undo());
  EXPECT_EQ(e.text.GetText(), u"x");
  // Two notices come from the letters and the third from SetText emptying the history.
  EXPECT_EQ(e.notices, 3);
}

TEST(EditHistory, ReplayRemovesACrLfAtTheStartOfARecord) {
  TextModel text;
  text.SetText(u"ab\r\ncd");
  // Called on a bare model, with no input or history. Undoing the insertion removes its four units
  // from offset 2 on, the CR LF counting as two of them.
  ApplyEditRecord(text, {2, u"\r\ncd", EditRecord::kInsertion}, true);
  EXPECT_EQ(text.GetText(), u"ab");
  EXPECT_EQ(text.CaretOffset(), 2);
}

}  // namespace
}  // namespace orbenta::test
