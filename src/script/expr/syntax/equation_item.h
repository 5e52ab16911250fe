#pragma once

// EquationItem: one parsed expression of the script language. Statements and
// conditions of scripts, graph formulas, formulas held by values and the
// formulas the formula algebra builds are all EquationItems. The item owns its
// element tree (equation_element.h) and its source text; it refers to the user
// function whose names it sees.
//
// This is the syntax stage's type: the object, its copy, its queries and the
// frozen tree (equation_item.cpp), the tokenizer (tokenizer.cpp) and the
// parser (parser.cpp, function_names.cpp, power_check.cpp). The later stages
// work on it with their own functions: the compiled form in
// compile/compiled_lists.h, the evaluation and the variables in
// run/expression_run.h, the simplifier, the substitution and the formula
// algebra in algebra/formula_operations.h.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "script/expr/syntax/element_store.h"
#include "script/expr/syntax/equation_element.h"

namespace orbenta {

class FunctionScope;

// The error codes of an expression, kept in EquationItem::error. The reporter
// writes the message of each code (code: message index 1: 2, 2: 3, 4: 5, 5: 8,
// 9: 15, 10: 16, 11: 20).
enum EquationErrorCode : int32_t {
  kEquationNoError = 0,
  kEquationUnknownFunction = 1,   // a call of a name neither built in nor defined by the script
  kEquationUnbalancedBrackets = 2,
  kEquationPowerTooLarge = 4,     // a literal power whose result would exhaust memory
  kEquationEmptyItem = 5,         // known to the reporter; nothing sets it
  kEquationFormulaIndexTooDeep = 9,
  kEquationSyntaxError = 10,      // a token or a sequence of tokens that is no expression
  kEquationNestedTooDeeply = 11,  // brackets nested deeper than an evaluation can follow
  kEquationReadingStopped = 12,   // the run was asked to stop while the text was parsed
};

// The deepest nesting of brackets an expression may have; a thread with a
// small stack allows less.
inline constexpr int32_t kMaxBracketNesting = 2000;

// The bracket kinds of the bracket scan.
enum EquationBracketKind : int32_t {
  kBracketParentheses = 0,
  kBracketSquare = 1,
  kBracketBraces = 2,
};

using TokenList = std::vector<std::string>;

// A text that is nearly always empty, kept in a pointer's room: nothing is
// allocated for an empty one.
class SpareText {
 public:
  SpareText() noexcept = default;
  SpareText(const SpareText& other) : text_(other.empty() ? nullptr : std::make_unique<std::string>(*other.text_)) {}
  SpareText& operator=(const SpareText& other) {
    if (this != &other) *this = other.view();
    return *this;
  }
  SpareText(SpareText&&) noexcept = default;
  SpareText& operator=(SpareText&&) noexcept = default;
  SpareText& operator=(std::string_view text) {
    text_ = text.empty() ? nullptr : std::make_unique<std::string>(text);
    return *this;
  }

  bool empty() const noexcept { return !text_ || text_->empty(); }
  std::string_view view() const noexcept { return text_ ? std::string_view(*text_) : std::string_view(); }
  operator std::string_view() const noexcept { return view(); }
  friend bool operator==(const SpareText& a, std::string_view b) noexcept { return a.view() == b; }

 private:
  std::unique_ptr<std::string> text_;
};

// A form a later stage makes of a frozen item's tree and the item keeps (the
// compiled form): dropped with the item, or when its tree changes.
class AttachedForm {
 public:
  virtual ~AttachedForm() = default;
};

class EquationItem : public CXAllocator {
 public:
  // An expression made while a script is read (a statement's) comes from the
  // reading's record arena (runtime/record_arena.h).
  static void* operator new(std::size_t size) { return NewRecord(size); }
  using CXAllocator::operator new;

  EquationItem();
  ~EquationItem();
  // A copy as operator= makes it, with line, error and scope of a new item.
  EquationItem(const EquationItem& other);
  // Replaces the three texts by copies of the other's and the element list by
  // a deep copy of the other's (an empty list when the other has none). scope,
  // line, error, windowCreated and parsed stay as they are.
  EquationItem& operator=(const EquationItem& other);

  // The entry number of the "funclib" / "messages" language section that the
  // expressions' messages come from. One registration serves every expression.
  int GetLanguageId() const;

  // Stores the code in `error`; returns 0.
  int SetError(int32_t code);

