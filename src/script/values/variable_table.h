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
// or sets entries. The thread that runs the script owns the tables
// (frame_owner.h): while no other thread looks it reads and changes them
// without their locks. Every other thread, and the owner while one looks,
// holds the table's own lock for its walk and copy, and a thread that only
// reads another's tables leaves them as they are: a number stored beside an
// entry goes into its copy, not into the entry's records. A copy of a long text or
// number takes a while; a thread waiting for the lock meanwhile sleeps
// instead of spinning (copies of arrays of machine numbers share their
// elements and take no time).
//
// A name, item or value that fails the pointer test raises std::bad_alloc.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/cx_allocator.h"
#include "runtime/function_ref.h"
#include "runtime/run_control.h"
#include "runtime/sleeping_mutex.h"
#include "script/values/frame_owner.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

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
  // SetItem of an item that is used up: an extreme number of its value
  // moves into the entry instead of being copied (VariableItem::Take).
  void SetItemTaking(const char* name, VariableItem* item, const char* alias);
  // Copies the value into the first entry of that name, giving the entry a
  // value when it has none; the entry's kind stays. Never adds an entry.
  void SetValue(const char* name, XVariable* value);

  // Appends an entry of that name, copied from the item when one is given
  // (null: an entry with only its name, kind value, no value).
  void AddItem(const char* name, VariableItem* item);
  // Appends the entry itself under that name, as AddItem appends its copy.
  void AddEntry(const char* name, std::unique_ptr<VariableItem> entry);
  // Appends a value entry of that name holding a copy of the value.
  void AddValue(const char* name, XVariable* value);
  // Appends the entry AddEntry(name, entry) appends for an entry that took a
  // copy of an item holding an unnamed number value of that token position
  // under the alias `name` (a new variable a value is assigned to): the value
  // named after the entry, no alias. `id` is the name's id (name_ids.h).
  void AddNumber(const std::string& name, NameId id, const MachineNumber& number, int32_t tokenPosition);
  // AddItem(name, nullptr) followed by SetItem(name, item, name), as one
  // step: a function call binds its parameters so.
  void AddAndSetItem(const char* name, VariableItem* item);
  // The same with an item holding an unnamed number value of that token
  // position, without building the item.
  void AddAndSetNumber(const char* name, const MachineNumber& number, int32_t tokenPosition);

  // Entries a table gave back, so that a function binds its parameters at
  // every call without allocating them again (defined below the class).
  struct SpareEntries;
  // AddAndSetNumber taking its records and the table's room from `spares`
  // where they have them; `id` is the name's id (name_ids.h).
  void AddAndSetNumber(const char* name, NameId id, const MachineNumber& number, int32_t tokenPosition,
                       SpareEntries& spares);
  // A name bound to a machine number: the name, its id, the number and its
  // token position.
  struct NumberBinding {
    const char* name = nullptr;
    NameId id = kNoNameId;
    MachineNumber number;
    int32_t tokenPosition = 0;
  };
  // AddAndSetNumber(name, id, number, tokenPosition, spares) for each binding
  // in order, under one lock. When the table is empty and the last entries
  // `spares` kept whole have the same names in the same order (a function's
  // parameters at an earlier call), those entries come back as they are:
  // nothing is renamed and the shape is not numbered again. With `aside` (an
  // empty table that only the calling thread reaches; this one counts as none) the
  // table's entries first go there, under the same lock: other threads see
  // the entries the table had, then the bindings.
  void BindNumbers(std::span<const NumberBinding> bindings, SpareEntries& spares, VariableTable* aside = nullptr);
  // Empties the table as Clear does. When every entry's only change since
  // it was bound from `spares` is its pending number, the entries go back to
  // `spares` whole, in their order (while it has room for them); otherwise
  // entries with a value and a number record go to `spares` one by one
  // (while it has room for them, at most kSpareCount) and the rest are
  // freed. Allocates nothing. With `aside`, the entries that BindNumbers set
  // aside there come back under the same lock.
  void GiveBackEntries(SpareEntries& spares, VariableTable* aside = nullptr) noexcept;
  // A function's idle parameters bound where they stand: when the table
  // holds exactly entries with only their names (as AddItem(name, nullptr)
  // makes them), those of the bindings in their order, no name twice, each
  // entry takes its binding's number as a pending store, under one lock.
  // False, with nothing changed, for any other table, and while the run is
  // being stopped.
  bool BindNumbersInPlace(std::span<const NumberBinding> bindings);
  // The same with the names' ids and their numbers apart, without a binding
  // made for each: entry i takes numbers[i].number and
  // numbers[i].tokenPosition.
  template <class Numbered>
  [[gnu::always_inline]] bool BindNumbersInPlace(std::span<const NameId> ids, std::span<const Numbered> numbers) {
    const Locked lock(mutex_);
    if (numbers.size() != ids.size()) return false;
    if (!LeftIdleLocked(ids) && !HoldsIdleNamesLocked(ids)) [[unlikely]] return false;
    PendingStore* store = pending_.data();
    for (std::size_t i = 0; i < ids.size(); ++i, ++store) {
      store->number = numbers[i].number;
      store->tokenPosition = numbers[i].tokenPosition;
      store->state = PendingStore::kPending;
      store->fresh = true;
      store->idle = false;
    }
    return true;
  }
  // The end of a call that BindNumbersInPlace bound `count` entries for:
  // when the table still holds those entries and each changed only its
  // pending number, the numbers go and the entries hold only their names
  // again. False, with nothing changed, for any other table (GiveBackEntries
  // then ends the call).
  [[gnu::always_inline]] bool UnbindNumbersInPlace(std::size_t count) noexcept {
    const Locked lock(mutex_);
    if (pending_.size() != count) return false;
    for (const PendingStore& store : pending_) {
      if (store.state != PendingStore::kPending || !store.fresh) [[unlikely]] return false;
    }
    // The entries hold only their names again, as the binding found them:
    // the next binding in place need not look at them.
    // (A number is read only while its state is not kNone.)
    for (PendingStore& store : pending_) {
      store.state = PendingStore::kNone;
      store.fresh = false;
      store.idle = true;
    }
    return true;
  }

  // ---- Values read and changed in place, for the evaluator
  //
  // Each call works on the first entry whose name is `name`, known by its
  // id (name_ids.h) as well: the entry is found without comparing texts. The
  // answer is kDone when the call did its work, kOther, with nothing
  // changed, when the entry is not of the kind the call works on, kAbsent
  // when no entry has the name.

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
  Access PeekNumber(NameId id, const std::string& name, NumberEntry& out) const;
  // What StoreNumber stores over: any entry; one that PeekNumber takes; one
  // whose copy CopyIsQuiet finds quiet. An entry of another kind is kOther.
  enum class StoreMode { kOverAnything, kOverNumber, kOverQuiet };
  // What SetItem(name, item, name) does with an item holding an unnamed
  // number value of that token position, without building the item.
  Access StoreNumber(NameId id, const std::string& name, const MachineNumber& number, int32_t tokenPosition,
                     StoreMode mode);
  // Reading the entry, stepping the copy by `step` (+1 or -1, as
  // MachineNumber::Step) and storing it back (StoreNumber), in one, for an
  // entry holding a machine number named after it; `out` gets the stepped copy.
  Access StepNumber(NameId id, const std::string& name, int32_t step, NumberEntry& out);

  // ---- Entries known by their positions
  //
  // A compiled variable keeps where it was found (the table of the lookup
  // order and the entry's position) while no table changes which names stand
  // where: every change of any table's entries, their order or their names
  // (an entry added, the table cleared, exchanged or given back, an entry
  // renamed) counts one up on the process's count of such changes,
  // Layout(). A number, kind or value changed in an entry counts nothing:
  // the entry is read where it stands.

  // The count of changes of which names stand where, in every table.
  static uint64_t Layout() noexcept { return layout_.load(std::memory_order_acquire); }
  static constexpr std::size_t kNoPosition = SIZE_MAX;
  // The position of the first entry of the name with the id; kNoPosition
  // when none.
  std::size_t PositionOf(NameId id) const;
  // PeekNumber, StoreNumber and StepNumber on the entry at a position, which
  // must be the first of the name with the id: kAbsent, with nothing read or
  // changed, when the position holds no entry of that name.
  Access PeekNumberAt(std::size_t position, NameId id, const std::string& name, NumberEntry& out) const;
  Access StoreNumberAt(std::size_t position, NameId id, const std::string& name, const MachineNumber& number,
                       int32_t tokenPosition, StoreMode mode);
  Access StepNumberAt(std::size_t position, NameId id, const std::string& name, int32_t step, NumberEntry& out);
  // The three below are compiled into their callers: a loop's statements
  // read and store their variables here at every step.
  // The number held beside the entry at a position (a pending store, or one
  // read from records that carry the entry's name), as PeekNumberAt gives
  // it; false, with nothing read, where the position holds no entry of that
  // name or the entry's number is only in its records.
  [[gnu::always_inline]] bool HeldNumberAt(std::size_t position, NameId id, MachineNumber& number,
                                           int32_t& tokenPosition) const {
    const Locked lock(mutex_);
    return PositionHolding(position, id) != kNone && OwnedHeldNumberAt(position, number, tokenPosition);
  }
  // StoreNumberAt and StepNumberAt (`number` the stepped copy) where the
  // entry at a position already waits for its number to reach its records;
  // false, with nothing changed, elsewhere and while the run is being
  // stopped.
  [[gnu::always_inline]] bool StorePendingNumberAt(std::size_t position, NameId id, const MachineNumber& number,
                                                   int32_t tokenPosition) {
    const Locked lock(mutex_);
    PendingStore* store = WaitingStoreAt(position, id);
    if (store == nullptr) return false;
    store->number = number;
    store->tokenPosition = tokenPosition;
    return true;
  }
  [[gnu::always_inline]] bool StepPendingNumberAt(std::size_t position, NameId id, int32_t step,
                                                  MachineNumber& number, int32_t& tokenPosition) {
    const Locked lock(mutex_);
    PendingStore* store = WaitingStoreAt(position, id);
    if (store == nullptr) return false;
    store->number.Step(step);
    number = store->number;
    tokenPosition = store->tokenPosition;
    return true;
  }
  // HeldNumberAt, StorePendingNumberAt and StepPendingNumberAt for the
  // owner of the tables inside a window it opened (OwnerStep), at a
  // position known to hold the entry (a slot kept for the current layout):
  // neither the lock nor the position nor the stop is looked at. The caller
  // looked at the stop before its window: a store made after a stop came
  // from another thread is one made before it came.
  [[gnu::always_inline]] bool OwnedHeldNumberAt(std::size_t position, MachineNumber& number,
                                                int32_t& tokenPosition) const noexcept {
    const PendingStore& store = pending_[position];
    if (store.state == PendingStore::kNone) [[unlikely]] return false;
    number = store.number;
    tokenPosition = store.tokenPosition;
    return true;
  }
  // PositionOf for the owner inside its window.
  [[gnu::always_inline]] std::size_t OwnedPositionOf(NameId id) const noexcept { return IndexOfId(id); }
  [[gnu::always_inline]] bool OwnedStorePendingAt(std::size_t position, const MachineNumber& number,
                                                  int32_t tokenPosition) noexcept {
    PendingStore& store = pending_[position];
    if (store.state != PendingStore::kPending) [[unlikely]] return false;
    store.number = number;
    store.tokenPosition = tokenPosition;
    return true;
  }
  [[gnu::always_inline]] bool OwnedStepPendingAt(std::size_t position, int32_t step, MachineNumber& number,
                                                 int32_t& tokenPosition) noexcept {
    PendingStore& store = pending_[position];
    if (store.state != PendingStore::kPending) [[unlikely]] return false;
    store.number.Step(step);
    number = store.number;
    tokenPosition = store.tokenPosition;
    return true;
  }
  // Whether a copy of the entry (Find) changes nothing and cannot fail: a
  // value item holding a number without the missing-number mark or a text
  // (kDone), or anything else (kOther).
  Access CopyIsQuiet(NameId id) const;
  // The VariableItemKind of the entry (kDone), or kAbsent.
  Access KindOf(NameId id, int32_t& kind) const;
  // A copy of the entry, as Find(name) makes it; null when none has the name.
  std::unique_ptr<VariableItem> Find(NameId id);

  // What `name = name + text` leaves for an entry holding a text value (what
  // SetItem(name, item, name) does with the item holding the joined text, an
  // unnamed text value at token position 0), the text appended in place.
  Access AppendText(NameId id, const std::string& name, std::string_view text);

  // ---- Elements of array variables, read and changed in place

  // A copy of one element of an entry that is an array item with its array,
  // as copying the entry and reading the element at the tuple from the copy
  // gives it (an index outside the array, or an element never set, gives an
  // empty value).
  Access CopyArrayElement(NameId id, std::span<const int32_t> tuple, std::unique_ptr<VariableItem>& out) const;
  // Whether CopyArrayElement reads the entry's elements (kDone) or not (kOther).
  Access ArrayReadable(NameId id) const;
  // The number of the element at the tuple as CopyArrayElement would copy it,
  // for an element holding a number of a machine kind without the
  // missing-number mark (kDone); `named` tells whether the copy carries a
  // name. kOther for any other element, an index outside, an entry that is
  // no readable array.
  Access PeekElementNumber(NameId id, std::span<const int32_t> tuple, NumberEntry& out, bool& named) const;
  // Runs `change` on the array of an entry that is an array item with an
  // array of at least one dimension (and no second value), under the table's
  // lock. When `change` answers true the entry is left as SetItem(name, item,
  // name) leaves it with an item holding the changed array. When it answers
  // false it must have changed nothing: kOther.
  Access ChangeArray(NameId id, const std::string& name, FunctionRef<bool(VariableArray&)> change);
  // ChangeArray with a change that sets the element at the tuple to the
  // number (VariableArray::SetNumberHolding), without calling out for it;
  // `valueNameId` is the id of `valueName` where the caller knows it.
  Access SetElementNumber(NameId id, const std::string& name, std::span<const int32_t> tuple,
                          const MachineNumber& number, const std::string* valueName, int32_t tokenPosition,
                          NameId valueNameId = kNoNameId);
  // PeekElementNumber and SetElementNumber on the entry at a position, which
  // must be the first of the name with the id (see PositionOf): kAbsent,
  // with nothing read or changed, when the position holds no entry of that
  // name. The entry's array is taken as it is now.
  Access PeekElementNumberAt(std::size_t position, NameId id, std::span<const int32_t> tuple, NumberEntry& out,
                             bool& named) const;
  Access SetElementNumberAt(std::size_t position, NameId id, const std::string& name, std::span<const int32_t> tuple,
                            const MachineNumber& number, const std::string* valueName, int32_t tokenPosition,
                            NameId valueNameId);
  // The same of element `index` of an entry's one-dimensional array of
  // unboxed numbers (VariableArray::ListNumberAt, StoreListNumber), the
  // store without a token position: false, with nothing read or changed,
  // where the calls above are to be made. Inline, in list_elements.h: the
  // machine programs read and store the elements of lists there.
  inline bool PeekListNumberAt(std::size_t position, NameId id, int32_t index, MachineNumber& out,
                               bool& named) const;
  inline bool StoreListNumberAt(std::size_t position, NameId id, const std::string& name, int32_t index,
                                const MachineNumber& number, const std::string* valueName, NameId valueNameId);
  // The two above for the owner of the tables inside a window it opened
  // (OwnerStep), at a position known to hold the entry: neither the lock nor
  // the position is looked at.
  inline bool OwnedListNumberAt(std::size_t position, int32_t index, MachineNumber& out, bool& named) const;
  inline bool OwnedStoreListNumberAt(std::size_t position, const std::string& name, int32_t index,
                                     const MachineNumber& number, const std::string* valueName, NameId valueNameId);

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
  // The names of the entries in their order (an entry without a name gives
  // an empty text).
  std::vector<std::string> Names() const;

  // The number of the table's shape: the names of its entries in their order
  // with the kinds of their items. Two tables, or one table at two times,
  // show the same number only when their shapes are the same, so what is
  // derived from where the names stand and what kinds their items are holds
  // for every table of that number.
  uint64_t Shape() const noexcept { return shape_.load(std::memory_order_acquire); }

 private:
  static constexpr std::size_t kNone = kNoPosition;
  // Counts a change of which names stand where (Layout()).
  static void NewLayout() noexcept { layout_.fetch_add(1, std::memory_order_acq_rel); }
  inline static std::atomic<uint64_t> layout_{1};
  // Whether the table holds exactly entries with only their names, those of
  // `ids` in their order, no name twice, none with a pending number, and
  // the run is not being stopped: BindNumbersInPlace's test. Called with
  // mutex_ held.
  bool HoldsIdleNamesLocked(std::span<const NameId> ids) const;
  // HoldsIdleNamesLocked's answer where the entries are those of `ids` in
  // their order and each is as the end of a call left it
  // (UnbindNumbersInPlace: PendingStore::idle): no record read or changed
  // since, so no entry holds more than its name. False where that is not
  // known. Called with mutex_ held.
  [[gnu::always_inline]] bool LeftIdleLocked(std::span<const NameId> ids) const {
    if (pending_.size() != ids.size() || RunStopRequested()) return false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const PendingStore& store = pending_[i];
      if (!store.idle || store.state != PendingStore::kNone || ids_[i] != ids[i]) return false;
    }
    return true;
  }
  // `position` when the entry there has the name with the id, else kNone.
  // Called with mutex_ held.
  [[gnu::always_inline]] std::size_t PositionHolding(std::size_t position, NameId id) const noexcept {
    return position < ids_.size() && ids_[position] == id ? position : kNone;
  }
  // PeekNumber, StoreNumber and StepNumber on the entry at a position
  // (kNone: kAbsent). Called with mutex_ held.
  Access PeekNumberLocked(std::size_t position, const std::string& name, NumberEntry& out) const;
  Access StoreNumberOrPending(std::size_t position, const std::string& name, const MachineNumber& number,
                              int32_t tokenPosition, StoreMode mode);
  Access StepNumberOrPending(std::size_t position, const std::string& name, int32_t step, NumberEntry& out);
  // The position of the first entry of the name, or of the first whose name
  // has the id; kNone when none. Called with mutex_ held.
  std::size_t IndexOf(const char* name) const;
  std::size_t IndexOfId(NameId id) const;
  std::size_t IndexedPositionOf(NameId id) const;  // IndexOfId's lookup in index_
  // The entry at a position with its pending store applied (see pending_),
  // for any read or change of its records. Called with mutex_ held.
  VariableItem& Settled(std::size_t position) const;
  // The first entry of the name, or of the name with the id, settled; null
  // when none. Called with mutex_ held.
  VariableItem* Search(const char* name) const;
  VariableItem* SearchId(NameId id) const;
  // A copy of the entry at a position (kNone: null) as Find makes it; for a
  // thread that reads another's tables without settling the entry. Called
  // with mutex_ held.
  std::unique_ptr<VariableItem> CopyAt(std::size_t position) const;
  // The entry at a position (kNone: none) settled, as SearchId gives it.
  // Called with mutex_ held.
  VariableItem* SettledAt(std::size_t position) const;
  // The entry at a position (kNone: null) for a read of its array, as it
  // stands: an entry holding a number beside it is a value item, no array,
  // and is not settled for that. Called with mutex_ held.
  const VariableItem* ArrayEntryAt(std::size_t position) const {
    return position == kNone ? nullptr : entries_[position].get();
  }
  // The entry's alias becomes `name` (ChangeArrayAt's last step), out of
  // line: a list stored into again and again has it already.
  static void SetAlias(VariableItem& entry, const std::string& name);
  // PeekElementNumber's steps on the entry at a position (kNone: kAbsent).
  // Called with mutex_ held.
  Access PeekElementNumberLocked(std::size_t position, std::span<const int32_t> tuple, NumberEntry& out,
                                 bool& named) const;
  // ChangeArray's steps around the change, on the entry at a position
  // (kNone: kAbsent). Called with mutex_ held.
  template <typename Change>
  Access ChangeArrayAt(std::size_t position, const std::string& name, Change change);
  // The number of the entry at a position, its pending store or its
  // record's, as PeekNumber reads it; false when the entry holds none.
  // Called with mutex_ held.
  bool NumberAt(std::size_t position, const std::string& name, NumberEntry& out) const;
  // A number stored into the entry at a position: pending when the entry's
  // item is a value item and the run is not being stopped, else at once.
  // Called with mutex_ held.
  void StoreNumberAt(std::size_t position, std::string_view name, const MachineNumber& number, int32_t tokenPosition);
  // StoreNumber and StepNumber on the entry at a position but for a store
  // over a pending one. Called with mutex_ held.
  Access StoreNumberLocked(std::size_t position, const std::string& name, const MachineNumber& number,
                           int32_t tokenPosition, StoreMode mode);
  Access StepNumberLocked(std::size_t position, const std::string& name, int32_t step, NumberEntry& out);
  // StoreNumber's steps on an entry. Called with mutex_ held.
  void StoreNumberInto(VariableItem& entry, std::string_view name, const MachineNumber& number, int32_t tokenPosition,
                       std::unique_ptr<XVariable> spareValue = nullptr, std::unique_ptr<XNumber> spareNumber = nullptr);
  void Append(std::unique_ptr<VariableItem> entry, NameId id = kNoNameId);
  // Swap's steps, with the locks it needs held.
  void ExchangeLocked(VariableTable& other) noexcept;
  // Empties the table and hands its entries to the caller (who frees them
  // without the lock).
  std::vector<std::unique_ptr<VariableItem>> TakeEntries() noexcept;
  // Appends an entry with only its name and answers the first entry of the
  // name, where a SetItem of the name lands (the new one when no earlier
  // entry has the name). Called with mutex_ held.
  VariableItem& AppendNamedLocked(const char* name, NameId id = kNoNameId);
  // Append and SetItem's steps on an entry (its name's id given, or
  // kNoNameId to look it up), with mutex_ held.
  void AppendLocked(std::unique_ptr<VariableItem> entry, NameId id = kNoNameId);
  // AddAndSetNumber's steps with spares, with mutex_ held.
  void AddAndSetNumberLocked(const char* name, NameId id, const MachineNumber& number, int32_t tokenPosition,
                             SpareEntries& spares);
  // SetItem's steps, taking the item's extreme number over when `take` is set.
  void SetFirstEntry(const char* name, VariableItem* item, const char* alias, bool take);
  void SetItemInto(VariableItem& entry, const char* name, VariableItem& item, const char* alias, bool take = false);
  // Numbers the shape again after an entry changed its kind or name. Called
  // with mutex_ held.
  void NewShape();
  // The shape of the entries up to `position` when the shape up to the one
  // before is the table's shape. Called with mutex_ held.
  uint64_t ExtendedShape(std::size_t position);

  using Locked = FrameLock;
  mutable SleepingMutex mutex_;  // guards entries_ and every entry in it, ids_ and pending_ (Locked)
  mutable std::vector<std::unique_ptr<VariableItem>> entries_;
  std::vector<NameId> ids_;  // the id of each entry's name (kNoNameId for none)
  // A machine number stored into an entry whose item is a value item is kept
  // here, beside the item, until something reads the item: the evaluator
  // stores and reads such a variable without touching its records, and
  // every other access first applies the store to the item as StoreNumber
  // would have applied it. The number PeekNumber last read from an entry's
  // records is kept here too, so that the next read skips the records;
  // Settled, the one way to an entry's records, drops it.
  struct PendingStore {
    // While the state is not kNone, the number and token position
    // PeekNumber gives (and ownName).
    MachineNumber number;
    int32_t tokenPosition = 0;
    // kPending: a store not yet applied to the records. kRead: what the
    // records hold (only while their value is unnamed or carries the
    // entry's name).
    enum State : uint8_t { kNone, kRead, kPending };
    State state = kNone;
    // The entry's records are as a spare entry's were when it was bound
    // (only its name set) and its number is pending: GiveBackEntries may
    // keep it whole.
    bool fresh = false;
    // The entry holds only its name, as the end of a call bound in place
    // left it, and its records were not asked for since (state kNone).
    bool idle = false;
  };
  mutable std::vector<PendingStore> pending_;  // one per entry
  // The pending store of the entry at a position, where that entry has the
  // name with the id and waits for its number to reach its records; nullptr
  // elsewhere and while the run is being stopped. Called with mutex_ held.
  [[gnu::always_inline]] PendingStore* WaitingStoreAt(std::size_t position, NameId id) {
    if (PositionHolding(position, id) == kNone) return nullptr;
    PendingStore& store = pending_[position];
    return store.state == PendingStore::kPending && !RunStopRequested() ? &store : nullptr;
  }
  // NumberAt for an entry whose number `store` does not hold: read from its
  // records, and held from now on.
  [[gnu::cold]] static bool NumberFromRecords(const VariableItem& entry, const std::string& name, NumberEntry& out,
                                              PendingStore& store) noexcept;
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
  // Numbers the names again after an entry was renamed, and indexes them
  // when the table is long. Called with mutex_ held.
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

