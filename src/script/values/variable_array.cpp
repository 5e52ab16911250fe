// Arrays: shape, offsets, element access and copying.

#include "script/values/variable_array.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "runtime/arithmetic_helpers.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// The element count of a shape: the product of the sizes (0 for no sizes).
// A negative size or a product beyond the int32 range raises
// std::length_error.
int32_t CheckedCount(std::span<const int32_t> sizes) {
  if (sizes.empty()) return 0;
  int64_t count = 1;
  for (const int32_t size : sizes) {
    if (size < 0) throw std::length_error("an array size is negative");
    count *= size;
    if (count > std::numeric_limits<int32_t>::max()) {
      throw std::length_error("an array has more elements than fit an int32 count");
    }
  }
  return static_cast<int32_t>(count);
}

// An empty element table of `count` entries. A table larger than the memory
// available now, or one the allocator cannot give, raises std::length_error
// like a count beyond the int32 range: the script asked for an array it
// cannot have.
std::vector<std::unique_ptr<VariableItem>> ElementTable(int32_t count) {
  // The table is worth making only when the memory holds it and as much
  // again: each element it is made for takes far more than its entry.
  const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(std::unique_ptr<VariableItem>);
  if (!MemoryAvailableFor(2 * bytes)) throw std::length_error("an array has more elements than the memory holds");
  try {
    return std::vector<std::unique_ptr<VariableItem>>(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    throw std::length_error("an array has more elements than the memory holds");
  }
}

// The table grown or shrunk at its end to `count` entries, under the same
// limits as a new one; growing takes room for more than asked, so a table
// grown entry by entry reallocates seldom.
void ResizeElementTable(std::vector<std::unique_ptr<VariableItem>>& table, int32_t count) {
  const auto size = static_cast<size_t>(count);
  if (size > table.capacity()) {
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(std::unique_ptr<VariableItem>);
    if (!MemoryAvailableFor(2 * bytes)) throw std::length_error("an array has more elements than the memory holds");
  }
  try {
    table.resize(size);
  } catch (const std::bad_alloc&) {
    throw std::length_error("an array has more elements than the memory holds");
  }
}

int32_t LargestOf(std::span<const int32_t> sizes) {
  int32_t largest = 0;
  for (const int32_t size : sizes) largest = std::max(largest, size);
  return largest;
}

}  // namespace

VariableArray::VariableArray() = default;
VariableArray::~VariableArray() = default;

