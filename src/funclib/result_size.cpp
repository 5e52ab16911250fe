/*
 * Turns a predicted result size into a refusal: a count that cannot be held ends in
 * CalculationRefused, its size worded for reading. Bit counts become digits of the base first,
 * then take the same digit check.
 */
#include "funclib/result_size.h"

#include <cmath>

#include "extnum/ext_number.h"
#include "funclib/calculation_refused.h"
#include "funclib/kernel_work.h"
#include "kernel/natural.h"

namespace orbenta::funclib_detail {

namespace {

// Counts from here on no longer fit the 64 bits a digit count is kept in.
constexpr double kBeyondCounts = 1.8e19;

[[noreturn]] void Refuse(std::string_view what, double digits, bool atLeast) {
  throw CalculationRefused(std::string(what) + " would have " + (atLeast ? "more than " : "about ") +
                           ApproximateCount(digits) + " digits, more than the memory can hold");
}

}  // namespace

std::string ApproximateCount(double count) {
  // Negated so that NaN also enters here and reads "infinitely many".
  if (!(count < 1'000'000)) {
    if (!std::isfinite(count)) return "infinitely many";
    const int exponent = static_cast<int>(std::floor(std::log10(count)));
    const double mantissa = count / std::pow(10.0, exponent);
    // Cuts, never rounds: 19 870 000 000 gives mantissa 1.987, tenths 19, text "1.9e10".
    const int tenths = static_cast<int>(mantissa * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "e" + std::to_string(exponent);
  }
  return std::to_string(static_cast<uint64_t>(std::max(count, 0.0)));
}

void RefuseDigitsBeyondMemory(std::string_view what, double digits, bool atLeast) {
  if (!std::isfinite(digits)) Refuse(what, kBeyondCounts, true);
  // The bound is tested first, since casting a double of 2^64 or more to uint64_t is undefined.
  if (digits < kBeyondCounts && DigitsFitInMemory(static_cast<uint64_t>(std::max(digits, 0.0)))) return;
  Refuse(what, digits, atLeast);
}

void RefuseBitsBeyondMemory(std::string_view what, double bits, int32_t baseCode, bool atLeast) {
  // In base 10, 1000 bits give ceil(301.03) = 302 digits.
  const double digits = std::ceil(bits / std::log2(static_cast<double>(DigitBase(baseCode))));
  // The kernels' own limit refuses even digits that memory could hold.
  if (bits > static_cast<double>(kernel::kMaxBits)) Refuse(what, digits, atLeast);
  RefuseDigitsBeyondMemory(what, digits, atLeast);
}

}  // namespace orbenta::funclib_detail
