// Formula substitution: numbers put in place of a formula's free variables.
// Every substitution works on a deep copy of the element list, so one formula
// can be evaluated for many points, also by several threads at once.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "funclib/worker_pool.h"
#include "number/number_record.h"
#include "runtime/lexical.h"
#include "script/expr/algebra/bound_formula.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/operator_application.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// The element becomes a literal holding its own copy of the number; it keeps
// its name.
void MakeSubstitutedLiteral(EquationElement& element, const XNumber& number) {
  // The new value is complete before the element is touched, so a failed allocation leaves the
  // element a variable. BoundFormula::Bind later follows this same chain, item to value to number,
  // to find the number it overwrites.
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  item->value->number = std::make_unique<XNumber>();
  *item->value->number = number;
  element.kind = kElementLiteral;
  element.value = std::move(item);
}

// True only with a sub-list present, so callers dereference element.items without a test of their
// own.
bool HasSubList(const EquationElement& element) {
  return (element.kind == kElementCall || element.kind == kElementBlock) && element.items;
}

// The number for a variable element's name; null when no name matches.
const XNumber* ValueFor(const EquationElement& element, const std::vector<std::string>& names,
                        std::span<XNumber* const> values) {
  if (element.kind != kElementVariable || !IsIdentifierText(element.name)) return nullptr;
  // The index found in names is used on values unchecked, so callers must have compared the two
  // sizes first. The pointer returned is borrowed from values, and a null entry there would look
  // like no match.
  for (size_t j = 0; j < names.size(); ++j) {
    if (names[j] == element.name) return values[j];
  }
  return nullptr;
}

// A copy of the formula's list with the substitution applied to every element.
template <class Substitute>
std::unique_ptr<EquationElementList> SubstitutedCopy(const EquationItem& formula, const Substitute& substitute) {
  // The result is never null: a formula without elements gives an empty list. Null elements are
  // left out, so a position in the copy need not be the same position in the formula.
  auto copy = std::make_unique<EquationElementList>();
  copy->items = std::make_unique<ElementSequence>();
  if (!formula.elements || !formula.elements->items) return copy;
  for (const std::unique_ptr<EquationElement>& element : *formula.elements->items) {
    if (!element) continue;
    auto substituted = std::make_unique<EquationElement>(*element);
    substitute(*substituted);
    copy->Append(std::move(substituted));
  }
  return copy;
}

// SubstituteVariable on a list of a copy, telling where each literal it
// made stands.
template <class Found>
void SubstituteAndFind(EquationElementList& list, std::string_view name, const XNumber& number, const Found& found) {
  // A literal is reported with the list that directly holds it and its index there, since an index
  // alone would not tell a nested list from the outer one. The call comes after the element has
  // been changed.
  if (!list.items) return;
  for (size_t i = 0; i < list.items->size(); ++i) {
    EquationElement* element = (*list.items)[i].get();
    if (element == nullptr) continue;
    if (element->kind == kElementVariable && element->name == name) {
      MakeSubstitutedLiteral(*element, number);
      found(list, i, *element);
    } else if (HasSubList(*element)) {
      SubstituteAndFind(*element->items, name, number, found);
    }
  }
}

// Null means either that the evaluation was abandoned or that it gave no item. Other exceptions
// pass through to the caller.
std::unique_ptr<VariableItem> EvaluateCopy(EquationItem& formula, EquationElementList& copy) {
  try {
    return EvaluateList(formula, copy).TakeItem();
  } catch (const EvaluationAbandoned&) {
    return nullptr;  // already reported
  }
}

}  // namespace

bool SubstituteVariable(EquationElementList& list, std::string_view name, const XNumber& number) {
  if (!list.items) return true;
  for (std::unique_ptr<EquationElement>& element : *list.items) {
    if (!element) continue;
    if (element->kind == kElementVariable && element->name == name) {
      MakeSubstitutedLiteral(*element, number);
    } else if (HasSubList(*element)) {
      // The result can be ignored, as this function returns true on each path.
      SubstituteVariable(*element->items, name, number);
    }
  }
  return true;
}

bool SubstituteVariables(EquationElementList& list, const std::vector<std::string>& names,
                         std::span<XNumber* const> values) {
  // Compared before any element changes, which is what keeps a refused list untouched. The
  // recursion hands on the same names and values, so the check cannot fail further down.
  if (names.size() != values.size()) return false;
  if (!list.items) return true;
  for (std::unique_ptr<EquationElement>& element : *list.items) {
    if (!element) continue;
    if (const XNumber* number = ValueFor(*element, names, values)) {
      MakeSubstitutedLiteral(*element, *number);
    } else if (HasSubList(*element)) {
      SubstituteVariables(*element->items, names, values);
    }
  }
  return true;
}

// The lambda handles the top-level elements as they are copied and SubstituteVariable the nested
// ones, both by the same name test.
std::unique_ptr<VariableItem> CalcValue(EquationItem& formula, std::string_view name, const XNumber& number) {
  std::unique_ptr<EquationElementList> copy = SubstitutedCopy(formula, [&](EquationElement& element) {
    if (element.kind == kElementVariable && element.name == name) {
      MakeSubstitutedLiteral(element, number);
    } else if (HasSubList(element)) {
      SubstituteVariable(*element.items, name, number);
    }
  });
  std::unique_ptr<VariableItem> value = EvaluateCopy(formula, *copy);
  // A formula that gives no value at all (a lone unknown name) gives an empty
  // value, so that callers always receive an item.
  auto result = std::make_unique<VariableItem>();
  if (value) {
    result->Copy(*value);
  } else {
    result->value = std::make_unique<XVariable>();
  }
  return result;
}

