#pragma once

// A kernel call that its caller no longer waits for. The caller sets the flag
// when it stops waiting; a long kernel function looks at it between its steps
// (never inside one GMP or MPFR call) and gives up by throwing, so an
// abandoned call soon frees its thread and memory.

#include <atomic>
#include <exception>

namespace orbenta::kernel {

class AbandonFlag {
 public:
  void Set() noexcept { set_.store(true, std::memory_order_relaxed); }
  bool IsSet() const noexcept { return set_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> set_{false};
};

class KernelCallAbandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "The kernel call was abandoned"; }
};

inline void GiveUpIfAbandoned(const AbandonFlag* abandon) {
  if (abandon != nullptr && abandon->IsSet()) throw KernelCallAbandoned();
}

}  // namespace orbenta::kernel
