#pragma once

// The permanent of a square matrix of script numbers.

#include <cstdint>
#include <memory>
#include <span>

#include "number/number_record.h"

namespace orbenta::routines {

// The permanent of the n × n matrix whose cells are given row by row, by
// Ryser's formula over the column subsets in Gray-code order: 2^n products
// of n row sums, not the n! terms of the expansion. Cells that are all
// integers are summed exactly on the kernels and the answer follows the
// overflow settings of integers; other kinds go through the number model's
// operators. Above 63 rows it is refused; a stopped run answers 0.
std::unique_ptr<XNumber> Permanent(std::span<XNumber* const> cells, int32_t n);

}  // namespace orbenta::routines
