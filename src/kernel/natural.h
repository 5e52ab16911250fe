#pragma once

// A natural number (0, 1, 2, ...) held by GMP: the one value type of the
// kernels. The kernels compute on magnitudes only; signs, points, exponents
// and cuts are the business of the operations above them.

#include <gmp.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace orbenta::kernel {

// GMP keeps an integer's size in an int of limbs and aborts the process past
// it; every kernel refuses a result that could reach it before GMP is asked.
inline constexpr uint64_t kMaxLimbs = (uint64_t{1} << 31) - 2;
inline constexpr uint64_t kMaxBits = kMaxLimbs * GMP_NUMB_BITS;

// Raised when a kernel is asked for a result beyond what GMP can hold. The
// operations refuse such results earlier, with their own messages.
class KernelSizeError : public std::length_error {
 public:
  KernelSizeError() : std::length_error("The result is too large for the number kernels") {}
};

// Raises KernelSizeError when a result of `bits` bits cannot be held.
void RequireBits(uint64_t bits);

class Natural {
 public:
  Natural() noexcept { mpz_init(value_); }
  explicit Natural(uint64_t value) { mpz_init_set_ui(value_, value); }
  Natural(const Natural& other) { mpz_init_set(value_, other.value_); }
  Natural(Natural&& other) noexcept {
    mpz_init(value_);
    mpz_swap(value_, other.value_);
  }
  Natural& operator=(const Natural& other) {
    if (this != &other) mpz_set(value_, other.value_);
    return *this;
  }
  Natural& operator=(Natural&& other) noexcept {
    mpz_swap(value_, other.value_);
    return *this;
  }
  ~Natural() {
    if (Freeable()) mpz_clear(value_);
  }

  mpz_ptr get() noexcept { return value_; }
  mpz_srcptr get() const noexcept { return value_; }

  bool IsZero() const noexcept { return mpz_sgn(value_) == 0; }
  // Limbs in use; 0 for zero.
  uint64_t Limbs() const noexcept { return mpz_size(value_); }
  // Bits up to the highest set one; 0 for zero.
  uint64_t BitLength() const noexcept { return IsZero() ? 0 : mpz_sizeinbase(value_, 2); }
  // The value when it fits 64 bits.
  bool FitsUInt64() const noexcept { return mpz_sizeinbase(value_, 2) <= 64; }
  uint64_t ToUInt64() const noexcept { return mpz_get_ui(value_); }

  friend void swap(Natural& a, Natural& b) noexcept { mpz_swap(a.value_, b.value_); }

 private:
  // A GMP call that fails to allocate its result may leave the result with a
  // size set and no block; such a value has nothing to free. Results are
  // always fresh values, so this is the one broken state they can be left in.
  bool Freeable() const noexcept { return value_->_mp_d != UnallocatedLimbs(); }
  static const mp_limb_t* UnallocatedLimbs() noexcept;

  mpz_t value_;
};

// -1, 0 or 1 as a is below, equal to or above b.
inline int Compare(const Natural& a, const Natural& b) noexcept {
  const int order = mpz_cmp(a.get(), b.get());
  return (order > 0) - (order < 0);
}

inline bool operator==(const Natural& a, const Natural& b) noexcept { return Compare(a, b) == 0; }

}  // namespace orbenta::kernel
