#pragma once

// The quotient-digit search of the long division: the largest c in
// 0 .. base - 1 whose multiple M[c] = c × d does not exceed the running
// remainder R, found by a binary search whose step starts at half the base
// less one and halves each pass. For every 0 <= R < base × d it ends with
// floor(R / d) after at most 5 comparisons in base 10, 7 in base 16, 15 in
// base 256 and 31 in base 65536.

#include <cstdint>
#include <optional>

#include "extnum/ext_number_operation.h"

namespace orbenta {

// `compare(c)` orders M[c] against R; it answers nullopt to give up (the run
// was stopped), and the search then answers nullopt as well.
template <typename CompareMultiple>
std::optional<int32_t> SearchQuotientDigit(int64_t base, CompareMultiple&& compare) {
  int32_t c = static_cast<int32_t>(base / 2);
  int32_t step = c - 1;
  int32_t roundsAtStepOne = 0;
  ExtNumberCompare previous = kExtLess;
  const int32_t last = static_cast<int32_t>(base - 1);
  while (true) {
    const std::optional<ExtNumberCompare> order = compare(c);
    if (!order) return std::nullopt;
    if (*order == kExtEqual) return c;
    const bool finalRound = step == 1 && roundsAtStepOne > 0;
    if (*order == kExtGreater) {
      if (c == 0 && finalRound) return c;
      if (finalRound && previous == kExtLess) return c - 1;
      if (c - step < 0) return 0;
      c -= step;
    } else {
      if (c == last && finalRound) return c;
      if (finalRound && previous == kExtGreater) return c;
      c = c + step > last ? last : c + step;
    }
    previous = *order;
    if (step > 1) {
      step /= 2;
    } else {
      ++roundsAtStepOne;
    }
  }
}

}  // namespace orbenta
