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
  if (NumberOps().IsZeroDigits(&x)) {
    x.left.clear();
    x.right.clear();
    x.leftL = 0;
    x.rightL = 0;
    x.sign = 0;
    return true;
  }
  if (x.fixedDigits == 1) return false;
  // A number of sign 0 is zero already, whatever digits it holds.
  if (x.sign == 0) return true;
  if (x.leftL > x.left.size() || x.rightL > x.right.size()) {
    throw std::out_of_range("DelNulls: digit count exceeds its array");
  }
  uint64_t first = 0;
  while (first < x.leftL && x.left[first].value == 0) ++first;
  if (first == x.leftL) {
    x.left.clear();
    x.leftL = 0;
  } else if (first > 0) {
    x.left.erase(x.left.begin(), x.left.begin() + static_cast<std::ptrdiff_t>(first));
    x.leftL -= first;
  }
  // Trailing fraction zeros go by lowering the count; the array keeps its cells.
  while (x.rightL > 0 && x.right[x.rightL - 1].value == 0) --x.rightL;
  if (x.rightL == 0) x.right.clear();
  return true;
}

int32_t CountLeadingZeros(const ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  if (number->leftL != 0 || number->rightL == 0 || number->right.empty()) return 0;
  const uint64_t count = std::min<uint64_t>(number->rightL, number->right.size());
  uint64_t zeros = 0;
  while (zeros < count && static_cast<int32_t>(number->right[zeros].value) == 0) ++zeros;
  return static_cast<int32_t>(zeros);
}

}  // namespace orbenta
