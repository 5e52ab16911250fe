// Exact-fraction arithmetic: numbers that carry a whole part in digits and a
// proper fraction as decimal numerator and denominator texts. Both operands
// become exact ratios N / D of whole numbers, combined with the library's own
// long operations on integers, and the result is again a whole part with a
// reduced exact fraction. The routines read magnitudes: the long operations
// that call them apply the operands' signs.

#include <utility>

#include "extnum/exponent_value.h"
#include "funclib/division_internal.h"
#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using namespace funclib_detail;

namespace {

// A magnitude as a ratio of two whole numbers; D is never zero.
struct Ratio {
  std::unique_ptr<ExtNumber> numerator;
  std::unique_ptr<ExtNumber> denominator;
};

// A decimal text of digits as a whole number in a base, without exponent
// whatever the mantissaType setting.
std::unique_ptr<ExtNumber> WholeFromText(const ExtNumberOperation& ops, const std::string& text,
                                         int32_t baseCode) {
  auto number = ops.FromText(text.c_str(), baseCode);
  number->ClearExponent();
  return number;
}

// The integer digits of a number as a whole number of sign 1 (none: zero).
std::unique_ptr<ExtNumber> WholePart(const ExtNumberOperation& ops, const ExtNumber& number) {
  const uint64_t count = std::min<uint64_t>(number.LeftL(), number.Left().size());
  auto whole = ops.FromDigits(std::span<const ExtDigit>(number.Left().data(), count), number.DigitCapacity);
  if (count == 0) whole->sign = 0;
  return whole;
}

// |x| as N / D. A number with an exact fraction: (w × d + n) / d, with n and d
// from its texts in the library's base. Any other number: its digits as an
// integer over base^(fraction digits), its exponent moved into the digits.
// Null when the run was stopped.
std::optional<Ratio> RatioOf(XFuncLib& library, const ExtNumber& x) {
  const ExtNumberOperation& ops = *library.numberOps;
  Ratio ratio;
  if (HoldsExactFraction(x)) {
    const int32_t baseCode = OperationScope(library)->DigitCapacity;
    ratio.numerator = WholeFromText(ops, x.fraction->numerator, baseCode);
    ratio.denominator = WholeFromText(ops, x.fraction->denominator, baseCode);
    const auto whole = WholePart(ops, x);
    if (!ops.IsZero(&x) && !ops.IsZero(whole.get())) {
      const auto scaled = library.Multiplication(whole.get(), ratio.denominator.get(), OpFlagNone);
      if (!scaled) return std::nullopt;
      ratio.numerator = library.Summation(scaled.get(), ratio.numerator.get(), OpFlagNone);
      if (!ratio.numerator) return std::nullopt;
    }
    return ratio;
  }
  auto plain = ops.Copy(&x);
  plain->sign = ops.IsZero(&x) ? 0 : 1;
  const auto places = ExponentValue::ExponentOf(x).ToInt32();
  if (!places || std::abs(static_cast<int64_t>(*places)) > kPlausibleLimit) {
    throw std::length_error("exact fraction: an exponent too large to write the number's digits out");
  }
  ops.MoveMantissa(plain.get(), *places, true);
  plain->mantissaType = __mantissaNone;
  const uint64_t fractionDigits = plain->rightL;
  ratio.numerator = ops.DigitsAsInteger(plain.get(), false);
  ratio.numerator->mantissaType = __mantissaNone;
  DelNulls(ratio.numerator.get());
  ratio.denominator = ops.BasePower(fractionDigits + 1, plain->DigitCapacity, __mantissaNone);
  return ratio;
}

std::unique_ptr<ExtNumber> Product(XFuncLib& library, const ExtNumber* a, const ExtNumber* b) {
  return library.Multiplication(a, b, OpFlagNone);
}

// The number N / D (N >= 0, D > 0 whole numbers) with the given sign: whole
// part in digits of the library's base and, when N / D is not whole, the
// reduced proper fraction as decimal texts. Null when the run was stopped.
std::unique_ptr<ExtNumber> FromRatio(XFuncLib& library, std::unique_ptr<ExtNumber> numerator,
                                     std::unique_ptr<ExtNumber> denominator, int32_t sign) {
  const ExtNumberOperation& ops = *library.numberOps;
  std::unique_ptr<ExtNumber> whole;
  if (ops.Compare(numerator.get(), denominator.get()) != kExtLess) {
    whole = library.Divide(numerator.get(), denominator.get(), 0, OpFlagNone, kDivideKeepRemainder);
    if (!whole) return nullptr;
    numerator = std::move(library.lastRemainder());
    if (!numerator) return nullptr;
  }
  auto result = std::make_unique<ExtNumber>();
  result->sign = sign;
  result->DigitCapacity = OperationScope(library)->DigitCapacity;
  if (whole && !ops.IsZero(whole.get())) {
    result->MutableLeft() = whole->Left();
    result->SetLeftL(whole->LeftL());
  }
  if (ops.IsZero(numerator.get())) {
    if (result->LeftL() == 0) result->sign = 0;
    return result;
  }
  const auto divisor = library.ExtGcd(numerator.get(), denominator.get());
  if (!divisor) return nullptr;
  auto reducedNumerator = library.Divide(numerator.get(), divisor.get(), 1, OpFlagNone, kDivideQuotient);
  auto reducedDenominator = library.Divide(denominator.get(), divisor.get(), 1, OpFlagNone, kDivideQuotient);
  if (!reducedNumerator || !reducedDenominator) return nullptr;
  if (reducedNumerator->rightL == 0 && reducedDenominator->rightL == 0) {
    numerator = std::move(reducedNumerator);
    denominator = std::move(reducedDenominator);
  }
  auto fraction = std::make_unique<ExtFraction>();
  fraction->numerator = ops.ToText(numerator.get(), true);
  fraction->denominator = ops.ToText(denominator.get(), true);
  fraction->numeratorLength = fraction->numerator.size();
  fraction->denominatorLength = fraction->denominator.size();
  result->fraction = std::move(fraction);
  result->ownsFraction = 1;
  return result;
}

// A signed whole number split into its magnitude and sign for FromRatio.
std::unique_ptr<ExtNumber> FromSignedRatio(XFuncLib& library, std::unique_ptr<ExtNumber> numerator,
                                           std::unique_ptr<ExtNumber> denominator) {
  const int32_t sign = library.numberOps->IsZero(numerator.get()) ? 1 : numerator->sign;
  numerator->sign = numerator->sign == 0 ? 0 : 1;
  return FromRatio(library, std::move(numerator), std::move(denominator), sign);
}

enum class Combination { kSum, kDifference, kProduct, kQuotient };

// The exact skeleton of the four operations on |a| and |b|.
std::unique_ptr<ExtNumber> Combine(XFuncLib& library, const ExtNumber& a, const ExtNumber& b,
                                   Combination combination) {
  auto ratioA = RatioOf(library, a);
  auto ratioB = RatioOf(library, b);
  if (!ratioA || !ratioB) return nullptr;
  const ExtNumber* na = ratioA->numerator.get();
  const ExtNumber* da = ratioA->denominator.get();
  const ExtNumber* nb = ratioB->numerator.get();
  const ExtNumber* db = ratioB->denominator.get();
  std::unique_ptr<ExtNumber> numerator;
  std::unique_ptr<ExtNumber> denominator;
  switch (combination) {
    case Combination::kSum:
    case Combination::kDifference: {
      const auto left = Product(library, na, db);
      const auto right = Product(library, nb, da);
      if (!left || !right) return nullptr;
      numerator = combination == Combination::kSum ? library.Summation(left.get(), right.get(), OpFlagNone)
                                                   : library.Subtraction(left.get(), right.get());
      denominator = Product(library, da, db);
      break;
    }
    case Combination::kProduct:
      numerator = Product(library, na, nb);
      denominator = Product(library, da, db);
      break;
    case Combination::kQuotient:
      if (library.numberOps->IsZero(nb)) return DivisionByZero(library, a, b);
      numerator = Product(library, na, db);
      denominator = Product(library, da, nb);
      break;
  }
  if (!numerator || !denominator) return nullptr;
  return FromSignedRatio(library, std::move(numerator), std::move(denominator));
}

}  // namespace

