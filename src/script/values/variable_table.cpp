#include "script/values/variable_table.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "number/number_record.h"
#include "platform/message_box.h"
#include "runtime/memory_manager.h"
#include "runtime/memory_pointer.h"
#include "runtime/run_control.h"
#include "script/values/number_steps.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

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
  std::unordered_map<NameId, std::size_t> idPositions;
};

VariableTable::VariableTable() : shape_(Shapes::kEmpty) {}
VariableTable::~VariableTable() {
  if (!entries_.empty()) NewLayout();
}

void VariableTable::IndexNames() {
  NewLayout();
  ids_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    ids_[i] = entries_[i]->name ? InternName(*entries_[i]->name) : kNoNameId;
  }
  if (entries_.size() <= kIndexedCount) {
    index_.reset();
    return;
  }
  auto index = std::make_unique<NameIndex>();
  index->positions.reserve(entries_.size());
  index->idPositions.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->name) index->positions.try_emplace(*entries_[i]->name, i);
    if (ids_[i] != kNoNameId) index->idPositions.try_emplace(ids_[i], i);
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

std::size_t VariableTable::IndexOf(const char* name) const {
  if (index_) {
    const auto found = index_->positions.find(std::string_view(name));
    return found == index_->positions.end() ? kNone : found->second;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto& entry = entries_[i];
    if (entry->name && std::strcmp(entry->name->c_str(), name) == 0) return i;
  }
  return kNone;
}

std::size_t VariableTable::IndexedPositionOf(NameId id) const {
  const auto found = index_->idPositions.find(id);
  return found == index_->idPositions.end() ? kNone : found->second;
}

VariableItem* VariableTable::Search(const char* name) const {
  const std::size_t position = IndexOf(name);
  return position == kNone ? nullptr : &Settled(position);
}

// The lookup of array elements and their stores: an entry that holds no
// number beside it (an array never does) is settled as it is.
inline VariableItem* VariableTable::SettledAt(std::size_t position) const {
  if (position == kNone) return nullptr;
  PendingStore& store = pending_[position];
  if (store.state == PendingStore::kNone) {
    // Whoever asks for the records may change them.
    store.idle = false;
    return entries_[position].get();
  }
  return &Settled(position);
}

inline VariableItem* VariableTable::SearchId(NameId id) const { return SettledAt(IndexOfId(id)); }

namespace {

// A copy of the entry, or null for none.
std::unique_ptr<VariableItem> CopyOf(VariableItem* entry) {
  if (entry == nullptr) return nullptr;
  auto copy = std::make_unique<VariableItem>();
  copy->Copy(*entry);
  return copy;
}

// The copy of a value holding `number` stored beside it, as settling the
// number into the value (StoreNumber's steps) and copying the value make it,
// the value left as it is.
std::unique_ptr<XVariable> CopyWithNumber(const XVariable* value, std::string_view name, const MachineNumber& number,
                                          int32_t tokenPosition) {
  auto copy = std::make_unique<XVariable>();
  copy->kind = kValueNumber;
  // A marked value hands its copy no number.
  if (value == nullptr || value->noNumber == 0) {
    copy->number = std::make_unique<XNumber>();
    // The settled value keeps its number record, the number assigned to it.
    if (value != nullptr && value->number) values_detail::CopyNumber(*copy->number, *value->number);
    number.AssignTo(*copy->number);
  }
  copy->tokenPosition = tokenPosition;
  copy->name = std::string(name);
  return copy;
}

// What `copy` makes under the table's lock (CopyOf the entry it finds). An
// error other than std::bad_alloc is shown in a message box and gives null.
template <typename Copy>
std::unique_ptr<VariableItem> CopyOfEntry(Copy copy) {
  try {
    return copy();
  } catch (const std::bad_alloc&) {
    throw std::bad_alloc();
  } catch (const std::exception& error) {
    ShowLookupError(error);  // the lock is released by now
    return nullptr;
  }
}

}  // namespace

std::unique_ptr<VariableItem> VariableTable::CopyAt(std::size_t position) const {
  if (position == kNone) return nullptr;
  if (!ReadsOthersFrames()) return CopyOf(&Settled(position));
  VariableItem& entry = *entries_[position];
  const PendingStore& store = pending_[position];
  if (store.state != PendingStore::kPending) return CopyOf(&entry);
  // What settling the number makes of the entry: a value item of its name
  // holding the number.
  auto copy = std::make_unique<VariableItem>();
  copy->value = CopyWithNumber(entry.value.get(), *entry.name, store.number, store.tokenPosition);
  copy->name = *entry.name;
  copy->kind = entry.kind;
  return copy;
}

