// Branches of the mathematical built-ins over the library's routines and the
// arrays of script values.

#include "number/routines/rounding.h"
#include "number/library_numbers.h"
#include "script/builtins/math_builtins.h"

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "funclib/calculation_refused.h"
#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "number/routines/hyperbolic.h"
#include "number/routines/trigonometric.h"
#include "runtime/run_control.h"
#include "script/builtins/aggregates.h"
#include "script/builtins/file_builtins.h"
#include "script/expr/syntax/equation_element.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

// Angles are in radians: every call passes this unit.
constexpr int32_t kRadians = 1;

// A routine that answers no number is an allocation failure.
std::unique_ptr<XNumber> Require(std::unique_ptr<XNumber> number) {
  if (!number) throw std::bad_alloc();
  return number;
}

// The array of a matrix argument (a value referring to a matrix); null for any
// other argument.
std::shared_ptr<VariableArray> MatrixOf(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value) return nullptr;
  return item->value->Matrix();
}

std::unique_ptr<XVariable> PointValue(int32_t x, int32_t y) {
  auto value = std::make_unique<XVariable>();
  value->SetReference(kRefPoint, std::make_shared<ScriptPoint>(ScriptPoint{x, y}));
  return value;
}

std::unique_ptr<XNumber> Code(int32_t value) { return NewIntNumber(value); }

using ArrayReduction = std::unique_ptr<XNumber> (*)(XFuncLib&, const VariableArray*);

// The one element an argument block holds as written; null for an empty
// block or one holding an expression of several elements.
const EquationElement* SoleElement(const EquationElement* block) {
  if (block == nullptr || !block->items || block->items->Size() != 1) return nullptr;
  return block->items->At(0);
}

// The array a variable holds: an array item's own, or a matrix value's
// (kept alive by `keep` while it is read).
const VariableArray* ArrayOfVariable(const VariableItem& variable, std::shared_ptr<VariableArray>& keep) {
  if (variable.kind == kItemArray) return variable.array.get();
  keep = MatrixOf(&variable);
  return keep.get();
}

// The argument is read as written, not evaluated: an indexed name reduces the
// array of that variable, a plain name gives the variable's value unchanged,
// a name no table knows gives nothing. Anything else (a literal, an
// expression, a negated name, an indexed name of a variable without an
// array) is a script error of the call.
void ReduceNamedArray(BuiltinCall& call, BuiltinResult& result, ArrayReduction reduce) {
  const EquationElement* element = SoleElement(call.Argument(0));
  const bool named = element != nullptr && element->negate == 0 && !element->name.empty() &&
                     (element->kind == kElementIndexed || element->kind == kElementVariable);
  if (!named) {
    call.ReportFunctionError(0);
    return;
  }
  std::unique_ptr<VariableItem> variable = call.FindVariable(element->name);
  if (!variable) return;
  if (element->kind == kElementVariable) {
    result.item = std::move(variable);
    return;
  }
  std::shared_ptr<VariableArray> matrix;
  const VariableArray* array = ArrayOfVariable(*variable, matrix);
  if (array == nullptr) {
    call.ReportFunctionError(0);
    return;
  }
  result.number = Require(reduce(FuncLib(), array));
}

}  // namespace

// ---- Trigonometric and hyperbolic ----------------------------------------------------

namespace {

std::unique_ptr<XNumber> Trigonometric(routines::TrigonometricRoutine function, const XNumber& x) {
  return Require(function(FuncLib(), &x, kRadians));
}

// abs of a number of the number model, where it stands.
void MakeAbsolute(XNumber& x) {
  if (x < 0) x.Negate();
}

}  // namespace

void TrigonometricBranch(BuiltinCall& call, BuiltinResult& result) {
  const routines::TrigonometricRoutine function = routines::TrigonometricRoutineOf(call.Name());
  if (function == nullptr) throw std::logic_error("not a trigonometric built-in");
  const std::unique_ptr<XNumber> x = call.NumberArgument(0);
  if (!x) return;
  result.number = Trigonometric(function, *x);
}

namespace {

// The doubles the routines compute while they compute in doubles.
double SineOf(double x) { return std::sin(x); }
double CosineOf(double x) { return std::cos(x); }
double ArcSineOf(double x) { return std::asin(x); }
double ArcCosineOf(double x) { return std::acos(x); }
double ArcTangentOf(double x) { return std::atan(x); }
double ArcCotangentOf(double x) { return 2 * std::atan(1.0) - std::atan(x); }

// The double f(x as a double).
template <double (*f)(double)>
MachineNumber InDoubles(const MachineNumber& x) {
  return MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, f(x.AsDouble())};
}

// abs keeps the kind and width of its number and negates one below zero as
// the number model does: the least integer of a width stays itself, -0.0 and
// a NaN stay as they are.
MachineNumber AbsoluteOf(const MachineNumber& x) {
  MachineNumber value = x;
  if (x.kind == __xnIntNumber ? x.integer < 0 : x.real < 0) value.Negate();
  return value;
}

