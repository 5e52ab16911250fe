#pragma once

#include <functional>

#include "settings/setting.h"

namespace orbenta::test {

// One option of the settings record for a scope.
template <typename T>
class ScopedOption {
 public:
  // Any setting of T: a plain one or one derived when first read.
  template <typename S>
  ScopedOption(S& setting, T value)
      : restore_([&setting, previous = static_cast<T>(setting.get())] { setting = previous; }) {
    setting = value;
  }
  ~ScopedOption() { restore_(); }
  ScopedOption(const ScopedOption&) = delete;
  ScopedOption& operator=(const ScopedOption&) = delete;

 private:
  std::function<void()> restore_;
};

}  // namespace orbenta::test
