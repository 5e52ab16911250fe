#pragma once

// The parsed form of a script: ParsedItem is what the scanner makes of one
// statement, keyword statement, brace, ";" or ":"; ScriptItem is the run-time
// statement that the linker builds from it, with the statements of its block
// as children; ScriptInclude is one included file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/expr/syntax/equation_item.h"
#include "script/interp/script_function.h"

namespace orbenta {

enum ParsedItemKind : int32_t {
  kItemStatement = 0,
  kItemDelimiter = 1,
  kItemKeyword = 2,
};

enum ScriptDelimiter : int32_t {
  kDelimiterOpenBrace = 3,   // "{"
  kDelimiterCloseBrace = 4,  // "}"
  kDelimiterSemicolon = 5,   // ";"
  kDelimiterColon = 6,       // ":"
};

// The first entry of an item's keywords; an `else if` holds kKeywordElse
// and then kKeywordIf.
enum ScriptKeyword : int32_t {
  kKeywordNone = 0,
  kKeywordBreak = 1,
  kKeywordCase = 2,
  kKeywordDo = 3,
  kKeywordFor = 4,
  kKeywordWhile = 5,
  kKeywordIf = 6,
  kKeywordElse = 7,
  kKeywordSwitch = 8,
  kKeywordDefault = 9,
  kKeywordReturn = 10,
  kKeywordContinue = 11,
  kKeywordFunction = 12,
  kKeywordInclude = 13,
};

// The spelling of a keyword code; empty for other codes.
const char* KeywordText(int32_t keyword);

// One included file.
class ScriptInclude : public CXAllocator {
 public:
  ScriptInclude();
  ~ScriptInclude();
  ScriptInclude(const ScriptInclude&) = delete;
  ScriptInclude& operator=(const ScriptInclude&) = delete;

  std::vector<std::shared_ptr<ScriptFunction>> functions;  // defined in the file
  std::string fileName;  // exactly as written between the quotes
  uint8_t loaded = 0;    // 1 once the file has been parsed
  ScriptFunction main;   // the file's top-level statements
  // The folder the file was read from; the includes it names are looked for
  // there first.
  std::filesystem::path folder;
};

// The scanner's form of one item.
class ParsedItem : public CXAllocator {
 public:
  ParsedItem();
  ~ParsedItem();
  ParsedItem(const ParsedItem&) = delete;
  ParsedItem& operator=(const ParsedItem&) = delete;

  int32_t Keyword() const { return keywords.empty() ? kKeywordNone : keywords.front(); }

  int32_t kind = kItemStatement;          // ParsedItemKind
  int32_t delimiter = 0;                  // ScriptDelimiter of a delimiter item
  std::vector<int32_t> keywords;          // ScriptKeyword codes of a keyword item
  int32_t line = 0;                       // script line, from 0
  int32_t sequence = 0;                   // number of the item within its line, from 0
  int32_t position = 0;                   // index in the parsed list
  std::unique_ptr<EquationItem> expression;  // a statement's expression
  // The parts of a keyword statement: the condition; the case value; the
  // three parts of `for`; the value of `return`.
  std::vector<std::unique_ptr<EquationItem>> expressions;
  std::string functionName;                // `function`: the name
  std::vector<int32_t> paramTypes;         // `function`: ScriptParameterType of each parameter
  std::vector<std::string> paramNames;     // `function`: the parameter names
  ScriptInclude* include = nullptr;        // `include`: the record (owned by the library)
  // Keyword and delimiter items: the line's text up to the item's last
  // character, for the execution log.
  std::string text;
};

// One run-time statement. It owns its expressions and its children.
class ScriptItem : public CXAllocator {
 public:
  ScriptItem();
  ~ScriptItem();
  ScriptItem(const ScriptItem&) = delete;
  ScriptItem& operator=(const ScriptItem&) = delete;

  // Built from a statement or keyword item: the expressions are copied, the
  // rest taken as it is.
  explicit ScriptItem(const ParsedItem& parsed);
  // The same, taking the expressions and the text over.
  explicit ScriptItem(ParsedItem&& parsed);

  int32_t Keyword() const { return keywords.empty() ? kKeywordNone : keywords.front(); }
  bool IsLoop() const;   // do, for, while
  bool IsBlockStatement() const;  // do, for, while, if, else, switch

  // A script holds one for every statement: the fields are laid out without gaps.
  std::unique_ptr<EquationItem> expression;  // a statement's expression
  std::vector<int32_t> keywords;
  std::vector<std::unique_ptr<EquationItem>> expressions;
  int32_t delimiter = 0;
  int32_t kind = kItemStatement;
  // do, for, while, if, else, switch: the statements of the block, or the one
  // statement the keyword controls.
  std::vector<std::unique_ptr<ScriptItem>> children;
  ScriptInclude* include = nullptr;  // `include`: the record (owned by the library)
  SpareText text;  // the parsed item's text, for the execution log
  int32_t line = 0;

  // Freezes the expressions (EquationItem::Freeze).
  void FreezeExpressions();

  // Linker state.
  int32_t openBrace = -1;   // positions of the block's braces in the parsed list
  int32_t closeBrace = -1;
  int32_t nestedOpened = 0;  // inner "{" and "}" met while the statement was open
  int32_t nestedClosed = 0;
  uint8_t blockOpened = 0;  // a "{" opened the block
  uint8_t blockClosed = 0;  // the "}" of a `do` block came; the `do` waits for its `while`
};

}  // namespace orbenta