  // ---- Queries over the whole tree
  bool HasLiteral() const;
  bool HasCall() const;
  bool UsesCalcFunctions() const;
  bool HasVariable() const;
  bool HasOperator(int32_t code) const;
  // 0 without a top-level call; else, for the last top-level call, the larger
  // of its argument list's size measure and the item count of its first argument.
  int32_t GetCallListSize() const;
  // The name of a block's first element when that element is a variable;
  // empty otherwise. A null element raises std::bad_alloc.
  static std::string GetBlockVariableName(const EquationElement* element);

  // ---- Tokenizer (tokenizer.cpp)

  // Cuts an expression text into tokens: operators and brackets, quoted
  // strings with their quotes and escapes, and runs of all other characters.
  // Blanks, tabs and carriage returns vanish outside strings; two-character
  // operators need adjacent characters. Returns 1.
  static int Tokenize(std::string_view text, TokenList& tokens);

  // ---- Parser (parser.cpp)

  // Parses the text into a new element list and keeps a copy of the text.
  // Returns 0 when the parse stopped for an unknown function at the top level
  // or for a power too large (error 1 or 4); 1 otherwise, also when `error`
  // was set to 2, 10 or 11 (brackets nested deeper than kMaxBracketNesting or
  // than the calling thread's stack can follow, which leaves the list empty). `error` is not cleared first. The text may
  // be this expression's own. A null text raises std::bad_alloc. The time it
  // takes grows with the length of the text, whatever its nesting.
  int SetEquation(const char* text);
  int SetEquation(std::string_view text);
  // SetEquation for a script's statement, which is frozen before anything
  // reads it: a flat statement (numbers, names and operators, none of them a
  // power) that parses without an error is packed as it is parsed, and no
  // tree is made; the packed block is the one Freeze would make of its tree.
  int SetStatement(std::string_view text);

  // Parses the tokens first..last (inclusive; first > last is an empty range)
  // into a new block whose sub-list holds their elements; null when the range
  // stopped for an unknown function.
  std::unique_ptr<EquationElement> ParseRange(const TokenList& tokens, size_t first, size_t last);

  // The bracket scan of one bracket group of the given kind. `position` comes
  // in at the opening bracket and goes out at the matching closing one. Each
  // item (between commas for parentheses and braces; the whole group for
  // square brackets) is parsed with ParseRange into one block. `count` gets
  // the number of items ended by a comma or the closing bracket (0 for a
  // group that never closes). A `limit` above 0 is the last position the
  // scan may reach. Null, with error 2, for unbalanced brackets: a group that
  // never closes, or any group of a token list whose brackets do not close
  // in the order they opened.
  std::unique_ptr<ElementSequence> SplitArguments(std::string_view open, std::string_view close,
                                                  const TokenList& tokens, int32_t bracketKind,
                                                  int32_t& count, size_t& position, size_t limit);

  static bool IsBracketToken(int32_t bracketKind, std::string_view token, bool opening);
  static bool IsAnyBracketToken(std::string_view token);
  // True for the 28 operator spellings.
  static bool IsOperatorToken(std::string_view token);

  // A built-in name or a user function of the running script.
  bool IsFunctionName(std::string_view name) const;
  // An identifier in the library's list of built-in names.
  static bool IsLibraryFunction(std::string_view name);
  static bool IsBuiltinName(std::string_view name) { return IsLibraryFunction(name); }
  // The first user function of the running script with that name; null when none.
  static std::shared_ptr<FunctionScope> FindUserFunction(std::string_view name);
  // The value of a colour constant ("color_Red" is 0x0000FF); `found` tells a
  // hit from a miss.
  static uint32_t GetColorConstant(std::string_view name, bool& found);

  // 0 when b has fewer operator codes than a, 1 when it has more; with as
  // many, 1 when the sum of b's codes is smaller, else 0. A consumed element's
  // codes are those of its result element.
  static int CompareOperatorCodes(const EquationElement& a, const EquationElement& b);
  // Appends to `positions` each position i of the list whose element comes
  // before its right neighbour by CompareOperatorCodes (the comparison gives 1).
  static void OrderByOperators(const EquationElementList& list, std::vector<int32_t>& positions);

  // ---- Fields

