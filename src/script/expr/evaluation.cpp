// Evaluation by priority: a copy of an element list is reduced by applying
// its operators, the highest priority first and equal priorities from left to
// right, until one value is left. An expression that cannot be computed
// (unknown variables, variables holding formulas) becomes a formula instead.

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "runtime/cpu_throttle.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/expr/equation_item.h"
#include "script/expr/evaluation_errors.h"
#include "script/expr/operator_application.h"
#include "script/expr/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

// Unary operators bind tighter than every binary one: "!a + b" is (!a) + b,
// as "c + !a" is, and x++ ^ 2 increments x first.
constexpr int kUnaryPriority = 256;

void Trace(const char* text) { GlobalTraceLog().Write(text); }

bool IsOperand(const EquationElement& element) { return element.kind != kElementOperator; }

// The operators of one operand: "!" before it, "++" and "--" after it (x++)
// or before it (++x).
bool IsUnary(int32_t code) {
  return code == kOperatorNot || code == kOperatorIncrement || code == kOperatorDecrement;
}

class Reduction {
 public:
  Reduction(EquationItem& expression, ElementSequence& elements) : expression_(expression), e_(elements) {
    settled_.assign(e_.size(), false);
  }

  // Applies or defers every operator. `computable` false defers them all.
  void Run(bool computable) {
    while (true) {
      Trace("EquationItem: CalcFunc(.): execution");
      const int candidate = PickOperator();
      if (candidate < 0) break;
      Apply(static_cast<size_t>(candidate), computable);
      Trace("EquationItem: CalcFunc(.): del useless values");
    }
  }

  bool AllApplied() const { return allApplied_; }
  // The target of an assignment whose value was deferred; null when none.
  const EquationElement* Target() const { return hasTarget_ ? e_[targetPosition_].get() : nullptr; }

  // Operands left standing: one when the list was one expression.
  int LeftoverOperands() const {
    int count = 0;
    for (size_t i = 0; i < e_.size(); ++i) {
      if (e_[i] && !e_[i]->consumed && IsOperand(*e_[i]) && !(hasTarget_ && i == targetPosition_)) ++count;
    }
    return count;
  }

 private:
  // The element next to `position` that the operator would take, skipping
  // consumed ones; -1 when the neighbour is missing or is an operator.
  int Neighbour(size_t position, int direction) const {
    for (long i = static_cast<long>(position) + direction; i >= 0 && i < static_cast<long>(e_.size());
         i += direction) {
      ThrottleCpu(true);
      const EquationElement* element = e_[static_cast<size_t>(i)].get();
      if (element == nullptr || element->consumed) continue;
      return IsOperand(*element) ? static_cast<int>(i) : -1;
    }
    return -1;
  }

  int Priority(size_t position) const {
    const EquationElement& op = *e_[position];
    if (!op.codes.empty() && IsUnary(op.codes.front())) return kUnaryPriority;
    return op.GetPriority();
  }

  // The pending operator of highest priority, the leftmost among equals; -1
  // when none is pending. The scan runs from the last element to the first.
  int PickOperator() const {
    int best = -1;
    int bestPriority = -1;
    for (size_t i = e_.size(); i-- > 0;) {
      ThrottleCpu(true);
      const EquationElement* element = e_[i].get();
      if (element == nullptr || element->consumed || settled_[i] || element->kind != kElementOperator) continue;
      const int priority = Priority(i);
      if (priority >= bestPriority) {
        best = static_cast<int>(i);
        bestPriority = priority;
      }
    }
    return best;
  }

