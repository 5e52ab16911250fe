#pragma once

// The digit loops of the long operations: the methods the settings choose
// (digit searches, series, the binomial and Newton roots), the second
// implementation beside the kernels. An operation's front calls them when its arithmetic is the
// digit loops, and where the kernels give no answer: a number whose exponent
// does not fit in 64 bits, an argument where a function has no value. They
// lie in a library of their own above this one (digit_loops/loops.h), which
// the library reaches only through this interface, installed by the engine
// start-up (and by every test and benchmark program). Each entry
// takes the operands as the front leaves them; none installed, an operation
// that needs them is refused (CalculationRefused). Not part of the library's
// interface.

#include <cstdint>
#include <memory>
#include <optional>

#include "extnum/ext_number.h"
#include "funclib/division_internal.h"

namespace orbenta {

class OperationFrame;
class XFuncLib;
struct PowerCarry;

class DigitLoops {
 public:
  // The `n` of Radical for a whole degree beyond 64 bits.
  static constexpr int64_t kDegreeBeyond64Bits = INT64_MAX;

  virtual ~DigitLoops() = default;

  // The root of x > 0 of degree d (degreeValue: d with its exponent applied;
  // n its value when it is an integer, kDegreeBeyond64Bits when that value
  // does not fit in 64 bits) to `precision` fraction digits.
  virtual std::unique_ptr<ExtNumber> Radical(XFuncLib& library, const ExtNumber& x, const ExtNumber& d,
                                             const ExtNumber& degreeValue, bool integerDegree, int64_t n,
                                             int32_t precision, int16_t resume, int32_t flags) const = 0;

  // The logarithm of x > 0 to the base b > 0, b not 1, to `precision`
  // fraction digits; the working copies are the loops' to align and cut.
  // `frame` is the front's, which shows the loops' stages and progress.
  virtual std::unique_ptr<ExtNumber> Logarifm(XFuncLib& library, OperationFrame& frame, std::unique_ptr<ExtNumber> x,
                                              std::unique_ptr<ExtNumber> b, int32_t precision, int16_t resume,
                                              int32_t flags) const = 0;

  // The plain case of a division, as the front made it ready. nullopt when
  // the run was stopped.
  virtual std::optional<funclib_detail::PlainQuotient> Quotient(XFuncLib& library,
                                                                funclib_detail::DivideSteps& steps,
                                                                const funclib_detail::PlainDivision& division)
      const = 0;

  // b^count for a whole count >= 2, b and e = count without exponent parts or
  // exact fractions. Null when the run was stopped.
  virtual std::unique_ptr<ExtNumber> IntegerPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                                  const ExtNumber& e, int32_t count, int32_t flags) const = 0;

  // b^e for a positive fractional exponent, neither number with exponent
  // parts; with a carry, the power of the leading fraction digits passed in
  // is reused and the new one handed out.
  virtual std::unique_ptr<ExtNumber> FractionalPower(XFuncLib& library, OperationFrame& frame, const ExtNumber& b,
                                                     const ExtNumber& e, int32_t flags, PowerCarry* carry) const = 0;

  // b^e for a fractional exponent when b has exponent parts (e has none).
  virtual std::unique_ptr<ExtNumber> RootedPowerWithExponentParts(XFuncLib& library, const ExtNumber& b,
                                                                  const ExtNumber& e, int32_t flags) const = 0;
};

// Installs the digit loops for every library of the process (null: none) and
// answers the ones installed before.
const DigitLoops* InstallDigitLoops(const DigitLoops* loops) noexcept;

// The installed digit loops. None installed raises CalculationRefused,
// naming the operation that needed them.
const DigitLoops& InstalledDigitLoops(const char* operation);

}  // namespace orbenta
