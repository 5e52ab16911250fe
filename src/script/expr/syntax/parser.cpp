// The expression parser: one left-to-right pass over the tokens. Brackets are
// handled by the bracket scan, which cuts a bracket group into its items and
// parses each item as a range of its own. Operator precedence is left to the
// evaluator: each level of the tree is a flat sequence of operands and
// operators.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <new>
#include <optional>
#include <vector>

#include "platform/stack_room.h"
#include "runtime/lexical.h"
#include "runtime/run_control.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/variable_item.h"

namespace orbenta {

namespace {

// Every bracket level costs the parse and the evaluation a few frames of the
// stack; beside them the thread keeps a reserve for the calls an expression
// makes. An address-sanitized build has frames several times as large.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackBytesPerNestingLevel = 8 * 1024;
#else
constexpr size_t kStackBytesPerNestingLevel = 2 * 1024;
#endif
constexpr size_t kNestingStackReserve = 128 * 1024;

// The deepest nesting the calling thread's stack can parse and evaluate.
int32_t NestingLimit() {
  const size_t room = platform::StackRoomBytes();
  if (room == SIZE_MAX) return kMaxBracketNesting;
  const size_t usable = room > kNestingStackReserve ? room - kNestingStackReserve : 0;
  return static_cast<int32_t>(std::min<size_t>(kMaxBracketNesting, usable / kStackBytesPerNestingLevel));
}

constexpr std::string_view kOpenBrackets[] = {"(", "[", "{"};
constexpr std::string_view kCloseBrackets[] = {")", "]", "}"};

// What the walk over one level keeps between tokens.
struct WalkState {
  std::unique_ptr<EquationElement> current;  // started and not yet placed
  std::optional<std::string> pendingName;    // the last name token, or quoted token with its quotes
  bool lastWasName = false;                  // a "(" now opens a call
  bool pendingSign = false;                  // a leading minus waiting for its operand
  int32_t operatorRun = 0;                   // operator tokens since the last operand
  bool lastWasOperand = false;               // the current element is a finished operand
};

bool IsParsedOperator(const EquationElement* element) {
  return element != nullptr && element->kind == kElementOperator && !element->codes.empty();
}

// What the order check reads of an element of a level.
struct OrderView {
  bool present = false;
  bool parsedOperator = false;  // an operator element with codes
  int32_t kind = 0;
  std::span<const int32_t> codes;

