// The values of operands: literals, variables, calls, blocks and elements of
// arrays, matrices and tabulations. Every value handed out is a new copy that
// the caller owns; the sub-lists of blocks and indexes are only read.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "extnum/ext_number.h"
#include "extnum/operation_context.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/lexical.h"
#include "runtime/number_text.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/expression_trace.h"
#include "script/expr/compile/compiled_lists.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/evaluation_errors.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/operator_application.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/graph_point.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// A formula index is evaluated again while it gives a formula, this many
// evaluations in all.
constexpr int kFormulaIndexEvaluations = 3;

void TraceOperand(const char* step) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  if (!trace.Enabled()) return;
  trace.WriteConcat("EquationItem: GetEquationElementItemValue : ", step);
}

std::unique_ptr<VariableItem> EmptyItem() {
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  return item;
}

std::unique_ptr<VariableItem> Reduce(EquationItem& expression, const EquationElementList& list) {
  return EvaluateList(expression, list).TakeItem();
}

// The array element at the tuple, or an empty item outside the array.
std::unique_ptr<VariableItem> ElementAtTuple(const VariableArray& array, const std::vector<int32_t>& tuple) {
  if (!array.IsValidIndex(tuple)) return EmptyItem();
  std::unique_ptr<VariableItem> element = array.GetElement(tuple);
  // An element never set reads as the empty value.
  if (!element || (element->kind == kItemValue && !element->value)) return EmptyItem();
  return element;
}

}  // namespace

bool IsPlainNumber(const VariableItem& item) {
  return item.kind == kItemValue && item.value && item.value->kind == kValueNumber && item.value->number;
}

EquationItem* FormulaOf(const VariableItem& item) {
  if (item.kind == kItemFormula) return item.formula.get();
  if (item.kind == kItemValue && item.value) return item.value->Formula();
  return nullptr;
}

std::unique_ptr<VariableItem> DispatchCall(EquationItem& expression, EquationElement& call) {
  FunctionCaller* caller = FunctionCallerInstance();
  if (caller == nullptr) throw FunctionCallerMissing();
  return caller->CallFunction(expression, call);
}

bool DispatchCallHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                      std::unique_ptr<VariableItem>& item, const CompiledList* arguments) {
  FunctionCaller* caller = FunctionCallerInstance();
  if (caller == nullptr) throw FunctionCallerMissing();
  return caller->CallFunctionHeld(expression, call, held, item, arguments);
}

std::string CallGaveNoValue(const EquationElement& call) {
  return "the call of " + (call.items ? call.items->name : call.name) + " gave no value";
}

std::unique_ptr<VariableItem> EvalArgument(EquationItem& expression, const EquationElement& argument) {
  if (!argument.items) return nullptr;
  return Reduce(expression, *argument.items);
}

bool EvalArgumentMachine(EquationItem& expression, const EquationElement& argument, MachineNumber& number,
                         int32_t& tokenPosition, std::unique_ptr<VariableItem>& item, bool* roomFound,
                         const CompiledList* arguments, size_t index) {
  if (!argument.items) {
    item.reset();
    return false;
  }
  // A lone number, from the argument's form in the call's argument list.
  if (arguments != nullptr && argument.items->items && argument.items->items->size() == 1 &&
      index < arguments->operands.size() && arguments->operands[index].subList != nullptr) {
    MachineValue lone;
    if (LoneMachineValue(expression, *argument.items, *arguments->operands[index].subList, roomFound, lone)) {
      number = lone.number;
      tokenPosition = lone.tokenPosition;
      return true;
    }
  }
  EvalValue value = EvaluateList(expression, *argument.items, roomFound);
  if (value.held) {
    number = value.number;
    tokenPosition = value.tokenPosition;
    return true;
  }
  item = value.TakeItem();
  return false;
}

std::unique_ptr<XNumber> EvalArgumentNumber(EquationItem& expression, const EquationElement& argument) {
  std::unique_ptr<VariableItem> value = EvalArgument(expression, argument);
  auto number = std::make_unique<XNumber>();
  if (value && IsPlainNumber(*value)) *number = *value->value->number;
  return number;
}

