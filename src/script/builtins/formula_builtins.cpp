// Branches of the formula, graph, random and precision built-ins.

#include "script/builtins/formula_builtins.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "extnum/ext_number.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/builtins/argument_values.h"
#include "script/builtins/graph_list.h"
#include "script/builtins/math_builtins.h"
#include "script/builtins/script_windows.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_names.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

// A colour keeps the low 8 bits of each component.
constexpr int32_t kColourComponentMask = 0xFF;
constexpr uint32_t kRandResultMask = 0x7FFF;
constexpr int kRandResultShift = 16;

std::atomic<bool> randSeeded{false};
thread_local uint32_t randState = kRandThreadStartState;

int32_t IntOf(const XNumber& number) {
  int32_t value = 0;
  number.ToInt(value);
  return value;
}

double DoubleOf(const XNumber* number) {
  double value = 0.0;
  if (number != nullptr) number->ToDouble(value);
  return value;
}

// The name that an evaluated operand's value carries (a variable's name);
// empty when it carries none.
std::string CarriedName(const VariableItem* item) {
  const XVariable* value = PlainValue(item);
  return value != nullptr && value->name ? *value->name : std::string();
}

// The window number of a reference value of that kind.
std::optional<uint64_t> WindowOf(const VariableItem* item, int32_t kind) {
  const XVariable* value = PlainValue(item);
  return value != nullptr ? value->Handle(kind) : std::nullopt;
}

}  // namespace

// ---- Colours --------------------------------------------------------------------------------

// (r and 255) + (g and 255) * 256 + (b and 255) * 65536, red in the low byte;
// an argument that is not a number counts as 0.
void ColorBranch(BuiltinCall& call, BuiltinResult& result) {
  std::array<int32_t, 3> components{};
  for (int32_t i = 0; i < 3; ++i) {
    const std::unique_ptr<XNumber> number = call.NumberArgument(i);
    components[static_cast<size_t>(i)] = number ? (IntOf(*number) & kColourComponentMask) : 0;
  }
  const uint32_t colour = static_cast<uint32_t>(components[0]) | (static_cast<uint32_t>(components[1]) << 8) |
                          (static_cast<uint32_t>(components[2]) << 16);
  auto number = std::make_unique<XNumber>();
  *number = XULong{colour};
  result.number = std::move(number);
}

// ---- Formulas and graphs ----------------------------------------------------------------------

void ReportNoFormula(BuiltinCall& call, const VariableItem* argument) {
  const std::string name = CarriedName(argument);
  if (name.empty()) {
    call.ReportFunctionCause(kErrorMessageArgumentNoFormula);
  } else {
    call.ReportFunctionCause(kErrorMessageNameHoldsNoFormula, {name});
  }
}

// The second argument, not evaluated, becomes a formula stored in the global
// variable named after the first argument; the formula is the call's value.
void SetformulaBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> target = call.Evaluate(0);
  if (!target) return;
  const std::string name = CarriedName(target.get());
  ScriptNames* names = ScriptNamesInstance();
  if (name.empty() || names == nullptr) {
    call.ReportFunctionCause(kErrorMessageFormulaTargetNoName);
    return;
  }
  const EquationElement* expression = call.Argument(1);
  FormulaPtr formula = NewFormula();
  formula->elements = expression != nullptr && expression->items
                          ? std::make_unique<EquationElementList>(*expression->items)
                          : std::make_unique<EquationElementList>();
  formula->text = formula->elements->ToText();

  auto value = std::make_unique<XVariable>();
  value->SetFormula(std::move(formula));
  VariableTable& globals = names->globals;
  if (globals.GetValueCopy(name.c_str())) {
    globals.SetValue(name.c_str(), value.get());
  } else {
    globals.AddValue(name.c_str(), value.get());
  }
  result.value = std::move(value);
}

