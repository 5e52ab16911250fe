/*
 * Moves numbers between XNumber records and the compact MachineNumber, and settles integer
 * additions, subtractions and multiplications that overflowed. Read takes in doubles and two
 * integer widths; Write and AssignTo put a result back, the latter into a record that may already
 * hold another number. IntegerOverflowAnswer chooses between wrapping, a wider integer and a
 * double by the program options and the operands' widths.
 */
#include "script/values/machine_number.h"

#include <cmath>
#include <cstdint>

#include "number/number_record.h"
#include "settings/app_context.h"

namespace orbenta {

bool MachineNumber::Read(const XNumber& number, MachineNumber& out) {
  if (number.kind == __xnDoubleNumber) {
    out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, number.fNumber};
    return true;
  }
  if (number.kind != __xnIntNumber) return false;
  if (number.intType == kIntTypeInt) {
    out = MachineNumber{__xnIntNumber, kIntTypeInt, number.iNumber, 0.0};
    return true;
  }
  if (number.intType == kIntTypeInt64) {
    out = MachineNumber{__xnIntNumber, kIntTypeInt64, number.i64Number, 0.0};
    return true;
  }
  return false;
}

// Sets only the kind and what it selects, leaving the other members as they were; AssignTo
// therefore clears them first.
void MachineNumber::Write(XNumber& number) const {
  number.kind = kind;
  if (kind == __xnDoubleNumber) {
    number.fNumber = real;
    return;
  }
  number.intType = intType;
  if (intType == kIntTypeInt) {
    number.iNumber = static_cast<int32_t>(integer);
  } else {
    number.i64Number = integer;
  }
}

void MachineNumber::AssignTo(XNumber& number) const {
  if (number.fraction || number.xtNumber) {
    XNumber source;
    Write(source);
    XNumber::AssignNumber(&number, &source, kArgXNumber, true);
    return;
  }
  // The steps of the assignment's commit: the 32-bit members and the double
  // cleared, then the kind, the width and the member of the width.
  number.iNumber = 0;
  number.uiNumber = 0;
  number.lNumber = 0;
  number.ulNumber = 0;
  number.fNumber = 0.0;
  Write(number);
}

// Truncates towards zero before the range check, so 2147483647.9 gives 2147483647 while
// 2147483648.0 is refused. On false, out is untouched.
bool MachineNumber::RealFittingInt(int32_t& out) const {
  if (!std::isfinite(real)) return false;
  const double whole = std::trunc(real);
  if (whole < INT32_MIN || whole > INT32_MAX) return false;
  out = static_cast<int32_t>(whole);
  return true;
}

bool IntegerOverflowAnswer(int32_t code, const MachineNumber& a, const MachineNumber& b, MachineNumber& out) {
  const ProgramOptions& options = App().options;
  const bool narrow = a.intType == kIntTypeInt && b.intType == kIntTypeInt;
  if (!options.EnableExtNumber.get()) {
    // No pre-check: the operation is done in the wider width, wrapping.
    const auto x = static_cast<uint64_t>(a.integer);
    const auto y = static_cast<uint64_t>(b.integer);
    // Unsigned arithmetic makes overflow wrap instead of being undefined. A code other than add or
    // subtract multiplies.
    const uint64_t bits = code == kOperatorAdd ? x + y : (code == kOperatorSubtract ? x - y : x * y);
    const int32_t width = narrow ? kIntTypeInt : kIntTypeInt64;
    out = MachineNumber{__xnIntNumber, width, MachineNumber::Wrapped(width, bits), 0.0};
    return true;
  }
  // Two 32-bit operands are retried as 64-bit ones: 2147483647 + 1 has room there as 2147483648.
  if (narrow) {
    const MachineNumber wideA{__xnIntNumber, kIntTypeInt64, a.integer, 0.0};
    const MachineNumber wideB{__xnIntNumber, kIntTypeInt64, b.integer, 0.0};
    bool handled = false;
    return IntegerStep(code, wideA, wideB, out, handled);
  }
  // A nonzero option declines and leaves out unset. Otherwise the operands become doubles, which
  // may round integers beyond 2^53.
  if (options.overflowIntIndex.get() != 0) return false;
  const double x = a.AsDouble();
  const double y = b.AsDouble();
  const double value = code == kOperatorAdd ? x + y : (code == kOperatorSubtract ? x - y : x * y);
  out = MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, value};
  return true;
}

}  // namespace orbenta