namespace funclib_detail {

bool ExactValueIsZero(const XFuncLib& library, const ExtNumber& number) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (!HoldsExactFraction(number)) return ops.IsZero(&number);
  if (!ops.IsZeroDigits(&number)) return false;
  return number.fraction->numerator.find_first_not_of('0') == std::string::npos;
}

std::unique_ptr<ExtNumber> DivideExactValues(XFuncLib& library, const ExtNumber& a, const ExtNumber& b,
                                             int32_t mode) {
  auto ratioA = RatioOf(library, a);
  auto ratioB = RatioOf(library, b);
  if (!ratioA || !ratioB) return nullptr;
  // |a| / |b| = (na × db) / (da × nb): its integer quotient and the remainder
  // (na × db mod da × nb) / (da × db).
  const auto numerator = Product(library, ratioA->numerator.get(), ratioB->denominator.get());
  const auto denominator = Product(library, ratioA->denominator.get(), ratioB->numerator.get());
  if (!numerator || !denominator) return nullptr;
  auto quotient = library.Divide(numerator.get(), denominator.get(), 0, OpFlagNone, kDivideKeepRemainder);
  if (!quotient) return nullptr;
  auto rest = std::move(library.lastRemainder());
  if (!rest) return nullptr;
  const bool negative = (a.sign < 0) != (b.sign < 0);
  if (mode == kDivideIntegerQuotient) return NegatedIf(std::move(quotient), negative);
  auto scale = Product(library, ratioA->denominator.get(), ratioB->denominator.get());
  if (!scale) return nullptr;
  // The remainder has the dividend's sign, as Divide's of digits has.
  auto remainder = FromRatio(library, std::move(rest), std::move(scale), a.sign < 0 ? -1 : 1);
  if (!remainder) return nullptr;
  if (mode == kDivideRemainder) return remainder;
  library.lastRemainder() = std::move(remainder);
  return NegatedIf(std::move(quotient), negative);
}

}  // namespace funclib_detail

