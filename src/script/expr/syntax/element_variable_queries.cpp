// The tree queries that look variables up. They need the evaluator's lookup,
// so they live apart from the other queries.

#include <memory>

#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/variable_item.h"

namespace orbenta {

namespace {

bool HoldsNestedList(const EquationElement& element) {
  return (element.kind == kElementCall || element.kind == kElementBlock) && element.items;
}

// The number of elements of the list that the test counts, plus one for each
// call or block whose sub-list holds such an element at any depth.
template <typename Test>
int32_t CountInTree(const EquationElementList& list, const Test& test) {
  int32_t count = 0;
  if (!list.items) return count;
  for (const std::unique_ptr<EquationElement>& element : *list.items) {
    if (!element) continue;
    if (test(*element)) ++count;
    if (HoldsNestedList(*element) && CountInTree(*element->items, test) > 0) ++count;
  }
  return count;
}

// A variable, or an element of an array, matrix or tabulation, whose name the
// expression's lookup finds.
bool IsKnownVariable(const EquationItem& expression, const EquationElement& element) {
  return (element.kind == kElementVariable || element.kind == kElementIndexed) && !element.name.empty() &&
         expression.FindVariable(element.name);
}

bool IsVariableOfKind(const EquationItem& expression, const EquationElement& element, int32_t itemKind) {
  if (element.kind != kElementVariable || element.name.empty()) return false;
  const std::unique_ptr<VariableItem> found = expression.FindVariable(element.name);
  return found && found->kind == itemKind;
}

}  // namespace

// The lookup always uses the expression's own scope; the scope argument is the
// caller's statement of which scope that is.
bool EquationElementList::UsesKnownVariables(const EquationItem& expression, FunctionScope* /*scope*/) const {
  return CountInTree(*this, [&](const EquationElement& e) { return IsKnownVariable(expression, e); }) > 0;
}

bool EquationElementList::UsesVariableOfKind(const EquationItem& expression, FunctionScope* /*scope*/,
                                             int32_t itemKind) const {
  return CountInTree(*this, [&](const EquationElement& e) { return IsVariableOfKind(expression, e, itemKind); }) >
         0;
}

bool EquationItem::UsesKnownVariables() const {
  if (!elements) return false;
  int32_t known = CountInTree(*elements, [&](const EquationElement& e) { return IsKnownVariable(*this, e); });
  // The target of a leading assignment is not counted.
  const EquationElement* first = elements->At(0);
  const EquationElement* second = elements->At(1);
  if (first != nullptr && second != nullptr && second->kind == kElementOperator && !second->codes.empty() &&
      second->codes.front() == 1 && IsKnownVariable(*this, *first) && known > 0) {
    --known;
  }
  return known > 0;
}

bool EquationItem::UsesVariableOfKind(int32_t itemKind) const {
  return elements && elements->UsesVariableOfKind(*this, scope, itemKind);
}

}  // namespace orbenta
