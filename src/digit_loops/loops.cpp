// The digit loops behind the library's DigitLoops interface.

#include "digit_loops/loops.h"

#include <memory>
#include <optional>
#include <utility>

#include "digit_loops/logarithm_digits.h"
#include "digit_loops/power_threads.h"
#include "digit_loops/root_digits.h"
#include "funclib/digit_loops.h"

namespace orbenta::digit_loops {

namespace {

// Forwards each virtual call of the installed DigitLoops to the free function of the same name in
// this namespace, passing arguments and results through unchanged. The object holds no state, so
// Install hands out one shared constant instance, and callers reach the loops only after that.
class Loops final : public DigitLoops {
 public:
  std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                     const ExtNumber& degreeValue, bool integerDegree, int64_t n, int32_t precision,
                                     int16_t resume, int32_t flags) const override {
    // The qualification is needed: a bare Radical would find this member first and call itself
    // without end.
    return digit_loops::Radical(library, x, d, degreeValue, integerDegree, n, precision, resume, flags);
  }
  std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                      std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume,
                                      int32_t flags) const override {
    // Both operands are owned here and moved on, because the loop aligns and cuts them in place.
    return digit_loops::Logarifm(library, frame, std::move(x), std::move(b), precision, resume, flags);
  }
  std::optional<funclib_detail::PlainQuotient> Quotient(XFuncLib& library, funclib_detail::DivideSteps& steps,
                                                        const funclib_detail::PlainDivision& division) const override {
    return digit_loops::Quotient(library, steps, division);
  }
  // count must equal e: the choice of workers and their shares use count, while squaring and
  // stepping use e.
  std::unique_ptr<ExtNumber> IntegerPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                          const ExtNumber& e, int32_t count, int32_t flags) const override {
    return digit_loops::IntegerPower(library, frame, b, e, count, flags);
  }
  std::unique_ptr<ExtNumber> FractionalPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                             const ExtNumber& e, int32_t flags, PowerCarry* carry) const override {
    // A null carry multiplies in one root power per fraction digit. With a carry and e = 2.37 in
    // base 10, carry->previous holds b^0.3, so just (b^(1/100))^7 is added.
    return digit_loops::FractionalPower(library, frame, b, e, flags, carry);
  }
  std::unique_ptr<ExtNumber> RootedPowerWithExponentParts(XFuncLib& library, const ExtNumber& b, const ExtNumber& e,
                                                          int32_t flags) const override {
    return digit_loops::RootedPowerWithExponentParts(library, b, e, flags);
  }
};

// Static storage keeps the installed pointer valid after Install returns.
constinit const Loops kLoops;

}  // namespace

// Job bodies are registered first, so no power started through the table can post a job that has
// no body.
void Install() {
  RegisterPowerJobs();
  RegisterRootJobs();
  RegisterLogarithmJobs();
  InstallDigitLoops(&kLoops);
}

}  // namespace orbenta::digit_loops
