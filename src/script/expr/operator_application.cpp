// Operator application: one operator applied to the values of its operands.
// Assignments store into the variable tables; the value goes back to the
// reduction as a new literal element.

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/lock_object.h"
#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "script/expr/equation_item.h"
#include "script/expr/evaluation_errors.h"
#include "script/expr/operator_application.h"
#include "script/expr/operator_codes.h"
#include "script/expr/script_window_list.h"
#include "script/values/operator_codes.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

void Trace(const char* step) {
  std::string line = "EquationItem: CalcFunc(..) : ";
  line += step;
  GlobalTraceLog().Write(line);
}

// Tests each pointer before the one behind it, so a true answer lets the caller use
// value.value->number directly.
bool IsPlainNumber(const VariableItem& item) {
  return item.kind == kItemValue && item.value && item.value->kind == kValueNumber && item.value->number;
}

// A formula can sit in the item itself or inside the value it holds, and kind tells which. The
// item keeps ownership: the pointer is good only while that formula stays in place. Arrays give
// null.
EquationItem* FormulaOf(const VariableItem& item) {
  if (item.kind == kItemFormula) return item.formula.get();
  if (item.kind == kItemValue && item.value) return item.value->Formula();
  return nullptr;
}

// A separate item, so that stepping or compounding the copy leaves the source as it was.
std::unique_ptr<VariableItem> CopyOf(VariableItem& source) {
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(source);
  return copy;
}

}  // namespace

void NegateOperandValue(VariableItem& value) {
  if (IsPlainNumber(value)) {
    // Changes the item in place, so callers pass an item of their own, as OperandValue does with
    // the one it fetched.
    value.value->number->Negate();
    return;
  }
  if (const EquationItem* formula = FormulaOf(value)) {
    // -(f) as 0 - (f).
    XVariable zero;
    zero = 0;
    // The new formula is composed in full before value.formula is replaced, because `formula` may
    // point at the very object the assignment releases.
    FormulaPtr negated = zero.Compose(kOperatorSubtract, *formula);
    value.formula = std::move(negated);
    // A formula that came from inside value.value is still there; the kind makes readers such as
    // FormulaOf take the negated one instead.
    value.kind = kItemFormula;
    return;
  }
  // Arrays end up here, for instance, since they are neither a plain number nor a formula.
  ReportOperatorTypeError("-", DescribeItem(value));
}

void ApplyPrefixCodes(std::span<const int32_t> prefixes, VariableItem& value) {
  // The prefix written last stands next to the operand and applies first.
  for (auto code = prefixes.rbegin(); code != prefixes.rend(); ++code) {
    // Order matters: for -!x with x testing false, "!" gives 1 and then "-" gives -1, while the
    // opposite order could never give a negative number.
    switch (*code) {
      case kOperatorSubtract:
        NegateOperandValue(value);
        break;
      case kOperatorNot: {
        // The truth is read before the array and the formula are released, since the item may hold
        // either one as its content.
        const bool truth = !value;
        value.array.reset();
        value.formula.reset();
        value.kind = kItemValue;
        value.SetInt(truth ? 1 : 0);
        break;
      }
      default:  // "+" changes nothing
        break;
    }
  }
}

std::unique_ptr<VariableItem> OperandValue(EquationItem& expression, const Operand& operand, bool* unknown) {
  // Returned without the negate mark or the prefixes, which a computed value has already had
  // applied; a second pass would turn -b back into b. The copy leaves the element's result
  // untouched.
  if (operand.computed != nullptr) return CopyOf(*operand.computed);
  std::unique_ptr<VariableItem> value = expression.GetEquationElementItemValue(operand.element, unknown);
  if (!value) return nullptr;
  // The mark belongs to the operand itself, so it comes before the prefixes: "!" in front of a
  // marked x tests -x.
  if (operand.element->negate) NegateOperandValue(*value);
  ApplyPrefixCodes(operand.prefixes, *value);
  return value;
}

