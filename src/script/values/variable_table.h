#pragma once

// VariableTable: the variables of one scope (the globals, the priority
// variables, a function's parameters or locals), an ordered list of named
// items looked up by name. Names are compared byte by byte, case-sensitively.
// Names need not be unique: every lookup finds the first entry of a name.
// Entries are never removed one by one; the table grows at its end and
// shrinks only to empty.
//
// Every lookup hands out a new copy that the caller owns, so that nothing a
// caller does with it reaches the stored variable; the evaluator reads and
// stores machine numbers in place instead (PeekNumber, StoreNumber). The
// table may be read by plotting threads while the script thread adds to it
// or sets entries: every operation holds the table's own lock for its walk
// and copy.
//
// A name, item or value that fails the pointer test raises std::bad_alloc.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "runtime/light_mutex.h"
#include "script/values/machine_number.h"

namespace orbenta {

class VariableArray;
class VariableItem;
class XNumber;
class XVariable;

class VariableTable : public CXAllocator {
 public:
  VariableTable();
  ~VariableTable();
  VariableTable(const VariableTable&) = delete;
  VariableTable& operator=(const VariableTable&) = delete;

  // A copy of the first entry of that name; null when none has it. An error
  // other than std::bad_alloc is shown in a message box and gives null.
  std::unique_ptr<VariableItem> Find(const char* name);
  // A copy of the first such entry's value, named after the looked-up name
  // when it has no name of its own; null when no entry has the name or the
  // entry holds no value.
  std::unique_ptr<XVariable> GetValueCopy(const char* name);

  // Whether an entry has that name.
  bool Contains(const char* name) const;
  // Whether an entry has that name, and the VariableItemKind of the first one.
  bool KindOf(const char* name, int32_t& kind) const;

  // Copies the item into the first entry of that name (nothing when none has
  // it). The entry's alias becomes `alias` (null for none): with an alias
  // the entry keeps it as its name and the copied value carries it.
  void SetItem(const char* name, VariableItem* item, const char* alias);
  // Copies the value into the first entry of that name, giving the entry a
  // value when it has none; the entry's kind stays. Never adds an entry.
  void SetValue(const char* name, XVariable* value);

  // Appends an entry of that name, copied from the item when one is given
  // (null: an entry with only its name, kind value, no value).
  void AddItem(const char* name, VariableItem* item);
  // Appends a value entry of that name holding a copy of the value.
  void AddValue(const char* name, XVariable* value);
  // AddItem(name, nullptr) followed by SetItem(name, item, name), as one
  // step: a function call binds its parameters so.
  void AddAndSetItem(const char* name, VariableItem* item);
  // The same with an item holding an unnamed number value of that token
  // position, without building the item.
  void AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition);