  // A script holds an expression for every statement: the fields are laid
  // out without gaps.
  ElementStore elements;  // null until parsed or built; a frozen statement's is packed
  SpareText text2;    // spare text: copied and released, never filled
  std::string text;   // the source text
  SpareText text3;    // spare text, as text2
  FunctionScope* scope = nullptr;  // the user function whose names the expression sees; not owned
  int32_t line = 0;   // the script line the expression came from
  int32_t error = 0;  // EquationErrorCode of the last failed parse or evaluation step
  // Set by Freeze: a number no other expression ever had, telling that the
  // element tree stays as it is from then on; 0 while it may change. A copy
  // starts unfrozen.
  uint64_t frozenSerial = 0;
  uint8_t windowCreated = 0;  // a script window was made while this expression was evaluated
  uint8_t parsed = 0;  // set when SetEquation completes

  // Declares the element tree finished (a statement of a parsed script), so
  // the evaluation may keep what it learns of the tree between evaluations;
  // the tree is packed (element_store.h), or, where it cannot be, its
  // sequences give back the room they kept for growing.
  void Freeze();
  // The list an evaluation of the whole expression reduces: the element
  // list; at the first evaluation of a packed tree that has not been built,
  // a list built for that evaluation alone, held by `once`. Counts the
  // evaluation as FormForEvaluation does when it builds one. Null without
  // elements, and when the run is to stop while that list is built.
  const EquationElementList* ListToEvaluate(std::unique_ptr<EquationElementList>& once);
  // Whether this evaluation of the whole expression is the first of a frozen
  // expression whose tree is only packed, counted as ListToEvaluate counts
  // it: true once. The evaluation then reads the packed block or builds a
  // list for itself alone (ElementStore::BuildOnce).
  bool TakeFirstPackedEvaluation();
  // The form a later stage attached to the frozen tree; null before.
  // Giving the expression another tree (assignment, a parse, a
  // simplification, the formula algebra in place) unfreezes it and drops
  // the form.
  const AttachedForm* Attached() const { return attached_.load(std::memory_order_acquire); }
  // Attaches `form` unless another thread attached one first; the one attached.
  const AttachedForm& Attach(std::unique_ptr<AttachedForm> form);
  // Counts an evaluation of the whole frozen expression: whether it had been
  // evaluated whole before (this is not the first).
  bool CountWholeEvaluation() { return evaluatedOnce_.exchange(true, std::memory_order_acq_rel); }
  // The tree changes: the expression is no longer frozen.
  void Thaw();

 private:
  enum class WalkEnd { kCompleted, kUnknownFunction };
  int Parse(std::string_view text, bool statement);
  // Packs the tokens of a flat statement (SetStatement) into `elements`;
  // false, with nothing changed, where the statement is not flat or the
  // parse of its tree would find an error.
  bool PackFlatTokens(const TokenList& tokens);
  // Parses tokens first..last into `into`. `limit` is passed to the bracket
  // scans (0: none).
  WalkEnd WalkTokens(const TokenList& tokens, size_t first, size_t last, EquationElementList& into,
                     size_t limit);
  // The warning and error 4 for a literal power too large for memory; true when it fired.
  bool PowerTooLarge();
  // Sets `error` and remembers that this parse found an error.
  void ParseError(int32_t code);
  // The checks of operand and operator order apply until the parse finds its
  // first error; after it, the rest is parsed without them.
  bool CheckingOrder() const { return parseError_ == kEquationNoError; }
  // Whether the elements of one level stand in a valid order: operands and
  // operators alternate, every operator has the operands it needs and only
  // "+", "-" and "!" follow an operator in its element. "!", a prefix "++" or
  // "--", and the "&" of a formula definition (&f = x ^ 2) need no left operand.
  static bool ValidOrder(const EquationElementList& level);

  // The brackets of a token list: where each group closes, found in one pass.
  struct BracketMap;
  static BracketMap MapBrackets(const TokenList& tokens);
  // The scan of one group over every token up to its closing bracket, for
  // groups whose brackets the map cannot vouch for.
  std::unique_ptr<ElementSequence> ScanGroupTokens(std::string_view open, std::string_view close,
                                                   const TokenList& tokens, int32_t bracketKind, int32_t& count,
                                                   size_t& position, size_t limit);

  // The frozen expression has been evaluated whole once (CountWholeEvaluation).
  std::atomic<bool> evaluatedOnce_{false};
  int32_t parseError_ = kEquationNoError;  // the first error of the running parse
  // Attached once; several threads may attach at once.
  std::atomic<AttachedForm*> attached_{nullptr};
  // The map of the tokens SetEquation is parsing on this thread.
  static thread_local const BracketMap* brackets_;
};

}  // namespace orbenta
