// GMP's allocation failures end one calculation with an exception, never the
// process.

#include <gtest/gtest.h>

#include <new>

#include "kernel/kernel_test_support.h"
#include "kernel/memory.h"
#include "kernel/multiplication.h"

namespace orbenta::kernel {
namespace {

struct Refused : std::bad_alloc {
  explicit Refused(std::size_t bytes) : bytes(bytes) {}
  std::size_t bytes;
};

[[noreturn]] void ThrowRefused(std::size_t bytes) { throw Refused(bytes); }

// Requests above `bytes` fail while the scope lasts; the handler is restored.
class RefusalScope {
 public:
  RefusalScope(std::size_t bytes, OutOfMemoryHandler handler) {
    InstallMemoryFunctions(handler);
    SetAllocationRefusalAbove(bytes);
  }
  ~RefusalScope() {
    SetAllocationRefusalAbove(0);
    InstallMemoryFunctions();
  }
};

Natural LongNumber(uint64_t bits) {
  Natural n;
  mpz_setbit(n.get(), bits - 1);
  mpz_sub_ui(n.get(), n.get(), 12345);
  return n;
}

TEST(KernelMemory, AFailedAllocationThrowsTheDefaultBadAlloc) {
  const Natural a = LongNumber(8'000'000);
  const Natural b = LongNumber(8'000'000);
  {
    RefusalScope scope(1 << 20, nullptr);
    EXPECT_THROW(Multiply(a, b), std::bad_alloc);
  }
  // Nothing was damaged: the same product works once memory is there.
  EXPECT_EQ(Multiply(a, b).BitLength(), 15'999'998u);
}

TEST(KernelMemory, TheInstalledHandlerDecidesWhatIsThrown) {
  const Natural a = LongNumber(8'000'000);
  RefusalScope scope(1 << 20, &ThrowRefused);
  try {
    Square(a);
    FAIL() << "the square was not refused";
  } catch (const Refused& refused) {
    EXPECT_GE(refused.bytes, std::size_t{2'000'000});
  }
  // Small numbers still compute under the limit.
  EXPECT_EQ(test::ToDecimal(Multiply(Natural(12), Natural(12))), "144");
}

}  // namespace
}  // namespace orbenta::kernel
