#pragma once

#include <atomic>
#include <cstdint>

namespace orbenta::platform {

// Sleeps while `word` holds `value`: returns once another thread has woken
// the word's sleepers, or at once when the word holds another value already.
// It may also return without either (the caller looks at the word again).
void SleepWhileWordIs(std::atomic<uint32_t>& word, uint32_t value) noexcept;

// Wakes one thread asleep in SleepWhileWordIs on the word, if any sleeps.
void WakeOneWordSleeper(std::atomic<uint32_t>& word) noexcept;

}  // namespace orbenta::platform
