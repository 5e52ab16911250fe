#include "script/values/frame_owner.h"

#include <thread>

#include "platform/process_barrier.h"

namespace orbenta {

OwnFrames::OwnFrames() noexcept {
  using namespace frame_owner_detail;
  if (owner || !platform::ProcessBarrierReady()) return;
  bool free = false;
  if (!ownerActive.compare_exchange_strong(free, true, std::memory_order_seq_cst)) return;
  owner = true;
  claimed_ = true;
}

OwnFrames::~OwnFrames() {
  using namespace frame_owner_detail;
  if (!claimed_) return;
  owner = false;
  ownerActive.store(false, std::memory_order_seq_cst);
}

void FrameLook::Begin() noexcept {
  using namespace frame_owner_detail;
  lookers.fetch_add(1, std::memory_order_seq_cst);
  // No owner: it counts this look before its first step.
  if (!ownerActive.load(std::memory_order_seq_cst)) return;
  // Every thread passes a barrier: a window the owner opened is seen open
  // below, and every later one sees this look and stays shut.
  if (!platform::ProcessBarrier()) {
    // Asked for at the claim, so it does not fail; a fence here alone would
    // not order the owner's side.
    __builtin_trap();
  }
  for (uint32_t spins = 0; ownerInStep.load(std::memory_order_acquire) != 0; ++spins) {
    if (spins > 64) std::this_thread::yield();
  }
}

}  // namespace orbenta