// Hands a copy of a formula variable to the main graph window as a graph
// made by the script. Arguments of the wrong kind are a script error of the
// call.
void DrawgraphBranch(BuiltinCall& call, BuiltinResult&) {
  const std::unique_ptr<VariableItem> formulaItem = call.Evaluate(0);
  const std::unique_ptr<VariableItem> nameItem = call.Evaluate(1);
  const std::unique_ptr<VariableItem> colourItem = call.Evaluate(2);
  const XVariable* formulaValue = PlainValue(formulaItem.get());
  const std::string* variable = StringOfItem(nameItem.get());
  const XNumber* colour = NumberOfItem(colourItem.get());
  const std::string name = CarriedName(formulaItem.get());
  const std::unique_ptr<VariableItem> found = name.empty() ? nullptr : call.FindVariable(name);
  const EquationItem* formula = found && found->value ? found->value->Formula() : nullptr;
  if (formulaValue == nullptr || formulaValue->Formula() == nullptr || formula == nullptr) {
    ReportNoFormula(call, formulaItem.get());
    return;
  }
  if (variable == nullptr) {
    call.ReportFunctionCause(kErrorMessageGraphVariableNoText);
    return;
  }
  if (colour == nullptr) {
    call.ReportFunctionCause(kErrorMessageGraphColourNoNumber);
    return;
  }
  auto record = std::make_unique<GraphRecord>();
  record->equation = std::make_unique<EquationItem>();
  *record->equation = *formula;
  record->active = 1;
  record->variable = *variable;
  colour->ToUInt(record->colour);
  record->scriptCreated = 1;
  AppendMainGraph(std::move(record));
}

// ---- Random numbers ---------------------------------------------------------------------------

int32_t NextRandomNumber() {
  if (!randSeeded.exchange(true)) randState = kRandFirstSeed;
  randState = randState * kRandMultiplier + kRandIncrement;
  return static_cast<int32_t>((randState >> kRandResultShift) & kRandResultMask);
}

void ResetRandomGenerator() {
  randSeeded.store(false);
  randState = kRandThreadStartState;
}

void RandBranch(BuiltinCall&, BuiltinResult& result) { result.number = NewIntNumber(NextRandomNumber()); }

// ---- Precisions and powers ----------------------------------------------------------------------

// x as an extreme number carrying its own division, root and logarithm
// precisions, as a complete value: the precisions are these, not those that
// the arguments carry. The variable passed as x keeps its value.
void SetexactBranch(BuiltinCall& call, BuiltinResult& result) {
  std::array<std::unique_ptr<XNumber>, 4> numbers;
  for (int32_t i = 0; i < 4; ++i) {
    numbers[static_cast<size_t>(i)] = call.NumberArgument(i);
    if (!numbers[static_cast<size_t>(i)]) {
      call.ReportFunctionError(0);
      return;
    }
  }
  std::unique_ptr<XNumber> number = std::move(numbers[0]);
  number->ChangeType(__xnExtNumber);
  if (!number->xtNumber) return;
  // A count of digits beyond the int range is the call's error, not another count.
  std::array<int32_t, 3> digits{};
  for (size_t i = 0; i < digits.size(); ++i) {
    const std::optional<int32_t> fitting = call.FittingInt(*numbers[i + 1]);
    if (!fitting) return;
    digits[i] = *fitting;
  }
  number->xtNumber->divPrecision = digits[0];
  number->xtNumber->rootPrecision = digits[1];
  number->xtNumber->logPrecision = digits[2];
  result.value = std::make_unique<XVariable>();
  result.value->number = std::move(number);
}

// Modes below 4 (negative ones too) are stored; others are ignored.
void SetexactoptionBranch(BuiltinCall& call, BuiltinResult&) {
  const std::unique_ptr<XNumber> mode = call.NumberArgument(0);
  if (!mode) return;
  const std::optional<int32_t> value = call.FittingInt(*mode);
  if (value && *value < kExactDigitsModeLimit) FuncLib().ExactDigitsMode.store(*value);
}

void PowBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<XNumber> base = call.NumberArgument(0);
  if (!base) return;
  const std::unique_ptr<XNumber> exponent = call.NumberArgument(1);
  if (!exponent) return;
  result.number = NumberExponent(FuncLib(), *base, *exponent, 0);
}

