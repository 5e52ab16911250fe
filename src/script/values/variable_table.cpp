#include "script/values/variable_table.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "number/number_record.h"
#include "platform/message_box.h"
#include "runtime/memory_pointer.h"
#include "runtime/run_control.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

std::atomic<uint64_t> gGeneration{0};

void Changed() noexcept { gGeneration.fetch_add(1, std::memory_order_acq_rel); }

// The shapes of tables: the names of the entries in their order with the
// kinds of their items, each numbered once, so that a table filled again
// the same way (a function's parameters at every call) shows the number it
// showed before. A shape extends the shape of the entries before it. Past
// kMostShapes numbered shapes a table gets a number no shape ever had, which
// is never taken for another.
class Shapes {
 public:
  static constexpr uint64_t kEmpty = 1;

  uint64_t Extended(uint64_t shape, const VariableItem& entry) {
    Key key{shape, entry.kind, entry.name.has_value(), entry.name.value_or(std::string())};
    const std::lock_guard lock(mutex_);
    if (const auto found = numbers_.find(key); found != numbers_.end()) return found->second;
    const uint64_t number = ++last_;
    if (numbers_.size() < kMostShapes) numbers_.emplace(std::move(key), number);
    return number;
  }

 private:
  static constexpr size_t kMostShapes = 1 << 16;
  struct Key {
    uint64_t before;
    int32_t kind;
    bool named;
    std::string name;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept {
      return std::hash<std::string>()(key.name) ^ (key.before * 0x9E3779B97F4A7C15ull) ^
             (static_cast<size_t>(key.kind) << 1) ^ static_cast<size_t>(key.named);
    }
  };
  std::mutex mutex_;
  uint64_t last_ = kEmpty;  // guarded by mutex_
  std::unordered_map<Key, uint64_t, KeyHash> numbers_;  // guarded by mutex_
};

Shapes& TableShapes() {
  static Shapes& shapes = *new Shapes();  // never destroyed: tables may change during exit
  return shapes;
}

void ShowLookupError(const std::exception& error) {
  platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

}  // namespace

struct VariableTable::NameIndex {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
  };
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> positions;
};

VariableTable::VariableTable() : shape_(Shapes::kEmpty) {}
VariableTable::~VariableTable() = default;

void VariableTable::IndexNames() {
  if (entries_.size() <= kIndexedCount) {
    index_.reset();
    return;
  }
  auto index = std::make_unique<NameIndex>();
  index->positions.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->name) index->positions.try_emplace(*entries_[i]->name, i);
  }
  index_ = std::move(index);
}

uint64_t VariableTable::ExtendedShape(size_t position) {
  const uint64_t before = shape_.load(std::memory_order_relaxed);
  const VariableItem& entry = *entries_[position];
  // A table filled again the same way (a function's parameters at every
  // call) finds its first shapes here without asking the numbering.
  if (position < kShapeMemos) {
    ShapeMemo& memo = shapeMemos_[position];
    if (memo.before == before && memo.kind == entry.kind && memo.name == entry.name) return memo.after;
    memo = ShapeMemo{before, entry.kind, entry.name, TableShapes().Extended(before, entry)};
    return memo.after;
  }
  return TableShapes().Extended(before, entry);
}

void VariableTable::NewShape() {
  uint64_t shape = Shapes::kEmpty;
  for (const auto& entry : entries_) shape = TableShapes().Extended(shape, *entry);
  shape_.store(shape, std::memory_order_release);
}

VariableItem* VariableTable::Search(const char* name) const {
  std::size_t position = kSearch;
  return Locate(name, position);
}

std::unique_ptr<VariableItem> VariableTable::Find(const char* name) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  try {
    std::lock_guard lock(mutex_);
    VariableItem* entry = Search(name);
    if (entry == nullptr) return nullptr;
    auto copy = std::make_unique<VariableItem>();
    copy->Copy(*entry);
    return copy;
  } catch (const std::bad_alloc&) {
    throw std::bad_alloc();
  } catch (const std::exception& error) {
    ShowLookupError(error);  // the lock is released by now
    return nullptr;
  }
}

bool VariableTable::Contains(const char* name) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  return Search(name) != nullptr;
}

bool VariableTable::KindOf(const char* name, int32_t& kind) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  const VariableItem* entry = Search(name);
  if (entry == nullptr) return false;
  kind = entry->kind;
  return true;
}

