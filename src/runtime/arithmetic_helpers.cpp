#include "runtime/arithmetic_helpers.h"

#include <cmath>
#include <limits>

#include "runtime/orbcoverflow_error.h"

namespace orbenta {
namespace {

[[noreturn]] void RaiseMultiplicationOverflow(uint64_t a, uint64_t b) {
  // The exception carries its operands as 32-bit values: their low 32 bits.
  throw orbcoverflow_error(kIntegerOverflowText, orbcoverflow_error::kMultiplication,
                           static_cast<int32_t>(static_cast<uint32_t>(a)),
                           static_cast<int32_t>(static_cast<uint32_t>(b)));
}

// The largest power of base (base >= 2) that fits into 64 bits: the result at
// which repeated multiplication would stop.
uint64_t LargestFittingPower(uint64_t base) {
  uint64_t power = 1;
  uint64_t next = 0;
  while (!__builtin_mul_overflow(power, base, &next)) {
    power = next;
  }
  return power;
}

}  // namespace

bool AdvanceIndexTuple(int32_t* indexes, const int32_t* extents, int32_t count) {
  if (extents == nullptr || indexes == nullptr || count <= 0) {
    return false;
  }
  for (int32_t p = 0; p < count; ++p) {
    if (extents[p] <= 0) {
      return false;  // an empty dimension has no elements to step through
    }
  }
  const int32_t last = count - 1;
  indexes[last] += 1;
  if (indexes[last] < extents[last]) {
    return true;
  }
  for (int32_t p = last; p >= 0; --p) {
    if (indexes[p] < extents[p]) {
      return true;
    }
    const int32_t carry = indexes[p] / extents[p];
    indexes[p] %= extents[p];
    if (p > 0) {
      indexes[p - 1] += carry;
    }
  }
  return false;
}

bool RetreatIndexTuple(int32_t* indexes, const int32_t* extents, int32_t count) {
  if (extents == nullptr || indexes == nullptr || count <= 0) {
    return false;
  }
  const int32_t last = count - 1;
  indexes[last] -= 1;
  for (int32_t p = last; p >= 0; --p) {
    if (indexes[p] >= 0) {
      return true;
    }
    if (extents[p] <= 0) {
      return false;
    }
    indexes[p] += extents[p];
    if (p > 0) {
      indexes[p - 1] -= 1;
    }
  }
  return false;
}

int64_t IndexTupleToLinear(const int32_t* indexes, const int32_t* extents, int32_t count) {
  if (extents == nullptr || indexes == nullptr) {
    return 0;
  }
  int64_t position = 0;
  int64_t stride = 1;
  for (int32_t p = count - 1; p >= 0; --p) {
    if (indexes[p] >= 0 && indexes[p] < extents[p]) {
      position += static_cast<int64_t>(indexes[p]) * stride;
    }
    stride *= extents[p] > 0 ? extents[p] : 1;
  }
  return position;
}

uint64_t IntPowerChecked(uint64_t base, int64_t exponent) {
  uint64_t result = 1;
  uint64_t square = base;
  while (exponent > 0) {
    if ((exponent & 1) != 0 && __builtin_mul_overflow(result, square, &result)) {
      RaiseMultiplicationOverflow(base, LargestFittingPower(base));
    }
    exponent >>= 1;
    // The square is needed only while exponent bits remain; its overflow then
    // means the result overflows too (base >= 2 here).
    if (exponent > 0 && __builtin_mul_overflow(square, square, &square)) {
      RaiseMultiplicationOverflow(base, LargestFittingPower(base));
    }
  }
  return result;
}

int64_t FallingPowerTerm(uint64_t a, int64_t m, int64_t n) {
  int64_t product = 1;
  for (int64_t i = 0; i <= n; ++i) {
    if (i > m) {
      break;  // past the factor 0
    }
    const int64_t factor = m - i;
    if (__builtin_mul_overflow(product, factor, &product)) {
      RaiseMultiplicationOverflow(static_cast<uint64_t>(factor), static_cast<uint64_t>(product));
    }
  }
  const uint64_t power = IntPowerChecked(a, n < m ? m - n : 0);
  if (power > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    RaiseMultiplicationOverflow(static_cast<uint64_t>(product), power);
  }
  int64_t term = 0;
  if (__builtin_mul_overflow(product, static_cast<int64_t>(power), &term)) {
    RaiseMultiplicationOverflow(static_cast<uint64_t>(product), power);
  }
  return term;
}

int32_t CountFittingTerms(int32_t a, int32_t b) {
  int32_t i = 0;
  int64_t c = a;
  int64_t d = 1;
  if (!(d < c && c > 0)) {
    return i + (d == c ? 1 : 0);
  }
  // The number of falling factors depends on a alone.
  const int64_t n =
      static_cast<int64_t>(std::trunc(std::trunc(std::log(static_cast<double>(a))) / std::log(10.0))) + 1;
  while (d < c && c > 0) {
    ++i;
    c -= d;
    int64_t term = 0;
    try {
      term = FallingPowerTerm(static_cast<uint64_t>(i), b, n);
    } catch (const orbcoverflow_error&) {
      return i;  // the terms no longer fit: the count ends here
    }
    if (__builtin_add_overflow(d, term, &d) || d < 0) {
      return i;
    }
    if (term == 0 && d < c) {
      // The falling product is 0 and does not depend on i: every later term
      // is 0, so the rest of the loop only takes d from c. Count those steps at once.
      const int64_t steps = (c - d + d - 1) / d;
      c -= steps * d;
      i += static_cast<int32_t>(steps);
    }
  }
  return i + (d == c ? 1 : 0);
}

float FloatModulo(float a, float b) {
  float rest = std::fabs(a);
  const float step = std::fabs(b);
  if (step == 0.0f || std::isnan(step) || std::isnan(rest)) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  while (rest > step) {
    const float next = rest - step;
    if (!(next < rest)) {
      // Subtracting no longer changes the value (|a| far beyond |b|): finish exactly.
      const float remainder = std::fmod(rest, step);
      return remainder == 0.0f ? step : remainder;
    }
    rest = next;
  }
  return rest;
}

int32_t IntSign(int32_t a) { return (a > 0) - (a < 0); }

}  // namespace orbenta