// Every lookup by id starts here: the walk of a short table runs inline, a
// long table's index out of line.
inline std::size_t VariableTable::IndexOfId(NameId id) const {
  if (index_) [[unlikely]] return IndexedPositionOf(id);
  const NameId* ids = ids_.data();
  const std::size_t count = ids_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (ids[i] == id) return i;
  }
  return kNone;
}

// Every read of a number starts here: a number held beside the entry is
// read inline, the entry's records out of line.
inline bool VariableTable::NumberAt(std::size_t position, const std::string& name, NumberEntry& out) const {
  PendingStore& store = pending_[position];
  if (store.state == PendingStore::kNone) [[unlikely]] {
    return NumberFromRecords(*entries_[position], name, out, store);
  }
  out.number = store.number;
  out.tokenPosition = store.tokenPosition;
  out.ownName = true;
  return true;
}

// A read of a number runs inline where it is asked for, but for an entry
// whose number is only in its records.
inline VariableTable::Access VariableTable::PeekNumberLocked(std::size_t position, const std::string& name,
                                                             NumberEntry& out) const {
  if (position == kNone) return Access::kAbsent;
  return NumberAt(position, name, out) ? Access::kDone : Access::kOther;
}

inline VariableTable::Access VariableTable::PeekNumber(NameId id, const std::string& name, NumberEntry& out) const {
  const Locked lock(mutex_);
  return PeekNumberLocked(IndexOfId(id), name, out);
}