std::unique_ptr<XVariable> VariableTable::GetValueCopy(const char* name) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  try {
    std::lock_guard lock(mutex_);
    VariableItem* entry = Search(name);
    if (entry == nullptr || !entry->value) return nullptr;
    auto copy = std::make_unique<XVariable>();
    *copy = *entry->value;
    if (!copy->name) copy->name = std::string(name);
    return copy;
  } catch (const std::bad_alloc&) {
    throw std::bad_alloc();
  } catch (const std::exception& error) {
    ShowLookupError(error);
    return nullptr;
  }
}

void VariableTable::SetItem(const char* name, VariableItem* item, const char* alias) {
  if (!IsValidPointer(name) || !IsValidPointer(item)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return;
  SetItemInto(*entry, name, *item, alias);
}

void VariableTable::SetItemInto(VariableItem& entry, const char* name, VariableItem& item, const char* alias) {
  Changed();
  if (IsValidPointer(alias)) {
    entry.alias = std::string(alias);
  } else {
    entry.alias.reset();
  }
  const int32_t kind = entry.kind;
  entry.Copy(item);
  // The copy may change the entry's kind, and a null alias its name.
  const bool renamed = !entry.name || std::strcmp(entry.name->c_str(), name) != 0;
  if (renamed) IndexNames();
  if (entry.kind != kind || renamed) NewShape();
}

VariableItem& VariableTable::AppendNamedLocked(const char* name) {
  auto added = std::make_unique<VariableItem>();
  added->name = std::string(name);
  VariableItem* first = Search(name);
  AppendLocked(std::move(added));
  return first != nullptr ? *first : *entries_.back();
}

void VariableTable::AddAndSetItem(const char* name, VariableItem* item) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem& target = AppendNamedLocked(name);
  if (!IsValidPointer(item)) throw std::bad_alloc();
  SetItemInto(target, name, *item, name);
}

void VariableTable::AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  StoreNumberInto(AppendNamedLocked(name), name, number, tokenPosition);
}

VariableTable::SpareEntries::SpareEntries() = default;
VariableTable::SpareEntries::~SpareEntries() = default;

void VariableTable::AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition,
                                    SpareEntries& spares) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  if (entries_.capacity() == 0 && spares.room.capacity() != 0) entries_.swap(spares.room);
  // GiveBackEntries keeps spares only within this room, so that it never allocates.
  if (spares.items.capacity() == 0) spares.items.reserve(kSpareCount);
  if (spares.items.empty()) {
    StoreNumberInto(AppendNamedLocked(name), name, number, tokenPosition);
    return;
  }
  // The steps of AppendNamedLocked and StoreNumberInto with the spare's records.
  std::unique_ptr<VariableItem> added = std::move(spares.items.back());
  spares.items.pop_back();
  std::unique_ptr<XVariable> value = std::move(added->value);
  std::unique_ptr<XNumber> record = std::move(value->number);
  added->name = std::string(name);
  VariableItem* first = Search(name);
  AppendLocked(std::move(added));
  StoreNumberInto(first != nullptr ? *first : *entries_.back(), name, number, tokenPosition, std::move(value),
                  std::move(record));
}

void VariableTable::GiveBackEntries(SpareEntries& spares) noexcept {
  std::vector<std::unique_ptr<VariableItem>> released = TakeEntries();
  for (std::unique_ptr<VariableItem>& entry : released) {
    if (spares.items.size() >= spares.items.capacity()) break;
    if (RenewNumberItem(*entry)) spares.items.push_back(std::move(entry));
  }
  released.clear();
  if (spares.room.capacity() == 0) spares.room.swap(released);
}

