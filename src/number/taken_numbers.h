#pragma once

// An extreme number handed to a number record whole.

#include <memory>

#include "extnum/ext_number.h"
#include "number/number_record.h"

namespace orbenta {

// The same as XNumber::AssignNumber of an extreme number (kArgExtNumber),
// taking the number's digits over instead of copying them.
void TakeExtremeNumber(XNumber& target, std::unique_ptr<ExtNumber> source);

}  // namespace orbenta
