#pragma once

// GraphPoint: a point of a graph, and an entry of a tabulation (a value of
// reference kind kRefTabulationEntry refers to one): an x and a y number.

#include <cstdint>
#include <memory>

#include "number/number_record.h"

namespace orbenta {

struct GraphPoint {
  std::unique_ptr<XNumber> x;
  std::unique_ptr<XNumber> y;  // null when the formula gave no number at x
  // For the points of a graph: the point computed after this one in the same
  // computation (not owned; null for the last), and the size of the graph's
  // point list when this point was made.
  GraphPoint* next = nullptr;
  int32_t index = 0;
};

}  // namespace orbenta
