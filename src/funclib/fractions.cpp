// Exact-fraction arithmetic: numbers that carry a whole part and an exact
// numerator/denominator. Its values come from the long division, which is
// built with the division family; until then these refuse to compute.

#include <stdexcept>

#include "funclib/xfunclib.h"

namespace orbenta {

namespace {

[[noreturn]] void RefuseWithoutDivision() {
  throw std::logic_error("exact-fraction arithmetic needs the long division");
}

}  // namespace

std::unique_ptr<ExtNumber> XFuncLib::FractionToDecimal(const ExtNumber* /*x*/) { RefuseWithoutDivision(); }

std::unique_ptr<ExtNumber> XFuncLib::FractionSummation(const ExtNumber* /*a*/, const ExtNumber* /*b*/) {
  RefuseWithoutDivision();
}

std::unique_ptr<ExtNumber> XFuncLib::FractionSubtraction(const ExtNumber* /*a*/, const ExtNumber* /*b*/) {
  RefuseWithoutDivision();
}

std::unique_ptr<ExtNumber> XFuncLib::FractionMultiplication(const ExtNumber* /*a*/, const ExtNumber* /*b*/) {
  RefuseWithoutDivision();
}

}  // namespace orbenta