std::unique_ptr<VariableItem> VariableTable::Find(const char* name) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  return CopyOfEntry([&] {
    const Locked lock(mutex_);
    return CopyAt(IndexOf(name));
  });
}

// A pending store leaves the kind as it is: neither asks for the records.
bool VariableTable::Contains(const char* name) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  const Locked lock(mutex_);
  return IndexOf(name) != kNone;
}

bool VariableTable::KindOf(const char* name, int32_t& kind) const {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  const Locked lock(mutex_);
  const std::size_t position = IndexOf(name);
  if (position == kNone) return false;
  kind = entries_[position]->kind;
  return true;
}

std::unique_ptr<XVariable> VariableTable::GetValueCopy(const char* name) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  try {
    const Locked lock(mutex_);
    const std::size_t position = IndexOf(name);
    if (position == kNone) return nullptr;
    if (ReadsOthersFrames() && pending_[position].state == PendingStore::kPending) {
      const VariableItem& entry = *entries_[position];
      return CopyWithNumber(entry.value.get(), *entry.name, pending_[position].number,
                            pending_[position].tokenPosition);
    }
    VariableItem* entry = ReadsOthersFrames() ? entries_[position].get() : &Settled(position);
    if (!entry->value) return nullptr;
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
  SetFirstEntry(name, item, alias, false);
}

void VariableTable::SetItemTaking(const char* name, VariableItem* item, const char* alias) {
  SetFirstEntry(name, item, alias, true);
}

void VariableTable::SetFirstEntry(const char* name, VariableItem* item, const char* alias, bool take) {
  if (!IsValidPointer(name) || !IsValidPointer(item)) throw std::bad_alloc();
  const Locked lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return;
  SetItemInto(*entry, name, *item, alias, take);
}

void VariableTable::SetItemInto(VariableItem& entry, const char* name, VariableItem& item, const char* alias,
                                bool take) {
  if (IsValidPointer(alias)) {
    entry.alias = std::string(alias);
  } else {
    entry.alias.reset();
  }
  const int32_t kind = entry.kind;
  if (take) {
    entry.Take(item);
  } else {
    entry.Copy(item);
  }
  // The copy may change the entry's kind, and a null alias its name.
  const bool renamed = !entry.name || std::strcmp(entry.name->c_str(), name) != 0;
  if (renamed) IndexNames();
  if (entry.kind != kind || renamed) NewShape();
}

VariableItem& VariableTable::AppendNamedLocked(const char* name, NameId id) {
  auto added = std::make_unique<VariableItem>();
  added->name = std::string(name);
  VariableItem* first = id != kNoNameId ? SearchId(id) : Search(name);
  AppendLocked(std::move(added), id);
  return first != nullptr ? *first : *entries_.back();
}

void VariableTable::AddAndSetItem(const char* name, VariableItem* item) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  const Locked lock(mutex_);
  VariableItem& target = AppendNamedLocked(name);
  if (!IsValidPointer(item)) throw std::bad_alloc();
  SetItemInto(target, name, *item, name);
}

void VariableTable::AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  const Locked lock(mutex_);
  StoreNumberInto(AppendNamedLocked(name), name, number, tokenPosition);
}

VariableTable::SpareEntries::SpareEntries() = default;
VariableTable::SpareEntries::~SpareEntries() = default;

void VariableTable::AddAndSetNumber(const char* name, NameId id, const MachineNumber& number, int32_t tokenPosition,
                                    SpareEntries& spares) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  const Locked lock(mutex_);
  AddAndSetNumberLocked(name, id, number, tokenPosition, spares);
}

void VariableTable::AddAndSetNumberLocked(const char* name, NameId id, const MachineNumber& number,
                                          int32_t tokenPosition, SpareEntries& spares) {
  if (entries_.capacity() == 0 && spares.room.capacity() != 0) entries_.swap(spares.room);
  // GiveBackEntries keeps spares only within this room, so that it never allocates.
  if (spares.items.capacity() == 0) spares.items.reserve(kSpareCount);
  const std::size_t first = IndexOfId(id);
  if (spares.items.empty() || first != kNone) {
    StoreNumberInto(AppendNamedLocked(name, id), name, number, tokenPosition);
    return;
  }
  // AppendNamedLocked and StoreNumberInto with a spare entry, which keeps the
  // records it has for the store.
  std::unique_ptr<VariableItem> added = std::move(spares.items.back());
  spares.items.pop_back();
  added->name = std::string(name);
  AppendLocked(std::move(added), id);
  StoreNumberAt(entries_.size() - 1, name, number, tokenPosition);
  pending_.back().fresh = pending_.back().state == PendingStore::kPending;
}

