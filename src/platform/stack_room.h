#pragma once

#include <cstddef>
#include <cstdint>

namespace orbenta::platform {

namespace stack_room_detail {

// The lowest address of the calling thread's stack, found at the thread's
// first question; kUnknownLowEnd when the system does not tell it. Kept per
// thread so that the question costs a load and a subtraction: the evaluator
// asks it for every list.
inline constexpr uintptr_t kNotAskedYet = 0;
inline constexpr uintptr_t kUnknownLowEnd = 1;
inline thread_local uintptr_t lowEnd = kNotAskedYet;

// Asks the system once and keeps the answer in lowEnd.
uintptr_t FindLowEnd();

}  // namespace stack_room_detail

// The bytes of stack the calling thread has left below the caller's frame;
// SIZE_MAX when the system does not tell the thread's stack bounds.
inline size_t StackRoomBytes() {
  uintptr_t low = stack_room_detail::lowEnd;
  if (low == stack_room_detail::kNotAskedYet) [[unlikely]] low = stack_room_detail::FindLowEnd();
  if (low == stack_room_detail::kUnknownLowEnd) return SIZE_MAX;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here > low ? here - low : 0;
}

}  // namespace orbenta::platform
