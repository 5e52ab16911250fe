#pragma once

#include <stdexcept>
#include <string>

namespace orbenta {

// Raised by a built-in routine for arguments it cannot compute with, where the
// computation would otherwise run without end (a multiple of 0, a step of 0).
// The dispatcher shows it as a calculation error and the call yields the empty
// number value.
class CalculationRefused : public std::domain_error {
 public:
  explicit CalculationRefused(const std::string& text) : std::domain_error(text) {}
};

// Raised where an operation could not be finished for a reason outside its
// arguments (the kernel process that computed it ended). It ends the
// operation as a refusal does: the error of its line, and no value.
class CalculationFailed : public CalculationRefused {
 public:
  using CalculationRefused::CalculationRefused;
};

}  // namespace orbenta