  static OrderView Of(const EquationElement* element) {
    if (element == nullptr) return {};
    return {true, IsParsedOperator(element), element->kind,
            std::span<const int32_t>(element->codes.data(), element->codes.size())};
  }
  static OrderView Of(const FlatElement& element) {
    return {true, element.kind == kElementOperator && element.codeCount != 0, element.kind,
            std::span<const int32_t>(element.codes, element.codeCount)};
  }
};

// Whether the n elements of one level stand in a valid order
// (EquationItem::ValidOrder); element(k) gives the OrderView of the k-th,
// one that is not present past the end.
template <class Element>
bool OrderHolds(size_t n, Element element) {
  // valueBefore: the elements up to here end in a complete value (an operand,
  // or an operand followed by a postfix increment or decrement).
  bool valueBefore = false;
  for (size_t k = 0; k < n; ++k) {
    const OrderView at = element(k);
    if (!at.present) return false;
    if (!at.parsedOperator) {
      if (valueBefore) return false;  // two operands without an operator between them
      valueBefore = true;
      continue;
    }
    for (const int32_t prefix : at.codes.subspan(1)) {
      if (!IsPrefixOperatorCode(prefix)) return false;
    }
    const OrderView next = k + 1 < n ? element(k + 1) : OrderView{};
    const bool operandFollows = next.present && (!next.parsedOperator || next.codes.front() == kOperatorNot ||
                                                 IsPostfixOperatorCode(next.codes.front()));
    const int32_t code = at.codes.front();
    if (IsPostfixOperatorCode(code)) {
      if (valueBefore) {
        // Postfix: no operand may follow directly.
        if (next.present && !next.parsedOperator) return false;
        continue;  // the value goes on
      }
      if (!operandFollows) return false;  // prefix
    } else if (code == kOperatorNot) {
      if (valueBefore || !operandFollows) return false;
    } else if (k == 0 && code == kOperatorBitAnd && next.present && next.kind == kElementVariable) {
      // The formula definition &name = expression.
    } else if (!valueBefore || !operandFollows) {
      return false;
    }
    valueBefore = false;
  }
  return true;
}

// The most elements a flat statement packed as it is parsed has.
constexpr size_t kMostFlatElements = 32;

}  // namespace

struct EquationItem::BracketMap {
  static constexpr size_t kNone = SIZE_MAX;
  const TokenList* tokens = nullptr;
  // For each opening bracket, the closing bracket of its kind that brings the
  // depth of that kind back to where it was; kNone when there is none. Empty
  // when the tokens hold no bracket.
  std::vector<size_t> closer;
  // Every bracket closes the group that opened last, and every group closes.
  bool nested = true;
  int32_t depth = 0;  // the deepest nesting, all kinds together
};

thread_local const EquationItem::BracketMap* EquationItem::brackets_ = nullptr;

void EquationItem::ParseError(int32_t code) {
  if (parseError_ == kEquationNoError) parseError_ = code;
  SetError(code);
}

int EquationItem::SetEquation(const char* source) {
  if (source == nullptr) throw std::bad_alloc();
  return SetEquation(std::string_view(source));
}

int EquationItem::SetEquation(std::string_view source) { return Parse(source, false); }

int EquationItem::SetStatement(std::string_view source) { return Parse(source, true); }

int EquationItem::Parse(std::string_view source, bool statement) {
  // The text may be this expression's own, which is replaced below.
  std::string newText(source);
  TokenList tokens;
  // A statement has at most as many tokens as characters: a short one's
  // list is made once, not grown token by token.
  constexpr size_t kTokensAtOnce = 32;
  tokens.reserve(std::min(source.size(), kTokensAtOnce));
  parseError_ = kEquationNoError;
  Thaw();
  const auto emptyList = [] {
    auto list = std::make_unique<EquationElementList>();
    list->items = std::make_unique<ElementSequence>();
    return list;
  };
  // A text of a million tokens takes seconds to parse: a stop ends the parse
  // with nothing parsed.
  const auto stopped = [&] {
    elements = emptyList();
    ParseError(kEquationReadingStopped);
    return 0;
  };
  try {
    Tokenize(newText, tokens);
  } catch (const ParseStopped&) {
    return stopped();
  }

  const BracketMap map = MapBrackets(tokens);
  // A flat statement is packed without a tree.
  if (statement && map.closer.empty()) {
    try {
      if (PackFlatTokens(tokens)) {
        text = std::move(newText);
        parsed = 1;
        return 1;
      }
    } catch (const ParseStopped&) {
      return stopped();
    }
  }
  elements = emptyList();
  if (map.nested && map.depth > NestingLimit()) {
    // Deeper than an evaluation can follow: nothing is parsed.
    ParseError(kEquationNestedTooDeeply);
    text = std::move(newText);
    parsed = 1;
    return 1;
  }
  const BracketMap* outer = brackets_;
  brackets_ = &map;
  WalkEnd end = WalkEnd::kCompleted;
  try {
    if (!tokens.empty()) end = WalkTokens(tokens, 0, tokens.size() - 1, *elements, 0);
  } catch (const ParseStopped&) {
    brackets_ = outer;
    return stopped();
  } catch (...) {
    brackets_ = outer;
    throw;
  }
  brackets_ = outer;
  if (end == WalkEnd::kUnknownFunction) return 0;
  text = std::move(newText);
  if (PowerTooLarge()) return 0;
  parsed = 1;
  return 1;
}

std::unique_ptr<EquationElement> EquationItem::ParseRange(const TokenList& tokens, size_t first, size_t last) {
  auto block = std::make_unique<EquationElement>();
  block->kind = kElementBlock;
  block->items = std::make_unique<EquationElementList>();
  block->items->items = std::make_unique<ElementSequence>();
  if (first <= last && last < tokens.size() &&
      WalkTokens(tokens, first, last, *block->items, last) == WalkEnd::kUnknownFunction) {
    return nullptr;
  }
  return block;
}

EquationItem::WalkEnd EquationItem::WalkTokens(const TokenList& tokens, size_t first, size_t last,
                                               EquationElementList& into, size_t limit) {
  WalkState state;
  // A level has at most an element a token: a short one's room is made once.
  constexpr size_t kElementsAtOnce = 16;
  if (first <= last && into.items && into.items->empty()) {
    into.items->reserve(std::min(last - first + 1, kElementsAtOnce));
  }
  const auto place = [&] {
    if (state.current) into.Append(std::move(state.current));
  };
  const auto startElement = [&] {
    place();
    state.current = std::make_unique<EquationElement>();
  };
  // An operand that a leading minus waits for takes it as its negate mark.
  const auto takeSign = [&] {
    if (state.pendingSign) state.current->negate = 1;
    state.pendingSign = false;
  };

  bool endedEarly = false;
  for (size_t i = first; i <= last && i < tokens.size(); ++i) {
    if (RunStopRequested()) throw ParseStopped();
    const std::string& token = tokens[i];

    if (token == "(") {
      const bool call = state.lastWasName && state.current;
      if (call) {
        if (state.pendingName && !IsFunctionName(*state.pendingName)) {
          ParseError(kEquationUnknownFunction);
          return WalkEnd::kUnknownFunction;
        }
        state.current->items = std::make_unique<EquationElementList>();
        if (state.pendingName) state.current->items->name = *state.pendingName;
      } else {
        startElement();
        state.current->items = std::make_unique<EquationElementList>();
        takeSign();
      }
      size_t position = i;
      int32_t count = 0;
      std::unique_ptr<ElementSequence> itemBlocks =
          SplitArguments("(", ")", tokens, kBracketParentheses, count, position, limit);
      if (itemBlocks) {
        state.current->items->items = std::move(itemBlocks);
        if (call && count >= 1) state.current->items->multi = 1;
        i = position;
      }
      state.current->kind = call ? kElementCall : kElementBlock;
      state.pendingName.reset();
      state.lastWasName = false;
      state.operatorRun = 0;
      state.lastWasOperand = true;
    } else if (IsNumberText(token, true)) {
      startElement();
      SetNumberLiteral(state.current->value, token, state.pendingSign);
      state.pendingSign = false;
      state.operatorRun = 0;
      state.lastWasName = false;
      state.lastWasOperand = true;
    } else if (IsIdentifierText(token)) {
      startElement();
      state.current->kind = kElementVariable;
      state.current->name = token;
      takeSign();
      state.pendingName = token;
      state.lastWasName = true;
      state.operatorRun = 0;
      state.lastWasOperand = true;
    } else if (IsQuotedText(token)) {
      startElement();
      state.current->value = MakeTextLiteral(UnquoteText(token));
      takeSign();
      state.pendingName = token;
      state.lastWasName = false;
      state.operatorRun = 0;
      state.lastWasOperand = true;
    } else if (token == "[") {
      // An index list belongs to the name, or the indexed name, right before it.
      const bool afterName = state.current && state.lastWasOperand && state.operatorRun == 0 &&
                             (state.current->kind == kElementVariable || state.current->kind == kElementIndexed);
      if (CheckingOrder() && !afterName) {
        ParseError(kEquationSyntaxError);
        endedEarly = true;
        break;
      }
      if (!state.current) startElement();
      size_t position = i;
      int32_t count = 0;
      std::unique_ptr<ElementSequence> indexBlocks =
          SplitArguments("[", "]", tokens, kBracketSquare, count, position, limit);
      if (indexBlocks) {
        if (state.current->kind == kElementIndexed && state.current->indexes) {
          // a[i][j]: every bracket group adds its index to one list.
          for (std::unique_ptr<EquationElement>& block : *indexBlocks) {
            state.current->indexes->push_back(std::move(block));
          }
        } else {
          state.current->indexes = std::move(indexBlocks);
        }
        i = position;
      } else {
        state.current->indexes.reset();
      }
      if (state.current->kind == kElementVariable || state.current->kind == kElementIndexed) {
        state.current->kind = kElementIndexed;
      } else if (state.pendingName) {
        state.current->name = *state.pendingName;
        state.current->kind = kElementIndexed;
      }
      state.pendingName.reset();
      state.lastWasName = false;
    } else if (token == "{") {
      startElement();
      state.current->items = std::make_unique<EquationElementList>();
      takeSign();
      size_t position = i;
      int32_t count = 0;
      std::unique_ptr<ElementSequence> itemBlocks =
          SplitArguments("{", "}", tokens, kBracketBraces, count, position, limit);
      if (itemBlocks) {
        state.current->items->items = std::move(itemBlocks);
        if (count >= 1) state.current->items->multi = 1;
        i = position;
      }
      state.current->kind = kElementBlock;
      state.lastWasName = false;
      state.operatorRun = 0;
      state.lastWasOperand = true;
    } else if ((token == "-" || token == "+") && i == first) {
      state.pendingSign = token == "-";
    } else {
      const std::optional<int32_t> code = OperatorCodeOf(token);
      if (!code && IsAnyBracketToken(token) && CheckingOrder()) {
        // A closing bracket that no opening one matches.
        ParseError(kEquationUnbalancedBrackets);
        endedEarly = true;
        break;
      }
      // Increment and decrement stand alone: as a postfix they end their
      // element, and as a prefix they start one of their own.
      const bool ownElement =
          state.operatorRun == 0 || (code && IsPostfixOperatorCode(*code)) ||
          (IsParsedOperator(state.current.get()) && IsPostfixOperatorCode(state.current->codes.front()));
      if (ownElement) {
        startElement();
        state.operatorRun = 0;
      }
      state.lastWasName = false;
      if (code) {
        state.current->codes.push_back(*code);
        state.current->kind = kElementOperator;
      } else if (!IsAnyBracketToken(token)) {
        ParseError(kEquationSyntaxError);
        endedEarly = true;
        break;
      }
      ++state.operatorRun;
      state.lastWasOperand = false;
    }
  }
  place();
  if (!endedEarly && CheckingOrder() && (state.pendingSign || !ValidOrder(into))) {
    ParseError(kEquationSyntaxError);
  }
  return WalkEnd::kCompleted;
}

bool EquationItem::PackFlatTokens(const TokenList& tokens) {
  // WalkTokens over a level of numbers, names and operators.
  std::array<FlatElement, kMostFlatElements> flat;
  size_t count = 0;
  FlatElement* current = nullptr;
  const auto startElement = [&] {
    if (count == flat.size()) return false;
    current = &flat[count++];
    *current = FlatElement{};
    current->kind = kElementLiteral;
    return true;
  };
  bool pendingSign = false;
  int32_t operatorRun = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (RunStopRequested()) throw ParseStopped();
    const std::string& token = tokens[i];
    if (IsNumberText(token, true)) {
      if (!startElement()) return false;
      LiteralValue value;
      SetNumberLiteral(value, token, pendingSign);
      // A number that needs its record is no packed literal.
      if (!value.Machine(current->number, current->tokenPosition)) return false;
      current->hasNumber = true;
      pendingSign = false;
      operatorRun = 0;
    } else if (IsIdentifierText(token)) {
      if (!startElement()) return false;
      current->kind = kElementVariable;
      current->name = InternName(token);
      current->negate = pendingSign ? 1 : 0;
      pendingSign = false;
      operatorRun = 0;
    } else if ((token == "-" || token == "+") && i == 0) {
      pendingSign = token == "-";
    } else {
      // Brackets, texts and what spells no operator take the tree's parse;
      // so do powers, whose literals the parse checks (PowerTooLarge).
      const std::optional<int32_t> code = OperatorCodeOf(token);
      if (!code || *code == kOperatorPower || *code == kOperatorPowerAssign) return false;
      const bool ownElement = operatorRun == 0 || IsPostfixOperatorCode(*code) ||
                              (current->kind == kElementOperator && IsPostfixOperatorCode(current->codes[0]));
      if (ownElement) {
        if (!startElement()) return false;
        operatorRun = 0;
      }
      if (current->codeCount == FlatElement::kMostCodes) return false;
      current->codes[current->codeCount++] = *code;
      current->kind = kElementOperator;
      ++operatorRun;
    }
  }
  const std::span<const FlatElement> level(flat.data(), count);
  if (count == 0 || pendingSign || !OrderHolds(count, [&](size_t k) { return OrderView::Of(level[k]); })) {
    return false;
  }
  elements.PackFlat(level);
  return true;
}