// While the run is being stopped the number model's comparison answers no.
bool NotStopping() { return !RunStopRequested(); }

// The lines of the trace log a branch writes for x: its routine `f` run on
// x's record, its value left.
template <void (*f)(XNumber&)>
void TraceOnRecord(const MachineNumber& x) {
  XNumber record;
  x.Write(record);
  f(record);
}
template <routines::TrigonometricRoutine routine>
void RunTrigonometric(XNumber& x) {
  Trigonometric(routine, x);
}
template <routines::TrigonometricRoutine routine>
constexpr MachineBuiltin InDoublesPath(MachineNumber (*value)(const MachineNumber&)) {
  return {&routines::SineCosineInDoubles, value, &TraceOnRecord<&RunTrigonometric<routine>>};
}

constexpr MachineBuiltin kSineInDoubles = InDoublesPath<&routines::Sine>(&InDoubles<&SineOf>);
constexpr MachineBuiltin kCosineInDoubles = InDoublesPath<&routines::Cosine>(&InDoubles<&CosineOf>);
constexpr MachineBuiltin kArcSineInDoubles = InDoublesPath<&routines::ArcSinus>(&InDoubles<&ArcSineOf>);
constexpr MachineBuiltin kArcCosineInDoubles = InDoublesPath<&routines::ArcCosinus>(&InDoubles<&ArcCosineOf>);
constexpr MachineBuiltin kArcTangentInDoubles = InDoublesPath<&routines::ArcTangent>(&InDoubles<&ArcTangentOf>);
constexpr MachineBuiltin kArcCotangentInDoubles =
    InDoublesPath<&routines::ArcCotangent>(&InDoubles<&ArcCotangentOf>);
constexpr MachineBuiltin kAbsolute{&NotStopping, &AbsoluteOf, &TraceOnRecord<&MakeAbsolute>};

}  // namespace

const MachineBuiltin* MachineBuiltinOf(std::string_view name) {
  if (name == "sin") return &kSineInDoubles;
  if (name == "cos") return &kCosineInDoubles;
  if (name == "arcsin") return &kArcSineInDoubles;
  if (name == "arccos") return &kArcCosineInDoubles;
  if (name == "arctan") return &kArcTangentInDoubles;
  if (name == "arccotan") return &kArcCotangentInDoubles;
  if (name == "abs") return &kAbsolute;
  return nullptr;
}

void HyperbolicBranch(BuiltinCall& call, BuiltinResult& result) {
  const routines::HyperbolicRoutine function = routines::HyperbolicRoutineOf(call.Name());
  if (function == nullptr) throw std::logic_error("not a hyperbolic built-in");
  const std::unique_ptr<XNumber> x = call.NumberArgument(0);
  if (!x) return;
  result.number = Require(function(FuncLib(), x.get()));
}

// ---- Rounding and lists -----------------------------------------------------------------

void RoundBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<XNumber> x = call.NumberArgument(0);
  if (!x) return;
  const std::unique_ptr<XNumber> n = call.NumberArgument(1);
  if (!n) return;
  const std::optional<int32_t> digits = call.FittingInt(*n);
  if (!digits) return;
  result.number = Require(routines::Round(FuncLib(), *x, *digits));
}

// A list argument that is not a number is a script error of the call: the
// report line, and the empty number value.
void SummallBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberList list;
  if (!call.EvaluateNumberList(list)) {
    call.ReportFunctionError(0);
    return;
  }
  result.number = Require(SumAll(FuncLib(), list));
}

void MultiallBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberList list;
  if (!call.EvaluateNumberList(list)) {
    call.ReportFunctionError(0);
    return;
  }
  result.number = Require(MultiplyAll(FuncLib(), list));
}

// The median reads the three sides of a triangle; fewer is a wrong count.
void MedianBranch(BuiltinCall& call, BuiltinResult& result) {
  constexpr int32_t kSides = 3;
  if (call.Count() < kSides) {
    call.ReportFunctionError(0);
    return;
  }
  NumberList list;
  if (!call.EvaluateNumberList(list)) return;
  result.number = Require(TriangleMedian(FuncLib(), list));
}

void SummationBranch(BuiltinCall& call, BuiltinResult& result) {
  ReduceNamedArray(call, result, &SumArray);
}

void MultiplyingBranch(BuiltinCall& call, BuiltinResult& result) {
  ReduceNamedArray(call, result, &MultiplyArray);
}

// ---- Matrices ------------------------------------------------------------------------------

void CreateMatrixBranch(BuiltinCall&, BuiltinResult& result) {
  result.value = std::make_unique<XVariable>();
  result.value->SetReference(kRefMatrix, std::make_shared<VariableArray>());
}