  void Apply(size_t position, bool computable) {
    EquationElement& op = *e_[position];
    settled_[position] = true;
    const int32_t code = op.codes.front();
    int left = Neighbour(position, -1);
    int right = Neighbour(position, +1);
    const bool postfix = (code == kOperatorIncrement || code == kOperatorDecrement) && left >= 0;
    if (code == kOperatorNot || ((code == kOperatorIncrement || code == kOperatorDecrement) && !postfix)) left = -1;
    if (postfix) right = -1;
    const bool unary = IsUnary(code);
    const bool operandsExist = unary ? (left >= 0 || right >= 0) : (left >= 0 && right >= 0);

    EquationElement* leftElement = left >= 0 ? e_[static_cast<size_t>(left)].get() : nullptr;
    EquationElement* rightElement = right >= 0 ? e_[static_cast<size_t>(right)].get() : nullptr;
    std::unique_ptr<EquationElement> value;
    OperandsFound found;
    if (operandsExist && computable) {
      value = ApplyOperator(expression_, leftElement, rightElement, code, op.TrailingCodes(), found);
    }

    if (value) {
      // The operand that carries the value on: the left one, or the single
      // operand of a unary operator.
      EquationElement* keeper = leftElement != nullptr ? leftElement : rightElement;
      keeper->result = std::move(value);
      keeper->hasResult = 1;
      if (leftElement != nullptr && rightElement != nullptr) Consume(*rightElement, false);
      Consume(op, false);
      return;
    }

    // Deferred into the formula.
    allApplied_ = false;
    if (code == kOperatorAssign) {
      if (leftElement != nullptr) {
        leftElement->hasResult = 1;
        if (!hasTarget_ && leftElement->result == nullptr) {
          targetPosition_ = static_cast<size_t>(left);
          hasTarget_ = true;
        }
      }
      if (rightElement != nullptr) Consume(*rightElement, true);
      return;  // the "=" itself stays out of the formula
    }
    if (leftElement != nullptr) Consume(*leftElement, true);
    if (rightElement != nullptr) Consume(*rightElement, true);
    Consume(op, true);
  }

  static void Consume(EquationElement& element, bool keep) {
    element.consumed = 1;
    element.hasResult = 0;
    if (keep) {
      element.keep = 1;
    } else {
      element.result.reset();
    }
  }

  EquationItem& expression_;
  ElementSequence& e_;
  std::vector<bool> settled_;
  bool allApplied_ = true;
  bool hasTarget_ = false;
  size_t targetPosition_ = 0;
};

// The facts that decide whether a list can be computed at all.
bool IsComputable(const EquationItem& expression, const EquationElementList& list) {
  const bool knownVariables = list.UsesKnownVariables(expression, expression.scope);
  const bool formulaVariables = list.UsesVariableOfKind(expression, expression.scope, kItemFormula);
  const bool literals = list.HasLiteral();
  const bool calls = list.HasCall();
  const bool calcFunctions = list.UsesCalcFunctions();
  const bool assignment = list.HasOperator(kOperatorAssign);
  const int32_t callListSize = list.GetCallListSize();
  return ((knownVariables || literals || (assignment && callListSize == 0 && calls)) && !formulaVariables) ||
         (formulaVariables && knownVariables && calcFunctions);
}

// The formula of the deferred elements, in list order. An element whose value
// was computed before its operator was deferred stands in it as that value.
FormulaPtr DeferredFormula(const ElementSequence& elements) {
  FormulaPtr formula = NewFormula();
  for (const std::unique_ptr<EquationElement>& element : elements) {
    if (!element || !element->keep || !element->consumed) continue;
    element->copyMark = 1;
    std::unique_ptr<EquationElement> copy;
    const VariableItem* computed = element->result ? element->result->value.get() : nullptr;
    if (computed != nullptr && computed->kind == kItemFormula && computed->formula) {
      // A part that was itself left a formula stands in brackets.
      copy = std::make_unique<EquationElement>();
      copy->kind = kElementBlock;
      copy->items = std::make_unique<EquationElementList>();
      copy->items->items = std::make_unique<ElementSequence>();
      if (computed->formula->elements && computed->formula->elements->items) {
        *copy->items->items = CopySequence(*computed->formula->elements->items);
      }
    } else if (computed != nullptr) {
      copy = std::make_unique<EquationElement>(*element->result);
    } else {
      copy = std::make_unique<EquationElement>(*element);
      copy->result.reset();
    }
    element->copyMark = 0;
    formula->elements->Append(std::move(copy));
  }
  return formula;
}

}  // namespace