EquationItem::BracketMap EquationItem::MapBrackets(const TokenList& tokens) {
  BracketMap map;
  map.tokens = &tokens;
  std::vector<size_t> open[3];
  std::vector<int32_t> order;  // the kinds of the open groups, innermost last
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Brackets are tokens of one character.
    if (tokens[i].size() != 1) continue;
    switch (tokens[i][0]) {
      case '(':
      case ')':
      case '[':
      case ']':
      case '{':
      case '}':
        break;
      default:
        continue;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
      if (tokens[i][0] == kOpenBrackets[kind][0]) {
        // The closers are set aside at the first bracket: most statements have none.
        if (map.closer.empty()) map.closer.assign(tokens.size(), BracketMap::kNone);
        open[kind].push_back(i);
        order.push_back(kind);
        map.depth = std::max(map.depth, static_cast<int32_t>(order.size()));
      } else if (tokens[i][0] == kCloseBrackets[kind][0]) {
        if (order.empty() || order.back() != kind) {
          map.nested = false;
        } else {
          order.pop_back();
        }
        if (open[kind].empty()) continue;
        map.closer[open[kind].back()] = i;
        open[kind].pop_back();
      }
    }
  }
  if (!order.empty()) map.nested = false;
  return map;
}

std::unique_ptr<ElementSequence> EquationItem::SplitArguments(std::string_view open, std::string_view close,
                                                              const TokenList& tokens, int32_t bracketKind,
                                                              int32_t& count, size_t& position, size_t limit) {
  BracketMap own;
  const BracketMap* map = brackets_;
  if (map == nullptr || map->tokens != &tokens || map->closer.size() != tokens.size()) {
    own = MapBrackets(tokens);
    map = &own;
  }
  const size_t start = position;
  const bool standard = bracketKind >= kBracketParentheses && bracketKind <= kBracketBraces &&
                        open == kOpenBrackets[bracketKind] && close == kCloseBrackets[bracketKind];
  if (!standard || start >= tokens.size() || tokens[start] != open) {
    return ScanGroupTokens(open, close, tokens, bracketKind, count, position, limit);
  }
  const size_t closing = map->closer[start];
  if (closing == BracketMap::kNone || !map->nested) {
    // A group that never closes, or brackets that cross one another: the
    // tokens that follow are parsed on their own.
    count = 0;
    ParseError(kEquationUnbalancedBrackets);
    return nullptr;
  }
  if (limit > 0 && closing > limit) return ScanGroupTokens(open, close, tokens, bracketKind, count, position, limit);

  // The brackets are nested: the items are split at the commas of this
  // group's own level, and inner groups are stepped over whole.
  auto result = std::make_unique<ElementSequence>();
  int32_t terminators = 0;
  size_t itemStart = start + 1;
  for (size_t i = start + 1; i <= closing; ++i) {
    const std::string& token = tokens[i];
    if (i < closing && map->closer[i] != BracketMap::kNone) {
      i = map->closer[i];  // an inner group
      continue;
    }
    const bool separator = bracketKind != kBracketSquare && token == "," && i < closing;
    if (!separator && i < closing) continue;
    ++terminators;
    // Nothing between the brackets gives no item at all.
    if (i == closing && terminators == 1 && i == start + 1) break;
    std::unique_ptr<EquationElement> block = ParseRange(tokens, itemStart, i - 1);
    if (!block) {
      // An unknown function: error 1 when it is in the last item, else the
      // group counts as unbalanced, as a scan that stopped there finds it.
      count = terminators;
      if (i < closing) {
        ParseError(kEquationUnbalancedBrackets);
        return nullptr;
      }
      break;
    }
    result->push_back(std::move(block));
    itemStart = i + 1;
  }
  position = closing;
  count = terminators;
  return result;
}

