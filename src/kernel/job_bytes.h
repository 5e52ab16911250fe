#pragma once

// The bytes of a job of the kernel process and of its answer: plain values,
// naturals (their limbs) and byte runs, written one after the other and read
// back in the same order. Both sides are the same build on the same machine;
// what is read is still checked, and a block cut short throws
// std::invalid_argument.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "kernel/natural.h"

namespace orbenta::kernel {

class JobWriter {
 public:
  template <typename T>
  void Put(T value) {
    PutBytes(&value, sizeof(T));
  }
  void PutBytes(const void* data, std::size_t count) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + count);
    if (count != 0) std::memcpy(bytes_.data() + at, data, count);
  }
  // Room for `count` bytes, written by the caller.
  std::byte* Extend(std::size_t count) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + count);
    return bytes_.data() + at;
  }
  void PutNatural(const Natural& n) {
    const uint64_t limbs = n.Limbs();
    Put(limbs);
    PutBytes(mpz_limbs_read(n.get()), limbs * sizeof(mp_limb_t));
  }
  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

class JobReader {
 public:
  explicit JobReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  template <typename T>
  T Get() {
    T value;
    std::memcpy(&value, Take(sizeof(T)), sizeof(T));
    return value;
  }
  const std::byte* Take(uint64_t count) {
    if (count > bytes_.size() - at_) throw std::invalid_argument("A kernel job block is cut short");
    const std::byte* data = bytes_.data() + at_;
    at_ += count;
    return data;
  }
  uint64_t Left() const noexcept { return bytes_.size() - at_; }
  // A count of items of `itemBytes` bytes each that the rest of the block can hold.
  uint64_t GetCount(uint64_t itemBytes) {
    const uint64_t count = Get<uint64_t>();
    if (itemBytes != 0 && count > Left() / itemBytes) throw std::invalid_argument("A kernel job block is cut short");
    return count;
  }
  Natural GetNatural() {
    const uint64_t limbs = GetCount(sizeof(mp_limb_t));
    if (limbs > kMaxLimbs) throw std::invalid_argument("A kernel job block is cut short");
    const std::byte* data = Take(limbs * sizeof(mp_limb_t));
    Natural n;
    if (limbs == 0) return n;
    mp_limb_t* out = mpz_limbs_write(n.get(), static_cast<mp_size_t>(limbs));
    std::memcpy(out, data, limbs * sizeof(mp_limb_t));
    mpz_limbs_finish(n.get(), static_cast<mp_size_t>(limbs));
    return n;
  }

 private:
  std::span<const std::byte> bytes_;
  uint64_t at_ = 0;
};

}  // namespace orbenta::kernel
