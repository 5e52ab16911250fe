// Divisors and multiples found by trying 1, 2, 3, …, positions of items
// against the first item, and the geometric mean in doubles.

#include "number/routines/divisors_and_means.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "funclib/calculation_refused.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/memory_pointer.h"
#include "runtime/run_control.h"

namespace orbenta {

namespace {

// Doubles beyond this are no longer whole numbers one apart.
constexpr double kLargestCountableDouble = 9007199254740992.0;  // 2^53

// The list keeps ownership; the reference is good only while the list holds the item. A pointer
// that fails the check ends the calculation with bad_alloc, so callers use the result without a
// test of their own.
const ExtNumber& ExtItem(const ExtNumberList& list, size_t i) {
  const ExtNumber* item = list[i].get();
  if (!IsValidPointer(item)) throw std::bad_alloc();
  return *item;
}

// The same check for number-model items. The reference is mutable although the list is const,
// since the list's constness does not reach the numbers it points to: a write through it changes
// the caller's item.
XNumber& Item(const NumberList& list, size_t i) {
  XNumber* item = list[i].get();
  if (!IsValidPointer(item)) throw std::bad_alloc();
  return *item;
}

// An item's double truncated to a whole number the trial searches can count to.
int64_t WholeDouble(double value) {
  // The test must precede the cast, because converting a NaN, an infinity or a double outside 64
  // bits to int64_t is undefined. Exactly 2^53 still passes; -2.7 becomes -2.
  if (!std::isfinite(value) || std::fabs(value) > kLargestCountableDouble) {
    throw CalculationRefused("The divisor search needs finite numbers below 2^53");
  }
  return static_cast<int64_t>(std::trunc(value));
}

// A missing remainder is refused instead of being read as "does not divide": in the unbounded
// multiple search that answer would keep the loop running.
bool IsZeroRemainder(const ExtNumberOperation& ops, const std::unique_ptr<ExtNumber>& remainder) {
  if (!remainder) throw CalculationRefused("The remainder of a division failed");
  return ops.IsZero(remainder.get());
}

// The last position whose item stands in the relation to the first item; 1
// when none does, 0 for an empty list.
template <typename Relation>
int32_t LastIndexAgainstFirst(size_t count, Relation stands) {
  if (count == 0) return 0;
  int32_t found = 1;
  // The scan does not stop at the first match, so a later one replaces it: for 5, 3, 8, 2 and
  // "less than", index 1 is found, then 3, and 3 is returned.
  for (size_t i = 1; i < count; ++i) {
    if (stands(i)) found = static_cast<int32_t>(i);
  }
  return found;
}

}  // namespace

namespace routines {

double GeometricMeanDouble(XFuncLib& library, const ExtNumberList& list) {
  if (list.empty()) return 0.0;
  double product = 1.0;
  for (size_t i = 0; i < list.size(); ++i) product *= library.numberOps->ToDouble(&ExtItem(list, i));
  // The root is taken as a power: 2 and 8 give 16^(1/2) = 4. The count is converted to double
  // because an integer division would make the exponent 0 for two or more items.
  return std::pow(product, 1.0 / static_cast<double>(list.size()));
}

std::unique_ptr<ExtNumber> ExtGcdByTrial(XFuncLib& library, const ExtNumberList& list) {
  const ExtNumberOperation& ops = *library.numberOps;
  auto result = ops.Copy(&library.ExtZero());
  if (list.empty()) return result;
  // The empty list has to be answered before this, since size() - 1 would wrap around.
  const ExtNumber& last = ExtItem(list, list.size() - 1);
  auto candidate = ops.Copy(&library.ExtOne());
  // No common divisor exceeds a positive last item, so that item bounds the search. For 12 and 18
  // the candidates 1, 2, 3 and 6 divide both, and the search runs on to 18 before it answers 6.
  while (!RunStopRequested() && ops.Compare(candidate.get(), &last) != kExtGreater) {
    bool dividesAll = true;
    for (size_t i = 0; i < list.size() && dividesAll; ++i) {
      dividesAll = IsZeroRemainder(ops, library.Mod(&ExtItem(list, i), candidate.get(), OpFlagNone));
    }
    // Candidates rise, so overwriting leaves the greatest divisor; a stopped run returns the
    // greatest found so far.
    if (dividesAll) result = ops.Copy(candidate.get());
    ops.Increment(candidate.get());
  }
  return result;
}

std::unique_ptr<XNumber> GcdByTrial(const NumberList& list) {
  auto result = NewIntNumber(0);
  if (list.empty()) return result;
  XNumber& last = Item(list, list.size() - 1);
  XNumber candidate;
  // The step comes before the loop so that the first division is by 1.
  XNumber::Step(candidate, 1);
  // A stopped run makes the comparison false.
  while (candidate <= last) {
    bool dividesAll = true;
    for (size_t i = 0; i < list.size() && dividesAll; ++i) {
      const XNumber* remainder = Item(list, i) % candidate;
      // A null or marked remainder is a failed division and must not be compared with 0 as if it
      // were a value.
      if (remainder == nullptr || remainder->marked != 0) {
        throw CalculationRefused("The remainder of a division failed");
      }
      dividesAll = *remainder == 0;
    }
    // The value is copied because the candidate itself goes on being stepped.
    if (dividesAll) *result = candidate;
    XNumber::Step(candidate, 1);
  }
  return result;
}

double GcdByTrialDouble(XFuncLib& library, const ExtNumberList& list) {
  if (list.empty()) return 0.0;
  std::vector<int64_t> items;
  // Each item is converted once, and the search then runs on integers. Fractions are cut off
  // first: 12.9 and 18.2 are searched as 12 and 18 and give 6.
  for (size_t i = 0; i < list.size(); ++i) items.push_back(WholeDouble(library.numberOps->ToDouble(&ExtItem(list, i))));
  int64_t result = 0;
  for (int64_t candidate = 1; candidate <= items.back() && !RunStopRequested(); ++candidate) {
    bool dividesAll = true;
    for (const int64_t item : items) dividesAll = dividesAll && item % candidate == 0;
    if (dividesAll) result = candidate;
  }
  return static_cast<double>(result);
}

std::unique_ptr<ExtNumber> ExtLcmByTrial(XFuncLib& library, const ExtNumberList& list) {
  const ExtNumberOperation& ops = *library.numberOps;
  if (list.empty()) return ops.Copy(&library.ExtZero());
  // All items are checked before the search, which has no upper bound and would otherwise run
  // until the run is stopped.
  for (size_t i = 0; i < list.size(); ++i) {
    const ExtNumber& item = ExtItem(list, i);
    // The search tries whole candidates: none is a multiple of 0 or of a
    // number that is not whole.
    if (ops.IsZero(&item)) throw CalculationRefused("The least common multiple of a list holding 0 does not exist");
    if (!IsZeroRemainder(ops, library.Mod(&item, &library.ExtOne(), OpFlagNone))) {
      throw CalculationRefused("The least common multiple needs whole numbers");
    }
  }
  // This 1 is returned only when the run is stopped before a multiple is found.
  auto result = ops.Copy(&library.ExtOne());
  auto candidate = ops.Copy(&library.ExtZero());
  while (!RunStopRequested()) {
    ops.Increment(candidate.get());
    bool multipleOfAll = true;
    for (size_t i = 0; i < list.size() && multipleOfAll; ++i) {
      multipleOfAll = IsZeroRemainder(ops, library.Mod(candidate.get(), &ExtItem(list, i), OpFlagNone));
    }
    // Candidates rise from 1, so the first hit is the least: for 4 and 6, candidate 4 fails on 6,
    // 6 and 8 fail too, and 12 is returned.
    if (multipleOfAll) return candidate;
  }
  return result;
}

double LcmByTrialDouble(XFuncLib& library, const ExtNumberList& list) {
  if (list.empty()) return 0.0;
  std::vector<int64_t> items;
  for (size_t i = 0; i < list.size(); ++i) {
    items.push_back(WholeDouble(library.numberOps->ToDouble(&ExtItem(list, i))));
    // The test follows the truncation, so 0.5 is refused as 0 as well; the search below would
    // divide by it.
    if (items.back() == 0) throw CalculationRefused("The least common multiple of a list holding 0 does not exist");
  }
  for (int64_t candidate = 1; candidate > 0 && !RunStopRequested(); ++candidate) {
    bool multipleOfAll = true;
    // The && skips the remaining divisions once one item has failed. A negative item works like
    // its magnitude, since the sign does not affect whether a remainder is 0.
    for (const int64_t item : items) multipleOfAll = multipleOfAll && candidate % item == 0;
    if (multipleOfAll) return static_cast<double>(candidate);
  }
  return 1.0;
}

int32_t IndexBelowFirst(const NumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) { return Item(list, i) < Item(list, 0); });
}