std::unique_ptr<ExtNumber> XFuncLib::FractionToDecimal(const ExtNumber* x) {
  const OperationScope operation(*this);
  const ExtNumber& number = RequireOperand(x);
  const ExtNumberOperation& ops = *numberOps;
  if (number.ownsFraction != 1 || !HoldsExactFraction(number)) return ops.Copy(&number);
  const auto numerator = WholeFromText(ops, number.fraction->numerator, number.DigitCapacity);
  const auto denominator = WholeFromText(ops, number.fraction->denominator, number.DigitCapacity);
  const auto quotient =
      Divide(numerator.get(), denominator.get(), operation->DivExact, OpFlagNone, kDivideQuotient);
  if (!quotient) return nullptr;
  const auto whole = WholePart(ops, number);
  return Summation(whole.get(), quotient.get(), OpFlagNone);
}

std::unique_ptr<ExtNumber> XFuncLib::FractionSummation(const ExtNumber* a, const ExtNumber* b) {
  return Combine(*this, RequireOperand(a), RequireOperand(b), Combination::kSum);
}

std::unique_ptr<ExtNumber> XFuncLib::FractionSubtraction(const ExtNumber* a, const ExtNumber* b) {
  return Combine(*this, RequireOperand(a), RequireOperand(b), Combination::kDifference);
}

std::unique_ptr<ExtNumber> XFuncLib::FractionMultiplication(const ExtNumber* a, const ExtNumber* b) {
  return Combine(*this, RequireOperand(a), RequireOperand(b), Combination::kProduct);
}

std::unique_ptr<ExtNumber> XFuncLib::FractionDivide(const ExtNumber* a, const ExtNumber* b) {
  return Combine(*this, RequireOperand(a), RequireOperand(b), Combination::kQuotient);
}

}  // namespace orbenta
