/*
 * Strips the digits that add nothing to an extreme number's value and counts the zeros right after
 * its point. DelNulls edits in place: it settles zero first, then the fixed-digits and sign-0
 * cases, and last trims both ends. CountLeadingZeros only reads.
 */
#include "extnum/normal_form.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "extnum/ext_number_operation.h"
#include "runtime/memory_pointer.h"

namespace orbenta {

bool DelNulls(ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  ExtNumber& x = *number;
  // Tested before fixedDigits, so a zero loses its digits even when they are fixed.
  if (NumberOps().IsZeroDigits(&x)) {
    x.ClearLeft();
    x.right.clear();
    x.rightL = 0;
    x.sign = 0;
    return true;
  }
  if (x.fixedDigits == 1) return false;
  // A number of sign 0 is zero already, whatever digits it holds.
  if (x.sign == 0) return true;
  if (x.rightL > x.right.size()) throw std::out_of_range("DelNulls: digit count exceeds its array");
  // Pending integer digits have no leading zero.
  if (!x.CellsPending()) {
    if (x.LeftL() > x.Left().size()) throw std::out_of_range("DelNulls: digit count exceeds its array");
    uint64_t first = 0;
    while (first < x.LeftL() && x.Left()[first].value == 0) ++first;
    // Also met without integer digits, where first and the count are both 0.
    if (first == x.LeftL()) {
      x.ClearLeft();
    } else if (first > 0) {
      // Taken before the erase, while count and cells still agree: 0042 has first = 2 and keeps 2
      // digits.
      const uint64_t count = x.LeftL() - first;
      DigitArray& cells = x.MutableLeft();
      cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(first));
      x.SetLeftL(count);
    }
  }
  // Trailing fraction zeros go by lowering the count; the array keeps its cells.
  while (x.rightL > 0 && x.right[x.rightL - 1].value == 0) --x.rightL;
  if (x.rightL == 0) x.right.clear();
  return true;
}

int32_t CountLeadingZeros(const ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  if (number->LeftL() != 0 || number->rightL == 0 || number->right.empty()) return 0;
  const uint64_t count = std::min<uint64_t>(number->rightL, number->right.size());
  uint64_t zeros = 0;
  while (zeros < count && static_cast<int32_t>(number->right[zeros].value) == 0) ++zeros;
  // For .005 this is 2; an all-zero fraction gives its full digit count.
  return static_cast<int32_t>(zeros);
}

}  // namespace orbenta
