#pragma once

// The library's long operations on the number kernels: which arithmetic the
// running operation computes on (kernels or digit loops), the digits of
// an extreme number as a natural and back, and the way kernel work is run so
// that a stop is answered at once whatever its size. Not part of the library's
// interface.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>
#include <utility>

#include "extnum/ext_number.h"
#include "extnum/kernel_form.h"
#include "extnum/operation_context.h"
#include "funclib/operation_stack.h"
#include "funclib/xfunclib.h"
#include "kernel/abandon.h"
#include "kernel/decimal.h"
#include "kernel/natural.h"
#include "kernel/stoppable_call.h"

namespace orbenta::funclib_detail {

// Whether the running operation computes on the kernels (the default) or on
// the digit loops, which stay as the second implementation that the tests
// compare with (its arithmetic, operation_context.h); outside any operation,
// the published library's.
inline bool OnKernels() { return RunningArithmetic() == LongArithmetic::kKernels; }

// The arithmetic of a library's new operations for a scope (the published
// library's unless one is named): the tests of the digit loops take it.
class ScopedOnKernels {
 public:
  explicit ScopedOnKernels(bool on) : ScopedOnKernels(FuncLib(), on) {}
  ScopedOnKernels(XFuncLib& library, bool on) : library_(library), previous_(library.arithmetic.load()) {
    library.arithmetic = on ? LongArithmetic::kKernels : LongArithmetic::kDigitLoops;
  }
  ~ScopedOnKernels() { library_.arithmetic = previous_; }
  ScopedOnKernels(const ScopedOnKernels&) = delete;
  ScopedOnKernels& operator=(const ScopedOnKernels&) = delete;

 private:
  XFuncLib& library_;
  LongArithmetic previous_;
};

// The natural whose digits in the base of `baseCode` are `high` followed by
// `low`.
kernel::Natural NaturalOfDigits(std::span<const ExtDigit> high, std::span<const ExtDigit> low, int32_t baseCode);
inline kernel::Natural NaturalOfDigits(std::span<const ExtDigit> digits, int32_t baseCode) {
  return NaturalOfDigits(digits, {}, baseCode);
}
// The integer digit cells of a number (its fraction and sign not looked at).
std::span<const ExtDigit> IntegerCells(const ExtNumber& number);

}  // namespace orbenta::funclib_detail

namespace orbenta::funclib_detail {

// Numbers of fewer integer digits keep no form: their conversion costs less
// than keeping it.
inline constexpr uint64_t kKernelFormMinDigits = 64;

// The form of the number's integer digits (`ExtNumber::KeptForm`): the kept
// or pending one, else made now (and kept from kKernelFormMinDigits digits
// on).
std::shared_ptr<const KernelForm> IntegerForm(const ExtNumber& number);
// The kept or pending form, in the number's base; null otherwise (nothing
// made).
std::shared_ptr<const KernelForm> KeptIntegerForm(const ExtNumber& number);
// Keeps `value` as the form of the number's integer digits, which are its
// digits in the number's base (a number just made from it).
void KeepIntegerForm(const ExtNumber& number, kernel::Natural value);

// The integer digits of a number as the kernel work reads them: its form when
// it has one, else a copy of its cells, which the work converts (so that work
// left behind by a stop owns what it reads).
struct IntegerOperand {
  std::shared_ptr<const KernelForm> form;
  DigitArray digits;
};
IntegerOperand IntegerOperandOf(const ExtNumber& number);
// Its value; `made` receives it when it was converted from the cells.
const kernel::Natural& ValueOf(const IntegerOperand& operand, int32_t baseCode, std::optional<kernel::Natural>& made);

// No more integer digits than the number has (for a pending number, a bound
// from its form's bits, so that its cells are not written to count them).
uint64_t IntegerDigitsAtMost(const ExtNumber& number);

// The digits of n in the base of `baseCode`, most significant first, without
// leading zeros (none for zero).
DigitArray DigitsOfNatural(const kernel::Natural& n, int32_t baseCode);

// A digit string (`high` followed by `low`) made ready for products on the
// kernels: decimal digits as limbs of 19 digits (they are multiplied without
// a radix conversion), other bases as a natural. Linear in the digits.
struct ProductOperand {
  int32_t baseCode = kDigitCapacity10;
  kernel::DecimalLimbs decimal;
  kernel::Natural binary;
};
ProductOperand ProductOperandOf(std::span<const ExtDigit> high, std::span<const ExtDigit> low, int32_t baseCode);

// The digits of the product of two operands (x and y may be one object),
// most significant first, without leading zeros.
DigitArray DigitProduct(const ProductOperand& x, const ProductOperand& y);
// The same for two digit strings (most significant first) in the base of
// `baseCode`.
DigitArray DigitProduct(std::span<const ExtDigit> x, std::span<const ExtDigit> y, int32_t baseCode);

// A new integer number of sign 1 (0 for n = 0) whose digits are those of n.
std::unique_ptr<ExtNumber> IntegerNumber(const kernel::Natural& n, int32_t baseCode);
// The same, with its cells pending in n's form (written when first read)
// from kKernelFormMinDigits digits on.
std::unique_ptr<ExtNumber> PendingIntegerNumber(kernel::Natural n, int32_t baseCode);

// A new number of the given sign whose digits are `digits` with the point
// `fractionDigits` places from their end (zeros fill in when there are fewer
// digits); zero, of sign 0, without digits. Not brought to normal form.
std::unique_ptr<ExtNumber> ScaledNumber(DigitArray digits, uint64_t fractionDigits, int32_t sign, int32_t baseCode);

// The value of a whole number of at most 64 bits: no exponent, no exact
// fraction, not negative, no non-zero fraction digit. None otherwise.
std::optional<uint64_t> WholeValue(const ExtNumber& number);

// The digits (in the base of `baseCode`) of a result of `bits` bits, and
// whether a result of that many digits fits in what the machine has: the
// digit cells of a number take eight bytes each, and the kernels need the
// binary value beside them.
uint64_t DigitsForBits(uint64_t bits, int32_t baseCode) noexcept;
bool DigitsFitInMemory(uint64_t digits) noexcept;

// The steps of kernel work, written by the work and read by the operation
// that waits for it (its frame shows them as progress).
class KernelSteps {
 public:
  KernelSteps(std::atomic<int32_t>& done, const kernel::AbandonFlag* abandon) : done_(done), abandon_(abandon) {}

