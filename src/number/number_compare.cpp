// Comparison of a number with an int, a double, an exact fraction, an extreme
// number or another number, and the zero test.
//
// Integers compare exactly whatever their widths; an integer meets a double
// as the integer's double. Fractions and extreme numbers compare by value:
// where an exact fraction meets an extreme number (or an extreme number
// carries an exact fraction of its own) both become ratios p / q of extreme
// numbers and are compared by cross-multiplication.

#include <cmath>
#include <new>
#include <optional>

#include "extnum/ext_number.h"
#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"
#include "number/integer_values.h"
#include "number/number_internal.h"
#include "number/number_record.h"
#include "runtime/double_to_int.h"
#include "runtime/memory_pointer.h"
#include "runtime/number_text.h"

namespace orbenta {

using namespace number_detail;

namespace {

// Answers whether a relation holds between two numbers of mixed kinds, or whether one number is
// zero. A numeric code is turned into a relation, the right operand's kind picks a CompareWith
// method, and the left operand's kind picks the comparison inside it. Either an order of left
// against right is worked out and the relation tested on it, or, for a fraction against a double
// or another fraction, the fraction's own operators answer directly. Helpers take their operands
// in a fixed order, so callers turn the result or the relation round when the operands stand the
// other way. An unknown code or kind answers false, even for "not equal".
enum class CompareRelation { kEqual, kNotEqual, kGreater, kLess, kGreaterOrEqual, kLessOrEqual };

// The relation of a comparison code truncated toward zero; none for any
// other code (the zero test's 2 included).
std::optional<CompareRelation> RelationOf(double code) {
  // Truncation lets fractional codes through: 1.9 becomes 1 and asks "greater", and anything
  // strictly between -1 and 1 asks "equal".
  switch (DoubleToInt32(code)) {
    case 0:
      return CompareRelation::kEqual;
    case -2:
      return CompareRelation::kNotEqual;
    case 1:
      return CompareRelation::kGreater;
    case -1:
      return CompareRelation::kLess;
    case 3:
      return CompareRelation::kGreaterOrEqual;
    case 4:
      return CompareRelation::kLessOrEqual;
    default:
      return std::nullopt;
  }
}

// The relation with its operands exchanged.
CompareRelation Mirrored(CompareRelation relation) {
  switch (relation) {
    case CompareRelation::kGreater:
      return CompareRelation::kLess;
    case CompareRelation::kLess:
      return CompareRelation::kGreater;
    case CompareRelation::kGreaterOrEqual:
      return CompareRelation::kLessOrEqual;
    case CompareRelation::kLessOrEqual:
      return CompareRelation::kGreaterOrEqual;
    default:
      return relation;
  }
}

// The order of a left value against a right one: -1, 0 or 1, or one of two
// answers without an order.
using Order = int;
constexpr Order kUnordered = 2;  // a NaN: only "not equal" holds
constexpr Order kNoAnswer = 3;   // the run was stopped during the comparison: nothing holds

// The two special answers must be filtered out before the switch. They are 2 and 3, so the tests
// there would otherwise take them for "greater".
bool OrderHolds(Order order, CompareRelation relation) {
  if (order == kNoAnswer) return false;
  if (order == kUnordered) return relation == CompareRelation::kNotEqual;
  switch (relation) {
    case CompareRelation::kEqual:
      return order == 0;
    case CompareRelation::kNotEqual:
      return order != 0;
    case CompareRelation::kGreater:
      return order > 0;
    case CompareRelation::kLess:
      return order < 0;
    case CompareRelation::kGreaterOrEqual:
      return order >= 0;
    case CompareRelation::kLessOrEqual:
      return order <= 0;
  }
  return false;
}

// Turns an order of b against a into one of a against b. The special answers stay as they are;
// negated, they would become -2 and -3 and pass for "less".
Order Reversed(Order order) { return order == kUnordered || order == kNoAnswer ? order : -order; }

// Two values of which neither is less count as equal. A NaN would therefore come out as 0, which
// is why doubles go through DoubleOrder.
template <typename T>
Order OrderOf(const T& a, const T& b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

Order DoubleOrder(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return kUnordered;
  return OrderOf(a, b);
}

Order ExtOrder(ExtNumberCompare answer) {
  if (answer == kExtLess) return -1;
  return answer == kExtEqual ? 0 : 1;
}

double CompareAsDouble(const XNumber& number) {
  double value = 0.0;
  number.ToDouble(value);
  return value;
}

// A number whose kind says fraction but whose pointer is not valid ends in bad_alloc instead of a
// dereference. The reference lasts only as long as the number keeps its fraction.
const IntFraction& FractionRef(const XNumber& number) {
  if (!IsValidPointer(number.fraction.get())) throw std::bad_alloc();
  return *number.fraction;
}

const ExtNumber& ExtremeOf(const XNumber& number) {
  if (!IsValidPointer(number.xtNumber.get())) throw std::bad_alloc();
  return *number.xtNumber;
}

// ---- Fractions against machine values ----------------------------------------------

// sign × (whole × D + numerator) over D, D at least 1.
struct FractionParts {
  Int128 numerator;
  Int128 denominator;
};

// Brings a mixed fraction to a single signed numerator: sign -1, whole 2, numerator 3, denominator
// 4 give magnitude 2 × 4 + 3 = 11 and so -11 over 4. A denominator of zero or less is read as 1,
// and sign 0 gives 0 whatever the other fields hold.
FractionParts PartsOf(const IntFraction& f) {
  const Int128 denominator = f.denominator > 0 ? f.denominator : 1;
  const Int128 magnitude = Int128{f.whole} * denominator + f.numerator;
  return {f.sign < 0 ? -magnitude : (f.sign == 0 ? 0 : magnitude), denominator};
}

// Exact for every integer width.
Order FractionIntegerOrder(const IntFraction& f, Int128 value) {
  const FractionParts parts = PartsOf(f);
  // Multiplying both sides by the denominator keeps the direction because it is at least 1. For
  // -11/4 against -3 this compares -11 with -12 and answers 1.
  return OrderOf(parts.numerator, value * parts.denominator);
}

// The fraction's own operators, which read the double as a decimal.
bool FractionDoubleHolds(const IntFraction& f, double value, CompareRelation relation) {
  switch (relation) {
    case CompareRelation::kEqual:
      return f == value;
    case CompareRelation::kNotEqual:
      return f != value;
    case CompareRelation::kGreater:
      return f > value;
    case CompareRelation::kLess:
      return f < value;
    case CompareRelation::kGreaterOrEqual:
      return f >= value;
    case CompareRelation::kLessOrEqual:
      return f <= value;
  }
  return false;
}

bool FractionFractionHolds(const IntFraction& a, const IntFraction& b, CompareRelation relation) {
  switch (relation) {
    case CompareRelation::kEqual:
      return a == b;
    case CompareRelation::kNotEqual:
      return a != b;
    case CompareRelation::kGreater:
      return a > b;
    case CompareRelation::kLess:
      return a < b;
    case CompareRelation::kGreaterOrEqual:
      return a >= b;
    case CompareRelation::kLessOrEqual:
      return a <= b;
  }
  return false;
}

// ---- Extreme numbers ---------------------------------------------------------------

// A value as sign × p / q with p and q non-negative extreme numbers in one
// base; no q means 1.
struct Ratio {
  int32_t sign = 0;
  std::unique_ptr<ExtNumber> p;
  std::unique_ptr<ExtNumber> q;
};

// A copy of the number's magnitude that no operation takes for an exact fraction.
std::unique_ptr<ExtNumber> PlainMagnitude(const ExtNumber& number) {
  auto magnitude = Ops().Copy(&number);
  magnitude->fraction.reset();
  magnitude->ownsFraction = 0;
  if (magnitude->sign != 0) magnitude->sign = 1;
  return magnitude;
}

std::unique_ptr<ExtNumber> WholeFromDecimalText(const std::string& text, int32_t baseCode) {
  auto number = Ops().FromText(text.c_str(), baseCode);
  number->ClearExponent();
  return number;
}

// An extreme number with an exact fraction is sign × (its integer digits +
// numerator / denominator); any other one its own value.
std::optional<Ratio> RatioOf(const ExtNumber& x) {
  const ExtNumberOperation& ops = Ops();
  Ratio ratio;
  if (!funclib_detail::HoldsExactFraction(x)) {
    ratio.sign = ops.IsZero(&x) ? 0 : x.sign;
    ratio.p = PlainMagnitude(x);
    return ratio;
  }
  XFuncLib& library = FuncLib();
  const int32_t base = x.DigitCapacity;
  const auto numerator = WholeFromDecimalText(x.fraction->numerator, base);
  ratio.q = WholeFromDecimalText(x.fraction->denominator, base);
  // The count of integer digits is capped by the digits really stored, so the span below cannot
  // run past the end of the vector.
  const uint64_t integerDigits = std::min<uint64_t>(x.LeftL(), x.Left().size());
  const auto whole = ops.FromDigits(std::span<const ExtDigit>(x.Left().data(), integerDigits), base);
  // With no whole part the numerator already is p, and the multiplication and sum are spared.
  if (ops.IsZeroDigits(whole.get())) {
    ratio.p = ops.Copy(numerator.get());
  } else {
    const auto scaled = library.Multiplication(whole.get(), ratio.q.get(), OpFlagNoCut);
    if (!scaled) return std::nullopt;
    ratio.p = library.Summation(scaled.get(), numerator.get(), OpFlagNoCut);
    if (!ratio.p) return std::nullopt;
  }
  // The sign comes from x itself, since the numerator and the whole digits were put together
  // without it. p is then made positive so that only magnitudes meet in the comparison.
  ratio.sign = ops.IsZero(ratio.p.get()) ? 0 : (x.sign < 0 ? -1 : 1);
  if (ratio.sign != 0) ratio.p->sign = 1;
  return ratio;
}

// Gives -11/4 as sign -1, p = 11, q = 4. The magnitude is taken in 128 bits but handed on as 64,
// so whole × denominator + numerator must fit 64 unsigned bits. A denominator of 1 leaves q empty,
// which saves a multiplication later.
Ratio RatioOf(const IntFraction& f, int32_t baseCode) {
  const FractionParts parts = PartsOf(f);
  Ratio ratio;
  ratio.sign = parts.numerator < 0 ? -1 : (parts.numerator == 0 ? 0 : 1);
  const Int128 magnitude = parts.numerator < 0 ? -parts.numerator : parts.numerator;
  ratio.p = Ops().FromUInt64(static_cast<uint64_t>(magnitude), baseCode);
  if (parts.denominator != 1) ratio.q = Ops().FromUInt64(static_cast<uint64_t>(parts.denominator), baseCode);
  return ratio;
}

// p × q, or p when there is no q; null when the run was stopped.
std::unique_ptr<ExtNumber> Scaled(const ExtNumber& p, const std::unique_ptr<ExtNumber>& q) {
  if (!q) return Ops().Copy(&p);
  return FuncLib().Multiplication(&p, q.get(), OpFlagNoCut);
}

// Differing signs decide at once and two zeros are equal, without any multiplication. Otherwise
// p1/q1 against p2/q2 is p1 × q2 against p2 × q1: for 7/3 and 5/2 that is 14 against 15, so -1.
// When both are negative the larger magnitude is the smaller value, and the same pair answers 1.
Order RatioOrder(const std::optional<Ratio>& a, const std::optional<Ratio>& b) {
  if (!a || !b) return kNoAnswer;
  if (a->sign != b->sign) return a->sign < b->sign ? -1 : 1;
  if (a->sign == 0) return 0;
  const auto left = Scaled(*a->p, b->q);
  const auto right = Scaled(*b->p, a->q);
  if (!left || !right) return kNoAnswer;
  const Order magnitudeOrder = ExtOrder(Ops().Compare(left.get(), right.get()));
  return a->sign > 0 ? magnitudeOrder : -magnitudeOrder;
}

// Digits alone can be compared directly only if neither side carries an exact fraction; one such
// side is enough to send both through ratios.
Order ExtremeOrder(const ExtNumber& a, const ExtNumber& b) {
  if (!funclib_detail::HoldsExactFraction(a) && !funclib_detail::HoldsExactFraction(b)) {
    return ExtOrder(Ops().Compare(&a, &b));
  }
  return RatioOrder(RatioOf(a), RatioOf(b));
}

Order ExtremeFractionOrder(const ExtNumber& x, const IntFraction& f) {
  // The fraction's parts are made in x's own base because they are multiplied with x's.
  return RatioOrder(RatioOf(x), RatioOf(f, x.DigitCapacity));
}

// An integer value (in the 64-bit range of its width) as an extreme number in a base.
std::unique_ptr<ExtNumber> IntegerAsExtreme(Int128 value, int32_t baseCode) {
  if (value >= 0) return Ops().FromUInt64(static_cast<uint64_t>(value), baseCode);
  return Ops().FromInt64(static_cast<int64_t>(value), baseCode);
}

// The double as its 40-digit text makes it, in the extreme number's base.
Order ExtremeDoubleOrder(const ExtNumber& x, double value) {
  // NaN and the infinities are settled before the text is made, because their texts hold no digits
  // to read. Every extreme number lies below plus infinity and above minus infinity.
  if (std::isnan(value)) return kUnordered;
  if (std::isinf(value)) return value > 0 ? -1 : 1;
  const auto other = Ops().FromText(DoubleToAnsiText(value).c_str(), x.DigitCapacity);
  return ExtremeOrder(x, *other);
}

// If the ratio could not be built because the run was stopped, the answer is false, so false does
// not prove that the number is nonzero.
bool ExtremeIsZero(const ExtNumber& x) {
  if (!funclib_detail::HoldsExactFraction(x)) return Ops().Compare(&x, &FuncLib().ExtZero()) == kExtEqual;
  const std::optional<Ratio> ratio = RatioOf(x);
  return ratio && ratio->sign == 0;
}

// ---- By the left operand's kind ---------------------------------------------------------

Order IntegerValueOrder(const XNumber& left, Int128 value) {
  switch (left.kind) {
    case __xnIntNumber:
      return OrderOf(left.IntegerValue(), value);
    case __xnDoubleNumber:
      return DoubleOrder(left.fNumber, static_cast<double>(value));
    case __xnIntFraction:
      return FractionIntegerOrder(FractionRef(left), value);
    case __xnExtNumber: {
      const ExtNumber& x = ExtremeOf(left);
      return ExtremeOrder(x, *IntegerAsExtreme(value, x.DigitCapacity));
    }
    default:
      return kNoAnswer;
  }
}

bool CompareWithIntegerValue(const XNumber& left, Int128 value, CompareRelation relation) {
  return OrderHolds(IntegerValueOrder(left, value), relation);
}

bool IsZeroValue(const XNumber& number) {
  switch (number.kind) {
    case __xnIntNumber:
      return number.IntegerValue() == 0;
    case __xnDoubleNumber:
      // Negative zero counts as zero here, and a NaN does not.
      return number.fNumber == 0.0;
    case __xnIntFraction: {
      const IntFraction& f = FractionRef(number);
      return f.whole == 0 && f.numerator == 0;
    }
    case __xnExtNumber:
      return ExtremeIsZero(ExtremeOf(number));
    default:
      return false;
  }
}

}  // namespace

bool XNumber::CompareNumber(const XNumber* left, const void* right, XNumberArgKind argKind, double code,
                            bool isXNumber) {
  if (!IsValidPointer(left)) throw std::bad_alloc();
  try {
    // The zero test comes before the check of the right pointer, so it needs no right operand. The
    // code is matched exactly and not truncated: a code slightly above kIsZero goes on as a
    // comparison and finds no relation.
    if (code == XNumberCompare::kIsZero) return IsZeroValue(*left);
    if (!IsValidPointer(right)) throw std::bad_alloc();
    // Either the flag or kArgXNumber marks the right operand as a number; with the flag set,
    // argKind is ignored.
    if (!isXNumber && argKind != kArgXNumber) {
      switch (argKind) {
        case kArgInt:
          return CompareWithInt(*left, *static_cast<const int32_t*>(right), code);
        case kArgDouble:
          return CompareWithDouble(*left, *static_cast<const double*>(right), code);
        case kArgFraction:
          return CompareWithFraction(*left, static_cast<const IntFraction*>(right), code);
        case kArgExtNumber:
          return CompareWithExtNumber(*left, static_cast<const ExtNumber*>(right), code);
        default:
          return false;
      }
    }
    const XNumber& other = *static_cast<const XNumber*>(right);
    switch (other.kind) {
      case __xnIntNumber: {
        // A plain int takes the public int method. The other widths pass through IntegerValue in
        // 128 bits, so an unsigned 64-bit value is not squeezed into an int32.
        if (other.intType == kIntTypeInt) return CompareWithInt(*left, other.iNumber, code);
        const std::optional<CompareRelation> relation = RelationOf(code);
        return relation && CompareWithIntegerValue(*left, other.IntegerValue(), *relation);
      }
      case __xnDoubleNumber:
        return CompareWithDouble(*left, other.fNumber, code);
      case __xnIntFraction:
        return CompareWithFraction(*left, other.fraction.get(), code);
      case __xnExtNumber:
        return CompareWithExtNumber(*left, other.xtNumber.get(), code);
      default:
        return false;
    }
  } catch (const std::bad_alloc&) {
    // Only bad_alloc is caught, and it leaves as a plain bad_alloc even if a derived type was
    // thrown. Other exceptions pass through unchanged.
    throw std::bad_alloc();
  }
}

bool XNumber::CompareWithInt(const XNumber& left, int32_t value, double code) {
  if (!IsValidPointer(&left)) throw std::bad_alloc();
  const std::optional<CompareRelation> relation = RelationOf(code);
  return relation && CompareWithIntegerValue(left, value, *relation);
}

bool XNumber::CompareWithDouble(const XNumber& left, double value, double code) {
  if (!IsValidPointer(&left)) throw std::bad_alloc();
  const std::optional<CompareRelation> relation = RelationOf(code);
  if (!relation) return false;
  switch (left.kind) {
    case __xnIntNumber:
      // The integer is rounded to a double here as well, so a 64-bit integer beyond 2^53 can equal
      // a double that differs from it slightly.
      return OrderHolds(DoubleOrder(CompareAsDouble(left), value), *relation);
    case __xnDoubleNumber:
      return OrderHolds(DoubleOrder(left.fNumber, value), *relation);
    case __xnIntFraction:
      return FractionDoubleHolds(FractionRef(left), value, *relation);
    case __xnExtNumber:
      return OrderHolds(ExtremeDoubleOrder(ExtremeOf(left), value), *relation);
    default:
      return false;
  }
}

bool XNumber::CompareWithFraction(const XNumber& left, const IntFraction* value, double code) {
  if (!IsValidPointer(&left) || !IsValidPointer(value)) throw std::bad_alloc();
  const std::optional<CompareRelation> relation = RelationOf(code);
  if (!relation) return false;
  switch (left.kind) {
    case __xnIntNumber:
      // The helper orders the fraction against the integer, so its answer is reversed. For left 3
      // and value 11/4 it compares 11 with 12 and gives -1, which becomes 1: left is greater.
      return OrderHolds(Reversed(FractionIntegerOrder(*value, left.IntegerValue())), *relation);
    case __xnDoubleNumber:
      // The fraction's operators return a bool and not an order, so the relation is mirrored
      // beforehand: 0.5 > 1/3 is asked as 1/3 < 0.5.
      return FractionDoubleHolds(*value, left.fNumber, Mirrored(*relation));
    case __xnIntFraction:
      return FractionFractionHolds(FractionRef(left), *value, *relation);
    case __xnExtNumber:
      return OrderHolds(ExtremeFractionOrder(ExtremeOf(left), *value), *relation);
    default:
      return false;
  }
}

bool XNumber::CompareWithExtNumber(const XNumber& left, const ExtNumber* value, double code) {
  if (!IsValidPointer(&left) || !IsValidPointer(value)) throw std::bad_alloc();
  const std::optional<CompareRelation> relation = RelationOf(code);
  if (!relation) return false;
  switch (left.kind) {
    case __xnIntNumber:
      // The integer is built in the base of the value it meets. The temporary lives until the
      // whole expression has been evaluated, so the reference passed on stays valid.
      return OrderHolds(ExtremeOrder(*IntegerAsExtreme(left.IntegerValue(), value->DigitCapacity), *value), *relation);
    case __xnDoubleNumber:
      return OrderHolds(Reversed(ExtremeDoubleOrder(*value, left.fNumber)), *relation);
    case __xnIntFraction:
      // The extreme number is the helper's first operand but stands on the right here, hence the
      // reversal. A stopped run still answers false, since Reversed keeps kNoAnswer.
      return OrderHolds(Reversed(ExtremeFractionOrder(*value, FractionRef(left))), *relation);
    case __xnExtNumber:
      return OrderHolds(ExtremeOrder(ExtremeOf(left), *value), *relation);
    default:
      return false;
  }
}

}  // namespace orbenta
