#pragma once

#include "settings/setting.h"

namespace orbenta::test {

// One option of the settings record for a scope.
template <typename T>
class ScopedOption {
 public:
  ScopedOption(Setting<T>& setting, T value) : setting_(setting), previous_(setting.get()) { setting_ = value; }
  ~ScopedOption() { setting_ = previous_; }
  ScopedOption(const ScopedOption&) = delete;
  ScopedOption& operator=(const ScopedOption&) = delete;

 private:
  Setting<T>& setting_;
  T previous_;
};

}  // namespace orbenta::test
