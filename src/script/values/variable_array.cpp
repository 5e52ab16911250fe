// Arrays: shape, offsets, element access and copying.

#include "script/values/variable_array.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <stdexcept>
#include <utility>

#include "platform/zeroed_memory.h"
#include "runtime/arithmetic_helpers.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"
#include "number/number_record.h"
#include "script/values/name_ids.h"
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

// Refuses a table of `count` entries of `entryBytes` each that the memory
// available now cannot hold twice over (each element it is made for may take
// more than its entry): the script asked for an array it cannot have.
void CheckTableRoom(int32_t count, uint64_t entryBytes) {
  if (!MemoryAvailableFor(2 * static_cast<uint64_t>(count) * entryBytes)) {
    throw std::length_error("an array has more elements than the memory holds");
  }
}

// Runs `make`, turning a failed allocation into the same refusal.
template <typename Make>
void WithinMemory(Make make) {
  try {
    make();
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

using namespace variable_array_detail;

// Fresh cells read as absent, unnamed elements.
static_assert(kCellAbsent == 0 && kNoNameId == 0);

// `count` absent entries, within the memory's limits.
std::unique_ptr<VariableArray::Cells> VariableArray::Cells::Absent(int32_t count) {
  CheckTableRoom(count, kEntryBytes);
  auto cells = std::make_unique<Cells>();
  WithinMemory([&] {
    cells->bits.Grow(static_cast<size_t>(count));
    cells->kinds.Grow(static_cast<size_t>(count));
  });
  return cells;
}

void VariableArray::Cells::Resize(int32_t from, int32_t to) {
  if (to < from) {
    std::fill(kinds.begin() + to, kinds.begin() + from, kCellAbsent);
    if (!names.empty()) std::fill(names.begin() + to, names.begin() + from, kNoNameId);
    return;
  }
  const auto size = static_cast<size_t>(to);
  if (size <= kinds.size()) return;
  CheckTableRoom(to, kEntryBytes + (names.empty() ? 0 : sizeof(NameId)));
  const size_t room = std::max(size, std::min({2 * kinds.size(), kinds.size() + kRoomStep,
                                               static_cast<size_t>(std::numeric_limits<int32_t>::max())}));
  WithinMemory([&] {
    bits.Grow(room);
    kinds.Grow(room);
    if (!names.empty()) names.Grow(room);
  });
}

namespace {

// An element table of `count` absent items, within the memory's limits.
ItemTable ElementTable(int32_t count) {
  CheckTableRoom(count, sizeof(VariableItem*));
  ItemTable table;
  WithinMemory([&] { table.resize(static_cast<size_t>(count)); });
  return table;
}

// The item an unboxed element stands for, as it is stored.
std::unique_ptr<VariableItem> CellItem(uint8_t kind, uint64_t bits, NameId name) {
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  if ((kind & kCellKindMask) != kCellEmpty) {
    item->value->number = std::make_unique<XNumber>();
    CellNumber(kind, bits).Write(*item->value->number);
  }
  if (name != kNoNameId) {
    std::string text(NameText(name));
    if ((kind & kCellValueNamed) != 0) item->value->name = text;
    item->name = std::move(text);
  }
  return item;
}

}  // namespace

VariableArray::VariableArray() = default;
VariableArray::~VariableArray() { ShareCells(nullptr); }

bool VariableArray::SetSizes(std::span<const int32_t> newSizes) {
  try {
    const int32_t newCount = CheckedCount(newSizes);
    std::vector<int32_t> sizes(newSizes.begin(), newSizes.end());
    const int32_t kept = std::min(count_, newCount);
    std::vector<int64_t> targets(static_cast<size_t>(kept));
    for (int32_t i = 0; i < kept; ++i) targets[static_cast<size_t>(i)] = i;
    MoveElements(newCount, targets);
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

void VariableArray::MoveElements(int32_t newCount, const std::vector<int64_t>& targets) {
  if (boxed_) {
    ItemTable table = ElementTable(newCount);
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] >= 0) table.Reset(static_cast<size_t>(targets[i]), elements_.Take(i));
    }
    elements_ = std::move(table);
    return;
  }
  std::unique_ptr<Cells> table = Cells::Absent(newCount);
  if (cells_) {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] >= 0) cells_->Move(i, *table, static_cast<size_t>(targets[i]));
    }
  }
  ShareCells(nullptr);
  cells_ = table.release();
}

