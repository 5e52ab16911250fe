#pragma once

// The two stages of ScriptLibrary::Open. The scanner reads a script text line
// by line into a list of ParsedItems, parsing every statement and keyword part
// into an EquationItem; the linker builds the run-time statements from that
// list, giving every block statement its children.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/interp/script_include.h"

namespace orbenta {

class ScriptLibrary;

// The lines of a script: split at every LF, the CRs at each line's end
// removed, so CR LF and LF texts number their lines alike. An empty text has
// no line. Only the lines split so far once `stopRequested` answers true.
std::vector<std::string> SplitScriptLines(std::string_view text, const std::function<bool()>& stopRequested = {});
// The same lines as views of the text.
std::vector<std::string_view> SplitScriptLineViews(std::string_view text,
                                                   const std::function<bool()>& stopRequested = {});

// Copies characters of `source` from `position` to the end of `destination`
// and advances `position`. Copying stops at the end of the source or before a
// stop character outside strings (and, with `nestBrackets`, outside bracket
// groups): a string is copied whole with its quotes, a backslash pair
// together; with `nestBrackets` a "(" copies its group up to the matching
// ")". With `trimTrailing` the blanks and tabs at the end of the copied text
// are removed. The position is left on the stop character.
void ScanToken(std::string_view source, std::string& destination, std::size_t& position, std::string_view stops,
               bool trimTrailing, bool nestBrackets);

class ScriptLinker;

class ScriptScanner {
 public:
  // Items go to the library's tables as the scan meets them: functions into
  // the include's (or the script's) table, include files into the include
  // table, where they are read at once.
  ScriptScanner(ScriptLibrary& library, ScriptInclude* include);

  // Hands every item to the linker as soon as it is scanned instead of
  // keeping it in Items(), so the parsed list never holds the whole script.
  void LinkAsScanned(ScriptLinker* linker) { linker_ = linker; }

  // Scans the text; false after a reported script error (the items scanned
  // so far stay).
  bool Scan(std::string_view text);

  std::vector<std::unique_ptr<ParsedItem>>& Items() { return items_; }

 private:
  bool ScanLine();
  bool CopyString();
  void SkipBlockComment();
  bool CompleteStatement();
  void AddDelimiter(int32_t delimiter);
  // Numbers the item and hands it to the linker, which takes what it keeps,
  // or keeps it in Items().
  void Append(ParsedItem& item);
  // Where an item of the line stands: its number within the line and in the
  // list, both counted.
  struct ItemPlace {
    int32_t sequence;
    int32_t position;
  };
  ItemPlace CountItem(int32_t line);
  // The keyword the statement buffer spells as a whole word; none otherwise.
  int32_t RecognisedKeyword() const;
  bool ScanKeyword(int32_t keyword);
  // A keyword part: a new expression parsed from the text up to a stop
  // character, appended to the item's expressions.
  bool ScanPart(ParsedItem& item, std::string_view stops);
  bool ScanFunctionHeader(ParsedItem& item);
  bool ScanInclude(ParsedItem& item);
  void SkipBlanks();
  // Moves past the "(" that opens a keyword's parts, blanks before it
  // allowed; without one, a syntax error on the item's line.
  bool ExpectOpening(const ParsedItem& item);
  // Moves past `character`, which must end the part just scanned; without
  // it, the part ran to its line's end: an error of the brackets.
  bool Expect(const ParsedItem& item, char character);
  // Moves past the next `character` of the line; to the line's end when there is none.
  void SkipPast(char character);
  // Moves onto the next `character` of the line; to the line's end when there is none.
  void SkipTo(char character);
  // The lines are found as the scan reaches them: a script of a million
  // lines keeps no list of them.
  std::string_view Line() const { return current_; }
  // Makes the line that starts at `start` of the text the current one.
  void EnterLine(std::size_t start);
  bool HasNextLine() const { return nextLineStart_ != std::string_view::npos; }
  void NextLine() {
    ++line_;
    EnterLine(nextLineStart_);
  }

  ScriptLibrary& library_;
  ScriptInclude* include_;
  std::string_view text_;     // the text being scanned
  std::string_view current_;  // the line being scanned, without its line break
  std::size_t nextLineStart_ = std::string_view::npos;  // in the text; npos after the last line
  std::size_t line_ = 0;       // the number of the line being scanned
  std::size_t position_ = 0;   // in that line
  std::string buffer_;         // the statement being collected, without blanks outside strings
  std::size_t bufferLine_ = 0;  // the line where the statement in the buffer began
  int32_t parenthesisDepth_ = 0;  // over the whole text
  int32_t squareDepth_ = 0;
  int32_t sequence_ = 0;       // items made on the current line
  std::size_t sequenceLine_ = 0;
  int32_t itemCount_ = 0;  // items made so far
  std::vector<std::unique_ptr<ParsedItem>> items_;
  ScriptLinker* linker_ = nullptr;
  bool linkFailed_ = false;  // the linker refused an item and reported why
};

class ScriptLinker {
 public:
  ScriptLinker(ScriptLibrary& library, ScriptInclude* include);
  // Builds the statements of the parsed list into the library's bodies.
  // False after a reported error of the script's structure: a brace that
  // closes nothing or is never closed, `else` with no `if` before it in its
  // block, `case` or `default` outside a `switch`, `break` outside a loop or
  // `switch`, `continue` outside a loop, a block statement that the text
  // ends before its statement.
  // The items are taken over: each is released once it is linked.
  bool Link(std::vector<std::unique_ptr<ParsedItem>>& items);
  // Links one item, the next of the list, taking what the statement keeps
  // out of it; false after a reported error.
  bool Add(ParsedItem& item);
  // Links a delimiter item (ScriptDelimiter) of the line, as Add does.
  bool AddDelimiter(int32_t delimiter, int32_t line);
  // The checks at the end of the list; false after a reported error.
  bool Finish();

 private:
  // A block statement while its statements are linked.
  struct OpenStatement {
    ScriptItem* item = nullptr;
    int32_t nestedOpened = 0;  // inner "{" and "}" met while the statement was open
    int32_t nestedClosed = 0;
    bool blockOpened = false;  // a "{" opened the block
    bool blockClosed = false;  // the "}" of a `do` block came; the `do` waits for its `while`
  };

  ScriptItemList& Destination();
  ScriptItem* Top() const { return stack_.empty() ? nullptr : stack_.back().item; }
  // Appends to the top's children, or to the destination when no block is open.
  ScriptItem* Place(std::unique_ptr<ScriptItem> item);
  // Pops the statements still waiting for their one statement.
  void PopUnopened();
  // A closed `do` that meets anything but its `while` is left without a condition.
  void CloseWaitingDo();
  void OnStatement(ParsedItem& parsed);
  bool OnKeyword(ParsedItem& parsed);
  // Whether a statement of one of the keywords is open around the next item.
  bool Inside(std::initializer_list<int32_t> keywords) const;
  // Whether the list the next item joins holds an `if` or `else if`.
  bool IfBefore();

  ScriptLibrary& library_;
  ScriptInclude* include_;
  std::vector<OpenStatement> stack_;  // the open block statements
  ScriptFunction* function_ = nullptr;  // the function being defined
  std::vector<int32_t> openBraces_;  // the lines of the "{" not closed yet
};

}  // namespace orbenta
