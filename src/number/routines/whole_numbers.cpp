#include "number/routines/whole_numbers.h"

#include <cmath>
#include <limits>
#include <utility>

#include "extnum/ext_number.h"
#include "funclib/kernel_tasks.h"
#include "extnum/operation_context.h"
#include "settings/app_context.h"

namespace orbenta::routines {

namespace {

// The overflowIntIndex that redoes an overflowing integer result in extreme
// numbers (0 redoes it in doubles).
constexpr int32_t kIntOverflowInExtreme = 1;

}  // namespace

std::optional<kernel::Natural> WholeMagnitude(const XNumber& x) {
  kernel::Natural magnitude;
  switch (x.kind) {
    case __xnIntNumber: {
      const __int128 value = x.IntegerValue();
      const auto bits = static_cast<unsigned __int128>(value < 0 ? -value : value);
      mpz_set_ui(magnitude.get(), static_cast<uint64_t>(bits >> 64));
      mpz_mul_2exp(magnitude.get(), magnitude.get(), 64);
      mpz_add_ui(magnitude.get(), magnitude.get(), static_cast<uint64_t>(bits));
      return magnitude;
    }
    case __xnDoubleNumber:
      if (!std::isfinite(x.fNumber) || std::trunc(x.fNumber) != x.fNumber) return std::nullopt;
      mpz_set_d(magnitude.get(), std::fabs(x.fNumber));
      return magnitude;
    case __xnExtNumber: {
      if (!x.xtNumber) return std::nullopt;
      const ExtNumber& number = *x.xtNumber;
      if (number.mantissaType != __mantissaNone || number.ownsFraction != 0) return std::nullopt;
      for (uint64_t i = 0; i < number.rightL; ++i) {
        if (number.right[i].value != 0) return std::nullopt;
      }
      // A stopped run's answer is dropped: zero stands in for a magnitude
      // whose conversion the stop cut short.
      std::optional<kernel::Natural> whole = funclib_detail::IntegerNaturalOnKernels(number);
      return whole ? std::move(*whole) : kernel::Natural();
    }
    default:
      return std::nullopt;
  }
}

std::optional<kernel::Natural> NonNegativeWhole(const XNumber& x) {
  if (x < 0) return std::nullopt;
  return WholeMagnitude(x);
}

std::unique_ptr<XNumber> WholeNumberOf(kernel::Natural n, bool extreme) {
  auto number = std::make_unique<XNumber>();
  if (!extreme) {
    if (n.FitsUInt64() && n.ToUInt64() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      const auto value = static_cast<int32_t>(n.ToUInt64());
      XNumber::AssignNumber(number.get(), &value, kArgInt, false);
      return number;
    }
    const ProgramOptions& options = App().options;
    if (!options.EnableExtNumber.get() || options.overflowIntIndex.get() != kIntOverflowInExtreme) {
      const double value = mpz_get_d(n.get());
      XNumber::AssignNumber(number.get(), &value, kArgDouble, false);
      return number;
    }
  }
  // A long answer keeps its kernel form: its digits are written when read,
  // and a printed one straight from the form into its text.
  number->kind = __xnExtNumber;
  number->xtNumber = funclib_detail::PendingIntegerNumber(std::move(n), RunningDigitCapacity());
  return number;
}

}  // namespace orbenta::routines