  // Entries a table gave back, their records as new ones are but keeping
  // their memory, and an empty entry list keeping its room: a function binds
  // its parameters at every call without allocating them again.
  struct SpareEntries {
    SpareEntries();
    ~SpareEntries();
    SpareEntries(const SpareEntries&) = delete;
    SpareEntries& operator=(const SpareEntries&) = delete;
    std::vector<std::unique_ptr<VariableItem>> items;  // each with a value holding a number record
    std::vector<std::unique_ptr<VariableItem>> room;   // empty
  };
  // AddAndSetNumber taking its records and the table's room from `spares`
  // where they have them.
  void AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition, SpareEntries& spares);
  // Empties the table as Clear does: entries with a value and a number
  // record go to `spares` (while it has room for them, at most kSpareCount),
  // the rest are freed. Allocates nothing.
  void GiveBackEntries(SpareEntries& spares) noexcept;

  // ---- Values read and changed in place, for the evaluator
  //
  // Each call works on the first entry of the name; `position` may say where
  // it stands (a position an earlier call gave back while Shape() has not
  // changed since), else it is kSearch and the table is searched, and the
  // position found comes back in it. The answer is kDone when the call did
  // its work, kOther, with nothing changed, when the entry is not of the
  // kind the call works on, kAbsent when no entry has the name.

  static constexpr std::size_t kSearch = SIZE_MAX;
  enum class Access { kAbsent, kDone, kOther };
  struct NumberEntry {
    MachineNumber number;
    int32_t tokenPosition = 0;
    // The value is unnamed or carries the entry's name, so a copy of the
    // entry is named after the entry.
    bool ownName = false;
  };
  // The entry's number as Find would copy it, for a value item whose value
  // is a number of a machine kind without the missing-number mark (a copy of
  // a marked value changes the entry, so only Find reads those).
  Access PeekNumber(const char* name, NumberEntry& out, std::size_t& position) const;
  // What SetItem(name, item, name) does with an item holding an unnamed
  // number value of that token position, without building the item. With
  // `overNumberOnly` an entry that PeekNumber would not take is kOther.
  Access StoreNumber(const char* name, std::size_t& position, const MachineNumber& number, int32_t tokenPosition,
                     bool overNumberOnly);
  // Reading the entry, stepping the copy by `step` (+1 or -1, as
  // MachineNumber::Step) and storing it back (StoreNumber), in one, for an
  // entry holding a machine number named after it; `out` gets the stepped copy.
  Access StepNumber(const char* name, std::size_t& position, int32_t step, NumberEntry& out);
  // Whether a copy of the entry (Find) changes nothing and cannot fail: a
  // value item holding a number without the missing-number mark or a text
  // (kDone), or anything else (kOther).
  Access CopyIsQuiet(const char* name, std::size_t& position) const;

  // What `name = name + text` leaves for an entry holding a text value (what
  // SetItem(name, item, name) does with the item holding the joined text, an
  // unnamed text value at token position 0), the text appended in place.
  Access AppendText(const char* name, std::size_t& position, std::string_view text);

  // ---- Elements of array variables, read and changed in place

  // A copy of one element of an entry that is an array item with its array,
  // as copying the entry and reading the element at the tuple from the copy
  // gives it (an index outside the array, or an element never set, gives an
  // empty value).
  Access CopyArrayElement(const char* name, std::span<const int32_t> tuple, std::unique_ptr<VariableItem>& out) const;
  // Runs `change` on the array of an entry that is an array item with an
  // array of at least one dimension (and no second value), under the table's
  // lock. When `change` answers true the entry is left as SetItem(name, item,
  // name) leaves it with an item holding the changed array. When it answers
  // false it must have changed nothing: kOther.
  Access ChangeArray(const char* name, const std::function<bool(VariableArray&)>& change);

  // Whether the table has no entries, read without taking the table's lock:
  // a lookup may skip an empty table.
  bool Empty() const noexcept { return count_.load(std::memory_order_acquire) == 0; }

  // Releases every entry.
  void Clear();
  // Exchanges the entries of the two tables: a function call sets its
  // caller's parameters and locals aside this way.
  void Swap(VariableTable& other);
  // The same with a table that only the calling thread can reach (a call's
  // set-aside tables): only this table's lock is taken.
  void SwapWithOwn(VariableTable& own);
  std::size_t Count() const;

  // A number that changes whenever any table gains, loses or changes an
  // entry: a result derived from lookups stays valid while it is unchanged.
  static uint64_t Generation() noexcept;
  // The number of the table's shape: the names of its entries in their order
  // with the kinds of their items. Two tables, or one table at two times,
  // show the same number only when their shapes are the same, so what is
  // derived from where the names stand and what kinds their items are holds
  // for every table of that number.
  uint64_t Shape() const noexcept { return shape_.load(std::memory_order_acquire); }

 private:
  // The first entry of the name; null when none. Called with mutex_ held.
  VariableItem* Search(const char* name) const;
  // The entry at a known position, else the first entry of the name (the
  // position is set); null when none. Called with mutex_ held.
  VariableItem* Locate(const char* name, std::size_t& position) const;
  // StoreNumber's steps on an entry. Called with mutex_ held.
  void StoreNumberInto(VariableItem& entry, const char* name, const MachineNumber& number, int32_t tokenPosition,
                       std::unique_ptr<XVariable> spareValue = nullptr, std::unique_ptr<XNumber> spareNumber = nullptr);
  void Append(std::unique_ptr<VariableItem> entry);
  // Swap's steps, with the locks it needs held.
  void ExchangeLocked(VariableTable& other);
  // Empties the table and hands its entries to the caller (who frees them
  // without the lock).
  std::vector<std::unique_ptr<VariableItem>> TakeEntries() noexcept;
  // Appends an entry with only its name and answers the first entry of the
  // name, where a SetItem of the name lands (the new one when no earlier
  // entry has the name). Called with mutex_ held.
  VariableItem& AppendNamedLocked(const char* name);
  // Append and SetItem's steps on an entry, with mutex_ held.
  void AppendLocked(std::unique_ptr<VariableItem> entry);
  void SetItemInto(VariableItem& entry, const char* name, VariableItem& item, const char* alias);
  // Numbers the shape again after an entry changed its kind or name. Called
  // with mutex_ held.
  void NewShape();
  // The shape of the entries up to `position` when the shape up to the one
  // before is the table's shape. Called with mutex_ held.
  uint64_t ExtendedShape(std::size_t position);

  mutable LightMutex mutex_;  // guards entries_ and every entry in it
  std::vector<std::unique_ptr<VariableItem>> entries_;
  std::atomic<std::size_t> count_{0};  // entries_.size(), written under mutex_
  std::atomic<uint64_t> shape_;        // written under mutex_
  // The position of the first entry of each name, kept while the table has
  // more than kIndexedCount entries (below, a walk is quicker); guarded by
  // mutex_.
  struct NameIndex;
  static constexpr std::size_t kIndexedCount = 16;
  static constexpr std::size_t kFirstRoom = 4;  // entries a table makes room for at its first
  static constexpr std::size_t kSpareCount = 8;  // entries SpareEntries keeps at most
  std::unique_ptr<NameIndex> index_;
  void IndexNames();
  // The last shapes numbered for the first entries; guarded by mutex_.
  struct ShapeMemo {
    uint64_t before = 0;
    int32_t kind = 0;
    std::optional<std::string> name;
    uint64_t after = 0;
  };
  static constexpr std::size_t kShapeMemos = 4;
  ShapeMemo shapeMemos_[kShapeMemos];
};

}  // namespace orbenta
