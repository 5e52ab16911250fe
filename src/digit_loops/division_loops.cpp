// The long division on the digit loops: each quotient digit found by a
// binary search over the multiples of the divisor (quotient_digit_search.h),
// the running remainder lowered by one long subtraction.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "digit_loops/loops.h"
#include "digit_loops/quotient_digit_search.h"
#include "funclib/division_internal.h"
#include "funclib/operation_support.h"
#include "funclib/xfunclib.h"
#include "runtime/trace_log.h"

namespace orbenta::digit_loops {

using funclib_detail::DivideSteps;
using funclib_detail::NewNumber;
using funclib_detail::PlainDivision;
using funclib_detail::PlainQuotient;
using funclib_detail::RunPoll;
using funclib_detail::Trace;
using funclib_detail::TraceOn;

namespace {

// R := R × base + digit, in place; R keeps sign 1 and takes the dividend's base.
void BringDown(ExtNumber& remainder, int64_t digit, int32_t baseCode) {
  remainder.MutableLeft().resize(remainder.LeftL());
  remainder.MutableLeft().push_back(digit);
  remainder.SetLeftL(remainder.LeftL() + 1);
  remainder.right.clear();
  remainder.rightL = 0;
  remainder.sign = 1;
  remainder.DigitCapacity = baseCode;
}

void MakeZero(ExtNumber& number) {
  number.MutableLeft().clear();
  number.right.clear();
  number.SetLeftL(0);
  number.rightL = 0;
  number.sign = 0;
}

// The multiples M[k] = k × d of the divisor, k = 0 .. base - 1. Bases 10 and 16
// make all of them at once by repeated addition; bases 256 and 65536 make each
// by one multiplication when a search first needs it and keep it. Both go
// through the library's virtual operations.
class MultiplesTable {
 public:
  MultiplesTable(XFuncLib& library, const ExtNumber& divisor, int32_t baseCode)
      : library_(library), divisor_(divisor), baseCode_(baseCode), entries_(DigitBase(baseCode)) {
    entries_[0] = library.numberOps->Copy(&library.ExtZero());
    entries_[0]->DigitCapacity = baseCode;
  }

  // False when the run was stopped.
  bool FillByAddition() {
    if (entries_.size() > 16) return true;
    for (size_t k = 1; k < entries_.size(); ++k) {
      entries_[k] = library_.Summation(entries_[k - 1].get(), &divisor_, OpFlagNone);
      if (!entries_[k]) return false;
    }
    return true;
  }

  // Null when the run was stopped.
  const ExtNumber* At(int32_t k) {
    std::unique_ptr<ExtNumber>& entry = entries_[static_cast<size_t>(k)];
    if (!entry) {
      const auto factor = library_.numberOps->FromUInt64(static_cast<uint64_t>(k), baseCode_);
      entry = library_.Multiplication(&divisor_, factor.get(), OpFlagNone);
    }
    return entry.get();
  }

