#include "platform/stack_room.h"

#include <pthread.h>

#include <cstdint>

namespace orbenta::platform {

namespace {

// The lowest address of the calling thread's stack (stacks grow down); 0 when
// unknown. The main thread's bound comes from its stack limit.
uintptr_t StackLowEnd() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  const int status = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  return status == 0 ? reinterpret_cast<uintptr_t>(low) : 0;
}

}  // namespace

size_t StackRoomBytes() {
  thread_local const uintptr_t low = StackLowEnd();
  if (low == 0) return SIZE_MAX;
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here > low ? here - low : 0;
}

}  // namespace orbenta::platform
