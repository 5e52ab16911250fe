#pragma once

namespace orbenta::platform {

// Asks the system for the process-wide memory barrier once: true when every
// later ProcessBarrier succeeds. The first call is cheap while the process has
// one thread and waits tens of milliseconds once others run: a program asks
// at the start of main.
bool ProcessBarrierReady() noexcept;

// Makes every running thread of the process pass a full memory barrier
// before it returns, so a thread that orders its own side with a compiler
// barrier alone pairs with the caller as with a fence. Only after
// ProcessBarrierReady answered true; false when the system refused it.
bool ProcessBarrier() noexcept;

}  // namespace orbenta::platform