 private:
  XFuncLib& library_;
  const ExtNumber& divisor_;
  int32_t baseCode_;
  std::vector<std::unique_ptr<ExtNumber>> entries_;
};

// The quotient digit for the running remainder; nullopt when the run was stopped.
std::optional<int32_t> QuotientDigit(const XFuncLib& library, MultiplesTable& multiples,
                                     const ExtNumber& remainder, int64_t base) {
  const RunPoll run;
  return SearchQuotientDigit(base, [&](int32_t c) -> std::optional<ExtNumberCompare> {
    if (run.StopRequested()) return std::nullopt;
    const ExtNumber* multiple = multiples.At(c);
    if (multiple == nullptr) return std::nullopt;
    return library.numberOps->Compare(multiple, &remainder);
  });
}

}  // namespace

std::optional<PlainQuotient> Quotient(XFuncLib& library, DivideSteps& steps, const PlainDivision& division) {
  const ExtNumber& dividend = *division.dividend;
  const ExtNumber& divisor = *division.divisor;
  const int32_t baseCode = division.baseCode;
  const RunPoll run;
  const ExtNumberOperation& ops = *library.numberOps;
  const int64_t base = DigitBase(baseCode);
  MultiplesTable multiples(library, divisor, baseCode);
  if (!multiples.FillByAddition()) return std::nullopt;
  PlainQuotient plain;
  DigitArray& integerDigits = plain.integer;
  auto remainder = NewNumber(1, baseCode);
  steps.Total(division.total);
  Trace("XFuncLib: Divide: init values");
  steps.Stage("Divide: calc left");

  // Integer phase: every integer digit of n is brought down, also after the
  // remainder has become zero.
  const uint64_t integerCount = dividend.LeftL();
  if (integerCount > 0) {
    uint64_t used = 0;
    while (used < integerCount) {
      BringDown(*remainder, dividend.Left()[used++].value, baseCode);
      if (run.StopRequested()) return std::nullopt;
      if (ops.Compare(remainder.get(), &divisor) != kExtLess) break;
    }
    Trace("XFuncLib: Divide: get first dividend");
    while (true) {
      DelNulls(remainder.get());
      const auto digit = QuotientDigit(library, multiples, *remainder, base);
      if (!digit) return std::nullopt;
      Trace("XFuncLib: Divide: search digit");
      remainder = library.Subtraction(remainder.get(), multiples.At(*digit));
      if (!remainder) return std::nullopt;
      Trace("XFuncLib: Divide: calc mod");
      integerDigits.push_back(*digit);
      steps.Progress(static_cast<int64_t>(used));
      if (used == integerCount) break;
      const int64_t next = dividend.Left()[used++].value;
      BringDown(*remainder, next, baseCode);
      if (TraceOn()) {
        GlobalTraceLog().WriteFormatted("XFuncLib: Divide: add new digit: [%], digits: {%}",
                                        std::to_string(next), std::to_string(remainder->LeftL()));
      }
      if (run.StopRequested()) return std::nullopt;
    }
  }

  if (division.mode != kDivideQuotient) {
    plain.remainder = std::move(remainder);
    return plain;
  }

  // Fraction phase: the quotient keeps P + rightL(n) (+ the digits by which d
  // is longer than n) fraction digits, so a long dividend is never cut short.
  const bool dividendHasFraction = dividend.rightL > 0;
  int64_t& fractionDigits = plain.fractionDigits;
  if (!(ops.IsZero(remainder.get()) && !dividendHasFraction)) {
    fractionDigits = static_cast<int64_t>(division.working) + static_cast<int64_t>(dividend.rightL) +
                     std::max<int64_t>(0, static_cast<int64_t>(divisor.LeftL()) -
                                              static_cast<int64_t>(dividend.LeftL()));
    steps.Stage("Divide: calc right");
    Trace("XFuncLib: Divide: start calculation fraction part");
    DigitArray fraction;
    for (int64_t i = 0; i < fractionDigits; ++i) {
      const int64_t next =
          static_cast<uint64_t>(i) < dividend.rightL ? dividend.right[static_cast<size_t>(i)].value : 0;
      if (ops.IsZeroDigits(remainder.get())) MakeZero(*remainder);
      BringDown(*remainder, next, baseCode);
      if (next == 0 && remainder->LeftL() == 1) MakeZero(*remainder);
      const auto digit = QuotientDigit(library, multiples, *remainder, base);
      if (!digit) return std::nullopt;
      Trace("XFuncLib: Divide: search digit");
      remainder = library.Subtraction(remainder.get(), multiples.At(*digit));
      if (!remainder) return std::nullopt;
      fraction.push_back(*digit);
      if (ops.IsZero(remainder.get()) && !dividendHasFraction) break;
      Trace("XFuncLib: Divide: calc mod");
      steps.Progress(static_cast<int64_t>(division.dividendLength) + i);
    }
    plain.fraction = std::move(fraction);
    plain.inexact = !ops.IsZeroDigits(remainder.get());
  }
  return plain;
}

}  // namespace orbenta::digit_loops