// The index tuple of an indexed name: each index block reduced. A
// number gives its integer part; a formula is evaluated until it gives a
// value, at most three evaluations, else error 9 and no tuple. Any other
// value counts 0.
bool EvaluateIndexTuple(EquationItem& expression, const ElementSequence& indexes, std::vector<int32_t>& tuple,
                        std::unique_ptr<XNumber>* key) {
  tuple.clear();
  if (key != nullptr) key->reset();
  for (const std::unique_ptr<EquationElement>& index : indexes) {
    std::unique_ptr<VariableItem> value;
    if (index && index->items) {
      EvalValue reduced = EvaluateList(expression, *index->items);
      int32_t position = 0;
      if (reduced.held && key == nullptr && reduced.number.FittingInt(position)) {
        // A machine number: its whole part, as below, without an item.
        tuple.push_back(position);
        continue;
      }
      value = reduced.TakeItem();
    }
    for (int evaluations = 0; value && FormulaOf(*value) != nullptr; ++evaluations) {
      if (evaluations == kFormulaIndexEvaluations) {
        expression.SetError(kEquationFormulaIndexTooDeep);
        return false;
      }
      EquationItem settled(*FormulaOf(*value));
      settled.scope = expression.scope;
      value = CalcEquation(settled);
    }
    std::optional<int32_t> position = 0;
    std::string text;
    if (key != nullptr && !*key && value && IsPlainNumber(*value) && value->value->GetValue(text) &&
        !IsNumberText(text, false)) {
      *key = std::make_unique<XNumber>(*value->value->number);
    } else if (value && IsPlainNumber(*value)) {
      position = value->value->number->ToFittingInt();
    } else if (value && value->kind == kItemValue && value->value && value->value->kind == kValueText &&
               value->value->text) {
      text = *value->value->text;
      position = LeadingIntInRange(text);
    }
    if (!position) {
      if (value && value->value && text.empty()) value->value->GetValue(text);
      ReportValueError(ValueError::kIndexBeyondRange, {text});
      throw EvaluationAbandoned("array index beyond the int range");
    }
    tuple.push_back(*position);
  }
  return true;
}

bool IndexesChangeNothing(const EquationItem& expression, const IndexFacts& facts) {
  if (!facts.quiet) return false;
  for (const FactName& variable : facts.variables) {
    VariableTable::NumberEntry entry;
    if (PeekVariableNumber(expression, variable.id, *variable.text, entry) != VariableTable::Access::kDone) {
      return false;
    }
  }
  return true;
}

bool IndexesChangeNothing(const EquationItem& expression, const ElementSequence& indexes) {
  return IndexesChangeNothing(expression, *FactsOfIndexes(indexes));
}

std::unique_ptr<VariableItem> TabulationEntryByKey(const VariableArray& table, const XNumber& key) {
  if (table.Dimensions() != 1 || table.Count() == 0) return nullptr;
  const int32_t n = table.Count();
  const auto pointOf = [&table](int64_t offset) -> const GraphPoint* {
    // Tabulation entries are references, which the table keeps as items.
    const VariableItem* entry = table.RecordAt(offset);
    if (entry == nullptr || entry->kind != kItemValue || !entry->value) return nullptr;
    const auto point = static_cast<const GraphPoint*>(entry->value->SharedReference(kRefTabulationEntry).get());
    return point != nullptr && point->x ? point : nullptr;
  };
  const GraphPoint* first = pointOf(0);
  const GraphPoint* last = pointOf(n - 1);
  if (first == nullptr || last == nullptr) return nullptr;

  XNumber x0(*first->x);
  XNumber width(*last->x);
  width -= x0;
  int32_t index = -1;
  if (width == 0) {
    // One point, or points that all share one x: only that x finds it.
    if (key == x0) index = 0;
  } else {
    width /= n;
    XNumber offset(key);
    offset -= x0;
    offset /= width;
    offset.ToInt(index);
    // The last point's own x lies one width short of n widths from x0.
    if (index == n && key == *last->x) index = n - 1;
  }
  return ElementAtTuple(table, std::vector<int32_t>{index});
}

