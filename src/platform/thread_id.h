#pragma once

#include <cstdint>

namespace orbenta::platform {

// The kernel's id of the calling thread. Thread ids are 32-bit and never 0,
// so 0 can mean "the calling thread" wherever an id is passed.
uint32_t CurrentThreadId();

}  // namespace orbenta::platform
