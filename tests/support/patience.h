#pragma once

#include <chrono>

namespace orbenta::test {

// How many times longer the same work takes in this build: the sanitizers slow every step, the
// thread sanitizer most. A wait for work that must end soon takes this much more patience here,
// so a sanitized build on a busy machine does not fail what the release build passes with room;
// what the wait checks stays the same.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 5;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 3;
#else
inline constexpr int kSlowdown = 1;
#endif

// `patience` in this build.
template <typename Rep, typename Period>
constexpr std::chrono::duration<Rep, Period> Patience(std::chrono::duration<Rep, Period> patience) {
  return patience * kSlowdown;
}

}  // namespace orbenta::test
