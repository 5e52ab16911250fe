// Reductions of number lists on the calling thread: sum, product and the
// median of a triangle.

#include <new>
#include <stdexcept>

#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "runtime/worker_pool.h"

namespace orbenta {
namespace {

// A null list fails here, and so does a null item array with a nonzero count. An empty list may
// come with a null array, because no item is read from it.
const WorkerListArgs& CheckedList(const WorkerListArgs* list) {
  if (!list || (list->count > 0 && !list->items)) throw std::bad_alloc();
  return *list;
}

XNumber& Item(const WorkerListArgs& list, uint64_t i) {
  XNumber* item = list.items[i];
  if (!item) throw std::bad_alloc();
  return *item;
}

// 0 for an empty list; otherwise `start` combined with every item in order.
template <typename Combine>
std::unique_ptr<XNumber> Reduce(const WorkerListArgs* list, int32_t start, Combine combine) {
  // Returning before `start` is assigned makes an empty product 0, not the multiplier's neutral 1.
  const WorkerListArgs& checked = CheckedList(list);
  auto result = std::make_unique<XNumber>();
  if (checked.count == 0) return result;
  *result = start;
  // Item tests each entry just before it is combined, so a null entry throws partway and the
  // partial result is released by its unique_ptr.
  for (uint64_t i = 0; i < checked.count; ++i) combine(*result, Item(checked, i));
  return result;
}

}  // namespace

std::unique_ptr<XNumber> XFuncLib::SumAll(const WorkerListArgs* list) {
  return Reduce(list, 0, [](XNumber& r, XNumber& item) { r += item; });
}

std::unique_ptr<XNumber> XFuncLib::MultiplyAll(const WorkerListArgs* list) {
  return Reduce(list, 1, [](XNumber& r, XNumber& item) { r *= item; });
}

// The median drawn to the third side c is the square root of (2a² + 2b² - c²) / 4. Sides 3, 4, 5
// give (18 + 32 - 25) / 4 = 6.25 and so 2.5. Items after the third are ignored.
std::unique_ptr<XNumber> XFuncLib::TriangleMedian(const WorkerListArgs* list) {
  const WorkerListArgs& checked = CheckedList(list);
  constexpr uint64_t kSides = 3;
  if (checked.count < kSides) throw std::invalid_argument("median needs the three sides of a triangle");
  XNumber& a = Item(checked, 0);
  XNumber& b = Item(checked, 1);
  XNumber& c = Item(checked, 2);
  XNumber r;
  r += *(*(a ^ 2) * 2);
  r += *(*(b ^ 2) * 2);
  r -= *(c ^ 2);
  r /= 4;
  XNumber two;
  two = 2;
  return NumberRadical(r, two, 0);
}

}  // namespace orbenta