std::unique_ptr<VariableItem> GetEquationElementItemValue(EquationItem& expression, EquationElement* element,
                                                          bool* unknown, const CompiledOperand* compiled) {
  if (element == nullptr) throw std::bad_alloc();
  TraceOperand("init");
  std::unique_ptr<VariableItem> result;
  switch (element->kind) {
    case kElementLiteral: {
      if (!element->value) break;
      TraceOperand("number");
      result = std::make_unique<VariableItem>();
      result->value = std::make_unique<XVariable>();
      result->Copy(*element->value);
      // Long literals take the exponent form of the mantissa setting.
      const XFuncLib* library = FuncLibInstance();
      const OperationScope operation;
      if (library != nullptr && operation->mantissaType != __mantissaNone && IsPlainNumber(*result) &&
          result->value->number->kind == __xnExtNumber) {
        ExtNumber extreme;
        result->value->number->ToExtNumber(extreme);
        *result->value->number = extreme;
      }
      TraceOperand("number fin");
      break;
    }
    case kElementVariable: {
      TraceOperand("variable");
      result = compiled != nullptr ? FindVariableById(expression, compiled->id, element->name)
                                   : FindVariable(expression, element->name);
      if (!result) {
        if (unknown != nullptr) *unknown = true;
      } else if (result->kind == kItemValue) {
        if (!result->value) result->value = std::make_unique<XVariable>();
        if (!result->value->name) result->value->name = element->name;
      }
      TraceOperand("variable fin");
      break;
    }
    case kElementCall: {
      TraceOperand("func");
      result = DispatchCall(expression, *element);
      if (!result) throw EvaluationAbandoned(CallGaveNoValue(*element));
      TraceOperand("func fin");
      break;
    }
    case kElementBlock:
    case kElementKind6: {
      TraceOperand("block");
      // A parsed group holds one block per comma-separated item and gives the
      // value of the first ((a, b) gives a's value). A block the formula
      // algebra built holds the elements of a formula, evaluated whole.
      if (const EquationElementList* list = BlockValueList(*element)) result = Reduce(expression, *list);
      TraceOperand("block fin");
      break;
    }
    case kElementIndexed: {
      const NameId id = compiled != nullptr ? compiled->id : InternName(element->name);
      if (element->indexes &&
          (compiled != nullptr && compiled->indexFacts != nullptr
               ? IndexesChangeNothing(expression, *compiled->indexFacts)
               : IndexesChangeNothing(expression, *element->indexes)) &&
          VariableArrayReadable(expression, id) == VariableTable::Access::kDone) {
        // An element of an array variable is copied where the array stands:
        // evaluating such indexes cannot change the array, so it does not
        // matter that the copy of the whole array, taken before them, is left out.
        TraceOperand("array");
        std::vector<int32_t> tuple;
        if (!EvaluateIndexTuple(expression, *element->indexes, tuple)) break;
        if (CopyVariableArrayElement(expression, id, tuple, result) == VariableTable::Access::kDone) {
          TraceOperand("array fin");
          break;
        }
        result.reset();
      }
      TraceOperand("array");
      std::unique_ptr<VariableItem> found =
          compiled != nullptr ? FindVariableById(expression, id, element->name)
                              : FindVariable(expression, element->name);
      if (!found) break;  // an unknown array is no value, but not an unknown variable
      std::vector<int32_t> tuple;
      const bool tabulation = found->kind == kItemValue && found->value &&
                              found->value->kind == kValueReference && found->value->refKind == kRefTabulation;
      // Only a tabulation is searched by a key; other arrays read 0.5 as 0.
      std::unique_ptr<XNumber> key;
      if (!element->indexes || !EvaluateIndexTuple(expression, *element->indexes, tuple, tabulation ? &key : nullptr)) {
        break;
      }
      if (found->kind == kItemArray && found->array) {
        result = ElementAtTuple(*found->array, tuple);
      } else if (found->kind == kItemValue && found->value &&
                 (found->value->refKind == kRefMatrix || found->value->refKind == kRefTabulation) &&
                 found->value->kind == kValueReference) {
        const std::shared_ptr<void> shared = found->value->SharedReference(found->value->refKind);
        if (!shared) {
          result = EmptyItem();
        } else if (key) {
          result = TabulationEntryByKey(*static_cast<const VariableArray*>(shared.get()), *key);
        } else {
          result = ElementAtTuple(*static_cast<const VariableArray*>(shared.get()), tuple);
        }
      } else {
        result = EmptyItem();
      }
      TraceOperand("array fin");
      break;
    }
    default:
      break;
  }
  TraceOperand("full");
  return result;
}

}  // namespace orbenta