void SetMatrixSizeBranch(BuiltinCall& call, BuiltinResult&) {
  const std::shared_ptr<VariableArray> matrix = MatrixOf(call.Evaluate(0).get());
  if (!matrix) return;
  const std::unique_ptr<XNumber> rows = call.NumberArgument(1);
  if (!rows) return;
  const std::unique_ptr<XNumber> columns = call.NumberArgument(2);
  if (!columns) return;
  const std::optional<int32_t> rowCount = call.FittingInt(*rows);
  if (!rowCount) return;
  const std::optional<int32_t> columnCount = call.FittingInt(*columns);
  if (!columnCount) return;
  const std::array<int32_t, 2> sizes = {*rowCount, *columnCount};
  if (sizes[0] < 0 || sizes[1] < 0) {
    throw CalculationRefused("setmatrixsize: a matrix cannot have a negative size (" + std::to_string(sizes[0]) +
                             " x " + std::to_string(sizes[1]) + ")");
  }
  int32_t dimensions = 0;
  matrix->GetDimensionCount(dimensions);
  if (dimensions == 0) {
    if (!matrix->SetSizes(sizes)) {
      throw CalculationRefused("setmatrixsize: a matrix of " + std::to_string(sizes[0]) + " x " +
                               std::to_string(sizes[1]) + " elements is too large");
    }
  } else {
    try {
      matrix->ChangeSize(sizes, true);
    } catch (const std::length_error&) {
      throw CalculationRefused("setmatrixsize: a matrix of " + std::to_string(sizes[0]) + " x " +
                               std::to_string(sizes[1]) + " elements is too large");
    }
  }
}

// A matrix that is not square gives no number: the array has reported why.
void DeterminantBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::shared_ptr<VariableArray> matrix = MatrixOf(call.Evaluate(0).get());
  if (matrix) result.number = matrix->Determinant();
}

void PermBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::shared_ptr<VariableArray> matrix = MatrixOf(call.Evaluate(0).get());
  if (matrix) result.number = matrix->Permanent();
}

void MinorBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::shared_ptr<VariableArray> matrix = MatrixOf(call.Evaluate(0).get());
  if (!matrix) return;
  const std::unique_ptr<XNumber> row = call.NumberArgument(1);
  if (!row) return;
  const std::unique_ptr<XNumber> column = call.NumberArgument(2);
  if (!column) return;
  const std::optional<int32_t> rowIndex = call.FittingInt(*row);
  if (!rowIndex) return;
  const std::optional<int32_t> columnIndex = call.FittingInt(*column);
  if (!columnIndex) return;
  result.number = matrix->MinorDeterminant(std::array<int32_t, 2>{*rowIndex, *columnIndex});
}

void GetMatrixSizeBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::shared_ptr<VariableArray> matrix = MatrixOf(call.Evaluate(0).get());
  if (!matrix) return;
  int32_t dimensions = 0;
  matrix->GetDimensionCount(dimensions);
  if (dimensions != 2) return;
  std::array<int32_t, 2> sizes = {0, 0};
  matrix->GetSizes(sizes);
  result.value = PointValue(sizes[0], sizes[1]);
}

// ---- Value tests and comparisons -----------------------------------------------------------

void AbsBranch(BuiltinCall& call, BuiltinResult& result) {
  std::unique_ptr<XNumber> x = call.NumberArgument(0);
  if (!x) return;
  MakeAbsolute(*x);
  result.number = std::move(x);
}

void EqualBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<XNumber> a = call.NumberArgument(0);
  if (!a) return;
  const std::unique_ptr<XNumber> b = call.NumberArgument(1);
  if (!b) return;
  if (call.Count() == 2) {
    result.number = Code(CompareNumbers(FuncLib(), *a, *b));
    return;
  }
  const std::unique_ptr<XNumber> n = call.NumberArgument(2);
  if (!n) return;
  const std::optional<int32_t> digits = call.FittingInt(*n);
  if (!digits) return;
  result.number = Code(CompareNumberDigits(FuncLib(), *a, *b, *digits));
}

// Without an argument nothing is set: 0.
void IssetBranch(BuiltinCall& call, BuiltinResult& result) {
  int32_t set = 0;
  if (call.Count() > 0) {
    const std::unique_ptr<VariableItem> item = call.Evaluate(0);
    if (item && item->kind == kItemValue && item->value) {
      const XVariable& value = *item->value;
      switch (value.kind) {
        case kValueNumber:
          if (value.number && value.noNumber == 0) {
            const XNumber& number = *value.number;
            set = number.kind == __xnExtNumber    ? number.xtNumber != nullptr
                  : number.kind == __xnIntFraction ? number.fraction != nullptr
                                                   : 1;
          }
          break;
        case kValueText:
          set = value.text.has_value();
          break;
        case kValueReference:
          // A handle whose openfile failed carries only its reason.
          set = (value.ref != nullptr && !FailedOpenReason(value)) || value.formula != nullptr;
          break;
        default:
          break;
      }
    } else if (item && item->kind == kItemArray) {
      set = item->array != nullptr;
    }
  }
  result.number = Code(set);
}

void IsarrayBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> item = call.Evaluate(0);
  result.number = Code(item && item->kind == kItemArray && item->array != nullptr);
}

void IsmatrixBranch(BuiltinCall& call, BuiltinResult& result) {
  result.number = Code(MatrixOf(call.Evaluate(0).get()) != nullptr);
}

}  // namespace orbenta