// Wraps both elements as operands, lets ApplyOperator do the work, then marks the elements whose
// values were used and packs the answer as a literal element. A null element is passed on as a
// missing operand.
std::unique_ptr<EquationElement> EquationItem::CalcFunc(EquationElement* left, EquationElement* right, int32_t code,
                                                        std::span<const int32_t> rightPrefixes) {
  // An operand that carries a result stands for that value.
  const auto operandOf = [](EquationElement* element, std::span<const int32_t> prefixes) {
    Operand operand;
    operand.element = element;
    if (element != nullptr && element->result && element->result->value) {
      operand.computed = element->result->value.get();
    } else {
      operand.prefixes = prefixes;
    }
    return operand;
  };
  // No prefixes are handed over for the left side; only its own negate mark can apply when its
  // value is fetched.
  const Operand leftOperand = operandOf(left, {});
  const Operand rightOperand = operandOf(right, rightPrefixes);
  OperandsFound found;
  std::unique_ptr<VariableItem> value = ApplyOperator(*this, left != nullptr ? &leftOperand : nullptr,
                                                      right != nullptr ? &rightOperand : nullptr, code, found);
  // The marks are set even when nothing was computed. An assignment marks its left side without a
  // value there, because a new variable has none yet. An operand that ApplyOperator dropped, such
  // as the right one of x++, stays unmarked.
  if (left != nullptr && (found.left || code == kOperatorAssign)) left->hasResult = 1;
  if (right != nullptr && found.right) right->hasResult = 1;
  if (!value) return nullptr;
  return LiteralElement(std::move(value));
}

namespace {

// Relies on the codes 19 to 25 (++ -- += -= *= /= ^=) being consecutive: a code inserted among
// them would also store its result.
bool IsAssigning(int32_t code) {
  return code == kOperatorAssign || (code >= kOperatorIncrement && code <= kOperatorPowerAssign);
}

// A window made while this expression was evaluated joins the script
// windows under the name of the array that receives it.
void TakeCreatedWindow(EquationItem& expression, const std::string& name, const VariableItem& value) {
  if (expression.windowCreated == 0) return;
  // The mark serves one store: it is cleared before the value is examined, so a value without a
  // window handle uses it up too.
  expression.windowCreated = 0;
  if (value.kind != kItemValue || !value.value) return;
  std::optional<uint64_t> window = value.value->Handle(kRefScriptWindow);
  if (!window) window = value.value->Handle(kRefWindow);
  if (window) AppendScriptWindow(*window, name);
}

// Stores the value into an element of the array variable `target` names:
// the variable becomes an array when it holds none, and the array grows to
// hold the index, never shrinking a dimension.
void StoreArrayElement(EquationItem& expression, const EquationElement& target, VariableItem& value) {
  Trace("set variable array");
  // Comes before the indexes are evaluated, so the window is registered even when a bad index then
  // prevents the store.
  TakeCreatedWindow(expression, target.name, value);
  std::vector<int32_t> tuple;
  // Leaves without storing and without throwing; the caller still returns the computed value.
  if (!target.indexes || !EvaluateIndexTuple(expression, *target.indexes, tuple)) return;
  const std::string& name = target.name;
  // Checked ahead of both the matrix and the array path, so neither sees a negative index.
  for (const int32_t index : tuple) {
    if (index < 0) {
      ReportValueError("index " + std::to_string(index) + " of " + name + " lies outside the array");
      throw EvaluationAbandoned("negative array index");
    }
  }
  std::unique_ptr<VariableItem> found = expression.FindVariable(name);
  if (found && found->kind == kItemValue && found->value && found->value->kind == kValueReference &&
      found->value->refKind == kRefMatrix) {
    // A matrix is shared by the values that refer to it: the element is set in place.
    const std::shared_ptr<VariableArray> matrix = found->value->Matrix();
    // A matrix does not grow like an array: an index beyond its sizes abandons the evaluation.
    if (!matrix || !matrix->IsValidIndex(tuple)) {
      ReportValueError("index of " + name + " lies outside the matrix");
      throw EvaluationAbandoned("matrix index outside");
    }
    matrix->SetElement(value, tuple);
    return;
  }
  // The sizes that hold the tuple; an index at the int range's end would need
  // a size beyond it.
  const auto tooLarge = [&name]() {
    ReportValueError("array " + name + " cannot have that many elements");
    return EvaluationAbandoned("array too large");
  };
  for (const int32_t index : tuple) {
    if (index == std::numeric_limits<int32_t>::max()) throw tooLarge();
  }
  const int32_t dimensions = static_cast<int32_t>(tuple.size());
  // An array item without dimensions does not count as an array here and is replaced by a new one
  // below.
  if (found && found->kind == kItemArray && found->array && found->array->Dimensions() > 0) {
    VariableArray& array = *found->array;
    if (array.Dimensions() != dimensions) {
      ReportValueError(name + " has " + std::to_string(array.Dimensions()) + " dimensions, not " +
                       std::to_string(dimensions));
      throw EvaluationAbandoned("array dimensions differ");
    }
    std::vector<int32_t> sizes = array.Sizes();
    bool grows = false;
    // Only dimensions that are too small change: sizes 3 and 4 with the tuple (5, 1) become 6 and
    // 4.
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (tuple[i] >= sizes[i]) {
        sizes[i] = tuple[i] + 1;
        grows = true;
      }
    }
    if (grows) {
      try {
        array.ChangeSize(sizes, true);
      } catch (const std::length_error&) {
        throw tooLarge();
      }
    }
    array.SetElement(value, tuple);
    // The item found is held here, so the changed array is stored under its name again.
    expression.SetVariable(name, *found);
    return;
  }
  // A new array, also in place of a variable that held no array.
  auto item = std::make_unique<VariableItem>();
  item->kind = kItemArray;
  item->array = std::make_unique<VariableArray>();
  std::vector<int32_t> sizes(tuple.size());
  // Each size is just large enough for its index: the tuple (2, 0) makes an array of 3 by 1. The
  // check above keeps index + 1 from overflowing.
  std::transform(tuple.begin(), tuple.end(), sizes.begin(), [](int32_t index) { return index + 1; });
  if (!item->array->SetSizes(sizes)) throw tooLarge();
  item->array->SetElement(value, tuple);
  expression.SetVariable(name, *item);
  Trace("set variable array end");
}

}  // namespace

