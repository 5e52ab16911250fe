#include "number/digit_errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "extnum/digit_error.h"
#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/operation_codes.h"
#include "funclib/xfunclib.h"
#include "number/number_internal.h"

namespace orbenta {

using number_detail::Ops;

namespace {

bool WithoutExponent(const ExtNumber& number) {
  return number.mantissaType == __mantissaNone && number.ownsFraction != 1;
}

// The digits of an operand: its own extreme number, else one made of its value.
struct OperandDigits {
  const ExtNumber* number = nullptr;
  std::unique_ptr<ExtNumber> made;
};

OperandDigits DigitsOf(const XNumber& value) {
  OperandDigits digits;
  if (value.kind == __xnExtNumber && value.xtNumber) {
    digits.number = value.xtNumber.get();
    return digits;
  }
  digits.made = std::make_unique<ExtNumber>();
  value.ToExtNumber(*digits.made);
  digits.number = digits.made.get();
  return digits;
}

// A bound of an operand: an extreme number's own, a double's from its
// conversion into digits; an integer has none.
DigitError ErrorOf(const XNumber& value) {
  if (value.kind == __xnExtNumber && value.xtNumber) return value.xtNumber->error;
  if (value.kind != __xnDoubleNumber) return DigitError{};
  ExtNumber digits;
  value.ToExtNumber(digits);
  return digits.error;
}

Magnitude Doubled(Magnitude magnitude) {
  magnitude.mantissa *= 2;
  return magnitude;
}

// Integer parts longer than this are shown with an exponent.
constexpr uint64_t kLongestPlainInteger = 5;

int64_t FractionDigitAt(const ExtNumber& number, uint64_t i) { return i < number.rightL ? number.right[i].value : 0; }

}  // namespace

void CarryDigitErrors(BoundedOperation op, const XNumber& left, const XNumber& right, XNumber& result) {
  if (result.kind != __xnExtNumber || !result.xtNumber) return;
  const DigitError leftError = ErrorOf(left);
  const DigitError rightError = ErrorOf(right);
  if (leftError.Exact() && rightError.Exact()) return;
  ExtNumber& number = *result.xtNumber;
  const OperandDigits a = DigitsOf(left);
  const OperandDigits b = DigitsOf(right);
  if (!WithoutExponent(number) || !WithoutExponent(*a.number) || !WithoutExponent(*b.number)) return;
  const int64_t base = DigitBase(number.DigitCapacity);
  DigitError carried;
  switch (op) {
    case BoundedOperation::kAdd:
      carried = SumOf(leftError, rightError, base);
      break;
    case BoundedOperation::kSubtract:
      carried = SumOf(leftError, Negated(rightError), base);
      break;
    case BoundedOperation::kMultiply:
      // (a + e)(b + f) - ab = a f + b e + e f.
      carried = SumOf(SumOf(ScaledBy(rightError, UpperMagnitude(*a.number), a.number->sign),
                            ScaledBy(leftError, UpperMagnitude(*b.number), b.number->sign), base),
                      ScaledBy(rightError, AsMagnitude(leftError)), base);
      break;
    case BoundedOperation::kDivide: {
      const Magnitude divisor = LowerMagnitude(*b.number);
      if (rightError.Exact()) {
        // (a + e) / b - a / b = e / b.
        carried = ScaledBy(leftError, Magnitude{1.0 / divisor.mantissa, -divisor.exponent}, b.number->sign);
        break;
      }
      // |a/b - a'/b'| <= (|a - a'| + |a/b| |b - b'|) / (|b| - |b - b'|), the
      // divisor kept at least half its size.
      if (!BelowHalfOf(rightError, divisor, base)) {
        carried = DigitError{std::numeric_limits<double>::infinity(), 0, 0};
        break;
      }
      Magnitude quotient = Doubled(UpperMagnitude(number));
      if (quotient.mantissa == 0.0) quotient = AsMagnitude(number.error);
      const DigitError top = SumOf(leftError, ScaledBy(rightError, quotient), base);
      carried = ScaledBy(top, Magnitude{2.0 / divisor.mantissa, -divisor.exponent});
      break;
    }
  }
  number.error = SumOf(number.error, carried, base);
}

std::unique_ptr<ExtNumber> CertainDigits(const ExtNumber& number) {
  const ExtNumberOperation& ops = Ops();
  auto shown = ops.Copy(&number);
  if (number.error.Exact() || !WithoutExponent(number)) return shown;
  const auto integerOnly = [&ops, &shown] {
    ops.TruncateFraction(shown.get(), 0);
    shown->right.clear();
    shown->rightL = 0;
    DelNulls(shown.get());
    return std::move(shown);
  };
  if (!number.error.Known()) return integerOnly();
  XFuncLib& library = FuncLib();
  const int32_t baseCode = number.DigitCapacity;
  // A value `units` units of the digit at `place`, of a sign.
  const auto amount = [&ops, baseCode](double units, int64_t place, int32_t sign) {
    const uint64_t whole = units >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(units);
    auto count = ops.FromUInt64(whole, baseCode);
    if (sign < 0) ops.Negate(count.get());
    const int64_t clamped = std::clamp<int64_t>(place, -std::numeric_limits<int32_t>::max() / 2,
                                                std::numeric_limits<int32_t>::max() / 2);
    return ops.ShiftPoint(count.get(), static_cast<int32_t>(-clamped));
  };
  const DigitError& error = number.error;
  const double units = std::ceil(error.units);
  // The ends the true value lies strictly within (the digits themselves
  // included on a one-sided bound): each end moved inward by a unit below
  // every digit there is.
  const int64_t deeper = std::max<int64_t>(static_cast<int64_t>(number.rightL), error.place) + 2;
  std::unique_ptr<ExtNumber> high = ops.Copy(&number);
  std::unique_ptr<ExtNumber> low = ops.Copy(&number);
  if (error.side >= 0) {
    const auto up = amount(units, error.place, 1);
    const auto inward = amount(1, deeper, -1);
    const auto far = library.Summation(&number, up.get(), OpFlagNoCut);
    if (!far) return shown;
    high = library.Summation(far.get(), inward.get(), OpFlagNoCut);
  }
  if (error.side <= 0) {
    const auto down = amount(units, error.place, -1);
    const auto inward = amount(1, deeper, 1);
    const auto far = library.Summation(&number, down.get(), OpFlagNoCut);
    if (!far) return shown;
    low = library.Summation(far.get(), inward.get(), OpFlagNoCut);
  }
  if (!high || !low) return shown;
  DelNulls(high.get());
  DelNulls(low.get());
  if (low->sign < 0 && high->sign > 0) {
    // The sign is not known: between -1 and 1 every value shows the integer 0.
    if (low->LeftL() == 0 && high->LeftL() == 0) return ops.Copy(&library.ExtZero());
    return integerOnly();
  }
  const bool negative = low->sign < 0 || high->sign < 0;
  const ExtNumber& nearer = negative ? *high : *low;
  const ExtNumber& farther = negative ? *low : *high;
  bool sameInteger = nearer.LeftL() == farther.LeftL();
  for (uint64_t i = 0; sameInteger && i < nearer.LeftL(); ++i) {
    sameInteger = nearer.Left()[i].value == farther.Left()[i].value;
  }
  if (!sameInteger) {
    // A long integer part is shown as its first digits and an exponent: it
    // shows the digits the ends share.
    uint64_t shared = 0;
    if (nearer.LeftL() == farther.LeftL() && nearer.LeftL() > kLongestPlainInteger) {
      while (shared < nearer.LeftL() && nearer.Left()[shared].value == farther.Left()[shared].value) ++shared;
    }
    if (shared == 0) {
      // No digit is shared: the true value lies next to the integer where
      // the ends part (most often on it, a whole result reached through cut
      // steps), and shows that integer.
      shown = ops.Copy(&farther);
      return integerOnly();
    }
    shown = ops.Copy(&nearer);
    for (uint64_t i = shared; i < shown->LeftL(); ++i) shown->MutableLeft()[i] = ExtDigit(0);
    shown->right.clear();
    shown->rightL = 0;
    return shown;
  }
  uint64_t agreed = 0;
  const uint64_t longest = std::max(nearer.rightL, farther.rightL);
  while (agreed < longest && FractionDigitAt(nearer, agreed) == FractionDigitAt(farther, agreed)) ++agreed;
  if (agreed < shown->rightL) {
    shown->right.resize(agreed);
    shown->rightL = agreed;
  }
  DelNulls(shown.get());
  return shown;
}

}  // namespace orbenta