void VariableArray::ShareCells(Cells* cells) noexcept {
  if (cells != nullptr) cells->owners.fetch_add(1, std::memory_order_relaxed);
  if (cells_ != nullptr && cells_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete cells_;
  cells_ = cells;
}

bool VariableArray::CreateUniform(int32_t m, int32_t n) {
  if (n < 0) return false;
  // Sizes of 2 or more overflow the count long before their list gets large.
  if (m >= 2 && n > 31) return false;
  const std::vector<int32_t> sizes(static_cast<size_t>(n), m);
  return SetSizes(sizes);
}

void VariableArray::ReserveItems(int32_t count) {
  if (!boxed_) Box();
  if (count <= 0 || static_cast<size_t>(count) <= elements_.capacity()) return;
  CheckTableRoom(count, sizeof(VariableItem*));
  WithinMemory([&] { elements_.reserve(static_cast<size_t>(count)); });
}

VariableArray& VariableArray::ChangeSize(std::span<const int32_t> newSizes, bool keep) {
  const int32_t newCount = CheckedCount(newSizes);
  const auto newDims = static_cast<int32_t>(newSizes.size());
  if (keep && newDims == dims_ && dims_ > 0 && std::equal(newSizes.begin() + 1, newSizes.end(), sizes_.begin() + 1)) {
    // Only the first size changes: every element kept keeps its offset, so
    // the table grows or shrinks at its end (an array filled index by index
    // grows in amortised constant time).
    ResizeAtEnd(newCount);
    sizes_[0] = newSizes[0];
    count_ = newCount;
    largest_ = LargestOf(sizes_);
    return *this;
  }
  std::vector<int64_t> targets;
  if (keep && newCount > 0 && count_ > 0) {
    targets.assign(static_cast<size_t>(count_), -1);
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
      if (inside) targets[static_cast<size_t>(RowMajorOffset(oldTuple, sizes_))] = newOffset;
      ++newOffset;
    } while (AdvanceIndexTuple(tuple.data(), newSizes.data(), newDims));
  }
  MoveElements(newCount, targets);
  sizes_.assign(newSizes.begin(), newSizes.end());
  count_ = newCount;
  dims_ = newDims;
  largest_ = LargestOf(sizes_);
  return *this;
}