void VariableTable::BindNumbers(std::span<const NumberBinding> bindings, SpareEntries& spares, VariableTable* aside) {
  for (const NumberBinding& binding : bindings) {
    if (!IsValidPointer(binding.name)) throw std::bad_alloc();
  }
  if (aside == this) aside = nullptr;
  const Locked lock(mutex_);
  if (aside != nullptr) ExchangeLocked(*aside);
  if (spares.bound.capacity() == 0) spares.bound.reserve(kSpareCount);
  const bool same = entries_.empty() && !spares.bound.empty() && spares.bound.back().ids.size() == bindings.size() &&
                    !RunStopRequested() &&
                    std::equal(bindings.begin(), bindings.end(), spares.bound.back().ids.begin(),
                               [](const NumberBinding& binding, NameId id) { return binding.id == id; });
  if (!same) {
    for (const NumberBinding& binding : bindings) {
      AddAndSetNumberLocked(binding.name, binding.id, binding.number, binding.tokenPosition, spares);
    }
    return;
  }
  // The entries kept whole hold these names in this order, each with only
  // its pending number changed since it was bound: the stores pending again.
  pending_.clear();
  for (const NumberBinding& binding : bindings) {
    pending_.push_back(PendingStore{binding.number, binding.tokenPosition, PendingStore::kPending, true});
  }
  SpareEntries::Bound& kept = spares.bound.back();
  NewLayout();
  entries_.swap(kept.entries);
  ids_.swap(kept.ids);
  count_.store(entries_.size(), std::memory_order_release);
  shape_.store(kept.shape, std::memory_order_release);
  spares.bound.pop_back();
}

namespace {

// An entry with only its name, as AddItem(name, nullptr) makes it.
bool HoldsOnlyName(const VariableItem& entry) {
  return entry.kind == kItemValue && entry.name && !entry.alias && !entry.value && !entry.value2 && !entry.array &&
         !entry.formula && !entry.result;
}

}  // namespace

bool VariableTable::HoldsIdleNamesLocked(std::span<const NameId> ids) const {
  if (entries_.size() != ids.size() || RunStopRequested()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids_[i] != ids[i] || pending_[i].state != PendingStore::kNone || !HoldsOnlyName(*entries_[i])) return false;
    // A name given twice binds its first entry to the last number: not here.
    for (std::size_t j = 0; j < i; ++j) {
      if (ids[j] == ids[i]) return false;
    }
  }
  return true;
}

bool VariableTable::BindNumbersInPlace(std::span<const NumberBinding> bindings) {
  const Locked lock(mutex_);
  if (ids_.size() != bindings.size()) return false;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (ids_[i] != bindings[i].id) return false;
  }
  // The bindings' ids are the table's own.
  if (!HoldsIdleNamesLocked(ids_)) return false;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    pending_[i] = PendingStore{bindings[i].number, bindings[i].tokenPosition, PendingStore::kPending, true};
  }
  return true;
}

void VariableTable::GiveBackEntries(SpareEntries& spares, VariableTable* aside) noexcept {
  std::vector<std::unique_ptr<VariableItem>> released;
  if (aside == this) aside = nullptr;
  {
    const Locked lock(mutex_);
    const bool whole = spares.bound.size() < spares.bound.capacity() && !entries_.empty() && !index_ &&
                       std::all_of(pending_.begin(), pending_.end(), [](const PendingStore& store) { return store.fresh; });
    if (whole) {
      // Within the capacity: no allocation.
      SpareEntries::Bound& kept = spares.bound.emplace_back();
      kept.entries.swap(entries_);
      kept.ids.swap(ids_);
      kept.shape = shape_.load(std::memory_order_relaxed);
    } else {
      released.swap(entries_);
      ids_.clear();
      index_.reset();
    }
    pending_.clear();
    count_.store(0, std::memory_order_release);
    shape_.store(Shapes::kEmpty, std::memory_order_release);
    NewLayout();
    if (aside != nullptr) ExchangeLocked(*aside);
  }
  if (released.capacity() == 0) return;  // the entries went back whole
  for (std::unique_ptr<VariableItem>& entry : released) {
    if (spares.items.size() >= spares.items.capacity()) break;
    if (RenewNumberItem(*entry)) {
      spares.items.push_back(std::move(entry));
    } else if (!entry->value && !entry->value2 && !entry->array && !entry->formula && !entry->result) {
      // An entry whose store never reached its records: new again as it is.
      std::destroy_at(entry.get());
      std::construct_at(entry.get());
      spares.items.push_back(std::move(entry));
    }
  }
  released.clear();
  if (spares.room.capacity() == 0) spares.room.swap(released);
}

