// Reductions of number lists and arrays on the calling thread: sum, product,
// the median of a triangle and the factorial ratio of a list.

#include "number/routines/factorials.h"
#include "number/library_numbers.h"
#include "script/builtins/aggregates.h"

#include <new>
#include <stdexcept>

#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {
namespace {

XNumber& Item(const NumberList& list, size_t i) {
  XNumber* item = list[i].get();
  // A null item ends the whole reduction with an exception; it is not passed over as array
  // elements without a number are.
  if (!item) throw std::bad_alloc();
  return *item;
}

// 0 for an empty list; otherwise `start` combined with every item in order.
template <typename Combine>
std::unique_ptr<XNumber> Reduce(const NumberList& list, int32_t start, Combine combine) {
  auto result = std::make_unique<XNumber>();
  // Returns before the start value is set, so the product of an empty list is 0, not 1.
  if (list.empty()) return result;
  *result = start;
  for (size_t i = 0; i < list.size(); ++i) combine(*result, Item(list, i));
  return result;
}

// `start` combined with every element of the array that holds a number, in
// row-major order; the other elements are passed over.
template <typename Combine>
std::unique_ptr<XNumber> ReduceArray(const VariableArray* array, int32_t start, Combine combine) {
  // A null array is an error here, unlike an empty one, which gives the start value.
  if (!array) throw std::bad_alloc();
  auto result = std::make_unique<XNumber>();
  *result = start;
  XVariable unboxed;
  for (int64_t i = 0; i < array->Count(); ++i) {
    // Set again for each element, so the kind of the previous one cannot carry over.
    int32_t kind = kItemValue;
    const XVariable* value = array->ValueAt(i, unboxed, &kind);
    if (value == nullptr || kind != kItemValue) continue;
    if (value->kind != kValueNumber || !value->number || value->noNumber != 0) continue;
    combine(*result, *value->number);
  }
  return result;
}

}  // namespace

// Tries the workers first when they are enabled for the library. A null answer from them is no
// error: the sum is then made here on the calling thread.
std::unique_ptr<XNumber> SumAll(XFuncLib& library, const NumberList& list) {
  if (!list.empty() && ReductionsOnWorkers(library)) {
    if (std::unique_ptr<XNumber> sum = SumAllOnWorkers(library, list)) return sum;
  }
  return Reduce(list, 0, [](XNumber& r, XNumber& item) { ApplyNumberInPlace(kOperatorAddAssign, r, item); });
}

std::unique_ptr<XNumber> MultiplyAll(XFuncLib& library, const NumberList& list) {
  if (!list.empty() && ReductionsOnWorkers(library)) {
    if (std::unique_ptr<XNumber> product = MultiplyAllOnWorkers(library, list)) return product;
  }
  // Starting from 1 leaves the first item unchanged; from 0 every product would be 0.
  return Reduce(list, 1, [](XNumber& r, XNumber& item) { ApplyNumberInPlace(kOperatorMultiplyAssign, r, item); });
}

std::unique_ptr<XNumber> SumArray(XFuncLib& library, const VariableArray* array) {
  // The null test comes first because the worker call dereferences the array; a null one goes on
  // to ReduceArray, which throws.
  if (array != nullptr && ReductionsOnWorkers(library)) {
    if (std::unique_ptr<XNumber> sum = SumArrayOnWorkers(library, *array)) return sum;
  }
  return ReduceArray(array, 0, [](XNumber& r, XNumber& item) { ApplyNumberInPlace(kOperatorAddAssign, r, item); });
}

std::unique_ptr<XNumber> MultiplyArray(XFuncLib& library, const VariableArray* array) {
  if (array != nullptr && ReductionsOnWorkers(library)) {
    if (std::unique_ptr<XNumber> product = MultiplyArrayOnWorkers(library, *array)) return product;
  }
  // On this path an array without a single number gives 1, whereas MultiplyAll gives 0 for an
  // empty list.
  return ReduceArray(array, 1, [](XNumber& r, XNumber& item) { ApplyNumberInPlace(kOperatorMultiplyAssign, r, item); });
}

std::unique_ptr<XNumber> Mean(XFuncLib& library, const NumberList& list) {
  const auto count = static_cast<int32_t>(list.size());
  // Answers 0 for an empty list before the division below could divide by a count of 0.
  if (count == 0) return NewIntNumber(0);
  const std::unique_ptr<XNumber> sum = SumAll(library, list);
  if (!sum) return nullptr;
  // An integer sum by the integer count follows the number model's division.
  return TakeAnswer(*sum, *sum / count);
}

// Gives the median drawn to the third side, the root of (2a² + 2b² - c²) / 4. Sides 3, 4 and 5
// give (18 + 32 - 25) / 4 = 6.25 and so 2.5. The order of the list matters, since only the third
// side is subtracted; items after it are ignored.
std::unique_ptr<XNumber> TriangleMedian(XFuncLib& library, const NumberList& list) {
  constexpr size_t kSides = 3;
  if (list.size() < kSides) throw std::invalid_argument("median needs the three sides of a triangle");
  XNumber& a = Item(list, 0);
  XNumber& b = Item(list, 1);
  XNumber& c = Item(list, 2);
  // Collects the value under the root step by step; the operators return new numbers, so the
  // list's items are not changed.
  XNumber r;
  r += *(*(a ^ 2) * 2);
  r += *(*(b ^ 2) * 2);
  r -= *(c ^ 2);
  r /= 4;
  XNumber two;
  two = 2;
  return NumberRadical(library, r, two, 0);
}

// Divides the factorial of the sum by the product of the items themselves, not of their
// factorials: 2 and 3 give 5! / (2 x 3) = 120 / 6 = 20. An empty list gives 0.
double SumFactorialRatio(const XFuncLib& library, std::span<const ExtNumber* const> items) {
  if (items.empty()) return 0.0;
  double sum = 0.0;
  double product = 1.0;
  for (const ExtNumber* item : items) {
    if (item == nullptr) throw std::bad_alloc();
    // The work is done in double from here on, so large or very precise items are rounded.
    const double value = library.numberOps->ToDouble(item);
    sum += value;
    product *= value;
  }
  return routines::FactorialDouble(sum) / product;
}

}  // namespace orbenta
