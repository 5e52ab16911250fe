// Operator application: one operator applied to the values of its operands.
// Assignments store into the variable tables; the value goes back to the
// reduction as a new literal element.

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "number/number_record.h"
#include "runtime/run_control.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/expr/run/script_window_list.h"
#include "script/expr/run/variable_change.h"
#include "script/values/formula_algebra.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

[[gnu::noinline]] void WriteApplicationLine(const char* step) {
  expr_detail::ExpressionTraceLog().WriteConcat("EquationItem: CalcFunc(..) : ", step);
}
// The log is asked inline: an operator writes several lines.
inline void TraceApplication(const char* step) {
  if (__builtin_expect(expr_detail::TraceOn(), 0)) WriteApplicationLine(step);
}

std::unique_ptr<VariableItem> CopyOf(VariableItem& source) {
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(source);
  return copy;
}

// A copy of an item that is used up: an extreme number moves into it.
std::unique_ptr<VariableItem> TakenFrom(VariableItem& source) {
  auto copy = std::make_unique<VariableItem>();
  copy->Take(source);
  return copy;
}

// The value an assignment stores and answers: the fetched item itself where
// a copy of it would hold the same (a text value with nothing beside it), so
// that a long text is not copied on its way; else a copy, which takes an
// extreme number over from the fetched item.
std::unique_ptr<VariableItem> AssignedValue(std::unique_ptr<VariableItem> item) {
  if (IsPlainTextItem(item.get()) && !RunStopRequested()) return item;
  return TakenFrom(*item);
}

}  // namespace

bool IsPlainTextItem(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value || item->alias || item->value2 || item->result ||
      item->array || item->formula) {
    return false;
  }
  const XVariable& value = *item->value;
  return value.kind == kValueText && value.text && !value.number && !value.result && !value.ref && !value.formula &&
         !value.nameRef && value.refKind == kRefNone && value.noNumber == 0;
}

void NegateOperandValue(VariableItem& value) {
  if (IsPlainNumber(value)) {
    value.value->number->Negate();
    return;
  }
  if (const EquationItem* formula = FormulaOf(value)) {
    // -(f) as 0 - (f).
    XVariable zero;
    zero = 0;
    FormulaPtr negated = zero.Compose(kOperatorSubtract, *formula);
    value.formula = std::move(negated);
    value.kind = kItemFormula;
    return;
  }
  ReportOperatorTypeError("-", DescribeItem(value));
}