inline VariableTable::Access VariableTable::PeekNumberAt(std::size_t position, NameId id, const std::string& name,
                                                         NumberEntry& out) const {
  const Locked lock(mutex_);
  return PeekNumberLocked(PositionHolding(position, id), name, out);
}

// A store over a pending store, as StoreNumberAt makes it, runs inline too.
inline VariableTable::Access VariableTable::StoreNumberOrPending(std::size_t position, const std::string& name,
                                                                 const MachineNumber& number, int32_t tokenPosition,
                                                                 StoreMode mode) {
  if (position == kNone) return Access::kAbsent;
  PendingStore& store = pending_[position];
  if (store.state == PendingStore::kPending && !RunStopRequested()) [[likely]] {
    store.number = number;
    store.tokenPosition = tokenPosition;
    return Access::kDone;
  }
  return StoreNumberLocked(position, name, number, tokenPosition, mode);
}

inline VariableTable::Access VariableTable::StoreNumber(NameId id, const std::string& name, const MachineNumber& number,
                                                        int32_t tokenPosition, StoreMode mode) {
  const Locked lock(mutex_);
  return StoreNumberOrPending(IndexOfId(id), name, number, tokenPosition, mode);
}

inline VariableTable::Access VariableTable::StoreNumberAt(std::size_t position, NameId id, const std::string& name,
                                                          const MachineNumber& number, int32_t tokenPosition,
                                                          StoreMode mode) {
  const Locked lock(mutex_);
  return StoreNumberOrPending(PositionHolding(position, id), name, number, tokenPosition, mode);
}

