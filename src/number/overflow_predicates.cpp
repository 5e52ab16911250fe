#include "number/overflow_predicates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "extnum/exponent_value.h"
#include "extnum/ext_number.h"
#include "runtime/arithmetic_helpers.h"

namespace orbenta {

namespace {

using Int128 = __int128;

struct TestType {
  bool isUnsigned;
  int bits;

  Int128 Max() const {
    return isUnsigned ? (Int128{1} << bits) - 1 : (Int128{1} << (bits - 1)) - 1;
  }
  // A value converted to the test type, two's complement wise.
  Int128 Convert(Int128 value) const {
    const Int128 modulus = Int128{1} << bits;
    Int128 wrapped = value % modulus;
    if (wrapped < 0) wrapped += modulus;
    if (!isUnsigned && wrapped > Max()) wrapped -= modulus;
    return wrapped;
  }
};

TestType TestTypeOf(XNumberIntType a, XNumberIntType b) {
  if (Is64BitIntType(a) || Is64BitIntType(b)) {
    return {a == kIntTypeUInt64 || b == kIntTypeUInt64, 64};
  }
  return {!IsSignedIntType(a) || !IsSignedIntType(b), 32};
}

// The pairs whose unsigned difference is never reported.
bool HasNoSubtractionTest(XNumberIntType a, XNumberIntType b) {
  if (b == kIntTypeInt) return a == kIntTypeUInt || a == kIntTypeULong || a == kIntTypeUInt64;
  return a == kIntTypeInt && b == kIntTypeUInt;
}

bool IntegerAdditionOverflows(const TestType& t, Int128 a, Int128 b) {
  Int128 x = 0;
  Int128 y = 0;
  // The signs are those of the operands' own types.
  if (a < 0 && b < 0) {
    x = -a;
    y = -b;
  } else if (a > 0 && b > 0) {
    x = t.Convert(a);
    y = t.Convert(b);
  }
  return x != 0 && y != 0 && x > t.Max() - y;
}

bool IntegerSubtractionOverflows(const TestType& t, Int128 a, Int128 b, bool testUnsigned) {
  const Int128 x = t.Convert(a);
  const Int128 y = t.Convert(b);
  const Int128 max = t.Max();
  // x = 0 counts too: 0 - INT_MIN leaves the range.
  if (x >= 0 && y < 0) return x > max + y;
  if (x < 0 && y > 0) return -x > max - y;
  // An unsigned difference below zero; 0u - 5u counts too.
  if (t.isUnsigned && testUnsigned) return x < y;
  return false;
}

bool IntegerMultiplicationOverflows(const TestType& t, Int128 a, Int128 b) {
  const Int128 x = t.Convert(a);
  const Int128 y = t.Convert(b);
  const Int128 max = t.Max();
  if (x > 0 && y > 0) return x > max / y;
  if (x > 0 && y < 0) return x > -max / y;
  if (x < 0 && y > 0) return x < -max / y;
  if (x < 0 && y < 0) return -x > max / -y;
  return false;
}

// m and k are the two operands in their order, one of them the integer.
bool MixedAdditionOverflows(double m, double k) {
  if (m < 0 && k < 0) {
    m = -m;
    k = -k;
  } else if (!(m > 0 && k > 0)) {
    return false;
  }
  return m != 0 && k != 0 && m > kDoubleOverflowLimit - k;
}

bool MixedSubtractionOverflows(double m, double k) {
  if (m > 0 && k < 0 && m > k + kDoubleOverflowLimit) return true;
  return m < 0 && k > 0 && -m > kDoubleOverflowLimit - k;
}

// The four sign cases of a product against the overflow limit.
bool ProductExceedsLimit(double m, double k) {
  if (m > 0 && k > 0) return m > kDoubleOverflowLimit / k;
  if (m > 0 && k < 0) return m > -kDoubleOverflowLimit / k;
  if (m < 0 && k > 0) return m < -kDoubleOverflowLimit / k;
  if (m < 0 && k < 0) return -m > kDoubleOverflowLimit / -k;
  return false;
}

bool DoubleByIntegerDivisionOverflows(double d, double n) {
  if (n == 0) return true;
  // A zero dividend with |n| > 1 counts as a quotient below the limit.
  return std::fabs(d) < 1 && std::fabs(n) > 1 && std::fabs(d) < kDoubleUnderflowLimit * std::fabs(n);
}

bool IntegerByDoubleDivisionOverflows(double n, double d) {
  if (d == 0) return true;
  if (n == 0 && std::fabs(d) > 1) return true;
  return std::fabs(n) > 1 && std::fabs(d) < 1 && std::fabs(n) > kDoubleOverflowLimit * std::fabs(d);
}

bool DoubleDivisionOverflows(double a, double b) {
  const bool zeroDivisor = b == 0;
  const double absA = std::fabs(a);
  const double absB = std::fabs(b);
  if (absA < 1 && absB > 1) return zeroDivisor || absA < kDoubleUnderflowLimit * absB;
  if (absA > 1 && absB < 1) return zeroDivisor || absA > kDoubleOverflowLimit * absB;
  const double q = a / b;
  if (a / q != b) return true;  // the quotient does not give the divisor back: inexact
  const double r = absB > absA ? a / b : b / a;
  if (r == 0 || std::fabs(r) < kQuotientRatioLimit) return true;
  // Reached only with a divisor of at least 1e-7 times the dividend, so the
  // remainder's subtraction loop stays short.
  if (FloatModulo(static_cast<float>(a), static_cast<float>(b)) < kQuotientRemainderLimit) return true;
  return zeroDivisor;
}

// log10 of the magnitude of an extreme number, its exponent included; nullopt
// for zero. An exponent beyond 64 bits gives an infinite logarithm.
std::optional<double> Log10Magnitude(const ExtNumber& number) {
  if (number.sign == 0) return std::nullopt;
  const int64_t base = DigitBase(number.DigitCapacity);
  const uint64_t leftCount = std::min<uint64_t>(number.LeftL(), number.Left().size());
  const uint64_t rightCount = std::min<uint64_t>(number.rightL, number.right.size());
  const uint64_t total = leftCount + rightCount;
  auto digitAt = [&](uint64_t i) {
    return i < leftCount ? number.Left()[i].value : number.right[i - leftCount].value;
  };
  uint64_t first = 0;
  while (first < total && digitAt(first) == 0) ++first;
  if (first == total) return std::nullopt;
  // Enough leading digits for a double's precision, whatever the base.
  constexpr int kLeadingDigits = 20;
  double lead = 0;
  double scale = 1;
  for (uint64_t i = first; i < total && i < first + kLeadingDigits; ++i) {
    lead += static_cast<double>(digitAt(i)) * scale;
    scale /= static_cast<double>(base);
  }
  // The place of the first significant digit: base^place.
  const double place = static_cast<double>(leftCount) - 1.0 - static_cast<double>(first);
  const ExponentValue exponent = ExponentValue::ExponentOf(number);
  const std::optional<int64_t> shift = exponent.ToInt64();
  if (!shift) {
    return exponent.Sign() > 0 ? std::numeric_limits<double>::infinity()
                               : -std::numeric_limits<double>::infinity();
  }
  return std::log10(lead) + (place + static_cast<double>(*shift)) * std::log10(static_cast<double>(base));
}

std::optional<double> Log10Magnitude(double value) {
  if (value == 0) return std::nullopt;
  return std::log10(std::fabs(value));
}

bool LogOutsideDoubleRange(double log10Magnitude) {
  static const double high = std::log10(kDoubleOverflowLimit);
  static const double low = std::log10(kDoubleUnderflowLimit);
  return log10Magnitude > high || log10Magnitude < low;
}

// The test of a double with an extreme number on orders of magnitude; `left`
// and `right` are the logarithms of the operands in their order.
bool MagnitudeTest(std::optional<double> left, std::optional<double> right, int32_t operation) {
  switch (operation) {
    case kArithmeticAdd:
    case kArithmeticSubtract: {
      if (!left && !right) return false;
      // A sum is at most twice the larger operand; cancellation is not judged.
      const double larger = std::max(left.value_or(-std::numeric_limits<double>::infinity()),
                                     right.value_or(-std::numeric_limits<double>::infinity()));
      static const double high = std::log10(kDoubleOverflowLimit / 2);
      static const double low = std::log10(kDoubleUnderflowLimit);
      return larger > high || larger < low;
    }
    case kArithmeticMultiply:
      if (!left || !right) return false;
      return LogOutsideDoubleRange(*left + *right);
    case kArithmeticDivide:
      if (!right) return true;  // zero divisor
      if (!left) return false;
      return LogOutsideDoubleRange(*left - *right);
    default:
      return false;
  }
}

}  // namespace

bool CheckOverflow(TypedInt a, TypedInt b, int32_t operation) {
  const TestType t = TestTypeOf(a.type, b.type);
  switch (operation) {
    case kArithmeticAdd:
      return IntegerAdditionOverflows(t, a.value, b.value);
    case kArithmeticSubtract:
      return IntegerSubtractionOverflows(t, a.value, b.value, !HasNoSubtractionTest(a.type, b.type));
    case kArithmeticMultiply:
      return IntegerMultiplicationOverflows(t, a.value, b.value);
    case kArithmeticDivide:
      return b.value == 0;
    default:
      return false;
  }
}

bool CheckOverflow(int32_t a, int32_t b, int32_t operation) {
  return CheckOverflow(TypedInt{kIntTypeInt, a}, TypedInt{kIntTypeInt, b}, operation);
}

bool CheckOverflow(TypedInt a, double b, int32_t operation) {
  const double m = static_cast<double>(a.value);
  switch (operation) {
    case kArithmeticAdd:
      return MixedAdditionOverflows(m, b);
    case kArithmeticSubtract:
      return MixedSubtractionOverflows(m, b);
    case kArithmeticMultiply:
      return std::fabs(b) >= 1 && a.value != 0 && ProductExceedsLimit(m, b);
    case kArithmeticDivide:
      return IntegerByDoubleDivisionOverflows(m, b);
    default:
      return false;
  }
}

bool CheckOverflow(double a, TypedInt b, int32_t operation) {
  const double k = static_cast<double>(b.value);
  switch (operation) {
    case kArithmeticAdd:
      return MixedAdditionOverflows(a, k);
    case kArithmeticSubtract:
      return MixedSubtractionOverflows(a, k);
    case kArithmeticMultiply:
      return std::fabs(a) >= 1 && b.value != 0 && ProductExceedsLimit(a, k);
    case kArithmeticDivide:
      return DoubleByIntegerDivisionOverflows(a, k);
    default:
      return false;
  }
}

bool CheckOverflow(double a, double b, int32_t operation) {
  switch (operation) {
    case kArithmeticAdd:
      return MixedAdditionOverflows(a, b);
    case kArithmeticSubtract:
      if (MixedSubtractionOverflows(a, b)) return true;
      // A difference lost although the operands differ.
      return a != b && a - b == 0 && a / b == 1;
    case kArithmeticMultiply: {
      const double absA = std::fabs(a);
      const double absB = std::fabs(b);
      if (absA >= 1 && absB >= 1) return ProductExceedsLimit(a, b);
      if (absA > 0 && absA < 1 && absB > 0 && absB < 1) return absA < kDoubleUnderflowLimit / absB;
      return false;
    }
    case kArithmeticDivide:
      return DoubleDivisionOverflows(a, b);
    default:
      return false;
  }
}

bool CheckOverflow(double a, const ExtNumber& b, int32_t operation) {
  if (std::isnan(a)) return false;  // a NaN leaves no range; it stays NaN
  return MagnitudeTest(Log10Magnitude(a), Log10Magnitude(b), operation);
}

bool CheckOverflow(const ExtNumber& a, double b, int32_t operation) {
  if (std::isnan(b)) return false;
  return MagnitudeTest(Log10Magnitude(a), Log10Magnitude(b), operation);
}

}  // namespace orbenta