// sizeof(a[i]): the first dimension of the array a, read without evaluating
// anything; with several index lists, an array of that many sizes. Any other
// argument gives 1; a name that holds no array gives 0.
void SizeofBranch(BuiltinCall& call, BuiltinResult& result) {
  const EquationElement* block = call.Argument(0);
  const EquationElement* element =
      block != nullptr && block->items && block->items->Size() == 1 ? block->items->At(0) : nullptr;
  if (element == nullptr || element->kind != kElementIndexed || !element->indexes || element->indexes->empty()) {
    result.number = NewIntNumber(1);
    return;
  }
  const std::unique_ptr<VariableItem> variable = call.FindVariable(element->name);
  if (!variable || variable->kind != kItemArray || !variable->array) {
    result.number = NewIntNumber(0);
    return;
  }
  const int32_t lists = static_cast<int32_t>(element->indexes->size());
  if (lists == 1) {
    std::array<int32_t, 1> size{};
    variable->array->GetSizes(size);
    result.number = NewIntNumber(size[0]);
    return;
  }
  auto sizes = std::make_unique<VariableItem>();
  variable->array->SizesToItem(*sizes, lists);
  result.item = std::move(sizes);
}

// ---- Points and graph windows ---------------------------------------------------------------------

// setpoint(x, y) makes a point value; setpoint(w, x, y, colour) plots a point
// on the graph window w.
void SetpointBranch(BuiltinCall& call, BuiltinResult& result) {
  if (call.Count() == 4) {
    const std::unique_ptr<VariableItem> window = call.Evaluate(0);
    const std::unique_ptr<VariableItem> x = call.Evaluate(1);
    const std::unique_ptr<VariableItem> y = call.Evaluate(2);
    const std::unique_ptr<VariableItem> colour = call.Evaluate(3);
    const std::optional<uint64_t> graphWindow = WindowOf(window.get(), kRefGraphWindow);
    if (!graphWindow) return;
    const XNumber* xNumber = NumberOfItem(x.get());
    const XNumber* yNumber = NumberOfItem(y.get());
    const XNumber* colourNumber = NumberOfItem(colour.get());
    if (xNumber == nullptr || yNumber == nullptr || colourNumber == nullptr) return;
    uint32_t rgb = 0;
    colourNumber->ToUInt(rgb);
    CurrentScriptWindows()->PlotPoint(*graphWindow, DoubleOf(xNumber), DoubleOf(yNumber), rgb);
    return;
  }
  const std::unique_ptr<XNumber> x = call.NumberArgument(0);
  if (!x) return;
  const std::unique_ptr<XNumber> y = call.NumberArgument(1);
  if (!y) return;
  const std::optional<int32_t> column = call.FittingInt(*x);
  if (!column) return;
  const std::optional<int32_t> row = call.FittingInt(*y);
  if (!row) return;
  auto value = std::make_unique<XVariable>();
  value->SetReference(kRefPoint, std::make_shared<ScriptPoint>(ScriptPoint{*column, *row}));
  result.value = std::move(value);
}

void SetgraphscaleBranch(BuiltinCall& call, BuiltinResult&) {
  std::array<std::unique_ptr<VariableItem>, 5> arguments;
  for (int32_t i = 0; i < 5; ++i) arguments[static_cast<size_t>(i)] = call.Evaluate(i);
  const std::optional<uint64_t> graphWindow = WindowOf(arguments[0].get(), kRefGraphWindow);
  if (!graphWindow) return;
  std::array<double, 4> range{};
  for (size_t i = 0; i < range.size(); ++i) {
    const XNumber* number = NumberOfItem(arguments[i + 1].get());
    if (number == nullptr) return;
    range[i] = DoubleOf(number);
  }
  CurrentScriptWindows()->SetGraphScale(*graphWindow, range[0], range[1], range[2], range[3]);
}

// Index 0 gives the point's x, 1 its y; any other index, or a first argument
// that is no point, gives 0. An index that is not a number counts as 0.
void GetpointBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> pointItem = call.Evaluate(0);
  const std::unique_ptr<VariableItem> indexItem = call.Evaluate(1);
  const XVariable* pointValue = PlainValue(pointItem.get());
  const std::shared_ptr<void> shared = pointValue != nullptr ? pointValue->SharedReference(kRefPoint) : nullptr;
  const auto* point = static_cast<const ScriptPoint*>(shared.get());
  const XNumber* indexNumber = NumberOfItem(indexItem.get());
  const std::optional<int32_t> index = indexNumber != nullptr ? call.FittingInt(*indexNumber) : 0;
  if (!index) return;
  int32_t coordinate = 0;
  if (point != nullptr && *index == 0) coordinate = point->x;
  if (point != nullptr && *index == 1) coordinate = point->y;
  auto number = std::make_unique<XNumber>();
  *number = XLong{coordinate};
  result.number = std::move(number);
}

}  // namespace orbenta
