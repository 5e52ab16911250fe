#pragma once

// The long operations that the extreme number's operators (+, -, *, /, %, ^)
// compute with. They live in the library above the extreme numbers, which
// installs them when it is published (SetFuncLibInstance).

#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {

enum class ExtArithmeticOperation { kSum, kDifference, kProduct, kQuotient, kRemainder, kPower };

class ExtArithmetic {
 public:
  virtual ~ExtArithmetic() = default;
  // a (operation) b as a new number; null when the run was stopped. The
  // quotient has the settings' DivExact fraction digits.
  virtual std::unique_ptr<ExtNumber> Compute(ExtArithmeticOperation operation, const ExtNumber& a,
                                             const ExtNumber& b) = 0;
};

// Null uninstalls.
void InstallExtArithmetic(ExtArithmetic* arithmetic) noexcept;
// The installed operations; std::logic_error when none are.
ExtArithmetic& InstalledExtArithmetic();

}  // namespace orbenta
