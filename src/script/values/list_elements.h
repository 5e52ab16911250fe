#pragma once

// The element steps of one-dimensional lists of unboxed numbers held in a
// variable table's entries, inline: a loop that fills, reads or sieves a
// list takes them at every pass. See VariableTable::PeekListNumberAt.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/values/machine_number.h"
#include "script/values/name_ids.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/variable_table.h"

namespace orbenta {

namespace list_elements_detail {

// Whether an entry's alias is `name`: compared here, a name being a few
// characters, instead of through a call of memcmp.
[[gnu::always_inline]] inline bool AliasIs(const VariableItem& entry, const std::string& name) {
  if (!entry.alias || entry.alias->size() != name.size()) return false;
  const char* a = entry.alias->data();
  const char* b = name.data();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The entry's array where it holds one (no number beside it).
[[gnu::always_inline]] inline VariableArray* ListOf(const VariableItem& entry) {
  return entry.kind == kItemArray && !entry.value2 ? entry.array.get() : nullptr;
}

}  // namespace list_elements_detail

[[gnu::always_inline]] inline bool VariableTable::OwnedListNumberAt(std::size_t position, int32_t index,
                                                                    MachineNumber& out, bool& named) const {
  const VariableArray* array = list_elements_detail::ListOf(*entries_[position]);
  return array != nullptr && array->ListNumberAt(index, out, named);
}

[[gnu::always_inline]] inline bool VariableTable::OwnedStoreListNumberAt(std::size_t position,
                                                                         const std::string& name, int32_t index,
                                                                         const MachineNumber& number,
                                                                         const std::string* valueName,
                                                                         NameId valueNameId) {
  // An entry with a number beside it holds no array.
  PendingStore& store = pending_[position];
  if (store.state != PendingStore::kNone) return false;
  VariableItem& entry = *entries_[position];
  VariableArray* array = list_elements_detail::ListOf(entry);
  if (array == nullptr || !array->StoreListNumber(index, number, valueName, valueNameId)) return false;
  // As ChangeArrayAt leaves the entry.
  store.idle = false;
  if (!list_elements_detail::AliasIs(entry, name)) [[unlikely]] SetAlias(entry, name);
  return true;
}

[[gnu::always_inline]] inline bool VariableTable::PeekListNumberAt(std::size_t position, NameId id, int32_t index,
                                                                   MachineNumber& out, bool& named) const {
  const Locked lock(mutex_);
  position = PositionHolding(position, id);
  return position != kNone && OwnedListNumberAt(position, index, out, named);
}

[[gnu::always_inline]] inline bool VariableTable::StoreListNumberAt(std::size_t position, NameId id,
                                                                    const std::string& name, int32_t index,
                                                                    const MachineNumber& number,
                                                                    const std::string* valueName,
                                                                    NameId valueNameId) {
  const Locked lock(mutex_);
  position = PositionHolding(position, id);
  return position != kNone && OwnedStoreListNumberAt(position, name, index, number, valueName, valueNameId);
}

}  // namespace orbenta
