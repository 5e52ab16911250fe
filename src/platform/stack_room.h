#pragma once

#include <cstddef>

namespace orbenta::platform {

// The bytes of stack the calling thread has left below the caller's frame;
// SIZE_MAX when the system does not tell the thread's stack bounds.
size_t StackRoomBytes();

}  // namespace orbenta::platform
