/*
 * Holds one process-wide pointer to the digit loops, exchanged and read atomically without a lock.
 */
#include "funclib/digit_loops.h"

#include <atomic>
#include <string>

#include "funclib/calculation_refused.h"

namespace orbenta {

namespace {

// Not owned: the installed object must outlive every reference handed out.
std::atomic<const DigitLoops*> installedLoops{nullptr};

}  // namespace

const DigitLoops* InstallDigitLoops(const DigitLoops* loops) noexcept {
  // Release makes the object's construction visible to the acquire load below.
  return installedLoops.exchange(loops, std::memory_order_acq_rel);
}

const DigitLoops& InstalledDigitLoops(const char* operation) {
  const DigitLoops* loops = installedLoops.load(std::memory_order_acquire);
  if (loops == nullptr) {
    throw CalculationRefused(std::string(operation) + " needs the digit loops, which this program does not have");
  }
  return *loops;
}

}  // namespace orbenta