// Stores the value of an assignment under the operand that names its target.
void StoreAssignment(EquationItem& expression, const EquationElement& target, bool computed, VariableItem& value) {
  // An element keeps its parsed kind after an operator has computed a value for it, so `computed`
  // must be tested too: otherwise a result could be stored under the name of one of its operands.
  if (!computed && target.kind == kElementIndexed) {
    StoreArrayElement(expression, target, value);
    return;
  }
  if (!computed && target.kind == kElementVariable && !target.name.empty()) {
    Trace("set variable numvar");
    expression.SetVariable(target.name, value);
    Trace("set variable numvar end");
    return;
  }
  ReportValueError("a value can only be assigned to a variable, not to " + target.ToText());
  expression.SetError(kEquationSyntaxError);
  throw EvaluationAbandoned("assignment to something that is not a variable");
}

// Works in fixed phases: choose the operands, fetch their values, check that the needed ones
// exist, compute into a new item, then store it for assigning codes. The fetched values are never
// the result themselves, and an exception on the way leaves the target unassigned.
std::unique_ptr<VariableItem> ApplyOperator(EquationItem& expression, const Operand* left, const Operand* right,
                                            int32_t code, OperandsFound& found) {
  Trace("init");

  // Increment and decrement take one operand: the left one after it (x++),
  // else the right one (++x). The logical not takes the right one.
  const bool postfix = (code == kOperatorIncrement || code == kOperatorDecrement) && left != nullptr;
  const bool prefixUnary = code == kOperatorNot || ((code == kOperatorIncrement || code == kOperatorDecrement) &&
                                                    left == nullptr);
  // The operand that does not take part is dropped before the fetch, so it is not evaluated and is
  // reported as not found. With operands on both sides of ++, the left one wins.
  if (postfix) right = nullptr;
  if (prefixUnary) left = nullptr;

  Trace("init values");
  std::unique_ptr<VariableItem> leftValue;
  std::unique_ptr<VariableItem> rightValue;
  if (left != nullptr) leftValue = OperandValue(expression, *left, nullptr);
  if (right != nullptr) rightValue = OperandValue(expression, *right, nullptr);
  found.left = leftValue != nullptr;
  found.right = rightValue != nullptr;

  bool computable = false;
  if (postfix) {
    computable = found.left;
  } else if (prefixUnary) {
    computable = found.right;
  } else {
    // A two-sided operator needs both values, but "=" only the right one: x = 5 works while x has
    // no value. The left operand itself must still be there to name the target.
    computable = left != nullptr && right != nullptr && found.right && (found.left || code == kOperatorAssign);
  }
  if (!computable) return nullptr;

  Trace("calc expression");
  std::unique_ptr<VariableItem> computed;
  switch (code) {
    case kOperatorAssign:
      computed = CopyOf(*rightValue);
      break;
    case kOperatorNot: {
      computed = std::make_unique<VariableItem>();
      computed->SetInt(!*rightValue ? 1 : 0);
      break;
    }
    case kOperatorIncrement:
    case kOperatorDecrement: {
      // Both forms yield the stepped value: with x = 5, x++ and ++x each store and return 6.
      computed = CopyOf(postfix ? *leftValue : *rightValue);
      // Only a formula inside a value is stepped directly; an item that is itself a formula goes
      // through the item's own ++ or --.
      EquationItem* formula = computed->kind == kItemValue ? FormulaOf(*computed) : nullptr;
      if (formula != nullptr) {
        // A value holding a formula steps its formula (f++ appends "+ 1").
        if (code == kOperatorIncrement) {
          ++*formula;
        } else {
          --*formula;
        }
      } else if (code == kOperatorIncrement) {
        ++*computed;
      } else {
        --*computed;
      }
      break;
    }
    case kOperatorAddAssign:
    case kOperatorSubtractAssign:
    case kOperatorMultiplyAssign:
    case kOperatorDivideAssign:
    case kOperatorPowerAssign:
      computed = CopyOf(*leftValue);
      computed->ApplyCompound(code, *rightValue);
      break;
    default:
      if (IsValueResultOperator(code) || IsTruthResultOperator(code)) {
        // The answer is not owned here, so its content is copied; a null answer becomes an empty
        // item.
        VariableItem* answer = leftValue->ApplyOperator(code, *rightValue);
        computed = answer != nullptr ? CopyOf(*answer) : std::make_unique<VariableItem>();
      } else {
        // The comma and the codes without an operation compute nothing.
        computed = std::make_unique<VariableItem>();
      }
      break;
  }
  // Gives an item of value kind a value object even when nothing was computed, so that the store
  // and the caller find one.
  if (!computed->value && computed->kind == kItemValue) computed->value = std::make_unique<XVariable>();

  Trace("calc values");
  // Once a stop is requested the variables are left alone, though the computed value is still
  // returned.
  if (IsAssigning(code) && !RunStopRequested()) {
    // The target is the operand that was stepped, or the left side of an assignment.
    const Operand* target = postfix ? left : (prefixUnary ? right : left);
    StoreAssignment(expression, *target->element, target->computed != nullptr, *computed);
  }
  Trace("finish");
  return computed;
}

std::unique_ptr<EquationElement> LiteralElement(std::unique_ptr<VariableItem> value) {
  std::unique_ptr<EquationElement> element;
  {
    // The lock covers only the creation; the element is filled outside it, as no one else can
    // reach it before it is returned.
    ScopedLock lock(GeneralLock(), kLockSlots);
    element = std::make_unique<EquationElement>();
  }
  element->kind = kElementLiteral;
  element->value = std::move(value);
  return element;
}

}  // namespace orbenta
