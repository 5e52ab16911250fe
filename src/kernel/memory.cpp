#include "kernel/memory.h"

#include "kernel/natural.h"

#include <gmp.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace orbenta::kernel {

namespace {

[[noreturn]] void ThrowBadAlloc(std::size_t) { throw std::bad_alloc(); }

// Read by every thread that computes; written at start-up (and by tests).
std::atomic<OutOfMemoryHandler> outOfMemory{&ThrowBadAlloc};
std::atomic<std::size_t> refusalAbove{0};

bool Refused(std::size_t bytes) {
  const std::size_t limit = refusalAbove.load(std::memory_order_relaxed);
  return limit != 0 && bytes > limit;
}

[[noreturn]] void Fail(std::size_t bytes) {
  outOfMemory.load(std::memory_order_relaxed)(bytes);
  // A handler that returns breaks its contract; GMP cannot go on without the block.
  std::abort();
}

void* Allocate(std::size_t bytes) {
  void* block = Refused(bytes) ? nullptr : std::malloc(bytes);
  if (block == nullptr) Fail(bytes);
  return block;
}

void* Reallocate(void* block, std::size_t /*oldBytes*/, std::size_t newBytes) {
  void* grown = Refused(newBytes) ? nullptr : std::realloc(block, newBytes);
  // On failure the old block stays valid and owned by its integer, which the
  // unwinding releases.
  if (grown == nullptr) Fail(newBytes);
  return grown;
}

void Release(void* block, std::size_t /*bytes*/) { std::free(block); }

// Every kernel goes through RequireBits, so this file is linked wherever a
// kernel is, and no GMP call of the process runs on GMP's aborting functions.
[[maybe_unused]] const bool installedAtStart = (mp_set_memory_functions(&Allocate, &Reallocate, &Release), true);

}  // namespace

void RequireBits(uint64_t bits) {
  if (bits > kMaxBits) throw KernelSizeError();
}

const mp_limb_t* Natural::UnallocatedLimbs() noexcept {
  // The limbs a fresh integer points at before it holds a block (GMP 6.2 and
  // later allocate nothing on initialisation).
  static const mp_limb_t* const unallocated = [] {
    mpz_t probe;
    mpz_init(probe);
    const mp_limb_t* limbs = probe->_mp_alloc == 0 ? probe->_mp_d : nullptr;
    if (probe->_mp_alloc != 0) mpz_clear(probe);
    return limbs;
  }();
  return unallocated;
}

void InstallMemoryFunctions(OutOfMemoryHandler handler) {
  outOfMemory.store(handler != nullptr ? handler : &ThrowBadAlloc, std::memory_order_relaxed);
  mp_set_memory_functions(&Allocate, &Reallocate, &Release);
}

void SetAllocationRefusalAbove(std::size_t bytes) { refusalAbove.store(bytes, std::memory_order_relaxed); }

}  // namespace orbenta::kernel
