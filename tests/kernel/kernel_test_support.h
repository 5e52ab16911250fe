#pragma once

// Naturals to and from the reference's digit vectors, through the kernels'
// own conversions; and the seed every random test prints when it fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "kernel/digit_conversion.h"
#include "kernel/natural.h"
#include "kernel/reference_naturals.h"

namespace orbenta::kernel::test {

inline Natural FromDigits(const reference::Digits& digits, uint64_t base) {
  return NaturalFromDigits(std::span<const int64_t>(digits), base);
}

inline reference::Digits ToDigits(const Natural& n, uint64_t base) {
  reference::Digits digits;
  AppendDigits(n, base, digits);
  return digits;
}

inline Natural FromDecimal(const std::string& text) { return FromDigits(reference::DecimalDigits(text), 10); }

inline std::string ToDecimal(const Natural& n) { return reference::DecimalText(ToDigits(n, 10)); }

// A fixed seed, printed with every failure of the scope it lives in.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : seed_(seed), random_(seed), trace_(__FILE__, __LINE__, Text(seed)) {}
  std::mt19937_64& operator*() { return random_; }
  uint64_t Below(uint64_t limit) { return std::uniform_int_distribution<uint64_t>(0, limit - 1)(random_); }

 private:
  static std::string Text(uint64_t seed) { return "random seed " + std::to_string(seed); }
  uint64_t seed_;
  std::mt19937_64 random_;
  ::testing::ScopedTrace trace_;
};

}  // namespace orbenta::kernel::test