// Nothing is copied or compiled yet: the first call of At with a suitable number does that through
// Bind.
BoundFormula::BoundFormula(EquationItem& formula, std::string_view name) : formula_(formula), name_(name) {}

BoundFormula::~BoundFormula() = default;

// Prepares one copy and its compiled form for reuse, and records where the number stands in both.
// unbound_ is set first and cleared only at the very end, so after a failure or an exception part
// way, At keeps to CalcValue from then on.
bool BoundFormula::Bind(const XNumber& number) {
  unbound_ = true;
  // Copied unchanged first, because the substitution below records list addresses and positions,
  // which must be those of the finished copy.
  copy_ = SubstitutedCopy(formula_, [](EquationElement&) {});
  std::vector<std::pair<const EquationElementList*, size_t>> found;
  SubstituteAndFind(*copy_, name_, number, [&](const EquationElementList& list, size_t position, EquationElement&) {
    found.emplace_back(&list, position);
  });
  // Compiled after the substitution, so the variable's places are already literals in the form.
  // The number they hold now matters little, as At overwrites it before each evaluation.
  form_ = std::make_unique<CompiledExpression>(*copy_);
  // The copy belongs to this object alone.
  form_->MarkLists();
  places_.clear();
  for (const auto& [list, position] : found) {
    Place place;
    // Each place needs both its compiled operand and the number in the copy; if either is missing,
    // the whole binding is given up. The pointers kept lead into form_ and copy_, so places_ is
    // valid only as long as those two stay.
    place.operand = form_->MachineLiteralAt(*list, position);
    const EquationElement* element = list->At(position);
    if (place.operand == nullptr || element == nullptr || !element->value || !element->value->value ||
        !element->value->value->number) {
      return false;
    }
    place.number = element->value->value->number.get();
    places_.push_back(place);
  }
  unbound_ = false;
  return true;
}

// Overwrites the numbers in the shared copy and form, so unlike CalcValue one object must not be
// used by several threads at once.
BoundFormula::Value BoundFormula::At(const XNumber& number) {
  Value value;
  MachineNumber machine;
  // The order matters: Bind runs last, only for an unmarked number that reads as a machine number
  // and only while there is no form. An unsuitable number takes the slow path for this call alone
  // and does not stop a later one from binding.
  if (unbound_ || number.marked != 0 || !MachineNumber::Read(number, machine) || (!form_ && !Bind(number))) {
    value.item = CalcValue(formula_, name_, number);
    return value;
  }
  for (Place& place : places_) {
    // The number is written to the list's literal and to the compiled operand, so the two agree.
    // For x * x + 1 at 3, both places of x take 3.
    machine.AssignTo(*place.number);
    place.operand->literal = machine;
  }
  EvalValue result;
  {
    const LentForm lent(*form_);
    try {
      result = EvaluateList(formula_, *copy_);
    } catch (const EvaluationAbandoned&) {
      result = EvalValue{};  // already reported
    }
  }
  // A held number is returned directly, without making an item; value.item is not set on this
  // path, so callers have to look at held first.
  if (result.held) {
    value.held = true;
    value.number = result.number;
    return value;
  }
  // As CalcValue gives it.
  const std::unique_ptr<VariableItem> item = result.TakeItem();
  value.item = std::make_unique<VariableItem>();
  if (item) {
    value.item->Copy(*item);
  } else {
    value.item->value = std::make_unique<XVariable>();
  }
  return value;
}

std::unique_ptr<VariableItem> CalcValues(EquationItem& formula, const std::vector<std::string>& names,
                                         const WorkerListArgs& values) {
  if (names.size() != values.count) return nullptr;
  // A null array is accepted only with a count of zero, where the span is empty.
  if (values.count > 0 && values.items == nullptr) throw std::bad_alloc();
  const std::span<XNumber* const> numbers(values.items, static_cast<size_t>(values.count));
  // Checked before anything is copied: ValueFor uses null for "no match", so a null number would
  // silently leave its variable in place.
  for (XNumber* number : numbers) {
    if (number == nullptr) throw std::bad_alloc();
  }
  std::unique_ptr<EquationElementList> copy = SubstitutedCopy(formula, [&](EquationElement& element) {
    if (const XNumber* number = ValueFor(element, names, numbers)) {
      MakeSubstitutedLiteral(element, *number);
    } else if (HasSubList(element)) {
      SubstituteVariables(*element.items, names, numbers);
    }
  });
  // Unlike CalcValue, an abandoned evaluation gives null here and not an empty item.
  return EvaluateCopy(formula, *copy);
}

// Characters that fit are counted and the total is compared with the length, so one misfit is
// enough to fail: "-1.5" counts 4 of 4, "1-2" only 2 of 3, because a minus counts at the start
// alone. A second point ends the test at once.
bool IsNumericLiteral(std::string_view text) {
  size_t counted = 0;
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++counted;
    } else if (c == '-' && i == 0) {
      ++counted;
    } else if (c == '.') {
      if (point) return false;
      point = true;
      ++counted;
    }
  }
  return counted == text.size();
}

}  // namespace orbenta
