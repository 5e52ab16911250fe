// XNumber::CalculateNumber: one arithmetic operation between two numbers. The
// operands' kinds choose where it is computed (machine integers, doubles,
// exact fractions or extreme numbers); a math error found before or while
// computing is handled by the overflow settings.

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "extnum/calculation_errors.h"
#include "extnum/ext_number.h"
#include "funclib/calculation_refused.h"
#include "funclib/long_operation_seam.h"
#include "extnum/operation_context.h"
#include "funclib/xfunclib.h"
#include "number/digit_errors.h"
#include "number/integer_values.h"
#include "number/library_numbers.h"
#include "number/number_internal.h"
#include "number/number_record.h"
#include "runtime/alloc_strategy.h"
#include "runtime/double_to_int.h"
#include "runtime/lock_object.h"
#include "runtime/memory_manager.h"
#include "runtime/memory_pointer.h"
#include "runtime/run_control.h"
#include "settings/app_context.h"

namespace orbenta {

using namespace number_detail;

namespace {

enum class Operation { kNone, kAdd, kSubtract, kMultiply, kDivide, kPower, kLogarithm, kModulo };

// The code truncated toward zero; the remainder's -0.5 is told by an exact
// comparison. Any other code computes nothing.
Operation OperationOf(double code) {
  switch (DoubleToInt32(code)) {
    case 1:
      return Operation::kAdd;
    case -1:
      return Operation::kSubtract;
    case 2:
      return Operation::kMultiply;
    case -2:
      return Operation::kDivide;
    case 3:
      return Operation::kPower;
    case -3:
      return Operation::kLogarithm;
    default:
      return code == XNumberOperation::kModulo ? Operation::kModulo : Operation::kNone;
  }
}

// The settings one operation reads, taken once at its start.
struct OverflowSettings {
  bool extremeEnabled = false;
  int32_t intIndex = 0;
  int32_t doubleIndex = 0;
  int32_t divExact = 0;
  int32_t logExact = 0;
};

// overflowIntIndex: 0 recompute in doubles, 1 in extreme numbers, any other
// value not at all. overflowDoubleIndex: 0 recompute in extreme numbers, any
// other value not at all.
constexpr int32_t kIntOverflowInDoubles = 0;
constexpr int32_t kIntOverflowInExtreme = 1;
constexpr int32_t kDoubleOverflowInExtreme = 0;

OverflowSettings ReadSettings(const OperationContext& context) {
  const ProgramOptions& options = App().options;
  OverflowSettings settings;
  settings.extremeEnabled = options.EnableExtNumber;
  settings.intIndex = options.overflowIntIndex;
  settings.doubleIndex = options.overflowDoubleIndex;
  settings.divExact = context.DivExact;
  settings.logExact = context.LogExact;
  return settings;
}

constexpr const char* kNoAnswerText = "The operation on extreme numbers gave no result";
constexpr const char* kUnknownFailureText = "The operation failed for an unknown reason";

bool IsKnownKind(int32_t kind) { return kind >= __xnIntNumber && kind <= __xnExtNumber; }

double AsDouble(const XNumber& number) {
  double value = 0.0;
  number.ToDouble(value);
  return value;
}

// The remainder is the truncating one, with the sign of the dividend, as the
// integer remainder.
double DoubleOperation(Operation op, double x, double y, double unchanged) {
  switch (op) {
    case Operation::kAdd:
      return x + y;
    case Operation::kSubtract:
      return x - y;
    case Operation::kMultiply:
      return x * y;
    case Operation::kDivide:
      return x / y;
    case Operation::kPower:
      return std::pow(x, y);
    case Operation::kLogarithm:
      return std::log(x) / std::log(y);
    case Operation::kModulo:
      return std::fmod(x, y);
    case Operation::kNone:
      break;
  }
  return unchanged;
}

// An extreme operand's form keeps the digits it asks of a division, root and
// logarithm: an operation redone after the pre-check is the same operation.
std::unique_ptr<ExtNumber> ExtremeForm(const XNumber& number) {
  auto form = std::make_unique<ExtNumber>();
  number.ToExtNumber(*form);
  const ExactDigits digits = ExactDigitsOf(number);
  form->divPrecision = digits.division;
  form->rootPrecision = digits.root;
  form->logPrecision = digits.logarithm;
  return form;
}

// A long operation that gave no answer: while the run is being stopped the
// answer is the extreme zero (the operators replace it); otherwise it is a
// failure of the operation.
void AnswerMissing(XNumber& result) {
  if (!RunStopRequested()) throw std::runtime_error(kNoAnswerText);
  result.xtNumber = Ops().Copy(&FuncLib().ExtZero());
}

void RequireExtremeAnswer(XNumber& result) {
  if (result.kind == __xnExtNumber && !result.xtNumber) AnswerMissing(result);
}

// ---- Two integers ------------------------------------------------------------------

// The width of an integer result: the larger width code of the two, except
// that an unsigned int, long or unsigned long beside an int on the right gives
// signed 64 bits.
int32_t ResultSubtype(int32_t left, int32_t right) {
  if (right == kIntTypeInt && (left == kIntTypeUInt || left == kIntTypeLong || left == kIntTypeULong)) {
    return kIntTypeInt64;
  }
  return std::max(left, right);
}

// The pairs whose power is the exact integer power.
bool IsIntegerPowerPair(int32_t left, int32_t right) {
  if (right == kIntTypeInt && (left == kIntTypeUInt || left == kIntTypeLong || left == kIntTypeULong)) {
    return true;
  }
  return left == kIntTypeInt64 &&
         (right == kIntTypeInt || right == kIntTypeUInt || right == kIntTypeULong || right == kIntTypeInt64);
}

// base ^ exponent (exponent 1 or more), exactly, when it lies in the signed
// or unsigned 64-bit range; nullopt when it does not.
std::optional<Int128> CheckedIntegerPower(Int128 base, Int128 exponent, bool unsignedRange) {
  const Int128 low = unsignedRange ? 0 : IntTypeMin(kIntTypeInt64);
  const Int128 high = unsignedRange ? IntTypeMax(kIntTypeUInt64) : IntTypeMax(kIntTypeInt64);
  const Int128 largestFactor = IntTypeMax(kIntTypeUInt64);
  Int128 result = 1;
  Int128 factor = base;
  for (;;) {
    if ((exponent & 1) != 0) {
      if (__builtin_mul_overflow(result, factor, &result) || result < low || result > high) return std::nullopt;
    }
    exponent >>= 1;
    if (exponent == 0) return result;
    // A later factor at least this large would leave the range anyway.
    if (__builtin_mul_overflow(factor, factor, &factor) || factor > largestFactor) return std::nullopt;
  }
}

// The quotient of two integers as a double, each value read by its own width
// except in the pairs that read the divisor in another width.
double IntegerQuotient(int32_t leftType, int32_t rightType, Int128 a, Int128 b) {
  if (leftType == kIntTypeLong && rightType == kIntTypeInt64 && b != 0) {
    return static_cast<double>(a / b);  // the integer quotient, truncated
  }
  if (leftType == kIntTypeLong && rightType == kIntTypeUInt) {
    b = ConvertToIntType(b, kIntTypeLong);
  } else if (leftType == kIntTypeULong && rightType == kIntTypeLong) {
    b = ConvertToIntType(b, kIntTypeULong);
  } else if (leftType == kIntTypeUInt64 &&
             (rightType == kIntTypeInt || rightType == kIntTypeLong || rightType == kIntTypeInt64)) {
    b = ConvertToIntType(b, kIntTypeUInt64);
  }
  return static_cast<double>(a) / static_cast<double>(b);
}

// The power of two integers into `result` as a double; an exact power that
// leaves its 64-bit range is an integer overflow.
void IntegerPower(XNumber& result, int32_t leftType, int32_t rightType, Int128 a, Int128 b,
                  XNumberMathError& mathError) {
  result.kind = __xnDoubleNumber;
  if (IsIntegerPowerPair(leftType, rightType)) {
    if (b < 1) {
      result.fNumber = 1.0;  // an exponent below 1 gives 1 in these pairs
      return;
    }
    const std::optional<Int128> power = CheckedIntegerPower(a, b, !IsSignedIntType(leftType));
    if (!power) {
      result.kind = __xnIntNumber;
      mathError = kMathErrorInteger;
      return;
    }
    result.fNumber = static_cast<double>(*power);
    return;
  }
  if (leftType == kIntTypeLong && rightType == kIntTypeUInt) {
    b = ConvertToIntType(b, kIntTypeLong);
  } else if (leftType == kIntTypeUInt64 && rightType == kIntTypeInt) {
    b = ConvertToIntType(b, kIntTypeUInt64);
  }
  double power = std::pow(static_cast<double>(a), static_cast<double>(b));
  const bool unsignedPower = (leftType == kIntTypeULong && rightType == kIntTypeUInt64) ||
                             (leftType == kIntTypeUInt64 && rightType == kIntTypeInt64);
  if (unsignedPower) {
    // The power as an unsigned 64-bit integer, truncated.
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (!(power < kTwoTo64)) {
      result.kind = __xnIntNumber;
      mathError = kMathErrorInteger;
      return;
    }
    power = static_cast<double>(static_cast<uint64_t>(power));
  }
  result.fNumber = power;
}

void ComputeIntegers(XNumber& result, const XNumber& left, const XNumber& right, Operation op,
                     XNumberMathError& mathError) {
  const int32_t leftType = left.intType;
  const int32_t rightType = right.intType;
  const int32_t subtype = ResultSubtype(leftType, rightType);
  result.kind = __xnIntNumber;
  result.intType = subtype;
  const Int128 a = left.IntegerValue();
  const Int128 b = right.IntegerValue();
  switch (op) {
    case Operation::kAdd:
    case Operation::kSubtract:
    case Operation::kMultiply: {
      // Done in the result's width, wrapping: modulo 2^64 first, then to the width.
      const auto x = static_cast<uint64_t>(ConvertToIntType(a, subtype));
      const auto y = static_cast<uint64_t>(ConvertToIntType(b, subtype));
      const uint64_t value = op == Operation::kAdd ? x + y : (op == Operation::kSubtract ? x - y : x * y);
      StoreIntegerValue(result, subtype, value);
      return;
    }
    case Operation::kModulo: {
      const Int128 x = ConvertToIntType(a, subtype);
      const Int128 y = ConvertToIntType(b, subtype);
      if (y == 0) {
        mathError = kMathErrorInteger;  // a division by zero
        return;
      }
      StoreIntegerValue(result, subtype, x % y);  // the smallest value % -1 is 0
      return;
    }
    case Operation::kDivide:
      result.kind = __xnDoubleNumber;
      result.fNumber = IntegerQuotient(leftType, rightType, a, b);
      return;
    case Operation::kPower:
      IntegerPower(result, leftType, rightType, a, b, mathError);
      return;
    case Operation::kLogarithm:
      result.kind = __xnDoubleNumber;
      result.fNumber = std::log(static_cast<double>(a)) / std::log(static_cast<double>(b));
      return;
    case Operation::kNone:
      return;
  }
}

// ---- An extreme operand --------------------------------------------------------------

void ComputeWithExtreme(std::unique_ptr<XNumber>& slot, const XNumber& left, const XNumber& right, Operation op,
                        const OverflowSettings& settings, XNumberMathError& mathError) {
  const ScopedAllocStrategy strategy(kStrategyProcessHeap);
  XFuncLib& library = FuncLib();
  if (settings.extremeEnabled) {
    switch (op) {
      case Operation::kAdd:
        slot = NumberSummation(library, left, right);
        break;
      case Operation::kSubtract:
        slot = NumberSubtraction(library, left, right);
        break;
      case Operation::kMultiply:
        slot = NumberMultiplication(library, left, right);
        break;
      case Operation::kDivide:
        slot = NumberDivide(library, left, right, settings.divExact, OpFlagCertainDigits);
        break;
      case Operation::kPower:
        slot = NumberExponent(library, left, right, 0);
        break;
      case Operation::kLogarithm:
        slot = NumberLogarifm(library, left, right, 0);
        break;
      case Operation::kModulo: {
        const auto a = ExtremeForm(left);
        const auto b = ExtremeForm(right);
        slot->kind = __xnExtNumber;
        slot->xtNumber = LongOperationSeam::Mod(library, a.get(), b.get(), OpFlagNone);
        break;
      }
      case Operation::kNone:
        return;
    }
    RequireExtremeAnswer(*slot);
    return;
  }
  // Extreme numbers switched off: the values as doubles.
  const double x = AsDouble(left);
  const double y = AsDouble(right);
  if (op == Operation::kModulo) {
    const int32_t dividend = DoubleToInt32(x);
    const int32_t divisor = DoubleToInt32(y);
    slot->kind = __xnIntNumber;
    slot->intType = kIntTypeInt;
    if (divisor == 0) {
      mathError = kMathErrorInteger;  // a division by zero
      return;
    }
    slot->iNumber = divisor == -1 ? 0 : dividend % divisor;
    return;
  }
  if (op == Operation::kNone) return;
  slot->kind = __xnDoubleNumber;
  slot->fNumber = DoubleOperation(op, x, y, slot->fNumber);
}

// ---- A double operand ---------------------------------------------------------------

void ComputeInDoubles(XNumber& result, const XNumber& left, const XNumber& right, Operation op) {
  const double x = AsDouble(left);
  const double y = AsDouble(right);
  if (op == Operation::kNone) return;
  result.kind = __xnDoubleNumber;
  result.fNumber = DoubleOperation(op, x, y, result.fNumber);
}

// ---- Exact fractions ----------------------------------------------------------------

// A fraction operand as it is, an integer as a fraction; false when the
// integer does not fit a fraction.
bool FractionOf(const XNumber& number, IntFraction& out) {
  if (number.kind == __xnIntFraction) {
    if (!number.fraction) throw std::bad_alloc();
    out.Copy(*number.fraction);
    return true;
  }
  return number.ToFraction(out);
}

// The remainder takes a non-fraction operand from its double.
bool RemainderFractionOf(const XNumber& number, IntFraction& out) {
  if (number.kind == __xnIntFraction) return FractionOf(number, out);
  try {
    out.SetDouble(AsDouble(number));
  } catch (const std::overflow_error&) {
    return false;
  }
  return true;
}

std::unique_ptr<XNumber> FractionAsDouble(const XNumber& number) {
  auto copy = std::make_unique<XNumber>(number);
  if (copy->kind == __xnIntFraction) copy->ChangeType(__xnDoubleNumber);
  return copy;
}

void ComputeFractions(std::unique_ptr<XNumber>& slot, const XNumber& left, const XNumber& right, Operation op,
                      XNumberMathError& mathError) {
  if (op == Operation::kLogarithm) {
    // In doubles; the operands themselves stay fractions.
    const auto x = FractionAsDouble(left);
    const auto y = FractionAsDouble(right);
    slot = NumberLogarifm(FuncLib(), *x, *y, 0);
    slot->kind = __xnDoubleNumber;
    return;
  }
  if (op == Operation::kNone) return;
  IntFraction a;
  IntFraction b;
  const bool fits = op == Operation::kModulo ? RemainderFractionOf(left, a) && RemainderFractionOf(right, b)
                                             : FractionOf(left, a) && FractionOf(right, b);
  slot->kind = __xnIntFraction;
  slot->fraction = std::make_unique<IntFraction>();
  if (fits) {
    try {
      IntFraction value;
      switch (op) {
        case Operation::kAdd:
          value = a + b;
          break;
        case Operation::kSubtract:
          value = a - b;
          break;
        case Operation::kMultiply:
          value = a * b;
          break;
        case Operation::kDivide:
          value = a / b;
          break;
        case Operation::kPower:
          value = a.Power(b);
          break;
        case Operation::kModulo:
          value = a % b;
          break;
        default:
          break;
      }
      slot->fraction->Copy(value);
    } catch (const std::overflow_error&) {
      // A step left the fraction's range (a zero divisor too): the result is
      // a zero fraction marked as overflowed, for the overflow settings.
      slot->fraction->overflow = 1;
    }
  } else {
    slot->fraction->overflow = 1;
  }
  if (slot->fraction->overflow != 0) mathError = kMathErrorFraction;
}

// The value 0 of any kind, an extreme zero of any form included.
bool IsZeroOfAnyKind(const XNumber& number) {
  if (number.kind == __xnExtNumber) return number.xtNumber && Ops().IsZero(number.xtNumber.get());
  return AsDouble(number) == 0.0;
}

void ComputeByKinds(std::unique_ptr<XNumber>& slot, const XNumber& left, const XNumber& right, Operation op,
                    const OverflowSettings& settings, XNumberMathError& mathError) {
  if (op == Operation::kModulo && IsZeroOfAnyKind(right)) {
    // A remainder by zero is the division by zero of every kind: the
    // library's error of its line, the run stopped, a zero without value.
    const auto a = ExtremeForm(left);
    const auto b = ExtremeForm(right);
    slot->kind = __xnExtNumber;
    slot->xtNumber = LongOperationSeam::Mod(FuncLib(), a.get(), b.get(), OpFlagNone);
    RequireExtremeAnswer(*slot);
    return;
  }
  if (left.kind == __xnIntNumber && right.kind == __xnIntNumber) {
    ComputeIntegers(*slot, left, right, op, mathError);
  } else if (left.kind == __xnExtNumber || right.kind == __xnExtNumber) {
    ComputeWithExtreme(slot, left, right, op, settings, mathError);
    return;
  } else if (left.kind == __xnDoubleNumber || right.kind == __xnDoubleNumber) {
    ComputeInDoubles(*slot, left, right, op);
  } else {
    ComputeFractions(slot, left, right, op, mathError);
    return;
  }
  // A power of finite values that comes out infinite has left the doubles.
  if (op == Operation::kPower && settings.extremeEnabled && mathError == kMathErrorNone &&
      slot->kind == __xnDoubleNumber && std::isinf(slot->fNumber) && std::isfinite(AsDouble(left)) &&
      std::isfinite(AsDouble(right))) {
    mathError = kMathErrorDouble;
  }
}

// ---- The overflow settings ---------------------------------------------------------

void RedoInDoubles(XNumber& result, const XNumber& left, const XNumber& right, Operation op) {
  result.kind = __xnDoubleNumber;
  result.fraction.reset();
  result.xtNumber.reset();
  result.fNumber = DoubleOperation(op, AsDouble(left), AsDouble(right), result.fNumber);
}

std::unique_ptr<ExtNumber> ExtremeOperation(Operation op, const ExtNumber* a, const ExtNumber* b,
                                            const OverflowSettings& settings) {
  XFuncLib& library = FuncLib();
  switch (op) {
    case Operation::kAdd:
      return library.Summation(a, b, OpFlagNone);
    case Operation::kSubtract:
      return library.Subtraction(a, b);
    case Operation::kMultiply:
      return library.Multiplication(a, b, OpFlagNone);
    case Operation::kDivide:
      return LongOperationSeam::Divide(library, a, b, settings.divExact, OpFlagCertainDigits, 0);
    case Operation::kPower:
      return LongOperationSeam::Exponent(library, a, b, 0);
    case Operation::kLogarithm:
      return LongOperationSeam::Logarifm(library, a, b, settings.logExact, 0);
    case Operation::kModulo:
      return LongOperationSeam::Mod(library, a, b, OpFlagNone);
    case Operation::kNone:
      break;
  }
  return nullptr;
}

// Applies a number's exponent to its digits, leaving it without exponent.
void FoldExponent(ExtNumber& number) {
  const ExtNumberOperation& ops = Ops();
  if (number.mantissaType == __mantissaNormal) {
    ops.MoveMantissa(&number, number.mantissa, true);
  } else if (number.mantissaType == __mantissaExtreme && number.mantissaExt) {
    const auto places = ops.Copy(number.mantissaExt.get());
    ops.MoveMantissaExt(&number, places.get(), true);
  }
  number.ClearExponent();
}

void RedoInExtreme(XNumber& result, const XNumber& left, const XNumber& right, Operation op,
                   const OverflowSettings& settings, bool afterDoubleOverflow) {
  result.kind = __xnExtNumber;
  result.fraction.reset();
  auto a = ExtremeForm(left);
  auto b = ExtremeForm(right);
  result.xtNumber.reset();
  if (!afterDoubleOverflow) {
    result.xtNumber = ExtremeOperation(op, a.get(), b.get(), settings);
    RequireExtremeAnswer(result);
    return;
  }
  Trace("XNumber: CalculateNumber: calculating, get values");
  if (left.extremeOnOverflow != 0 || right.extremeOnOverflow != 0) {
    FoldExponent(*a);
    FoldExponent(*b);
  }
  Trace("XNumber: CalculateNumber: calculating, start");
  result.xtNumber = ExtremeOperation(op, a.get(), b.get(), settings);
  RequireExtremeAnswer(result);
  Trace("XNumber: CalculateNumber: calculating, finish");
  {
    const ScopedLock lock(GeneralLock(), kLockMutex);
    a.reset();
    b.reset();
  }
  Trace("XNumber: CalculateNumber: calculating, del variables");
}

void ApplyOverflowSettings(XNumber& result, const XNumber& left, const XNumber& right, Operation op,
                           XNumberMathError mathError, const OverflowSettings& settings) {
  Trace("XNumber: CalculateNumber: calculating, exist matherror");
  if (left.extremeOnOverflow != 0 || right.extremeOnOverflow != 0) mathError = kMathErrorDouble;
  // A fraction that left its range is redone as an integer overflow is.
  const bool exactOverflow = mathError == kMathErrorInteger || mathError == kMathErrorFraction;
  if (exactOverflow && settings.intIndex == kIntOverflowInDoubles) {
    Trace("XNumber: CalculateNumber: calculating, overflowIntIndex=0");
    RedoInDoubles(result, left, right, op);
  } else if (exactOverflow && settings.intIndex == kIntOverflowInExtreme) {
    Trace("XNumber: CalculateNumber: calculating, overflowIntIndex=1");
    RedoInExtreme(result, left, right, op, settings, false);
  } else if (mathError == kMathErrorDouble && settings.doubleIndex == kDoubleOverflowInExtreme) {
    Trace("XNumber: CalculateNumber: calculating, overflowDoubleIndex=0");
    RedoInExtreme(result, left, right, op, settings, true);
  }
  // Otherwise nothing is recomputed: the result keeps what it holds.
  Trace("XNumber: CalculateNumber: calculating");
}

// A result of kind fraction or extreme always has its value record; one that
// was never computed is the zero of its kind.
void CompleteResult(XNumber& result) {
  if (result.kind == __xnExtNumber && !result.xtNumber) result.xtNumber = Ops().Copy(&FuncLib().ExtZero());
  if (result.kind == __xnIntFraction && !result.fraction) result.fraction = std::make_unique<IntFraction>();
}

// An extreme result's bound of how far its true value may lie from its
// digits, from the operands' bounds. A power or logarithm of an extreme
// number carries its bound where it is computed; one redone on extreme
// numbers after an overflow (`redone`) carries it here.
void CarryErrors(Operation op, const XNumber& left, const XNumber& right, XNumber& result, bool redone) {
  switch (op) {
    case Operation::kAdd:
      return CarryDigitErrors(BoundedOperation::kAdd, left, right, result);
    case Operation::kSubtract:
      return CarryDigitErrors(BoundedOperation::kSubtract, left, right, result);
    case Operation::kMultiply:
      return CarryDigitErrors(BoundedOperation::kMultiply, left, right, result);
    case Operation::kDivide:
      return CarryDigitErrors(BoundedOperation::kDivide, left, right, result);
    case Operation::kPower:
      if (redone) CarryDigitErrors(BoundedOperation::kPower, left, right, result);
      return;
    case Operation::kLogarithm:
      if (redone) CarryDigitErrors(BoundedOperation::kLogarithm, left, right, result);
      return;
    default:
      // A remainder makes no bound of its own.
      return;
  }
}

// The operation as a failure names it.
const char* OperationWords(Operation op) {
  switch (op) {
    case Operation::kAdd:
      return "a sum";
    case Operation::kSubtract:
      return "a difference";
    case Operation::kMultiply:
      return "a product";
    case Operation::kDivide:
      return "a quotient";
    case Operation::kPower:
      return "a power";
    case Operation::kLogarithm:
      return "a logarithm";
    case Operation::kModulo:
      return "a remainder";
    default:
      return "an operation";
  }
}

// Memory ran out in the operation: no value comes of it, and the run ends
// with the operation and the line of the statement named.
[[noreturn]] void OutOfMemory(Operation op) {
  const XFuncLib* library = FuncLibInstance();
  const int32_t line = library != nullptr ? library->currentLine.load() : 0;
  throw OperationOutOfMemory(std::string("out of memory in ") + OperationWords(op) + ", line " +
                             std::to_string(int64_t{line} + 1));
}

// The slot takes the error value, and the failure goes to the script-error
// reporter with the line being run; nothing is reported while the run is being
// stopped.
void Fail(std::unique_ptr<XNumber>& slot, const char* text) {
  const XNumber& shared = ErrorValue();
  auto errorValue = std::make_unique<XNumber>(shared);
  errorValue->marked = shared.marked;  // a copy does not carry the mark by itself
  slot = std::move(errorValue);
  if (RunStopRequested()) return;
  const XFuncLib* library = FuncLibInstance();
  const int32_t line = library != nullptr ? library->currentLine.load() : 0;
  ReportCalculationRecord(kErrorRecordCalculationError, text, line, nullptr, 0);
}

// The right operand as a number: the given XNumber, or a new one holding a
// copy of the raw value.
XNumber* RightOperand(const void* right, XNumberArgKind argKind, bool isXNumber,
                      std::unique_ptr<XNumber>& temporary) {
  if (isXNumber || argKind == kArgXNumber) return const_cast<XNumber*>(static_cast<const XNumber*>(right));
  temporary = std::make_unique<XNumber>();
  switch (argKind) {
    case kArgInt:
      temporary->iNumber = *static_cast<const int32_t*>(right);
      break;
    case kArgDouble:
      temporary->kind = __xnDoubleNumber;
      temporary->fNumber = *static_cast<const double*>(right);
      break;
    case kArgFraction:
      temporary->kind = __xnIntFraction;
      temporary->fraction = std::make_unique<IntFraction>();
      temporary->fraction->Copy(*static_cast<const IntFraction*>(right));
      break;
    case kArgExtNumber:
      temporary->kind = __xnExtNumber;
      temporary->xtNumber = Ops().Copy(static_cast<const ExtNumber*>(right));
      break;
    default:
      throw std::invalid_argument("CalculateNumber: a right operand of an unknown kind");
  }
  return temporary.get();
}

}  // namespace

void XNumber::CalculateNumber(std::unique_ptr<XNumber>& resultSlot, XNumber* left, const void* right,
                              XNumberArgKind argKind, double operation, bool isXNumber) {
  if (!IsValidPointer(resultSlot.get()) || !IsValidPointer(left) || !IsValidPointer(right)) {
    throw std::bad_alloc();
  }
  Trace("XNumber: CalculateNumber: init");
  const OperationScope running;
  resultSlot->kind = left->kind;
  const Operation op = OperationOf(operation);
  try {
    std::unique_ptr<XNumber> temporary;
    XNumber* r = RightOperand(right, argKind, isXNumber, temporary);
    if (!IsKnownKind(left->kind) || !IsKnownKind(r->kind)) {
      throw std::invalid_argument("CalculateNumber: an operand of an unknown kind");
    }
    Trace("XNumber: CalculateNumber: get values");
    Trace("XNumber: CalculateNumber: start check_overflow");
    const OverflowSettings settings = ReadSettings(running.context());
    XNumberMathError mathError = kMathErrorNone;
    if (settings.extremeEnabled && !(left->kind == __xnExtNumber && r->kind == __xnExtNumber)) {
      mathError = check_overflow(left, r, DoubleToInt32(operation));
    }
    Trace("XNumber: CalculateNumber: finish check_overflow");
    if (mathError == kMathErrorNone) {
      Trace("XNumber: CalculateNumber: calculating, no matherror");
      ComputeByKinds(resultSlot, *left, *r, op, settings, mathError);
    }
    if (mathError != kMathErrorNone) ApplyOverflowSettings(*resultSlot, *left, *r, op, mathError, settings);
    CompleteResult(*resultSlot);
    CarryErrors(op, *left, *r, *resultSlot, mathError != kMathErrorNone);
    ExactDigits carried = ExactDigitsOf(*left);
    carried.Raise(ExactDigitsOf(*r));
    CarryLargerPrecisions(*resultSlot, carried);
  } catch (const OperationOutOfMemory&) {
    throw;
  } catch (const badmemory_alloc&) {
    OutOfMemory(op);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::length_error&) {
    // A digit array longer than any allocation can be.
    OutOfMemory(op);
  } catch (const CalculationRefused& error) {
    // Work refused before it started (a result beyond the memory) ends the
    // run, as the library's calculation errors do.
    Fail(resultSlot, error.what());
    RequestRunStop();
  } catch (const std::exception& error) {
    Fail(resultSlot, error.what());
  } catch (...) {
    Fail(resultSlot, kUnknownFailureText);
  }
}

}  // namespace orbenta
