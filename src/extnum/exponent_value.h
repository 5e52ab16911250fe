#pragma once

// Exact signed integers for exponent bookkeeping. An exponent is an int
// (`mantissa`) or a whole extreme number (`mantissaExt`) in any base; moving a
// point, comparing orders of magnitude and aligning two operands need exact
// sums and comparisons of such exponents, whatever their size or base, without
// going through the long arithmetic (which may be stopped half way).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orbenta {

class ExtNumber;

class ExponentValue {
 public:
  ExponentValue() = default;
  explicit ExponentValue(int64_t value);

  // The integer value of a number: its integer digits with its sign; the
  // fraction digits and the number's own exponent are ignored. Null is 0.
  static ExponentValue FromNumber(const ExtNumber* number);
  // The exponent of a number: `mantissa` for kind 2, the value of `mantissaExt`
  // for kind 3, 0 for any other kind.
  static ExponentValue ExponentOf(const ExtNumber& number);

  bool IsZero() const noexcept { return magnitude_.empty(); }
  int Sign() const noexcept { return IsZero() ? 0 : (negative_ ? -1 : 1); }
  // -1, 0 or 1.
  int Compare(const ExponentValue& other) const noexcept;
  bool operator==(const ExponentValue& other) const noexcept { return Compare(other) == 0; }

  ExponentValue operator-() const;
  ExponentValue operator+(const ExponentValue& other) const;
  ExponentValue operator-(const ExponentValue& other) const;
  ExponentValue Abs() const;

  std::optional<int64_t> ToInt64() const noexcept;
  std::optional<int32_t> ToInt32() const noexcept;
  // The value as a new integer record in the given base code (0..3).
  std::unique_ptr<ExtNumber> ToNumber(int32_t baseCode) const;

 private:
  static int CompareMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
  void Trim();

  bool negative_ = false;
  std::vector<uint32_t> magnitude_;  // base 2^32, least significant limb first, no zero top limb
};

}  // namespace orbenta
