#pragma once

// The statement tree of a script: ParsedItem is what the scanner makes of one
// statement, keyword statement, brace, ";" or ":"; ScriptItem is the
// statement that the linker builds from it, with the statements of its block
// as children. The included files they name are the interpreter's
// (interp/script_include.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/owned_list.h"

namespace orbenta {

class ScriptInclude;
class ScriptItem;

// The statements of a body or of a block statement, in order.
using ScriptItemList = OwnedList<ScriptItem>;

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

// The ScriptKeyword codes of an item, read like a vector: none, one, or the
// two of an `else if`, kept in place.
class ItemKeywords {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int32_t front() const { return codes_[0]; }
  int32_t operator[](std::size_t index) const { return codes_[index]; }
  // An item holds at most two; a third raises std::length_error.
  void push_back(int32_t keyword);

 private:
  std::array<int8_t, 2> codes_{};
  uint8_t size_ = 0;
};

// The scanner's form of one item.
class ParsedItem : public CXAllocator {
 public:
  ParsedItem();
  ~ParsedItem();
  ParsedItem(const ParsedItem&) = delete;
  ParsedItem& operator=(const ParsedItem&) = delete;
  ParsedItem(ParsedItem&&) noexcept;
  ParsedItem& operator=(ParsedItem&&) noexcept;

  int32_t Keyword() const { return keywords.empty() ? kKeywordNone : keywords.front(); }

  int32_t kind = kItemStatement;          // ParsedItemKind
  int32_t delimiter = 0;                  // ScriptDelimiter of a delimiter item
  ItemKeywords keywords;                  // of a keyword item
  int32_t line = 0;                       // script line, from 0
  int32_t sequence = 0;                   // number of the item within its line, from 0
  int32_t position = 0;                   // index in the parsed list
  std::unique_ptr<EquationItem> expression;  // a statement's expression
  // The parts of a keyword statement: the condition; the case value; the
  // three parts of `for`; the value of `return`.
  OwnedList<EquationItem> expressions;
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

  // Made while a script is read: from the reading's record arena.
  static void* operator new(std::size_t size) { return NewRecord(size); }
  using CXAllocator::operator new;

  int32_t Keyword() const { return keywords.empty() ? kKeywordNone : keywords.front(); }
  bool IsLoop() const;   // do, for, while
  bool IsBlockStatement() const;  // do, for, while, if, else, switch

  // Freezes the expressions (EquationItem::Freeze).
  void FreezeExpressions();

  // A script holds one for every statement: the fields are laid out without
  // gaps, and what only the linker needs is the linker's.
  std::unique_ptr<EquationItem> expression;  // a statement's expression
  OwnedList<EquationItem> expressions;
  // do, for, while, if, else, switch: the statements of the block, or the one
  // statement the keyword controls.
  ScriptItemList children;
  ScriptInclude* include = nullptr;  // `include`: the record (owned by the library)
  SpareText text;  // the parsed item's text, for the execution log
  int32_t line = 0;
  ItemKeywords keywords;
  uint8_t kind = kItemStatement;  // ParsedItemKind: a statement or a keyword statement
};

}  // namespace orbenta
