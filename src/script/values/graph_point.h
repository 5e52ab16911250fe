#pragma once

// GraphPoint: a point of a graph, and an entry of a tabulation (a value of
// reference kind kRefTabulationEntry refers to one): an x and a y number.

#include <memory>

#include "number/number_record.h"

namespace orbenta {

struct GraphPoint {
  std::unique_ptr<XNumber> x;
  std::unique_ptr<XNumber> y;  // null when the formula gave no number at x
};

}  // namespace orbenta
