// Tidying of formula element lists: the simplifier rebuilds a list around its
// loosest operators and drops a "+" that stands alone before one operand; the
// term comparison tells whether two products hold the same factors.

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "script/expr/algebra/formula_operations.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/operator_codes.h"

namespace orbenta {

namespace {

// Guards each later read of codes.front(): a null element, an operand or an operator with an empty
// code list fails here, so front() is reached with at least one code present.
bool IsSimplifiedOperator(const EquationElement* element) {
  return element != nullptr && element->kind == kElementOperator && !element->codes.empty();
}

// Null elements are skipped, so a rebuilt list can be shorter than the range it came from.
void AppendCopy(EquationElementList& into, const EquationElement* element) {
  if (element != nullptr) into.Append(std::make_unique<EquationElement>(*element));
}

// Takes the part over and moves its elements out, so a segment rebuilt by recursion is not copied
// a second time. A null part adds nothing.
void AppendAll(EquationElementList& into, std::unique_ptr<EquationElementList> part) {
  if (!part || !part->items) return;
  for (std::unique_ptr<EquationElement>& element : *part->items) into.Append(std::move(element));
}

std::unique_ptr<EquationElementList> NewList() {
  auto list = std::make_unique<EquationElementList>();
  list->items = std::make_unique<ElementSequence>();
  return list;
}

}  // namespace

EquationItem& Simplify(EquationItem& formula) {
  if (!formula.elements) return formula;
  const int32_t last = static_cast<int32_t>(formula.elements->Size()) - 1;
  std::unique_ptr<EquationElementList> rebuilt = SimplifyRange(formula.elements.get(), 0, last);
  // A null result leaves the formula as it was, neither thawed nor changed. The rebuilt list holds
  // copies, so nothing in it points into the old list that the assignment destroys.
  if (rebuilt) {
    formula.Thaw();
    formula.elements = std::move(rebuilt);
  }
  return formula;
}

// Works by recursion: the range is cut at its loosest operators, each segment between them is
// rebuilt alone, and the pieces are joined in their old order. A segment leaves out the operator
// it was cut at, so it is shorter than its range and the recursion ends.
std::unique_ptr<EquationElementList> SimplifyRange(const EquationElementList* list, int32_t first, int32_t last) {
  if (list == nullptr) throw std::bad_alloc();
  const auto at = [list](int32_t position) -> const EquationElement* {
    return position < 0 ? nullptr : list->At(static_cast<size_t>(position));
  };
  // The difference is taken in 64 bits so that extreme positions can't overflow. Only "+" is
  // dropped: "- x" goes on to the general path and keeps its sign.
  if (int64_t{last} - first == 1) {
    const EquationElement* lead = at(first);
    if (IsSimplifiedOperator(lead) && lead->codes.front() == kOperatorAdd) {
      auto result = NewList();
      AppendCopy(*result, at(last));
      return result;
    }
  }
  if (first == last) {
    auto result = NewList();
    AppendCopy(*result, at(first));
    return result;
  }
  if (!list->items) return nullptr;

  // The operators of the loosest non-zero priority, in order.
  std::vector<int32_t> splits;
  uint8_t loosest = 0;
  for (int32_t k = first; k <= last; ++k) {
    const EquationElement* element = at(k);
    if (!IsSimplifiedOperator(element)) continue;
    const uint8_t priority = element->GetPriority();
    if (priority == 0) continue;
    // A smaller number binds looser. If + and - had priority 1 and * had 2, a + b * c - d would
    // give splits 1 and 5, passing over 3, and the segments 0..0, 2..4 and 6..6. A still looser
    // operator found later discards the splits gathered so far.
    if (splits.empty() || priority < loosest) {
      loosest = priority;
      splits.assign(1, k);
    } else if (priority == loosest) {
      splits.push_back(k);
    }
  }

  auto result = NewList();
  if (splits.empty()) {
    // No operator to split at (an empty segment, or operands side by side):
    // the elements as they are.
    for (int32_t k = first; k <= last; ++k) AppendCopy(*result, at(k));
    return result;
  }
  int32_t segmentStart = first;
  for (const int32_t split : splits) {
    // An operator at the start of a segment, or right after another split, has no left operand,
    // and the test avoids a call on a reversed range. The recursion is also where an inner plus
    // goes: with == looser than +, a == + b has the segment "+ b", which comes back as b.
    if (split > segmentStart) AppendAll(*result, SimplifyRange(list, segmentStart, split - 1));
    AppendCopy(*result, at(split));
    segmentStart = split + 1;
  }
  if (segmentStart <= last) AppendAll(*result, SimplifyRange(list, segmentStart, last));
  return result;
}

bool TermsMatch(const EquationItem& f, const EquationItem& g, int32_t first1, int32_t last1, int32_t first2,
                int32_t last2) {
  // Elements are counted here, operators included. Equal lengths also let the loop below test only
  // the first range's end while it walks both.
  if (int64_t{last1} - first1 != int64_t{last2} - first2) return false;
  if (!f.elements || !f.elements->items || !g.elements || !g.elements->items) return false;
  const EquationElementList& a = *f.elements;
  const EquationElementList& b = *g.elements;
  const auto at = [](const EquationElementList& list, int32_t position) -> const EquationElement* {
    return position < 0 ? nullptr : list.At(static_cast<size_t>(position));
  };

  // Where each range shows its first division, as an offset into the range.
  std::optional<int32_t> divisionA;
  std::optional<int32_t> divisionB;
  const auto endsScan = [](const EquationElement* element) {
    if (!IsSimplifiedOperator(element)) return false;
    const int32_t code = element->codes.front();
    return code != kOperatorMultiply && code != kOperatorDivide && code != kOperatorPower;
  };
  const auto noteDivision = [](const EquationElement* element, int32_t offset, std::optional<int32_t>& division) {
    if (!division && IsSimplifiedOperator(element) && element->codes.front() == kOperatorDivide) division = offset;
  };
  // Both ranges are walked in step, and the walk ends at the first operator in either one that is
  // not a multiplication, division or power.
  for (int32_t offset = 0; first1 + offset <= last1; ++offset) {
    const EquationElement* left = at(a, first1 + offset);
    const EquationElement* right = at(b, first2 + offset);
    if (endsScan(left) || endsScan(right)) break;
    noteDivision(left, offset, divisionA);
    noteDivision(right, offset, divisionB);
    if (divisionA && divisionB) break;
  }
  // Two ranges without a division agree here, as both offsets are empty. a * b / c has its
  // division at offset 3 and a / b * c at offset 1, so they differ although their operands have
  // the same texts.
  if (divisionA != divisionB) return false;

  const auto factorTexts = [&at](const EquationElementList& list, int32_t first, int32_t last) {
    std::vector<std::string> texts;
    for (int32_t k = first; k <= last; ++k) {
      const EquationElement* element = at(list, k);
      if (element != nullptr && element->GetOperatorCode() == 0) texts.push_back(element->ToText());
    }
    // Sorting makes the order of the factors irrelevant: b * a and a * b both give a, b. Repeated
    // factors stay in the list, so a * a does not equal a * b.
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  return factorTexts(a, first1, last1) == factorTexts(b, first2, last2);
}

}  // namespace orbenta