std::unique_ptr<ElementSequence> EquationItem::ScanGroupTokens(std::string_view open, std::string_view close,
                                                               const TokenList& tokens, int32_t bracketKind,
                                                               int32_t& count, size_t& position, size_t limit) {
  const size_t start = position;
  const size_t lastToken = tokens.empty() ? 0 : tokens.size() - 1;
  // Opening and closing brackets seen, by kind; depth of this scan's kind.
  int64_t opened[3] = {0, 0, 0};
  int64_t closed[3] = {0, 0, 0};
  int64_t depth = 0;
  const auto othersBalanced = [&] {
    for (int32_t kind = 0; kind < 3; ++kind) {
      if (kind != bracketKind && opened[kind] != closed[kind]) return false;
    }
    return true;
  };

  auto result = std::make_unique<ElementSequence>();
  size_t itemStart = start + 1;
  size_t closingPosition = start;
  int32_t itemCount = 0;
  int32_t terminators = 0;
  size_t i = start;
  do {
    const std::string& token = tokens[i];
    bool closesGroup = false;
    if (token == open) {
      ++depth;
      ++opened[bracketKind];
    } else if (token == close) {
      --depth;
      ++closed[bracketKind];
      if (depth == 0) {
        closingPosition = i;
        closesGroup = true;
      }
    } else {
      for (int32_t kind = 0; kind < 3; ++kind) {
        if (token == kOpenBrackets[kind]) ++opened[kind];
        if (token == kCloseBrackets[kind]) ++closed[kind];
      }
    }

    bool itemEnds = false;
    bool terminated = false;
    if (bracketKind == kBracketSquare) {
      itemEnds = closesGroup;
      terminated = closesGroup;
    } else {
      const bool separatingComma = token == "," && depth == 1 && i != lastToken && othersBalanced() &&
                                   opened[bracketKind] == closed[bracketKind] + 1;
      itemEnds = separatingComma || (closesGroup && othersBalanced());
      terminated = itemEnds;
    }
    if (itemEnds) {
      ++itemCount;
      if (terminated) ++terminators;
      // Nothing between the brackets gives no item at all.
      const bool nothingInside = closesGroup && itemCount == 1 && i == start + 1;
      if (!nothingInside) {
        // The item runs from its start to the token before this one; it is empty
        // when this token comes first.
        std::unique_ptr<EquationElement> block = ParseRange(tokens, itemStart, i - 1);
        if (!block) break;  // an unknown function: error 1, or error 2 below when the group goes on
        result->push_back(std::move(block));
      }
      if (closesGroup) break;
      itemStart = i + 1;
    }

    ++i;
    if (i > lastToken && depth > 0) {
      count = terminators;
      ParseError(kEquationUnbalancedBrackets);
      return nullptr;
    }
    if (limit > 0 && i > limit) break;
  } while (depth > 0);

  if (opened[bracketKind] != closed[bracketKind] || !othersBalanced()) {
    count = terminators;
    ParseError(kEquationUnbalancedBrackets);
    return nullptr;
  }
  position = closingPosition;
  count = terminators;
  return result;
}

bool EquationItem::IsBracketToken(int32_t bracketKind, std::string_view token, bool opening) {
  if (bracketKind < kBracketParentheses || bracketKind > kBracketBraces) return false;
  return token == (opening ? kOpenBrackets : kCloseBrackets)[bracketKind];
}

bool EquationItem::IsAnyBracketToken(std::string_view token) {
  for (int32_t kind = 0; kind < 3; ++kind) {
    if (token == kOpenBrackets[kind] || token == kCloseBrackets[kind]) return true;
  }
  return false;
}

bool EquationItem::IsOperatorToken(std::string_view token) { return OperatorCodeOf(token).has_value(); }

bool EquationItem::ValidOrder(const EquationElementList& level) {
  return OrderHolds(level.Size(), [&](size_t k) { return OrderView::Of(level.At(k)); });
}

}  // namespace orbenta
