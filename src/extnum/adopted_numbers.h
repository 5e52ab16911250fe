#pragma once

// A number handed on whole: the value a copy of it would give, made of its own
// cells.

#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {

// What ExtNumberOperation::Copy gives of `number`, made of the number's own
// cells and records instead of copies (the number is used up). Null raises
// std::bad_alloc; a digit count beyond its array std::out_of_range, as Copy.
std::unique_ptr<ExtNumber> AdoptNumber(std::unique_ptr<ExtNumber> number);

}  // namespace orbenta
