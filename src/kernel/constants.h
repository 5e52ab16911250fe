#pragma once

// pi and e to any number of digits, cut.

#include <cstdint>

#include "kernel/abandon.h"
#include "kernel/scaled_number.h"

namespace orbenta::kernel {

Cut PiCut(uint64_t base, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);
Cut ECut(uint64_t base, int64_t fractionDigits, const AbandonFlag* abandon = nullptr);

}  // namespace orbenta::kernel
