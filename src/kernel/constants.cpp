/*
 * Gets pi and e by handing CutCertainly a callback that fills an enclosure of the constant, with a
 * plan built from the base and digit count.
 */
#include "kernel/constants.h"

#include "kernel/enclosure.h"

namespace orbenta::kernel {

namespace {

ZivPlan ConstantPlan(uint64_t base, int64_t fractionDigits) {
  // Checked before FractionBits sees the base: 10 and 65536 pass, 512 throws because its 9-bit
  // digits do not divide a limb.
  if (!IsDigitBase(base)) throw DigitValueError("A base the kernels do not take");
  ZivPlan plan;
  plan.base = base;
  plan.fractionDigits = fractionDigits;
  plan.startPrecision = FractionBits(base, fractionDigits) + 64;
  return plan;
}

}  // namespace

Cut PiCut(uint64_t base, int64_t fractionDigits, const AbandonFlag* abandon) {
  return CutCertainly(
      [](Enclosure& y) {
        EnclosePi(y);
        return true;
      },
      ConstantPlan(base, fractionDigits), abandon);
}

Cut ECut(uint64_t base, int64_t fractionDigits, const AbandonFlag* abandon) {
  return CutCertainly(
      [](Enclosure& y) {
        Enclosure one(y.Precision());
        // One is exact at any precision, so both ends coincide.
        mpfr_set_ui(one.lo.get(), 1, MPFR_RNDN);
        mpfr_set_ui(one.hi.get(), 1, MPFR_RNDN);
        ApplyIncreasing(mpfr_exp, one, y);
        return true;
      },
      ConstantPlan(base, fractionDigits), abandon);
}

}  // namespace orbenta::kernel