void ApplyPrefixCodes(std::span<const int32_t> prefixes, VariableItem& value) {
  // The prefix written last stands next to the operand and applies first.
  for (auto code = prefixes.rbegin(); code != prefixes.rend(); ++code) {
    switch (*code) {
      case kOperatorSubtract:
        NegateOperandValue(value);
        break;
      case kOperatorNot: {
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

bool EvalValue::Machine(MachineNumber& out) const {
  if (held) {
    out = number;
    return true;
  }
  return item && item->kind == kItemValue && item->value && item->value->kind == kValueNumber &&
         item->value->number && item->value->noNumber == 0 && MachineNumber::Read(*item->value->number, out);
}

EvalValue EvalValue::Copy() const {
  if (held) {
    EvalValue copy = Held(number, name, tokenPosition);
    copy.nameOnRecordOnly = nameOnRecordOnly;
    return copy;
  }
  if (!item) return {};
  // A copy reads its source as non-const: a value carrying the missing-number
  // mark gives up its number, as every copy of it does.
  return Of(CopyOf(*item));
}

EvalValue EvalValue::Taken() {
  if (held || !item) return Copy();
  return Of(TakenFrom(*item));
}

std::unique_ptr<VariableItem> EvalValue::TakeItem() {
  if (!held) return std::move(item);
  held = false;
  // What VariableItem::Copy makes of an item holding this number: a number
  // value carrying the token position, and the variable's name on both (a
  // function's returned value: on the value alone, as on the item made of
  // the function's result).
  auto made = std::make_unique<VariableItem>();
  made->value = std::make_unique<XVariable>();
  made->value->number = std::make_unique<XNumber>();
  number.Write(*made->value->number);
  made->value->tokenPosition = tokenPosition;
  if (name != nullptr) {
    made->value->name = *name;
    if (!nameOnRecordOnly) made->name = *name;
  }
  return made;
}

bool SignParity(const EquationElement& element, std::span<const int32_t> prefixes, bool& negate) {
  negate = element.negate != 0;
  for (const int32_t code : prefixes) {
    if (code == kOperatorSubtract) {
      negate = !negate;
    } else if (code != kOperatorAdd) {
      return false;
    }
  }
  return true;
}

namespace {

// The negate mark and the prefixes applied to an operand's value.
void ApplySigns(EvalValue& value, const EquationElement& element, std::span<const int32_t> prefixes) {
  bool negate = false;
  if (value.held && SignParity(element, prefixes, negate)) {
    // Negation is its own inverse in every machine kind, integers wrapping.
    if (negate) value.number.Negate();
    return;
  }
  std::unique_ptr<VariableItem> item = value.TakeItem();
  if (element.negate) NegateOperandValue(*item);
  ApplyPrefixCodes(prefixes, *item);
  value = EvalValue::Of(std::move(item));
}

// The lines the reference evaluation writes while it fetches an operand's value
// (GetEquationElementItemValue), for the fetches the compiled evaluation makes
// its own way.
void TraceFetch(const char* step) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  if (trace.Enabled()) trace.WriteConcat("EquationItem: GetEquationElementItemValue : ", step);
}

// A number literal as a held value, when copying it would give just that.
bool LiteralNumber(const EquationElement& element, const CompiledOperand* compiled, EvalValue& out) {
  if (compiled != nullptr) {
    if (compiled->kind != OperandForm::kMachineLiteral) return false;
    out = EvalValue::Held(compiled->literal, nullptr, compiled->literalToken);
    return true;
  }
  MachineNumber number;
  int32_t tokenPosition = 0;
  if (!LiteralMachineNumber(element.value, number, tokenPosition)) return false;
  out = EvalValue::Held(number, nullptr, tokenPosition);
  return true;
}

NameId IdOf(const EquationElement& element, const CompiledOperand* compiled) {
  return compiled != nullptr ? compiled->id : InternName(element.name);
}

// A variable holding a machine number as a held value.
bool VariableNumber(const EquationItem& expression, const EquationElement& element, const CompiledOperand* compiled,
                    EvalValue& out) {
  if (element.name.empty()) return false;
  VariableTable::NumberEntry entry;
  if (PeekVariableNumber(expression, IdOf(element, compiled), element.name, entry) != VariableTable::Access::kDone) {
    return false;
  }
  // A value named otherwise than its variable keeps that name in a copy; the
  // reference evaluation carries it.
  if (!entry.ownName) return false;
  out = EvalValue::Held(entry.number, &element.name, entry.tokenPosition);
  return true;
}

// The value of a block as the evaluation holds it (see GetEquationElementItemValue).
EvalValue BlockValue(EquationItem& expression, const EquationElement& element, const CompiledOperand* compiled) {
  if (!element.items) return {};
  const EquationElementList* list = compiled != nullptr ? compiled->sub : BlockValueList(element);
  return list != nullptr ? EvaluateList(expression, *list) : EvalValue{};
}

}  // namespace

EvalValue FetchOperand(EquationItem& expression, const Operand& operand, bool* unknown) {
  if (operand.taken != nullptr) {
    EvalValue value = std::move(*operand.taken);
    *operand.taken = EvalValue{};
    return value;
  }
  if (operand.held != nullptr) return operand.held->Copy();
  if (operand.computed != nullptr) return EvalValue::Of(CopyOf(*operand.computed));
  EquationElement& element = *operand.element;
  {
    EvalValue value;
    bool fetched = false;
    switch (element.kind) {
      case kElementLiteral:
        fetched = LiteralNumber(element, operand.compiled, value);
        if (fetched && Tracing()) {
          for (const char* step : {"init", "number", "number fin", "full"}) TraceFetch(step);
        }
        break;
      case kElementVariable:
        fetched = VariableNumber(expression, element, operand.compiled, value);
        if (fetched && Tracing()) {
          TraceVariableFetch();
        }
        break;
      case kElementCall:
        // A user function's computed number comes back without a record.
        {
          TraceFetch("init");
          TraceFetch("func");
          HeldResult result;
          std::unique_ptr<VariableItem> item;
          const CompiledList* arguments = operand.compiled != nullptr ? operand.compiled->arguments : nullptr;
          const bool isHeld = DispatchCallHeld(expression, element, result, item, arguments);
          EvalValue called = CallOperandValue(isHeld, result, std::move(item), element, operand.prefixes);
          TraceFetch("func fin");
          TraceFetch("full");
          return called;
        }
        break;
      case kElementBlock:
      case kElementKind6:
        TraceFetch("init");
        if (element.items) {
          TraceFetch("block");
          value = BlockValue(expression, element, operand.compiled);
          TraceFetch("block fin");
        }
        TraceFetch("full");
        if (!value) return {};
        fetched = true;
        break;
      default:
        break;
    }
    if (fetched) {
      ApplySigns(value, element, operand.prefixes);
      return value;
    }
  }
  std::unique_ptr<VariableItem> value = GetEquationElementItemValue(expression, &element, unknown, operand.compiled);
  if (!value) return {};
  if (element.negate) NegateOperandValue(*value);
  ApplyPrefixCodes(operand.prefixes, *value);
  return EvalValue::Of(std::move(value));
}

EvalValue CallOperandValue(bool isHeld, const HeldResult& held, std::unique_ptr<VariableItem> item,
                           const EquationElement& element, std::span<const int32_t> prefixes) {
  EvalValue value;
  if (isHeld) {
    value = EvalValue::Held(held.number, held.name, held.tokenPosition);
    value.nameOnRecordOnly = held.name != nullptr;
  } else if (item) {
    value = EvalValue::Of(std::move(item));
  } else {
    throw EvaluationAbandoned(CallGaveNoValue(element));
  }
  ApplySigns(value, element, prefixes);
  return value;
}

std::unique_ptr<VariableItem> OperandValue(EquationItem& expression, const Operand& operand, bool* unknown) {
  return FetchOperand(expression, operand, unknown).TakeItem();
}

namespace {

bool IsAssigning(int32_t code) {
  return code == kOperatorAssign || (code >= kOperatorIncrement && code <= kOperatorPowerAssign);
}

// A window made while this expression was evaluated joins the script
// windows under the name of the array that receives it.
void TakeCreatedWindow(EquationItem& expression, const std::string& name, const VariableItem& value) {
  if (expression.windowCreated == 0) return;
  expression.windowCreated = 0;
  if (value.kind != kItemValue || !value.value) return;
  std::optional<uint64_t> window = value.value->Handle(kRefScriptWindow);
  if (!window) window = value.value->Handle(kRefWindow);
  if (window) AppendScriptWindow(*window, name);
}

// The index tuple of an assignment's target element; false when the indexes
// give none (an error already set). A negative index is reported and ends
// the statement.
bool TargetTuple(EquationItem& expression, const EquationElement& target, std::vector<int32_t>& tuple) {
  if (!target.indexes || !EvaluateIndexTuple(expression, *target.indexes, tuple)) return false;
  for (const int32_t index : tuple) {
    if (index < 0) {
      ReportValueError(ValueError::kIndexOutsideArray, {std::to_string(index), target.name});
      throw EvaluationAbandoned("negative array index");
    }
  }
  return true;
}

void StoreElementTheLongWay(EquationItem& expression, const EquationElement& target,
                            const std::vector<int32_t>& tuple, VariableItem& value);

// Stores the value into an element of the array variable `target` names:
// the variable becomes an array when it holds none, and the array grows to
// hold the index, never shrinking a dimension. Where the variable holds an
// array of as many dimensions as the tuple has indexes the element is set
// where the array stands, as copying the array out, setting the element and
// storing the copy back (followed while the trace log is written) leaves it.
void StoreArrayElement(EquationItem& expression, const EquationElement& target, NameId id, VariableItem& value) {
  TraceApplication("set variable array");
  TakeCreatedWindow(expression, target.name, value);
  std::vector<int32_t> tuple;
  if (!TargetTuple(expression, target, tuple)) return;
  if (ChangeVariableArray(expression, id, target.name, [&](VariableArray& array) {
        if (array.Dimensions() != static_cast<int32_t>(tuple.size()) || !array.GrowToHold(tuple)) return false;
        array.SetElement(value, tuple);
        return true;
      }) == VariableTable::Access::kDone) {
    return;
  }
  StoreElementTheLongWay(expression, target, tuple, value);
}

// The element count of an array grown to hold the tuple: the array's sizes
// (none: a new array) grown where the tuple lies beyond them. Past the
// uint64 range it stays at its end.
uint64_t ElementsHolding(const std::vector<int32_t>& tuple, const VariableArray* array) {
  uint64_t count = 1;
  for (size_t i = 0; i < tuple.size(); ++i) {
    int64_t size = int64_t{tuple[i]} + 1;
    if (array != nullptr && i < array->Sizes().size()) size = std::max<int64_t>(size, array->Sizes()[i]);
    if (size <= 0 || __builtin_mul_overflow(count, static_cast<uint64_t>(size), &count)) {
      return size <= 0 ? 0 : std::numeric_limits<uint64_t>::max();
    }
  }
  return count;
}

void StoreElementTheLongWay(EquationItem& expression, const EquationElement& target,
                            const std::vector<int32_t>& tuple, VariableItem& value) {
  const std::string& name = target.name;
  std::unique_ptr<VariableItem> found = FindVariable(expression, name);
  if (found && found->kind == kItemValue && found->value && found->value->kind == kValueReference &&
      found->value->refKind == kRefMatrix) {
    // A matrix is shared by the values that refer to it: the element is set in place.
    const std::shared_ptr<VariableArray> matrix = found->value->Matrix();
    if (!matrix || !matrix->IsValidIndex(tuple)) {
      ReportValueError(ValueError::kIndexOutsideMatrix, {name});
      throw EvaluationAbandoned("matrix index outside");
    }
    matrix->SetElement(value, tuple);
    return;
  }
  // The sizes that hold the tuple; an index at the int range's end would need
  // a size beyond it. A count within the range that is refused is one the
  // memory cannot hold: the refusal says how many elements.
  const auto tooLarge = [&name, &tuple](const VariableArray* array) {
    const uint64_t count = ElementsHolding(tuple, array);
    if (count <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      ReportValueError(ValueError::kArrayBeyondMemory, {name, std::to_string(count)});
    } else {
      ReportValueError(ValueError::kArrayTooLarge, {name});
    }
    return EvaluationAbandoned("array too large");
  };
  for (const int32_t index : tuple) {
    if (index == std::numeric_limits<int32_t>::max()) throw tooLarge(nullptr);
  }
  const int32_t dimensions = static_cast<int32_t>(tuple.size());
  if (found && found->kind == kItemArray && found->array && found->array->Dimensions() > 0) {
    VariableArray& array = *found->array;
    if (array.Dimensions() != dimensions) {
      ReportValueError(ValueError::kDimensionsDiffer,
                       {name, std::to_string(array.Dimensions()), std::to_string(dimensions)});
      throw EvaluationAbandoned("array dimensions differ");
    }
    if (!array.GrowToHold(tuple)) throw tooLarge(&array);
    array.SetElement(value, tuple);
    SetVariable(expression, name, *found);
    return;
  }
  // A new array, also in place of a variable that held no array.
  auto item = std::make_unique<VariableItem>();
  item->kind = kItemArray;
  item->array = std::make_unique<VariableArray>();
  std::vector<int32_t> sizes(tuple.size());
  std::transform(tuple.begin(), tuple.end(), sizes.begin(), [](int32_t index) { return index + 1; });
  if (!item->array->SetSizes(sizes)) throw tooLarge(nullptr);
  item->array->SetElement(value, tuple);
  SetVariable(expression, name, *item);
  TraceApplication("set variable array end");
}

}  // namespace

// Stores the value of an assignment under the operand that names its target.
void StoreAssignment(EquationItem& expression, const EquationElement& target, bool computed, VariableItem& value,
                     const CompiledOperand* compiled, bool take) {
  if (!computed && target.kind == kElementIndexed) {
    StoreArrayElement(expression, target, IdOf(target, compiled), value);
    return;
  }
  if (!computed && target.kind == kElementVariable && !target.name.empty()) {
    TraceApplication("set variable numvar");
    if (take) {
      SetVariableTaking(expression, target.name, value);
    } else {
      SetVariable(expression, target.name, value);
    }
    TraceApplication("set variable numvar end");
    return;
  }
  ReportValueError(ValueError::kAssignmentToNoVariable, {target.ToText()});
  expression.SetError(kEquationSyntaxError);
  throw EvaluationAbandoned("assignment to something that is not a variable");
}

namespace {

bool IsPlainVariable(const Operand& operand) {
  return !operand.Computed() && operand.element != nullptr && operand.element->kind == kElementVariable &&
         !operand.element->name.empty();
}

// The lines of the trace log of the fetch of an element that
// TargetFetchIsIdle leaves out, those of its index lists among them: the
// lists, which change nothing, are evaluated for them, and for no count of
// the lists run. An index beyond the int range ends the statement here, as
// the fetch would.
void TraceIdleElementFetch(EquationItem& expression, const EquationElement& element, NameId id) {
  TraceFetch("init");
  TraceFetch("array");
  int32_t kind = kItemValue;
  bool inTable = false;
  if (FindVariableKind(expression, id, element.name, kind, inTable)) {
    const ReplayedListRuns replayed;
    std::vector<int32_t> tuple;
    if (EvaluateIndexTuple(expression, *element.indexes, tuple)) TraceFetch("array fin");
  }
  TraceFetch("full");
}

// Whether the target of an assignment need not be fetched: fetching a
// variable whose copy changes nothing and cannot fail (a number or a text),
// or one that no table holds, makes a copy that nothing reads; its lines of
// the trace log are written.
bool TargetFetchIsIdle(EquationItem& expression, const Operand& target, bool& found) {
  if (target.Computed() || target.element == nullptr) return false;
  const EquationElement& element = *target.element;
  if (element.kind == kElementIndexed) {
    // An element of an array: the copy is read after indexes that change
    // nothing, and changes nothing itself.
    found = true;
    if (!element.indexes || !IndexesChangeNothing(expression, *element.indexes)) return false;
    if (Tracing()) TraceIdleElementFetch(expression, element, IdOf(element, target.compiled));
    return true;
  }
  if (!IsPlainVariable(target)) return false;
  const VariableTable::Access lookup = VariableCopyIsQuiet(expression, IdOf(element, target.compiled));
  found = lookup == VariableTable::Access::kDone;
  if (lookup == VariableTable::Access::kOther) return false;
  if (Tracing()) {
    TraceVariableFetch();
  }
  return true;
}

}  // namespace

void WriteOperatorStart() {
  WriteApplicationLine("init");
  WriteApplicationLine("init values");
}

bool FetchOperatorValues(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                         OperandsFound& found, EvalValue& leftValue, EvalValue& rightValue) {
  const bool stepCode = code == kOperatorIncrement || code == kOperatorDecrement;
  const bool postfix = stepCode && left != nullptr;
  const bool prefixUnary = code == kOperatorNot || (stepCode && left == nullptr);
  bool leftFound = false;
  if (left != nullptr && !(code == kOperatorAssign && TargetFetchIsIdle(expression, *left, leftFound))) {
    leftValue = FetchOperand(expression, *left, nullptr);
    leftFound = static_cast<bool>(leftValue);
  }
  if (right != nullptr) rightValue = FetchOperand(expression, *right, nullptr);
  found.left = leftFound;
  found.right = static_cast<bool>(rightValue);

  bool computable = false;
  if (postfix) {
    computable = found.left;
  } else if (prefixUnary) {
    computable = found.right;
  } else {
    computable = left != nullptr && right != nullptr && found.right && (found.left || code == kOperatorAssign);
  }
  if (!computable) return false;
  // A call among the operands may have been stopped: the operands it left
  // are no values to compute with.
  if (RunStopRequested()) {
    found.stopped = true;
    return false;
  }
  return true;
}

EvalValue ApplyOperator(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                        OperandsFound& found, ValueUse use) {
  TraceOperatorStart();

  // Increment and decrement take one operand: the left one after it (x++),
  // else the right one (++x). The logical not takes the right one.
  const bool postfix = (code == kOperatorIncrement || code == kOperatorDecrement) && left != nullptr;
  const bool prefixUnary = code == kOperatorNot || ((code == kOperatorIncrement || code == kOperatorDecrement) &&
                                                    left == nullptr);
  if (postfix) right = nullptr;
  if (prefixUnary) left = nullptr;

  EvalValue leftValue;
  EvalValue rightValue;
  if (!FetchOperatorValues(expression, left, right, code, found, leftValue, rightValue)) return {};
  return ApplyToItems(expression, left, right, code, leftValue, rightValue, use);
}

EvalValue ApplyToItems(EquationItem& expression, const Operand* left, const Operand* right, int32_t code,
                       EvalValue& leftValue, EvalValue& rightValue, ValueUse use) {
  const bool stepCode = code == kOperatorIncrement || code == kOperatorDecrement;
  const bool postfix = stepCode && left != nullptr;
  const bool prefixUnary = code == kOperatorNot || (stepCode && left == nullptr);
  TraceApplication("calc expression");
  std::unique_ptr<VariableItem> leftItem = leftValue.TakeItem();
  std::unique_ptr<VariableItem> rightItem = rightValue.TakeItem();
  std::unique_ptr<VariableItem> computed;
  if (IsAssigning(code)) {
    const bool onRight = prefixUnary || code == kOperatorAssign;
    computed = ChangeItemVariable(expression, code, *(prefixUnary ? right : left),
                                  code == kOperatorAssign ? nullptr : std::move(onRight ? rightItem : leftItem),
                                  postfix || prefixUnary ? nullptr : std::move(rightItem), use == ValueUse::kDropped);
    TraceApplication("finish");
    return EvalValue::Of(std::move(computed));
  }
  if (code == kOperatorNot) {
    computed = std::make_unique<VariableItem>();
    computed->SetInt(!*rightItem ? 1 : 0);
  } else if (IsValueResultOperator(code) || IsTruthResultOperator(code)) {
    VariableItem* answer = leftItem->ApplyOperator(code, *rightItem);
    computed = answer != nullptr ? CopyOf(*answer) : std::make_unique<VariableItem>();
  } else {
    // The comma and the codes without an operation compute nothing.
    computed = std::make_unique<VariableItem>();
  }
  if (!computed->value && computed->kind == kItemValue) computed->value = std::make_unique<XVariable>();
  TraceApplication("calc values");
  TraceApplication("finish");
  return EvalValue::Of(std::move(computed));
}

std::unique_ptr<VariableItem> ChangeItemVariable(EquationItem& expression, int32_t code, const Operand& target,
                                                 std::unique_ptr<VariableItem> current,
                                                 std::unique_ptr<VariableItem> operand, bool take) {
  std::unique_ptr<VariableItem> computed;
  switch (code) {
    case kOperatorAssign:
      computed = AssignedValue(std::move(operand));
      break;
    case kOperatorIncrement:
    case kOperatorDecrement: {
      computed = CopyOf(*current);
      EquationItem* formula = computed->kind == kItemValue ? FormulaOf(*computed) : nullptr;
      if (formula != nullptr) {
        // A value holding a formula steps its formula (f++ appends "+ 1").
        RequireFormulaAlgebra().Step(*formula, code == kOperatorIncrement ? 1 : -1);
      } else if (code == kOperatorIncrement) {
        ++*computed;
      } else {
        --*computed;
      }
      break;
    }
    default:  // the compound assignments
      computed = CopyOf(*current);
      computed->ApplyCompound(code, *operand);
      break;
  }
  if (!computed->value && computed->kind == kItemValue) computed->value = std::make_unique<XVariable>();
  TraceApplication("calc values");
  // The computed item is this step's own: when its value is not read, the
  // variable takes it.
  if (!RunStopRequested()) {
    StoreAssignment(expression, *target.element, target.Computed(), *computed, target.compiled, take);
  }
  return computed;
}

std::unique_ptr<EquationElement> LiteralElement(std::unique_ptr<VariableItem> value) {
  auto element = std::make_unique<EquationElement>();
  element->kind = kElementLiteral;
  element->value = std::move(value);
  return element;
}

}  // namespace orbenta
