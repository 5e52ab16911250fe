// Greatest common divisors, of machine ints and of extreme integers, by
// Euclid's rule.

#include <optional>

#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/operation_support.h"
#include "kernel/gcd.h"
#include "funclib/xfunclib.h"

namespace orbenta {

using namespace funclib_detail;

int32_t XFuncLib::IntGcd(int32_t a, int32_t b) {
  while (a > 0 && b > 0) {
    if (b < a) {
      a %= b;
    } else {
      b %= a;
    }
  }
  // Wrapping sum: with negative arguments the plain sum comes back, which two
  // extreme ints would overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

namespace {

// The digits of a whole number (no exponent part, exact fraction or non-zero
// fraction digit), without leading zeros.
std::optional<DigitArray> WholeDigits(const ExtNumber& number) {
  if (number.mantissaType != __mantissaNone || MarkedExactFraction(number)) return std::nullopt;
  const DigitView view = NormalDigits(number);
  if (!view.fraction.empty()) return std::nullopt;
  return DigitArray(view.integer.begin(), view.integer.end());
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::ExtGcd(const ExtNumber* a, const ExtNumber* b) {
  const ExtNumberOperation& ops = *numberOps;
  auto x = ops.Copy(&RequireOperand(a));
  auto y = ops.Copy(&RequireOperand(b));
  if (OnKernels() && x->sign > 0 && y->sign > 0 && x->DigitCapacity == y->DigitCapacity) {
    std::optional<DigitArray> dx = WholeDigits(*x);
    std::optional<DigitArray> dy = WholeDigits(*y);
    if (dx && dy && !dx->empty() && !dy->empty()) {
      // Euclid's loop ends with one of the two zero and the other the gcd: the
      // untouched copy of an operand that divides the other, else a remainder.
      const int32_t baseCode = x->DigitCapacity;
      const uint64_t digits = dx->size() + dy->size();
      KernelTask task;
      task.kind = KernelTaskKind::kGcd;
      task.baseCode = baseCode;
      task.digits.push_back(std::move(*dx));
      task.digits.push_back(std::move(*dy));
      std::optional<KernelTaskAnswer> found =
          RunKernelTask(digits >= kKernelHelperDigits ? this : nullptr, digits, std::move(task));
      if (!found) return nullptr;
      auto zero = NewResult(baseCode);
      zero->sign = 0;
      const int64_t which = found->numbers.at(0);
      if (which == 0) return Summation(x.get(), zero.get(), OpFlagNone);
      if (which == 1) return Summation(zero.get(), y.get(), OpFlagNone);
      const auto remainder = ScaledNumber(std::move(found->digits.at(0)), 0, 1, baseCode);
      return Summation(remainder.get(), zero.get(), OpFlagNone);
    }
  }
  while (ops.Compare(x.get(), nullptr) == kExtGreater && ops.Compare(y.get(), nullptr) == kExtGreater) {
    if (ops.Compare(x.get(), y.get()) == kExtGreater) {
      x = Mod(x.get(), y.get(), OpFlagNone);
      if (!x) return nullptr;
    } else {
      y = Mod(y.get(), x.get(), OpFlagNone);
      if (!y) return nullptr;
    }
  }
  return Summation(x.get(), y.get(), OpFlagNone);
}

}  // namespace orbenta