  // Counts `steps` done. Work that nobody waits for any more gives up here
  // (kernel::KernelCallAbandoned).
  void Done(int32_t steps) {
    done_.store(steps, std::memory_order_relaxed);
    kernel::GiveUpIfAbandoned(abandon_);
  }
  // Gives up between the steps of work whose steps are not counted.
  void GiveUpIfAbandoned() const { kernel::GiveUpIfAbandoned(abandon_); }
  bool Abandoned() const noexcept { return abandon_ != nullptr && abandon_->IsSet(); }

 private:
  std::atomic<int32_t>& done_;
  const kernel::AbandonFlag* abandon_;
};

// Kernel work that touches more digits than this runs on a helper thread, so
// that the operation can answer a stop while it runs; shorter work (a few
// milliseconds at most) runs on the calling thread.
inline constexpr uint64_t kKernelHelperDigits = 100'000;

namespace kernel_work_detail {

// Asked at every look of the waiting operation: shows the work's steps as
// the progress of the calling thread's top frame (when `library` is given)
// and tells whether the run is to stop (a paused run parks here meanwhile).
bool ShowStepsAndAskStop(XFuncLib* library, const std::atomic<int32_t>& done);
// The same without parking: a paused run answers false.
bool ShowStepsAndSeeStop(XFuncLib* library, const std::atomic<int32_t>& done);

}  // namespace kernel_work_detail

// Runs `work` (a callable taking KernelSteps& and returning the result) and
// returns its result, or nothing when the run was stopped before it ended.
// Work over `digits` digits or more runs on a kernel helper thread
// (kernel::RunStoppable): it must own what it reads (capture by value), since
// a stopped operation returns at once and leaves the helper to finish alone;
// meanwhile the top frame of the calling thread (the operation's own, when
// `library` is given) shows the steps the work has done. Exceptions of the
// work reach the caller.
template <typename Work>
auto RunKernelWork(XFuncLib* library, uint64_t digits, Work work)
    -> std::optional<std::invoke_result_t<Work&, KernelSteps&>> {
  using Result = std::invoke_result_t<Work&, KernelSteps&>;
  if (digits < kKernelHelperDigits) {
    // Short work: no frame update, it is over before the monitor would look.
    std::atomic<int32_t> done{0};
    KernelSteps steps(done, nullptr);
    return work(steps);
  }
  auto done = std::make_shared<std::atomic<int32_t>>(0);
  return kernel::RunStoppable<Result>(
      [work = std::move(work), done](const kernel::AbandonFlag& abandon) {
        KernelSteps steps(*done, &abandon);
        return work(steps);
      },
      [library, done] { return kernel_work_detail::ShowStepsAndAskStop(library, *done); });
}

// `combine(p, q)` of the binary values of two whole numbers (x and y may be one
// object: q is then p), as kernel work (RunKernelWork). An operand without a
// form is converted by the work and keeps the form made; the result's digits
// stay pending in its form. `onHelper` is called first when the work goes to
// a helper thread. Null when the run was stopped.
template <typename Combine, typename OnHelper>
std::unique_ptr<ExtNumber> CombineIntegerForms(XFuncLib& library, const ExtNumber& x, const ExtNumber& y,
                                               Combine combine, OnHelper onHelper) {
  const int32_t baseCode = x.DigitCapacity;
  const bool same = &x == &y;
  const uint64_t digits = IntegerDigitsAtMost(x) + IntegerDigitsAtMost(y);
  const bool helper = digits >= kKernelHelperDigits;
  if (helper) onHelper();
  struct Found {
    kernel::Natural value;
    std::optional<kernel::Natural> madeX;
    std::optional<kernel::Natural> madeY;
  };
  // A helper left behind by a stop gives up between the steps.
  auto work = [a = IntegerOperandOf(x), b = same ? IntegerOperand{} : IntegerOperandOf(y), same, baseCode,
               combine = std::move(combine)](KernelSteps& steps) {
    Found found;
    const kernel::Natural& p = ValueOf(a, baseCode, found.madeX);
    steps.GiveUpIfAbandoned();
    const kernel::Natural& q = same ? p : ValueOf(b, baseCode, found.madeY);
    if (!same) steps.GiveUpIfAbandoned();
    found.value = combine(p, q);
    steps.Done(1);
    return found;
  };
  std::optional<Found> found = RunKernelWork(helper ? &library : nullptr, digits, std::move(work));
  if (!found) return nullptr;
  if (found->madeX) KeepIntegerForm(x, std::move(*found->madeX));
  if (found->madeY) KeepIntegerForm(y, std::move(*found->madeY));
  return PendingIntegerNumber(std::move(found->value), baseCode);
}

}  // namespace orbenta::funclib_detail
