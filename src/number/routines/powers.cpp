#include "number/routines/powers.h"

#include <cmath>
#include <new>

#include "number/number_results.h"
#include "runtime/memory_pointer.h"

namespace orbenta::routines {

std::unique_ptr<XNumber> Tetration(const XNumber* x, const XNumber* n) {
  if (!IsValidPointer(x) || !IsValidPointer(n)) throw std::bad_alloc();
  XNumber base(*x);
  auto result = std::make_unique<XNumber>(*x);
  XNumber before;  // the tower one level down
  XNumber level;
  XNumber::Step(level, 1);
  XNumber one(*NewIntNumber(1));
  // Grouped to the right: each level raises x to the tower below it. A stop
  // makes the comparison false and ends the loop.
  while (level < *n) {
    level += one;
    const XNumber* power = base ^ *result;
    auto next = std::make_unique<XNumber>(*power);
    // A tower that repeats itself is known to its height: it stays (1 to any
    // height is 1, a NaN stays one) or it takes turns between two values (0,
    // 1, 0, ...), and then the count of the levels still to come decides.
    if (*next == *result || (next->kind == __xnDoubleNumber && std::isnan(next->fNumber))) return next;
    if (level > 2 && *next == before) {
      XNumber left(*n);
      left -= level;
      // ceil(left) more levels; it is even when left mod 2 is 0 or above 1.
      const XNumber* place = left % *NewIntNumber(2);
      const bool even = place != nullptr && (*place == 0 || *place > 1);
      return even ? std::move(next) : std::move(result);
    }
    before = *result;
    result = std::move(next);
  }
  return result;
}

}  // namespace orbenta::routines