void VariableArray::ResizeAtEnd(int32_t newCount) {
  if (boxed_) {
    if (static_cast<size_t>(newCount) > elements_.capacity()) {
      CheckTableRoom(newCount, sizeof(VariableItem*));
    }
    WithinMemory([&] { elements_.resize(static_cast<size_t>(newCount)); });
  } else if (cells_) {
    OwnCells().Resize(count_, newCount);
  }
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

// The memory an element store needs beyond the array's shape (its own copy
// of shared elements, items for every element) is not a larger array the
// script asked for: lacking it is a failed allocation.
VariableArray::Cells& VariableArray::OwnCells() {
  try {
    if (!cells_) {
      cells_ = Cells::Absent(count_).release();
    } else if (cells_->owners.load(std::memory_order_acquire) > 1) {
      // Shared with copies: this array's change must not reach them.
      CheckTableRoom(count_, Cells::kEntryBytes);
      auto own = std::make_unique<Cells>(*cells_);
      ShareCells(nullptr);
      cells_ = own.release();
    }
  } catch (const std::length_error&) {
    throw std::bad_alloc();
  }
  return *cells_;
}

void VariableArray::Box() {
  ItemTable table;
  try {
    table = ElementTable(count_);
  } catch (const std::length_error&) {
    throw std::bad_alloc();
  }
  if (cells_) {
    const Cells& cells = *cells_;
    for (size_t i = 0; i < table.size(); ++i) {
      if (cells.kinds[i] != kCellAbsent) table.Reset(i, CellItem(cells.kinds[i], cells.bits[i], cells.Name(i)));
    }
  }
  elements_ = std::move(table);
  ShareCells(nullptr);
  boxed_ = true;
}

bool VariableArray::StoreUnboxed(const VariableItem& item, int64_t offset, bool copying) {
  if (item.kind != kItemValue || !item.value) return false;
  const XVariable& value = *item.value;
  uint8_t kind = kCellEmpty;
  uint64_t bits = 0;
  // A copy made while the run stops takes nothing of the value: an empty
  // value, unnamed, whatever the value was.
  if (!copying || !RunStopRequested()) {
    if (value.kind != kValueNumber || value.noNumber != 0 || value.tokenPosition != 0) return false;
    if (value.number) {
      MachineNumber number;
      if (!MachineNumber::Read(*value.number, number)) return false;
      kind = CellKindOf(number);
      bits = CellBits(number);
    }
    if (value.name) {
      // Only the element's own name is kept beside an unboxed value.
      if (!item.name || *item.name != *value.name) return false;
      kind |= kCellValueNamed;
    }
  }
  const NameId name = item.name ? InternName(*item.name) : kNoNameId;
  Cells& cells = OwnCells();
  const auto at = static_cast<size_t>(offset);
  cells.bits[at] = bits;
  cells.kinds[at] = kind;
  cells.SetName(at, name);
  return true;
}

std::unique_ptr<VariableItem> VariableArray::GetElementAt(int64_t offset) const {
  if (offset < 0 || offset >= count_) return nullptr;
  const auto at = static_cast<size_t>(offset);
  if (boxed_) {
    if (!elements_[at]) return nullptr;
    auto item = std::make_unique<VariableItem>();
    item->Copy(*elements_[at]);
    return item;
  }
  if (!cells_ || cells_->kinds[at] == kCellAbsent) return nullptr;
  const uint8_t kind = cells_->kinds[at];
  const NameId name = cells_->Name(at);
  if (!RunStopRequested()) return CellItem(kind, cells_->bits[at], name);
  // What a copy of the stored item gives while the run stops: an empty
  // value, and the item's name.
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  if (name != kNoNameId) item->name = std::string(NameText(name));
  return item;
}

std::unique_ptr<VariableItem> VariableArray::GetElement(std::span<const int32_t> tuple) const {
  std::unique_ptr<VariableItem> item = GetElementAt(LinearOffset(tuple));
  return item ? std::move(item) : std::make_unique<VariableItem>();
}

void VariableArray::SetElement(VariableItem& item, std::span<const int32_t> tuple) {
  SetElementAt(item, LinearOffset(tuple));
}

void VariableArray::SetElementAt(VariableItem& item, int64_t offset) {
  if (offset < 0 || offset >= count_) return;
  if (!boxed_) {
    if (StoreUnboxed(item, offset, true)) return;
    Box();
  }
  // Copied before the old element goes: the item may be that element.
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(item);
  elements_.Reset(static_cast<size_t>(offset), std::move(copy));
}

void VariableArray::TakeElement(std::unique_ptr<VariableItem> item, std::span<const int32_t> tuple) {
  const int64_t offset = LinearOffset(tuple);
  if (offset < 0 || offset >= count_) return;
  if (!boxed_) {
    if (!item) {
      // The element becomes absent.
      if (cells_) {
        Cells& cells = OwnCells();
        cells.kinds[static_cast<size_t>(offset)] = kCellAbsent;
        cells.SetName(static_cast<size_t>(offset), kNoNameId);
      }
      return;
    }
    if (StoreUnboxed(*item, offset, false)) return;
    Box();
  }
  elements_.Reset(static_cast<size_t>(offset), std::move(item));
}

void VariableArray::SetNumberAt(int64_t offset, const MachineNumber& number, const std::string* name,
                                int32_t tokenPosition) {
  if (offset < 0 || offset >= count_) return;
  const auto at = static_cast<size_t>(offset);
  if (!boxed_ && tokenPosition == 0) {
    const NameId id = name != nullptr ? InternName(*name) : kNoNameId;
    Cells& cells = OwnCells();
    cells.bits[at] = CellBits(number);
    cells.kinds[at] = static_cast<uint8_t>(CellKindOf(number) | (name != nullptr ? kCellValueNamed : 0));
    cells.SetName(at, id);
    return;
  }
  if (!boxed_) Box();
  // The names are copied before the element is remade: the name may be its own.
  std::optional<std::string> names;
  if (name != nullptr) names = *name;
  VariableItem* element = elements_[at];
  if (element && element->value && element->value->number) {
    RenewNumberItem(*element);  // the element's records, made new again
  } else {
    auto made = std::make_unique<VariableItem>();
    made->value = std::make_unique<XVariable>();
    made->value->number = std::make_unique<XNumber>();
    element = made.get();
    elements_.Reset(at, std::move(made));
  }
  number.Write(*element->value->number);
  element->value->tokenPosition = tokenPosition;
  element->value->name = names;
  element->name = std::move(names);
}

bool VariableArray::GrowToHold(std::span<const int32_t> tuple) {
  bool grows = false;
  bool growsLater = false;  // a size after the first
  for (size_t i = 0; i < sizes_.size(); ++i) {
    if (tuple[i] >= sizes_[i]) {
      // An index at the int range's end would need a size beyond it.
      if (tuple[i] == std::numeric_limits<int32_t>::max()) return false;
      grows = true;
      growsLater |= i > 0;
    }
  }
  if (!grows) return true;
  if (!growsLater && sizes_[0] > 0) {
    // Only the first size grows (an array filled index by index): the
    // elements keep their offsets and the table grows at its end.
    const int64_t count = int64_t{tuple[0] + 1} * (count_ / sizes_[0]);
    if (count > std::numeric_limits<int32_t>::max()) return false;
    try {
      ResizeAtEnd(static_cast<int32_t>(count));
    } catch (const std::length_error&) {
      return false;
    }
    sizes_[0] = tuple[0] + 1;
    count_ = static_cast<int32_t>(count);
    largest_ = std::max(largest_, sizes_[0]);
    return true;
  }
  // The new sizes: those of an array of a few dimensions take no allocation.
  constexpr size_t kSizesInPlace = 8;
  std::array<int32_t, kSizesInPlace> inPlace;
  std::vector<int32_t> more;
  if (sizes_.size() > kSizesInPlace) more.resize(sizes_.size());
  const std::span<int32_t> sizes =
      sizes_.size() > kSizesInPlace ? std::span<int32_t>(more) : std::span<int32_t>(inPlace.data(), sizes_.size());
  for (size_t i = 0; i < sizes.size(); ++i) sizes[i] = std::max(sizes_[i], tuple[i] + 1);
  try {
    ChangeSize(sizes, true);
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool VariableArray::SetNumberHolding(std::span<const int32_t> tuple, const MachineNumber& number,
                                     const std::string* name, int32_t tokenPosition, NameId nameId) {
  if (tuple.size() == 1 && tokenPosition == 0 && StoreListNumber(tuple[0], number, name, nameId)) return true;
  if (tuple.empty() || static_cast<int32_t>(tuple.size()) != dims_) return false;
  // Most stores fall inside every size: only the others grow the array.
  bool inside = true;
  for (size_t i = 0; i < tuple.size(); ++i) {
    if (tuple[i] < 0) return false;
    inside &= tuple[i] < sizes_[i];
  }
  if (!inside && !GrowToHold(tuple)) return false;
  // Inside every size the offset lies below the count, an int32.
  int64_t offset = tuple[0];
  for (size_t i = 1; i < tuple.size(); ++i) offset = offset * sizes_[i] + tuple[i];
  // A number into cells this array alone owns: written here, without
  // SetNumberAt's checks of what is known.
  if (!boxed_ && tokenPosition == 0 && cells_ != nullptr && cells_->owners.load(std::memory_order_acquire) == 1) {
    WriteCell(static_cast<size_t>(offset), number, name, nameId);
    return true;
  }
  SetNumberAt(offset, number, name, tokenPosition);
  return true;
}

bool VariableArray::HasElement(int64_t offset) const {
  if (offset < 0 || offset >= count_) return false;
  const auto at = static_cast<size_t>(offset);
  if (boxed_) return elements_[at] != nullptr;
  return cells_ && cells_->kinds[at] != kCellAbsent;
}

const VariableItem* VariableArray::RecordAt(int64_t offset) const {
  if (!boxed_ || offset < 0 || offset >= count_) return nullptr;
  return elements_[static_cast<size_t>(offset)];
}

XVariable* VariableArray::ValueAt(int64_t offset, XVariable& unboxed, int32_t* itemKind) const {
  if (offset < 0 || offset >= count_) return nullptr;
  const auto at = static_cast<size_t>(offset);
  if (boxed_) {
    const VariableItem* element = elements_[at];
    if (element == nullptr) return nullptr;
    if (itemKind != nullptr) *itemKind = element->kind;
    return element->value.get();
  }
  if (!cells_ || cells_->kinds[at] == kCellAbsent) return nullptr;
  const uint8_t kind = cells_->kinds[at];
  unboxed.kind = kValueNumber;
  unboxed.noNumber = 0;
  unboxed.tokenPosition = 0;
  if ((kind & kCellKindMask) == kCellEmpty) {
    unboxed.number.reset();
  } else {
    if (!unboxed.number) unboxed.number = std::make_unique<XNumber>();
    CellNumber(kind, cells_->bits[at]).AssignTo(*unboxed.number);
  }
  if ((kind & kCellValueNamed) != 0) {
    unboxed.name = std::string(NameText(cells_->Name(at)));
  } else {
    unboxed.name.reset();
  }
  if (itemKind != nullptr) *itemKind = kItemValue;
  return &unboxed;
}


bool VariableArray::MachineAt(std::span<const int32_t> tuple, MachineNumber& out, int32_t& tokenPosition,
                              bool& named) const {
  // A list's unboxed number (a loop reading a list) is read here.
  if (dims_ == 1 && tuple.size() == 1 && !boxed_) {
    if (tuple[0] < 0 || tuple[0] >= count_) return false;
    return CellMachineAt(static_cast<size_t>(tuple[0]), out, tokenPosition, named);
  }
  // IsValidIndex and the offset in one pass: inside every size the offset
  // lies below the count.
  if (tuple.empty() || static_cast<int32_t>(tuple.size()) != dims_) return false;
  int64_t offset = 0;
  for (size_t i = 0; i < tuple.size(); ++i) {
    if (tuple[i] < 0 || tuple[i] >= sizes_[i]) return false;
    offset = offset * sizes_[i] + tuple[i];
  }
  return MachineAt(offset, out, tokenPosition, named);
}

bool VariableArray::MachineAt(int64_t offset, MachineNumber& out, int32_t& tokenPosition, bool& named) const {
  if (offset < 0 || offset >= count_) return false;
  const auto at = static_cast<size_t>(offset);
  if (!boxed_) return CellMachineAt(at, out, tokenPosition, named);
  const VariableItem* element = elements_[at];
  if (element == nullptr || element->kind != kItemValue || !element->value) return false;
  const XVariable& value = *element->value;
  if (value.kind != kValueNumber || !value.number || value.noNumber != 0 || !MachineNumber::Read(*value.number, out)) {
    return false;
  }
  tokenPosition = value.tokenPosition;
  named = value.name.has_value() || element->name.has_value();
  return true;
}

VariableArray& VariableArray::Assign(const VariableArray& source) {
  if (&source == this) return *this;
  if (!source.boxed_) {
    // Unboxed elements are shared until one of the arrays changes. A copy
    // made while the run stops gets the shape without the elements.
    ShareCells(RunStopRequested() ? nullptr : source.cells_);
    elements_ = ItemTable();
    boxed_ = false;
  } else {
    ItemTable table(static_cast<size_t>(source.count_));
    // A million elements take a while to copy. Once the run is to stop, the
    // copy leaves the rest of its elements empty: nothing stores a value then.
    constexpr size_t kStopCheckElements = 1024;
    for (size_t i = 0; i < table.size(); ++i) {
      if (i % kStopCheckElements == 0 && RunStopRequested()) break;
      if (source.elements_[i]) {
        auto copy = std::make_unique<VariableItem>();
        copy->Copy(*source.elements_[i]);
        table.Reset(i, std::move(copy));
      }
    }
    elements_ = std::move(table);
    ShareCells(nullptr);
    boxed_ = true;
  }
  sizes_ = source.sizes_;
  count_ = source.count_;
  dims_ = source.dims_;
  largest_ = source.largest_;
  return *this;
}

}  // namespace orbenta
