#pragma once

// The number kernels' (binary) form of an extreme number's integer digits,
// which a number keeps beside its cells or holds instead of them until they
// are read (ExtNumber::Left, KeptForm). Never changed once made.

#include <cstdint>

#include "extnum/ext_number.h"
#include "kernel/natural.h"

namespace orbenta {

struct KernelForm {
  int32_t baseCode = kDigitCapacity10;
  kernel::Natural value;
};

// The digits of the form's value in its base, most significant first, without
// leading zeros.
DigitArray DigitsOfForm(const KernelForm& form);

}  // namespace orbenta