void VariableTable::SetValue(const char* name, XVariable* value) {
  if (!IsValidPointer(name) || !IsValidPointer(value)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return;
  Changed();
  if (!entry->value) entry->value = std::make_unique<XVariable>();
  *entry->value = *value;
}

VariableItem* VariableTable::Locate(const char* name, std::size_t& position) const {
  if (position != kSearch) return position < entries_.size() ? entries_[position].get() : nullptr;
  if (index_) {
    const auto found = index_->positions.find(std::string_view(name));
    if (found == index_->positions.end()) return nullptr;
    position = found->second;
    return entries_[position].get();
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& entry = entries_[i];
    if (entry->name && std::strcmp(entry->name->c_str(), name) == 0) {
      position = i;
      return entry.get();
    }
  }
  return nullptr;
}

namespace {

// The number of an entry as a copy of it would hold it; false when the copy
// would not be a machine number value (or would change the entry).
bool EntryNumber(const VariableItem& entry, const char* name, VariableTable::NumberEntry& out) {
  if (entry.kind != kItemValue || !entry.value) return false;
  const XVariable& value = *entry.value;
  if (value.kind != kValueNumber || !value.number || value.noNumber != 0 ||
      !MachineNumber::Read(*value.number, out.number)) {
    return false;
  }
  out.tokenPosition = value.tokenPosition;
  out.ownName = !value.name || *value.name == name;
  return true;
}

}  // namespace

VariableTable::Access VariableTable::PeekNumber(const char* name, NumberEntry& out,
                                                      std::size_t& position) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  const VariableItem* entry = Locate(name, position);
  if (entry == nullptr) return Access::kAbsent;
  return EntryNumber(*entry, name, out) ? Access::kDone : Access::kOther;
}

void VariableTable::StoreNumberInto(VariableItem& entry, const char* name, const MachineNumber& number,
                                    int32_t tokenPosition, std::unique_ptr<XVariable> spareValue,
                                    std::unique_ptr<XNumber> spareNumber) {
  Changed();
  // The steps of SetItem and VariableItem::Copy for such an item.
  entry.alias = std::string(name);
  if (!entry.value) entry.value = spareValue ? std::move(spareValue) : std::make_unique<XVariable>();
  XVariable& target = *entry.value;
  target.nameRef = entry.alias;
  if (!RunStopRequested()) {
    target.kind = kValueNumber;
    if (!target.number) target.number = spareNumber ? std::move(spareNumber) : std::make_unique<XNumber>();
    number.AssignTo(*target.number);
    target.tokenPosition = tokenPosition;
    target.name = *target.nameRef;
  }
  entry.name = *entry.alias;
  if (entry.kind != kItemValue) NewShape();
  entry.kind = kItemValue;
}

VariableTable::Access VariableTable::StoreNumber(const char* name, std::size_t& position,
                                                       const MachineNumber& number, int32_t tokenPosition,
                                                       bool overNumberOnly) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Locate(name, position);
  if (entry == nullptr) return Access::kAbsent;
  NumberEntry held;
  if (overNumberOnly && !EntryNumber(*entry, name, held)) return Access::kOther;
  StoreNumberInto(*entry, name, number, tokenPosition);
  return Access::kDone;
}

VariableTable::Access VariableTable::StepNumber(const char* name, std::size_t& position, int32_t step,
                                                      NumberEntry& out) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Locate(name, position);
  if (entry == nullptr) return Access::kAbsent;
  if (!EntryNumber(*entry, name, out) || !out.ownName) return Access::kOther;
  out.number.Step(step);
  StoreNumberInto(*entry, name, out.number, out.tokenPosition);
  return Access::kDone;
}

VariableTable::Access VariableTable::CopyIsQuiet(const char* name, std::size_t& position) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  const VariableItem* entry = Locate(name, position);
  if (entry == nullptr) return Access::kAbsent;
  if (entry->kind != kItemValue || !entry->value) return Access::kOther;
  const XVariable& value = *entry->value;
  const bool quiet = (value.kind == kValueNumber && value.noNumber == 0) || (value.kind == kValueText && value.text);
  return quiet ? Access::kDone : Access::kOther;
}

namespace {

XVariable* EntryText(VariableItem* entry) {
  if (entry == nullptr || entry->kind != kItemValue || !entry->value) return nullptr;
  XVariable& value = *entry->value;
  return value.kind == kValueText && value.text ? &value : nullptr;
}

}  // namespace

VariableTable::Access VariableTable::AppendText(const char* name, std::size_t& position, std::string_view text) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Locate(name, position);
  if (entry == nullptr) return Access::kAbsent;
  XVariable* value = EntryText(entry);
  if (value == nullptr) return Access::kOther;
  Changed();
  // The steps of SetItem and VariableItem::Copy for the joined text.
  entry->alias = std::string(name);
  value->nameRef = entry->alias;
  if (!RunStopRequested()) {
    value->text->append(text);
    value->tokenPosition = 0;
    value->name = *value->nameRef;
  }
  entry->name = *entry->alias;
  return Access::kDone;
}