int32_t IndexAboveFirst(const NumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) { return Item(list, i) > Item(list, 0); });
}

// The order is judged after conversion, so two items that become the same double count as equal,
// and a NaN is never below or above the first.
int32_t IndexBelowFirstDouble(XFuncLib& library, const ExtNumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) {
    return library.numberOps->ToDouble(&ExtItem(list, i)) < library.numberOps->ToDouble(&ExtItem(list, 0));
  });
}

int32_t IndexAboveFirstDouble(XFuncLib& library, const ExtNumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) {
    return library.numberOps->ToDouble(&ExtItem(list, i)) > library.numberOps->ToDouble(&ExtItem(list, 0));
  });
}

// Compares the extreme numbers themselves, so differences that a conversion to double would lose
// can still count.
int32_t ExtIndexBelowFirst(XFuncLib& library, const ExtNumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) {
    return library.numberOps->Compare(&ExtItem(list, i), &ExtItem(list, 0)) == kExtLess;
  });
}

int32_t ExtIndexAboveFirst(XFuncLib& library, const ExtNumberList& list) {
  return LastIndexAgainstFirst(list.size(), [&](size_t i) {
    return library.numberOps->Compare(&ExtItem(list, i), &ExtItem(list, 0)) == kExtGreater;
  });
}

}  // namespace routines
}  // namespace orbenta