inline VariableTable::Access VariableTable::StepNumberOrPending(std::size_t position, const std::string& name,
                                                                int32_t step, NumberEntry& out) {
  if (position == kNone) return Access::kAbsent;
  PendingStore& store = pending_[position];
  if (store.state == PendingStore::kPending && !RunStopRequested()) [[likely]] {
    out.number = store.number;
    out.number.Step(step);
    out.tokenPosition = store.tokenPosition;
    out.ownName = true;
    store.number = out.number;
    return Access::kDone;
  }
  return StepNumberLocked(position, name, step, out);
}

inline VariableTable::Access VariableTable::StepNumber(NameId id, const std::string& name, int32_t step,
                                                       NumberEntry& out) {
  const Locked lock(mutex_);
  return StepNumberOrPending(IndexOfId(id), name, step, out);
}

inline VariableTable::Access VariableTable::StepNumberAt(std::size_t position, NameId id, const std::string& name,
                                                         int32_t step, NumberEntry& out) {
  const Locked lock(mutex_);
  return StepNumberOrPending(PositionHolding(position, id), name, step, out);
}

struct VariableTable::SpareEntries {
  SpareEntries();
  ~SpareEntries();
  SpareEntries(const SpareEntries&) = delete;
  SpareEntries& operator=(const SpareEntries&) = delete;
  std::vector<std::unique_ptr<VariableItem>> items;  // as new ones are, some with a value holding a number record
  std::vector<std::unique_ptr<VariableItem>> room;   // empty
  // The entries of a table given back whole (GiveBackEntries), in their
  // order, with the ids of their names and the table's shape.
  struct Bound {
    std::vector<std::unique_ptr<VariableItem>> entries;
    std::vector<NameId> ids;
    uint64_t shape = 0;
  };
  std::vector<Bound> bound;  // the last given back at the end, at most kSpareCount
};

}  // namespace orbenta
