#include "script/values/variable_table.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "platform/message_box.h"
#include "runtime/lock_object.h"
#include "runtime/memory_pointer.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

std::atomic<uint64_t> gGeneration{0};

void Changed() noexcept { gGeneration.fetch_add(1, std::memory_order_acq_rel); }

void ShowLookupError(const std::exception& error) {
  platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

}  // namespace

VariableTable::VariableTable() = default;
VariableTable::~VariableTable() = default;

VariableItem* VariableTable::Search(const char* name) const {
  for (const auto& entry : entries_) {
    if (entry->name && std::strcmp(entry->name->c_str(), name) == 0) return entry.get();
  }
  return nullptr;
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
  Changed();
  if (IsValidPointer(alias)) {
    entry->alias = std::string(alias);
  } else {
    entry->alias.reset();
  }
  entry->Copy(*item);
}

void VariableTable::SetValue(const char* name, XVariable* value) {
  if (!IsValidPointer(name) || !IsValidPointer(value)) throw std::bad_alloc();
  std::lock_guard lock(mutex_);
  VariableItem* entry = Search(name);
  if (entry == nullptr) return;
  Changed();
  if (!entry->value) {
    ScopedLock general(GeneralLock(), kLockMutex);
    entry->value = std::make_unique<XVariable>();
  }
  *entry->value = *value;
}

void VariableTable::Append(std::unique_ptr<VariableItem> entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  Changed();
}

void VariableTable::AddItem(const char* name, VariableItem* item) {
  if (!IsValidPointer(name)) throw std::bad_alloc();
  std::string copiedName(name);
  std::unique_ptr<VariableItem> entry;
  {
    ScopedLock general(GeneralLock(), kLockMutex);
    entry = std::make_unique<VariableItem>();
  }
  if (IsValidPointer(item)) entry->Copy(*item);
  entry->name = std::move(copiedName);
  Append(std::move(entry));
}

void VariableTable::AddValue(const char* name, XVariable* value) {
  if (!IsValidPointer(name) || !IsValidPointer(value)) throw std::bad_alloc();
  std::unique_ptr<VariableItem> entry;
  {
    ScopedLock general(GeneralLock(), kLockMutex);
    entry = std::make_unique<VariableItem>();
    entry->value = std::make_unique<XVariable>();
  }
  *entry->value = *value;
  entry->name = std::string(name);
  Append(std::move(entry));
}

void VariableTable::Swap(VariableTable& other) {
  if (&other == this) return;
  std::scoped_lock lock(mutex_, other.mutex_);
  entries_.swap(other.entries_);
  Changed();
}

void VariableTable::Clear() {
  std::vector<std::unique_ptr<VariableItem>> released;
  {
    std::lock_guard lock(mutex_);
    released.swap(entries_);
    Changed();
  }
}

uint64_t VariableTable::Generation() noexcept { return gGeneration.load(std::memory_order_acquire); }

std::size_t VariableTable::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace orbenta