VariableTable::Access VariableTable::CopyArrayElement(const char* name, std::span<const int32_t> tuple,
                                                            std::unique_ptr<VariableItem>& out) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  const VariableItem* entry = Search(name);
  if (entry == nullptr) return Access::kAbsent;
  // A copy of an entry with a second value takes that value and no array.
  if (entry->kind != kItemArray || entry->value2 || !entry->array) return Access::kOther;
  const VariableArray& array = *entry->array;
  std::unique_ptr<VariableItem> element;
  if (array.IsValidIndex(tuple)) element = array.GetElement(tuple);
  // An element never set reads as the empty value.
  if (!element || (element->kind == kItemValue && !element->value)) {
    element = std::make_unique<VariableItem>();
    element->value = std::make_unique<XVariable>();
  }
  out = std::move(element);
  return Access::kDone;
}

VariableTable::Access VariableTable::ChangeArray(const char* name,
                                                       const std::function<bool(VariableArray&)>& change) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return Access::kAbsent;
  if (entry->kind != kItemArray || entry->value2 || !entry->array || entry->array->Dimensions() <= 0) {
    return Access::kOther;
  }
  if (!change(*entry->array)) return Access::kOther;
  Changed();
  // What SetItem with the alias adds to an entry whose array was replaced.
  entry->alias = std::string(name);
  entry->name = *entry->alias;
  return Access::kDone;
}

void VariableTable::Append(std::unique_ptr<VariableItem> entry) {
  std::lock_guard lock(mutex_);
  AppendLocked(std::move(entry));
}

void VariableTable::AppendLocked(std::unique_ptr<VariableItem> entry) {
  // A function's parameters and locals start empty at every call: room for
  // a few at once instead of growing one by one.
  if (entries_.capacity() == 0) entries_.reserve(kFirstRoom);
  entries_.push_back(std::move(entry));
  if (index_) {
    if (entries_.back()->name) index_->positions.try_emplace(*entries_.back()->name, entries_.size() - 1);
  } else if (entries_.size() > kIndexedCount) {
    IndexNames();
  }
  count_.store(entries_.size(), std::memory_order_release);
  shape_.store(ExtendedShape(entries_.size() - 1), std::memory_order_release);
  Changed();
}

void VariableTable::AddItem(const char* name, VariableItem* item) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::string copiedName(name);
  auto entry = std::make_unique<VariableItem>();
  if (IsValidPointer(item)) entry->Copy(*item);
  entry->name = std::move(copiedName);
  Append(std::move(entry));
}

void VariableTable::AddValue(const char* name, XVariable* value) {
  if (!IsValidPointer(name) || !IsValidPointer(value)) throw std::bad_alloc();
  auto entry = std::make_unique<VariableItem>();
  entry->value = std::make_unique<XVariable>();
  *entry->value = *value;
  entry->name = std::string(name);
  Append(std::move(entry));
}

void VariableTable::Swap(VariableTable& other) {
  if (&other == this) return;
  std::scoped_lock lock(mutex_, other.mutex_);
  ExchangeLocked(other);
}

void VariableTable::SwapWithOwn(VariableTable& own) {
  if (&own == this) return;
  std::lock_guard lock(mutex_);
  ExchangeLocked(own);
}

void VariableTable::ExchangeLocked(VariableTable& other) {
  entries_.swap(other.entries_);
  index_.swap(other.index_);
  count_.store(entries_.size(), std::memory_order_release);
  other.count_.store(other.entries_.size(), std::memory_order_release);
  const uint64_t shape = shape_.load(std::memory_order_relaxed);
  shape_.store(other.shape_.load(std::memory_order_relaxed), std::memory_order_release);
  other.shape_.store(shape, std::memory_order_release);
  Changed();
}

std::vector<std::unique_ptr<VariableItem>> VariableTable::TakeEntries() noexcept {
  std::vector<std::unique_ptr<VariableItem>> released;
  std::lock_guard lock(mutex_);
  released.swap(entries_);
  index_.reset();
  count_.store(0, std::memory_order_release);
  shape_.store(Shapes::kEmpty, std::memory_order_release);
  Changed();
  return released;
}

void VariableTable::Clear() {
  // The entries go after the lock is given back.
  const std::vector<std::unique_ptr<VariableItem>> released = TakeEntries();
}

uint64_t VariableTable::Generation() noexcept { return gGeneration.load(std::memory_order_acquire); }

std::size_t VariableTable::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace orbenta
