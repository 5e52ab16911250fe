#pragma once

#include <cstdint>

namespace orbenta {

// The values debugging heaps fill freed and uninitialised memory with; a pointer
// holding one of them was never set or is used after release.
inline constexpr uint64_t kFillPatterns[] = {
    0xFEEEEEEEFEEEEEEEull, 0xCDCDCDCDCDCDCDCDull, 0xCCCCCCCCCCCCCCCCull,
    0xFDFDFDFDFDFDFDFDull, 0xABABABABABABABABull, 0xEDEDEDEDEDEDEDEDull,
    0xBFBFBFBFBFBFBFBFull, 0xDDDDDDDDDDDDDDDDull, 0xFEEEFEEEFEEEFEEEull,
};

// Values 1..64 are small integers or offsets mistaken for pointers.
inline constexpr uint64_t kLargestSmallValue = 64;

// Addresses a process can never read: the first page, which is never mapped, and
// the kernel's upper half of the address space.
inline constexpr uint64_t kFirstReadableAddress = 4096;
inline constexpr uint64_t kKernelHalfStart = 0x8000000000000000ull;

namespace memory_detail {
constexpr bool AllFillPatternsInTheKernelHalf() {
  for (const uint64_t pattern : kFillPatterns) {
    if (pattern < kKernelHalfStart) return false;
  }
  return true;
}
}  // namespace memory_detail
static_assert(memory_detail::AllFillPatternsInTheKernelHalf() && kLargestSmallValue < kFirstReadableAddress,
              "the range test below must also reject every fill pattern and small value");

// The guard applied before a pointer is used: false for null, a fill pattern, a
// value from 1 to 64 (the whole 64-bit value: 0x1'00000005 is not small), or an
// address no process can read; true otherwise. Memory is never touched. All the
// rejected values lie outside the readable range, so one range test answers
// (it runs on every allocation and release).
inline bool IsValidPointer(const volatile void* pointer) noexcept {
  const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
  return value - kFirstReadableAddress < kKernelHalfStart - kFirstReadableAddress;
}

}  // namespace orbenta