void VariableTable::SetValue(const char* name, XVariable* value) {
  if (!IsValidPointer(name) || !IsValidPointer(value)) throw std::bad_alloc();
  const Locked lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return;
  if (!entry->value) entry->value = std::make_unique<XVariable>();
  *entry->value = *value;
}

namespace {

// The number of an entry as a copy of it would hold it; false when the copy
// would not be a machine number value (or would change the entry).
bool EntryNumber(const VariableItem& entry, const std::string& name, VariableTable::NumberEntry& out) {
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

// Whether a copy of the entry changes nothing and cannot fail: a value item
// holding a number without the missing-number mark, or a text.
bool CopyIsQuietEntry(const VariableItem& entry) {
  if (entry.kind != kItemValue || !entry.value) return false;
  const XVariable& value = *entry.value;
  return (value.kind == kValueNumber && value.noNumber == 0) || (value.kind == kValueText && value.text);
}

[[gnu::noinline]] void SetName(std::optional<std::string>& field, std::string_view text) { field = std::string(text); }

// `field` := `text` unless it holds that text already: a variable stored
// again and again keeps its names without copying them. The compare runs
// inline, the copy out of line.
inline void KeepName(std::optional<std::string>& field, std::string_view text) {
  if (field && std::string_view(*field) == text) return;
  SetName(field, text);
}

// StoreNumber's steps on a value item while the run is not being stopped:
// the alias, the value's alias and name and the entry's name all become
// `name`, the value a number of that token position.
void ApplyNumber(VariableItem& entry, std::string_view name, const MachineNumber& number, int32_t tokenPosition,
                 std::unique_ptr<XVariable> spareValue = nullptr, std::unique_ptr<XNumber> spareNumber = nullptr) {
  KeepName(entry.alias, name);
  if (!entry.value) entry.value = spareValue ? std::move(spareValue) : std::make_unique<XVariable>();
  XVariable& target = *entry.value;
  KeepName(target.nameRef, name);
  target.kind = kValueNumber;
  if (!target.number) target.number = spareNumber ? std::move(spareNumber) : std::make_unique<XNumber>();
  number.AssignTo(*target.number);
  target.tokenPosition = tokenPosition;
  KeepName(target.name, name);
  KeepName(entry.name, name);
}

}  // namespace

VariableItem& VariableTable::Settled(std::size_t position) const {
  VariableItem& entry = *entries_[position];
  PendingStore& store = pending_[position];
  // Whoever asks for the records may change them: the number read from
  // them goes as well.
  if (store.state == PendingStore::kPending) {
    store.fresh = false;
    ApplyNumber(entry, *entry.name, store.number, store.tokenPosition);
  }
  store.state = PendingStore::kNone;
  store.idle = false;
  return entry;
}

void VariableTable::StoreNumberAt(std::size_t position, std::string_view name, const MachineNumber& number,
                                  int32_t tokenPosition) {
  VariableItem& entry = *entries_[position];
  PendingStore& store = pending_[position];
  if (entry.kind == kItemValue && entry.name && !RunStopRequested()) {
    store.number = number;
    store.tokenPosition = tokenPosition;
    store.state = PendingStore::kPending;
    return;
  }
  StoreNumberInto(Settled(position), name, number, tokenPosition);
}

bool VariableTable::NumberFromRecords(const VariableItem& entry, const std::string& name, NumberEntry& out,
                                      PendingStore& store) noexcept {
  if (!EntryNumber(entry, name, out)) return false;
  // A value named otherwise is read from the records every time (rare), and
  // a thread reading another's tables keeps nothing there.
  if (!out.ownName || ReadsOthersFrames()) return true;
  store.number = out.number;
  store.tokenPosition = out.tokenPosition;
  store.state = PendingStore::kRead;
  return true;
}

void VariableTable::StoreNumberInto(VariableItem& entry, std::string_view name, const MachineNumber& number,
                                    int32_t tokenPosition, std::unique_ptr<XVariable> spareValue,
                                    std::unique_ptr<XNumber> spareNumber) {
  // The steps of SetItem and VariableItem::Copy for such an item.
  const bool newKind = entry.kind != kItemValue;
  if (!RunStopRequested()) {
    ApplyNumber(entry, name, number, tokenPosition, std::move(spareValue), std::move(spareNumber));
  } else {
    // While the run is being stopped only the names are copied.
    KeepName(entry.alias, name);
    if (!entry.value) entry.value = spareValue ? std::move(spareValue) : std::make_unique<XVariable>();
    KeepName(entry.value->nameRef, name);
    KeepName(entry.name, name);
  }
  entry.kind = kItemValue;
  if (newKind) NewShape();
}

VariableTable::Access VariableTable::StoreNumberLocked(std::size_t position, const std::string& name,
                                                       const MachineNumber& number, int32_t tokenPosition,
                                                       StoreMode mode) {
  // A pending store left a number value, and a number read from the records
  // is one: every mode stores over it.
  if (pending_[position].state == PendingStore::kNone) {
    const VariableItem& entry = *entries_[position];
    NumberEntry held;
    if (mode == StoreMode::kOverNumber && !EntryNumber(entry, name, held)) return Access::kOther;
    if (mode == StoreMode::kOverQuiet && !CopyIsQuietEntry(entry)) return Access::kOther;
  }
  StoreNumberAt(position, name, number, tokenPosition);
  return Access::kDone;
}

VariableTable::Access VariableTable::StepNumberLocked(std::size_t position, const std::string& name, int32_t step,
                                                      NumberEntry& out) {
  if (!NumberAt(position, name, out) || !out.ownName) return Access::kOther;
  out.number.Step(step);
  StoreNumberAt(position, name, out.number, out.tokenPosition);
  return Access::kDone;
}

VariableTable::Access VariableTable::CopyIsQuiet(NameId id) const {
  const Locked lock(mutex_);
  const std::size_t position = IndexOfId(id);
  if (position == kNone) return Access::kAbsent;
  const bool quiet = pending_[position].state != PendingStore::kNone || CopyIsQuietEntry(*entries_[position]);
  return quiet ? Access::kDone : Access::kOther;
}

VariableTable::Access VariableTable::KindOf(NameId id, int32_t& kind) const {
  const Locked lock(mutex_);
  const std::size_t position = IndexOfId(id);
  if (position == kNone) return Access::kAbsent;
  // A pending store leaves the kind as it is.
  kind = entries_[position]->kind;
  return Access::kDone;
}

std::unique_ptr<VariableItem> VariableTable::Find(NameId id) {
  return CopyOfEntry([&] {
    const Locked lock(mutex_);
    return CopyAt(IndexOfId(id));
  });
}

namespace {

XVariable* EntryText(VariableItem* entry) {
  if (entry == nullptr || entry->kind != kItemValue || !entry->value) return nullptr;
  XVariable& value = *entry->value;
  return value.kind == kValueText && value.text ? &value : nullptr;
}

}  // namespace

VariableTable::Access VariableTable::AppendText(NameId id, const std::string& name, std::string_view text) {
  // A text the memory cannot hold is refused outside the lock, with its size.
  std::optional<uint64_t> refused;
  {
    const Locked lock(mutex_);
    VariableItem* entry = SearchId(id);
    if (entry == nullptr) return Access::kAbsent;
    XVariable* value = EntryText(entry);
    if (value == nullptr) return Access::kOther;
    // The steps of SetItem and VariableItem::Copy for the joined text.
    KeepName(entry->alias, name);
    KeepName(value->nameRef, name);
    if (!RunStopRequested()) {
      std::string& held = value->text.Mutable();
      const uint64_t bytes = uint64_t{held.size()} + text.size();
      try {
        // Room taken twice over as the text outgrows it, so that a text grown in a loop is
        // copied a few times only; room the memory cannot hold is refused first.
        if (bytes > held.capacity()) {
          const uint64_t room = std::max<uint64_t>(bytes, 2 * uint64_t{held.capacity()});
          if (!MemoryAvailableFor(room)) throw std::bad_alloc();
          held.reserve(room);
        }
        held.append(text);
      } catch (const std::bad_alloc&) {
        refused = bytes;
      }
      value->tokenPosition = 0;
      KeepName(value->name, name);
    }
    KeepName(entry->name, name);
  }
  if (refused) RefuseText(*refused);
  return Access::kDone;
}

VariableTable::Access VariableTable::CopyArrayElement(NameId id, std::span<const int32_t> tuple,
                                                      std::unique_ptr<VariableItem>& out) const {
  const Locked lock(mutex_);
  const VariableItem* entry = ArrayEntryAt(IndexOfId(id));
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

VariableTable::Access VariableTable::ArrayReadable(NameId id) const {
  const Locked lock(mutex_);
  const VariableItem* entry = ArrayEntryAt(IndexOfId(id));
  if (entry == nullptr) return Access::kAbsent;
  return entry->kind == kItemArray && !entry->value2 && entry->array ? Access::kDone : Access::kOther;
}

VariableTable::Access VariableTable::PeekElementNumber(NameId id, std::span<const int32_t> tuple, NumberEntry& out,
                                                      bool& named) const {
  const Locked lock(mutex_);
  return PeekElementNumberLocked(IndexOfId(id), tuple, out, named);
}

VariableTable::Access VariableTable::PeekElementNumberAt(std::size_t position, NameId id,
                                                        std::span<const int32_t> tuple, NumberEntry& out,
                                                        bool& named) const {
  const Locked lock(mutex_);
  return PeekElementNumberLocked(PositionHolding(position, id), tuple, out, named);
}

VariableTable::Access VariableTable::PeekElementNumberLocked(std::size_t position, std::span<const int32_t> tuple,
                                                            NumberEntry& out, bool& named) const {
  const VariableItem* entry = ArrayEntryAt(position);
  if (entry == nullptr) return Access::kAbsent;
  if (entry->kind != kItemArray || entry->value2 || !entry->array) return Access::kOther;
  if (!entry->array->MachineAt(tuple, out.number, out.tokenPosition, named)) return Access::kOther;
  out.ownName = false;
  return Access::kDone;
}

template <typename Change>
VariableTable::Access VariableTable::ChangeArrayAt(std::size_t position, const std::string& name, Change change) {
  VariableItem* entry = SettledAt(position);
  if (entry == nullptr) return Access::kAbsent;
  if (entry->kind != kItemArray || entry->value2 || !entry->array || entry->array->Dimensions() <= 0) {
    return Access::kOther;
  }
  if (!change(*entry->array)) return Access::kOther;
  // What SetItem with the alias adds to an entry whose array was replaced
  // (the entry found by the id of `name` has that name already).
  KeepName(entry->alias, name);
  return Access::kDone;
}

VariableTable::Access VariableTable::ChangeArray(NameId id, const std::string& name,
                                                 FunctionRef<bool(VariableArray&)> change) {
  const Locked lock(mutex_);
  return ChangeArrayAt(IndexOfId(id), name, change);
}

VariableTable::Access VariableTable::SetElementNumber(NameId id, const std::string& name,
                                                      std::span<const int32_t> tuple, const MachineNumber& number,
                                                      const std::string* valueName, int32_t tokenPosition,
                                                      NameId valueNameId) {
  const Locked lock(mutex_);
  return ChangeArrayAt(IndexOfId(id), name, [&](VariableArray& array) {
    return array.SetNumberHolding(tuple, number, valueName, tokenPosition, valueNameId);
  });
}

VariableTable::Access VariableTable::SetElementNumberAt(std::size_t position, NameId id, const std::string& name,
                                                        std::span<const int32_t> tuple, const MachineNumber& number,
                                                        const std::string* valueName, int32_t tokenPosition,
                                                        NameId valueNameId) {
  const Locked lock(mutex_);
  return ChangeArrayAt(PositionHolding(position, id), name, [&](VariableArray& array) {
    return array.SetNumberHolding(tuple, number, valueName, tokenPosition, valueNameId);
  });
}

void VariableTable::SetAlias(VariableItem& entry, const std::string& name) { KeepName(entry.alias, name); }

void VariableTable::Append(std::unique_ptr<VariableItem> entry, NameId id) {
  const Locked lock(mutex_);
  AppendLocked(std::move(entry), id);
}

void VariableTable::AppendLocked(std::unique_ptr<VariableItem> entry, NameId id) {
  // A function's parameters and locals start empty at every call: room for
  // a few at once instead of growing one by one.
  if (entries_.capacity() == 0) entries_.reserve(kFirstRoom);
  if (ids_.capacity() == 0) {
    ids_.reserve(kFirstRoom);
    pending_.reserve(kFirstRoom);
  }
  if (id == kNoNameId && entry->name) id = InternName(*entry->name);
  NewLayout();
  entries_.push_back(std::move(entry));
  ids_.push_back(id);
  pending_.emplace_back();
  if (index_) {
    if (entries_.back()->name) index_->positions.try_emplace(*entries_.back()->name, entries_.size() - 1);
    if (id != kNoNameId) index_->idPositions.try_emplace(id, entries_.size() - 1);
  } else if (entries_.size() > kIndexedCount) {
    IndexNames();
  }
  count_.store(entries_.size(), std::memory_order_release);
  shape_.store(ExtendedShape(entries_.size() - 1), std::memory_order_release);
}

void VariableTable::AddItem(const char* name, VariableItem* item) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::string copiedName(name);
  auto entry = std::make_unique<VariableItem>();
  if (IsValidPointer(item)) entry->Copy(*item);
  entry->name = std::move(copiedName);
  Append(std::move(entry));
}

void VariableTable::AddEntry(const char* name, std::unique_ptr<VariableItem> entry) {
  if (!IsValidPointer(name) || !IsValidPointer(entry.get())) throw std::bad_alloc();
  entry->name = std::string(name);
  Append(std::move(entry));
}

void VariableTable::AddNumber(const std::string& name, NameId id, const MachineNumber& number,
                              int32_t tokenPosition) {
  auto entry = std::make_unique<VariableItem>();
  entry->value = std::make_unique<XVariable>();
  XVariable& value = *entry->value;
  value.kind = kValueNumber;
  value.number = std::make_unique<XNumber>();
  number.AssignTo(*value.number);
  value.tokenPosition = tokenPosition;
  // The copy under the alias took the alias as its value's name.
  value.name = name;
  entry->name = name;
  Append(std::move(entry), id);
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
  // The owner takes neither lock while nobody else looks.
  const FrameLook look;
  uint32_t depth = 0;
  const bool free = OwnsFrames() && OwnerStep::Open(depth);
  std::unique_lock<SleepingMutex> mine(mutex_, std::defer_lock);
  std::unique_lock<SleepingMutex> theirs(other.mutex_, std::defer_lock);
  if (!free) std::lock(mine, theirs);
  ExchangeLocked(other);
  if (free) OwnerStep::Close(depth);
}

void VariableTable::SwapWithOwn(VariableTable& own) {
  if (&own == this) return;
  const Locked lock(mutex_);
  ExchangeLocked(own);
}

void VariableTable::ExchangeLocked(VariableTable& other) noexcept {
  NewLayout();
  entries_.swap(other.entries_);
  ids_.swap(other.ids_);
  pending_.swap(other.pending_);
  index_.swap(other.index_);
  count_.store(entries_.size(), std::memory_order_release);
  other.count_.store(other.entries_.size(), std::memory_order_release);
  const uint64_t shape = shape_.load(std::memory_order_relaxed);
  shape_.store(other.shape_.load(std::memory_order_relaxed), std::memory_order_release);
  other.shape_.store(shape, std::memory_order_release);
}

std::vector<std::unique_ptr<VariableItem>> VariableTable::TakeEntries() noexcept {
  std::vector<std::unique_ptr<VariableItem>> released;
  const Locked lock(mutex_);
  released.swap(entries_);
  ids_.clear();
  pending_.clear();
  index_.reset();
  NewLayout();
  count_.store(0, std::memory_order_release);
  shape_.store(Shapes::kEmpty, std::memory_order_release);
  return released;
}

void VariableTable::Clear() {
  // The entries go after the lock is given back.
  const std::vector<std::unique_ptr<VariableItem>> released = TakeEntries();
}

std::size_t VariableTable::PositionOf(NameId id) const {
  const Locked lock(mutex_);
  return IndexOfId(id);
}

std::size_t VariableTable::Count() const {
  const Locked lock(mutex_);
  return entries_.size();
}

std::vector<std::string> VariableTable::Names() const {
  std::vector<std::string> names;
  const Locked lock(mutex_);
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry->name.value_or(std::string()));
  return names;
}

}  // namespace orbenta
