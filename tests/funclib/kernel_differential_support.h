#pragma once

// Random operands for comparing the library's digit loops with the number
// kernels, and the exact value of a number as the kernels see it: a sign, a
// natural made of its digits and the power of the base it stands at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>

#include "extnum/ext_number.h"
#include "kernel/digit_conversion.h"
#include "kernel/multiplication.h"
#include "kernel/natural.h"

namespace orbenta::test {

// The digit capacities the comparisons run in.
inline constexpr int32_t kBaseCodes[] = {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536};

// sign × digits × base^scale, with the digits' trailing zeros moved into the
// scale, so equal values have equal records. Zero has sign 0, no digits and
// scale 0.
struct ExactValue {
  int32_t sign = 0;
  kernel::Natural digits;
  int64_t scale = 0;

  bool operator==(const ExactValue& other) const {
    return sign == other.sign && digits == other.digits && scale == other.scale;
  }
};

inline ExactValue Normalized(int32_t sign, kernel::Natural digits, int64_t scale, uint64_t base) {
  ExactValue value;
  if (digits.IsZero()) return value;
  const kernel::Natural unit(base);
  kernel::Natural quotient;
  kernel::Natural remainder;
  while (true) {
    mpz_tdiv_qr(quotient.get(), remainder.get(), digits.get(), unit.get());
    if (!remainder.IsZero()) break;
    swap(digits, quotient);
    ++scale;
  }
  value.sign = sign < 0 ? -1 : 1;
  value.digits = std::move(digits);
  value.scale = scale;
  return value;
}

// The value of a number without an exact fraction; an int exponent counts.
inline ExactValue ValueOf(const ExtNumber& number) {
  const uint64_t base = static_cast<uint64_t>(DigitBase(number.DigitCapacity));
  auto digits = kernel::NaturalFromDigits(std::span<const ExtDigit>(number.Left().data(), number.LeftL()),
                                          std::span<const ExtDigit>(number.right.data(), number.rightL), base);
  int64_t scale = -static_cast<int64_t>(number.rightL);
  if (number.mantissaType == __mantissaNormal) scale += number.mantissa;
  return Normalized(number.sign, std::move(digits), scale, base);
}

inline std::string Describe(const ExactValue& value, uint64_t base) {
  std::vector<int64_t> digits;
  kernel::AppendDigits(value.digits, base, digits);
  std::string text = value.sign < 0 ? "-" : (value.sign == 0 ? "~" : "");
  for (int64_t d : digits) text += base <= 16 ? std::string(1, "0123456789ABCDEF"[d]) : "[" + std::to_string(d) + "]";
  return text + " x base^" + std::to_string(value.scale);
}

// Shapes of random operands.
struct OperandShape {
  uint64_t maxDigits = 100;  // digit counts are spread evenly on a log scale from 1
  bool fractions = true;     // fraction digits
  bool negative = true;      // signs
  bool exponent = false;     // an int exponent now and then
  bool zero = true;          // zeros now and then
};

class RandomOperands {
 public:
  RandomOperands(uint64_t seed, int32_t baseCode)
      : seed_(seed), random_(seed), baseCode_(baseCode), trace_(__FILE__, __LINE__, "random seed " + std::to_string(seed)) {}

  uint64_t Below(uint64_t limit) { return std::uniform_int_distribution<uint64_t>(0, limit - 1)(random_); }

  // A digit count from 1 to `most`, even on a log scale.
  uint64_t Count(uint64_t most) {
    const double top = std::log(static_cast<double>(most) + 1.0);
    const double drawn = std::exp(std::uniform_real_distribution<double>(0.0, top)(random_));
    return std::clamp<uint64_t>(static_cast<uint64_t>(drawn), 1, most);
  }

  std::unique_ptr<ExtNumber> Next(const OperandShape& shape) {
    const int64_t base = DigitBase(baseCode_);
    auto number = std::make_unique<ExtNumber>();
    number->DigitCapacity = baseCode_;
    const uint64_t kind = Below(12);
    if (shape.zero && kind == 0) {
      number->sign = 0;
      return number;
    }
    const uint64_t count = Count(shape.maxDigits);
    const uint64_t fraction = shape.fractions && Below(2) == 0 ? Below(count + 1) : 0;
    std::uniform_int_distribution<int64_t> digit(0, base - 1);
    DigitArray digits(count);
    for (ExtDigit& d : digits) {
      if (kind == 1) {
        d = base - 1;  // all nines
      } else if (kind == 2) {
        d = 0;
      } else {
        d = digit(random_);
      }
    }
    if (kind == 2) digits[Below(count)] = 1 + static_cast<int64_t>(Below(static_cast<uint64_t>(base - 1)));
    number->MutableLeft().assign(digits.begin(), digits.end() - static_cast<std::ptrdiff_t>(fraction));
    number->right.assign(digits.end() - static_cast<std::ptrdiff_t>(fraction), digits.end());
    number->SetLeftL(number->Left().size());
    number->rightL = number->right.size();
    number->sign = shape.negative && Below(2) == 0 ? -1 : 1;
    if (std::all_of(digits.begin(), digits.end(), [](const ExtDigit& d) { return d.value == 0; })) number->sign = 0;
    if (shape.exponent && Below(4) == 0) {
      number->mantissaType = __mantissaNormal;
      number->mantissa = static_cast<int32_t>(Below(41)) - 20;
    }
    return number;
  }

  uint64_t seed() const { return seed_; }

 private:
  uint64_t seed_;
  std::mt19937_64 random_;
  int32_t baseCode_;
  ::testing::ScopedTrace trace_;
};

}  // namespace orbenta::test