std::unique_ptr<VariableItem> EquationItem::CalcFunc(EquationElementList* list) {
  if (list == nullptr) throw std::bad_alloc();
  if (!list->items) return nullptr;
  Trace("EquationItem: CalcFunc(.): init");
  ElementSequence& elements = *list->items;
  if (elements.empty() || !elements.front()) return nullptr;

  // A formula definition: &name = expression.
  if (elements.front()->GetOperatorCode() == kOperatorBitAnd) {
    if (elements.size() < 3 || !elements[1] || elements[1]->kind != kElementVariable || elements[1]->name.empty() ||
        !elements[2] || elements[2]->codes.empty() || elements[2]->codes.front() != kOperatorAssign) {
      return nullptr;
    }
    FormulaPtr formula = NewFormula();
    formula->elements = std::make_unique<EquationElementList>();
    formula->elements->items = std::make_unique<ElementSequence>();
    for (size_t i = 3; i < elements.size(); ++i) {
      if (elements[i]) formula->elements->Append(std::make_unique<EquationElement>(*elements[i]));
    }
    const size_t assign = text.find('=');
    if (assign != std::string::npos) {
      const size_t end = text.find(';', assign + 1);
      formula->text = text.substr(assign + 1, end == std::string::npos ? std::string::npos : end - assign - 1);
    }
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->SetFormula(std::move(formula));
    SetVariable(elements[1]->name, *item);
    return item;
  }

  // One operand: its value.
  if (elements.size() == 1) {
    EquationElement& only = *elements.front();
    if (only.GetOperatorCode() != 0) return nullptr;
    std::unique_ptr<VariableItem> value = GetEquationElementItemValue(&only, nullptr);
    if (value && only.negate) NegateOperandValue(*value);
    return value;
  }

  Trace("EquationItem: CalcFunc(.): init values");
  Reduction reduction(*this, elements);
  reduction.Run(IsComputable(*this, *list));

  if (reduction.LeftoverOperands() != (reduction.AllApplied() ? 1 : 0)) {
    // Operands without an operator between them ("sin(x) 2").
    SetError(kEquationSyntaxError);
    Trace("EquationItem: CalcFunc(.): finish");
    return nullptr;
  }

  std::unique_ptr<VariableItem> answer;
  if (reduction.AllApplied()) {
    for (size_t i = elements.size(); i-- > 0;) {
      const EquationElement* element = elements[i].get();
      if (element == nullptr || !element->hasResult || !element->result) continue;
      if (!element->result->value) throw std::bad_alloc();
      answer = std::make_unique<VariableItem>();
      answer->Copy(*element->result->value);
      break;
    }
  } else {
    answer = std::make_unique<VariableItem>();
    answer->kind = kItemFormula;
    answer->formula = DeferredFormula(elements);
    if (const EquationElement* target = reduction.Target(); target != nullptr && !RunStopRequested()) {
      StoreAssignment(*this, *target, *answer);
    }
  }
  Trace("EquationItem: CalcFunc(.): finish");
  return answer;
}

std::unique_ptr<VariableItem> EquationItem::CalcEquation() {
  Trace("EquationItem: CalcEquation: init");
  try {
    auto copy = std::make_unique<EquationElementList>();
    copy->items = std::make_unique<ElementSequence>();
    if (elements && elements->items) {
      for (const std::unique_ptr<EquationElement>& element : *elements->items) {
        if (element) copy->Append(std::make_unique<EquationElement>(*element));
      }
    }
    Trace("EquationItem: CalcEquation: start");
    std::unique_ptr<VariableItem> result = CalcFunc(copy.get());
    {
      ScopedLock lock(GeneralLock(), kLockSlots);
      copy.reset();
    }
    Trace("EquationItem: CalcEquation: finish");
    return result;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EvaluationAbandoned&) {
    return nullptr;
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return nullptr;
  }
}

}  // namespace orbenta
