#include "platform/stack_room.h"

#include <pthread.h>

#include <cstdint>

namespace orbenta::platform::stack_room_detail {

uintptr_t FindLowEnd() {
  // Stacks grow down; the main thread's bound comes from its stack limit.
  uintptr_t low = kUnknownLowEnd;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* bottom = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &bottom, &size) == 0 && reinterpret_cast<uintptr_t>(bottom) > kUnknownLowEnd) {
      low = reinterpret_cast<uintptr_t>(bottom);
    }
    pthread_attr_destroy(&attributes);
  }
  lowEnd = low;
  return low;
}

}  // namespace orbenta::platform::stack_room_detail