bool VariableArray::SetSizes(std::span<const int32_t> newSizes) {
  try {
    const int32_t newCount = CheckedCount(newSizes);
    std::vector<std::unique_ptr<VariableItem>> table = ElementTable(newCount);
    std::vector<int32_t> sizes(newSizes.begin(), newSizes.end());
    const int32_t kept = std::min(count_, newCount);
    for (int32_t i = 0; i < kept; ++i) table[static_cast<size_t>(i)] = std::move(elements_[static_cast<size_t>(i)]);
    elements_ = std::move(table);
    sizes_ = std::move(sizes);
    count_ = newCount;
    dims_ = static_cast<int32_t>(sizes_.size());
    largest_ = LargestOf(sizes_);
    return true;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

bool VariableArray::CreateUniform(int32_t m, int32_t n) {
  if (n < 0) return false;
  // Sizes of 2 or more overflow the count long before their list gets large.
  if (m >= 2 && n > 31) return false;
  const std::vector<int32_t> sizes(static_cast<size_t>(n), m);
  return SetSizes(sizes);
}

VariableArray& VariableArray::ChangeSize(std::span<const int32_t> newSizes, bool keep) {
  const int32_t newCount = CheckedCount(newSizes);
  const auto newDims = static_cast<int32_t>(newSizes.size());
  if (keep && newDims == dims_ && dims_ > 0 && std::equal(newSizes.begin() + 1, newSizes.end(), sizes_.begin() + 1)) {
    // Only the first size changes: every element kept keeps its offset, so
    // the table grows or shrinks at its end (an array filled index by index
    // grows in amortised constant time).
    ResizeElementTable(elements_, newCount);
    sizes_[0] = newSizes[0];
    count_ = newCount;
    largest_ = LargestOf(sizes_);
    return *this;
  }
  std::vector<std::unique_ptr<VariableItem>> table = ElementTable(newCount);
  if (keep && newCount > 0 && count_ > 0) {
    std::vector<int32_t> tuple(newSizes.size(), 0);
    std::vector<int32_t> oldTuple(static_cast<size_t>(dims_), 0);
    int64_t newOffset = 0;
    do {
      bool inside = true;
      for (int32_t d = 0; d < std::max(newDims, dims_) && inside; ++d) {
        const int32_t index = d < newDims ? tuple[static_cast<size_t>(d)] : 0;
        if (d < dims_) {
          inside = index < sizes_[static_cast<size_t>(d)];
          oldTuple[static_cast<size_t>(d)] = index;
        } else {
          inside = index == 0;  // a new dimension keeps only its first plane
        }
      }
      if (inside) {
        const int64_t oldOffset = RowMajorOffset(oldTuple, sizes_);
        table[static_cast<size_t>(newOffset)] = std::move(elements_[static_cast<size_t>(oldOffset)]);
      }
      ++newOffset;
    } while (AdvanceIndexTuple(tuple.data(), newSizes.data(), newDims));
  }
  elements_ = std::move(table);
  sizes_.assign(newSizes.begin(), newSizes.end());
  count_ = newCount;
  dims_ = newDims;
  largest_ = LargestOf(sizes_);
  return *this;
}

bool VariableArray::CompareSizes(std::span<const int32_t> newSizes, std::vector<int32_t>& differences,
                                 bool& grows) const {
  differences.assign(newSizes.size(), 0);
  int64_t sum = 0;
  for (size_t i = 0; i < newSizes.size(); ++i) {
    const int64_t current = i < sizes_.size() ? sizes_[i] : 0;
    const int64_t difference = int64_t{newSizes[i]} - current;
    differences[i] = static_cast<int32_t>(
        std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (difference > 0) grows = true;
    sum += difference;
  }
  return sum > 0;
}

void VariableArray::GetSizes(std::span<int32_t> out) const {
  const size_t n = std::min(out.size(), sizes_.size());
  std::copy_n(sizes_.begin(), n, out.begin());
}

int32_t VariableArray::SumOfSizes() const {
  int64_t sum = 0;
  for (const int32_t size : sizes_) sum += size;
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

bool VariableArray::IsValidIndex(std::span<const int32_t> tuple) const {
  if (static_cast<int32_t>(tuple.size()) != dims_) return false;
  for (size_t i = 0; i < tuple.size(); ++i) {
    if (tuple[i] < 0 || tuple[i] >= sizes_[i]) return false;
  }
  return true;
}

void VariableArray::SizesToItem(VariableItem& target, int32_t n) const {
  n = std::clamp(n, 0, dims_);
  auto sizes = std::make_unique<VariableArray>();
  sizes->CreateUniform(n, 1);
  for (int32_t i = 0; i < n; ++i) {
    VariableItem element;
    element.SetInt(sizes_[static_cast<size_t>(i)]);
    sizes->SetElementAt(element, i);
  }
  target.array = std::move(sizes);
  target.kind = kItemArray;
}

int64_t VariableArray::LinearOffset(std::span<const int32_t> tuple) const {
  if (tuple.empty() || tuple.size() > sizes_.size()) return -1;
  return RowMajorOffset(tuple, std::span<const int32_t>(sizes_).first(tuple.size()));
}

int64_t VariableArray::RowMajorOffset(std::span<const int32_t> tuple, std::span<const int32_t> sizes) {
  if (tuple.empty() || sizes.size() < tuple.size()) return -1;
  // Horner's form: ((t0 * s1 + t1) * s2 + t2) ... An offset beyond the int64
  // range lies outside every table.
  int64_t offset = 0;
  for (size_t i = 0; i < tuple.size(); ++i) {
    if (i > 0 && __builtin_mul_overflow(offset, int64_t{sizes[i]}, &offset)) return -1;
    if (__builtin_add_overflow(offset, int64_t{tuple[i]}, &offset)) return -1;
  }
  return offset;
}

std::unique_ptr<VariableItem> VariableArray::GetElement(std::span<const int32_t> tuple) const {
  auto item = std::make_unique<VariableItem>();
  const int64_t offset = LinearOffset(tuple);
  if (offset >= 0 && offset < count_ && elements_[static_cast<size_t>(offset)]) {
    item->Copy(*elements_[static_cast<size_t>(offset)]);
  }
  return item;
}

void VariableArray::SetElement(VariableItem& item, std::span<const int32_t> tuple) {
  SetElementAt(item, LinearOffset(tuple));
}

void VariableArray::SetElementAt(VariableItem& item, int64_t offset) {
  if (offset < 0 || offset >= count_) return;
  // Copied before the old element goes: the item may be that element.
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(item);
  elements_[static_cast<size_t>(offset)] = std::move(copy);
}

void VariableArray::TakeElement(std::unique_ptr<VariableItem> item, std::span<const int32_t> tuple) {
  const int64_t offset = LinearOffset(tuple);
  if (offset < 0 || offset >= count_) return;
  elements_[static_cast<size_t>(offset)] = std::move(item);
}

const VariableItem* VariableArray::ElementAt(int64_t offset) const {
  if (offset < 0 || offset >= count_) return nullptr;
  return elements_[static_cast<size_t>(offset)].get();
}

VariableItem* VariableArray::ElementAt(int64_t offset) {
  if (offset < 0 || offset >= count_) return nullptr;
  return elements_[static_cast<size_t>(offset)].get();
}

VariableArray& VariableArray::Assign(const VariableArray& source) {
  if (&source == this) return *this;
  std::vector<std::unique_ptr<VariableItem>> table(static_cast<size_t>(source.count_));
  // A million elements take a while to copy. Once the run is to stop, the
  // copy leaves the rest of its elements empty: nothing stores a value then.
  constexpr size_t kStopCheckElements = 1024;
  for (size_t i = 0; i < table.size(); ++i) {
    if (i % kStopCheckElements == 0 && RunStopRequested()) break;
    if (source.elements_[i]) {
      table[i] = std::make_unique<VariableItem>();
      table[i]->Copy(*source.elements_[i]);
    }
  }
  elements_ = std::move(table);
  sizes_ = source.sizes_;
  count_ = source.count_;
  dims_ = source.dims_;
  largest_ = source.largest_;
  return *this;
}

}  // namespace orbenta
