// Structural comparison of element ranges, and the turning of a comparison.
// A range is split at its loosest operators; the operands between them are
// compared in order, or in any order around "+" and "*", whose literal
// operands are first combined into one number on each side.

#include <algorithm>
#include <optional>
#include <vector>

#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/variable_item.h"

namespace orbenta {

namespace {

// A view of part of a list that owns nothing; the list must outlive it. Splitting an expression
// only makes new ranges and copies no elements.
struct Range {
  const EquationElementList* list;
  int32_t first;
  int32_t last;  // inclusive; first > last is empty

  int32_t Size() const { return last >= first ? last - first + 1 : 0; }
  const EquationElement* At(int32_t position) const {
    return position < 0 ? nullptr : list->At(static_cast<size_t>(position));
  }
};

// An operator element without codes does not count as one, so code that has passed this test may
// read codes.front().
bool IsOperatorElement(const EquationElement* element) {
  return element != nullptr && element->kind == kElementOperator && !element->codes.empty();
}

// Declared early because the comparison is recursive: a range leads to single elements, those to
// the lists inside calls, blocks and indexes, and those lists back to ranges.
bool MatchRanges(const Range& a, const Range& b);

bool MatchWholeLists(const EquationElementList* a, const EquationElementList* b) {
  // Two absent lists are equal, but an absent list differs from an empty one. An empty list gives
  // the range 0 to -1, whose size is 0.
  if (a == nullptr || b == nullptr) return a == b;
  return MatchRanges({a, 0, static_cast<int32_t>(a->Size()) - 1}, {b, 0, static_cast<int32_t>(b->Size()) - 1});
}

// Item lists (arguments, index blocks, the items of a block): item by item.
bool MatchItemSequences(const ElementSequence* a, const ElementSequence* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->size() != b->size()) return false;
  for (size_t i = 0; i < a->size(); ++i) {
    const EquationElement* left = (*a)[i].get();
    const EquationElement* right = (*b)[i].get();
    if (left == nullptr || right == nullptr) return left == right;
    if (!MatchWholeLists(left->items.get(), right->items.get())) return false;
  }
  return true;
}

// Compares two elements of the same kind and the same negate flag by whatever that kind carries.
// Kinds without a case here never match, not even an element with itself.
bool MatchSingle(const EquationElement& a, const EquationElement& b) {
  if (a.kind != b.kind || a.negate != b.negate) return false;
  switch (a.kind) {
    case kElementLiteral:
      if (!a.value || !b.value) return !a.value && !b.value;
      // The same value object is equal at once; otherwise the contents are compared.
      return a.value.get() == b.value.get() || LiteralValuesEqual(*a.value, *b.value);
    case kElementVariable:
      return a.name == b.name;
    case kElementOperator:
      return !a.codes.empty() && !b.codes.empty() && a.codes == b.codes;
    case kElementCall: {
      // The name kept with the items takes precedence over the element's own, which serves when
      // the former is empty or there are no items.
      const std::string& nameA = a.items && !a.items->name.empty() ? a.items->name : a.name;
      const std::string& nameB = b.items && !b.items->name.empty() ? b.items->name : b.name;
      if (nameA != nameB || !a.items || !b.items) return false;
      return MatchItemSequences(a.items->items.get(), b.items->items.get());
    }
    case kElementBlock:
    case kElementKind6:
      if (!a.items || !b.items) return !a.items && !b.items;
      return MatchItemSequences(a.items->items.get(), b.items->items.get());
    case kElementIndexed:
      return a.name == b.name && MatchItemSequences(a.indexes.get(), b.indexes.get());
    default:
      return false;
  }
}

// The positions of the range's operators of the loosest non-zero priority.
std::vector<int32_t> LoosestOperators(const Range& range) {
  std::vector<int32_t> splits;
  uint8_t loosest = 0;
  for (int32_t k = range.first; k <= range.last; ++k) {
    const EquationElement* element = range.At(k);
    if (!IsOperatorElement(element) || element->GetPriority() == 0) continue;
    const uint8_t priority = element->GetPriority();
    // A lower number binds more loosely. Priorities 3, 2, 3, 2 at positions 1, 3, 5, 7 first
    // record 1, then replace it by 3, skip 5 and add 7, giving 3 and 7. The empty test lets the
    // first operator in, since loosest starts at 0.
    if (splits.empty() || priority < loosest) {
      loosest = priority;
      splits.assign(1, k);
    } else if (priority == loosest) {
      splits.push_back(k);
    }
  }
  return splits;
}

// Gives one operand more than there are splits: the range 0 to 4 split at 1 and 3 becomes 0 to 0,
// 2 to 2 and 4 to 4. An operator at the very start leaves an empty operand before it.
std::vector<Range> Operands(const Range& range, const std::vector<int32_t>& splits) {
  std::vector<Range> operands;
  int32_t start = range.first;
  for (const int32_t split : splits) {
    operands.push_back({range.list, start, split - 1});
    start = split + 1;
  }
  operands.push_back({range.list, start, range.last});
  return operands;
}

bool IsSingleLiteral(const Range& range) {
  const EquationElement* element = range.At(range.first);
  return range.Size() == 1 && element != nullptr && element->kind == kElementLiteral && element->value;
}

// The literal operands combined with the operator; none when there are none.
std::optional<std::unique_ptr<VariableItem>> CombinedLiterals(int32_t code, const std::vector<Range>& operands) {
  std::optional<std::unique_ptr<VariableItem>> combined;
  for (const Range& operand : operands) {
    if (!IsSingleLiteral(operand)) continue;
    const VariableItem& value = *operand.At(operand.first)->value;
    // The first literal is copied, as the elements keep their own values and the running result
    // must be separate from them. Later ones are combined in written order.
    combined = combined ? CombineLiteralValues(code, **combined, value) : CopyLiteralValue(value);
  }
  return combined;
}

// Around "+" and "*": the literals combined, the other operands in any order.
bool MatchCommutative(int32_t code, const std::vector<Range>& a, const std::vector<Range>& b) {
  const std::optional<std::unique_ptr<VariableItem>> literalsA = CombinedLiterals(code, a);
  const std::optional<std::unique_ptr<VariableItem>> literalsB = CombinedLiterals(code, b);
  // A side with literals never matches a side without them, even if they would combine to zero: no
  // neutral value is assumed.
  if (literalsA.has_value() != literalsB.has_value()) return false;
  if (literalsA && !LiteralValuesEqual(**literalsA, **literalsB)) return false;
  std::vector<const Range*> others;
  for (const Range& operand : b) {
    if (!IsSingleLiteral(operand)) others.push_back(&operand);
  }
  size_t count = 0;
  for (const Range& operand : a) {
    if (IsSingleLiteral(operand)) continue;
    ++count;
    bool found = false;
    // Each operand of b can be used once; its pointer is cleared when matched. So a + a does not
    // match a + b: the second a finds only b left.
    for (const Range*& candidate : others) {
      if (candidate != nullptr && MatchRanges(operand, *candidate)) {
        candidate = nullptr;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  // Each match used up one entry, so equal counts mean that no operand of b is left over.
  return count == others.size();
}

bool MatchRanges(const Range& a, const Range& b) {
  if (a.Size() == 0 || b.Size() == 0) return a.Size() == b.Size();
  if (a.Size() == 1 && b.Size() == 1) {
    const EquationElement* left = a.At(a.first);
    const EquationElement* right = b.At(b.first);
    return left != nullptr && right != nullptr && MatchSingle(*left, *right);
  }
  const std::vector<int32_t> splitsA = LoosestOperators(a);
  const std::vector<int32_t> splitsB = LoosestOperators(b);
  // The number of operators must agree before any literals are combined, so 1 + x + 2 can match 3
  // + 0 + x but not x + 3. It also gives both sides the same number of operands, which the
  // indexing below relies on.
  if (splitsA.size() != splitsB.size()) return false;
  if (splitsA.empty()) {
    // Operands side by side: element by element.
    if (a.Size() != b.Size()) return false;
    for (int32_t k = 0; k < a.Size(); ++k) {
      const EquationElement* left = a.At(a.first + k);
      const EquationElement* right = b.At(b.first + k);
      if (left == nullptr || right == nullptr || !MatchSingle(*left, *right)) return false;
    }
    return true;
  }
  // The operators themselves must agree in order, with all their codes; only operands may change
  // places.
  for (size_t i = 0; i < splitsA.size(); ++i) {
    if (!MatchSingle(*a.At(splitsA[i]), *b.At(splitsB[i]))) return false;
  }
  const std::vector<Range> operandsA = Operands(a, splitsA);
  const std::vector<Range> operandsB = Operands(b, splitsB);
  const EquationElement* splitter = a.At(splitsA.front());
  if (splitter->GetOperatorClass() == kOperatorClassCommutative && splitter->TrailingCodes().empty()) {
    bool plain = true;
    for (size_t i = 0; i < splitsA.size(); ++i) {
      // Trailing codes belong with the operand to the right, which a comparison in any order would
      // ignore. A single one is enough to fall back to comparing operand by operand in order.
      plain = plain && a.At(splitsA[i])->TrailingCodes().empty();
    }
    if (plain) return MatchCommutative(splitter->codes.front(), operandsA, operandsB);
  }
  for (size_t i = 0; i < operandsA.size(); ++i) {
    if (!MatchRanges(operandsA[i], operandsB[i])) return false;
  }
  return true;
}

// Gives the comparison that holds once the sides are exchanged, not the opposite one: a <= b
// becomes b >= a. Zero means the code has no such partner here, and MirrorComparison then refuses.
int32_t Mirrored(int32_t code) {
  switch (code) {
    case kOperatorLess:
      return kOperatorGreater;
    case kOperatorGreater:
      return kOperatorLess;
    case kOperatorLessOrEqual:
      return kOperatorGreaterOrEqual;
    case kOperatorGreaterOrEqual:
      return kOperatorLessOrEqual;
    default:
      return 0;
  }
}

}  // namespace

// Bounds are inclusive and cut to the lists, so a negative first or a last beyond the end is
// accepted. A range left with nothing in it matches only another empty one.
bool EquationElementList::Match(const EquationElementList& other, int32_t first1, int32_t last1, int32_t first2,
                                int32_t last2) const {
  if (!items || !other.items) return false;
  const auto clamp = [](int32_t last, const EquationElementList& list) {
    return std::min<int32_t>(last, static_cast<int32_t>(list.Size()) - 1);
  };
  return MatchRanges({this, std::max(first1, 0), clamp(last1, *this)},
                     {&other, std::max(first2, 0), clamp(last2, other)});
}

bool EquationElementList::MatchLists(const EquationElementList& a, const EquationElementList& b) {
  return a.Match(b, 0, static_cast<int32_t>(a.Size()) - 1, 0, static_cast<int32_t>(b.Size()) - 1);
}

// Exchanges the two sides of the comparison at position within first to last, and turns its
// operator to suit. All checks come before the first change, so a false result leaves the list as
// it was. Both sides need at least one element.
bool EquationElementList::MirrorComparison(int32_t position, int32_t first, int32_t last) {
  if (!items || first < 0 || last >= static_cast<int32_t>(items->size()) || position <= first ||
      position >= last) {
    return false;
  }
  EquationElement& comparison = *(*items)[static_cast<size_t>(position)];
  if (!IsOperatorElement(&comparison)) return false;
  const int32_t mirrored = Mirrored(comparison.codes.front());
  if (mirrored == 0) return false;
  comparison.codes.front() = mirrored;
  // left, op, right becomes right, op, left.
  ElementSequence& sequence = *items;
  // With first 0, position 1 and last 4, the elements a < b c d become < b c d a after the first
  // rotation. The second covers only the first four and gives b c d < a, so each side keeps its
  // inner order.
  const auto begin = sequence.begin();
  std::rotate(begin + first, begin + position, begin + last + 1);  // op, right, left
  std::rotate(begin + first, begin + first + 1, begin + first + (last - position) + 1);  // right, op, left
  return true;
}

}  // namespace orbenta
