#pragma once

// VariableArray: the array of the script language, a rectangular array of
// any number of dimensions whose elements are operand items, stored in
// row-major order (the last index varies fastest). Two-dimensional arrays
// are the matrices of the language.
//
// Elements are absent until set. Every element handed out is a new copy that
// the receiver owns; every element stored is a new copy of what the caller
// passes. Element reads only read the array, so several threads may read one
// array at once while nobody writes it.
//
// While every element is a machine number (an int, an __int64 or a double,
// named at most after a variable) the array keeps them unboxed, 8 bytes and
// a kind each, and copies of the array share them until one of the copies
// changes. The first element of another kind (a text, an extreme number, a
// fraction, a reference, an array, a formula) turns every element into an
// item of its own, for good. What a reader sees is the same either way: an
// unboxed element reads as the item a stored copy of it would be.
//
// Sizes are never negative and the element count always fits an int32: a
// shape that breaks either is refused. In the arithmetic an absent element,
// or one without a number, counts as the number 0.
//
// Shape and elements: variable_array.cpp. Arithmetic: matrix_arithmetic.cpp.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/zeroed_memory.h"
#include "runtime/cx_allocator.h"
#include "script/values/item_table.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"

namespace orbenta {

class VariableItem;
class XNumber;
class XVariable;

class VariableArray : public CXAllocator {
 public:
  VariableArray();
  ~VariableArray();
  VariableArray(const VariableArray&) = delete;
  VariableArray& operator=(const VariableArray&) = delete;

  // ---- Shape ---------------------------------------------------------------------

  // Gives the array these sizes. The element table keeps its first entries,
  // up to the smaller count, at the same offsets (so elements move to other
  // tuples when the row length changes); entries beyond the new count are
  // released. False, with the array unchanged, for a negative size, an
  // element count beyond the int32 range, or an element table that the
  // memory cannot hold (MemoryAvailableFor, or a failed allocation); any
  // other std::bad_alloc passes through.
  bool SetSizes(std::span<const int32_t> newSizes);
  // n dimensions of size m each.
  bool CreateUniform(int32_t m, int32_t n);
  // Gives the array new sizes. With keep, every element whose tuple lies
  // inside both shapes keeps its tuple; the others are released. A tuple
  // of a shape with more dimensions than the old one comes from the old
  // tuple of its first indexes when its further indexes are 0; one of fewer
  // dimensions from the old tuple that continues it with zeros. Without keep
  // every element is released. A negative size, an element count beyond the
  // int32 range or an element table that the memory cannot hold raises
  // std::length_error and changes nothing.
  VariableArray& ChangeSize(std::span<const int32_t> newSizes, bool keep);
  // Holds the elements as items from now on, with room for `count` of them: growing the array at
  // its end up to that count (ChangeSize keeping the elements) moves none, and the memory is
  // touched as the array grows, not at once. A room the memory cannot hold raises
  // std::length_error.
  void ReserveItems(int32_t count);
  // differences[i] = newSizes[i] - size i (0 beyond the dimensions); sets
  // `grows` when a difference is positive (never clears it); true when the
  // differences sum above 0.
  bool CompareSizes(std::span<const int32_t> newSizes, std::vector<int32_t>& differences, bool& grows) const;

  // Copies the first out.size() sizes (no more than there are dimensions).
  void GetSizes(std::span<int32_t> out) const;
  void GetDimensionCount(int32_t& out) const { out = dims_; }
  int32_t SumOfSizes() const;
  // One index per dimension, each inside its size.
  bool IsValidIndex(std::span<const int32_t> tuple) const;
  // Makes the target an array item holding the first n sizes as int values.
  void SizesToItem(VariableItem& target, int32_t n) const;

  // Row-major offset of a tuple of 1 to dims indexes with this array's first
  // sizes; -1 for no indexes or more indexes than dimensions. The indexes
  // are not checked against their sizes.
  int64_t LinearOffset(std::span<const int32_t> tuple) const;
  // The same with the caller's sizes (as many as indexes).
  static int64_t RowMajorOffset(std::span<const int32_t> tuple, std::span<const int32_t> sizes);

  // ---- Elements --------------------------------------------------------------------

  // A copy of the element at the tuple's offset, or an empty item when the
  // offset lies outside the table or the element is absent. Only the offset
  // is tested: (0, 3) of a 2 x 3 array reads (1, 0).
  std::unique_ptr<VariableItem> GetElement(std::span<const int32_t> tuple) const;
  // A copy of the element at an offset; null when it is absent or outside.
  std::unique_ptr<VariableItem> GetElementAt(int64_t offset) const;
  // The element at the tuple's offset becomes a copy of the item; an offset
  // outside the table changes nothing.
  void SetElement(VariableItem& item, std::span<const int32_t> tuple);
  void SetElementAt(VariableItem& item, int64_t offset);
  // The element at the tuple's offset becomes the item itself; an offset
  // outside the table changes nothing (the item goes).
  void TakeElement(std::unique_ptr<VariableItem> item, std::span<const int32_t> tuple);
  // The element at an offset becomes what a copy of an item holding the
  // number gives: a number value of that token position, and `name` (null
  // for none) on the value and the element. An offset outside the table
  // changes nothing.
  void SetNumberAt(int64_t offset, const MachineNumber& number, const std::string* name, int32_t tokenPosition);

  // Grows the array, keeping its elements, until it holds the tuple (of as
  // many indexes as it has dimensions, none negative); no size ever
  // shrinks. False, with the array as it was, when it cannot have that many
  // elements.
  bool GrowToHold(std::span<const int32_t> tuple);
  // SetNumberAt at the tuple, the array grown first to hold it (GrowToHold).
  // False, with nothing changed, for a tuple of another count of indexes than
  // the array has dimensions, a negative index, or a tuple the array cannot
  // grow to hold. `nameId` is the id of `name` where the caller knows it
  // (kNoNameId: looked up).
  bool SetNumberHolding(std::span<const int32_t> tuple, const MachineNumber& number, const std::string* name,
                        int32_t tokenPosition, NameId nameId = kNoNameId);

  // MachineAt and SetNumberHolding of element `index` of a one-dimensional
  // array whose elements are unboxed and (for the store) whose cells it
  // alone owns, the store without a token position: false, with nothing read
  // or changed, where the general call is to be made.
  bool ListNumberAt(int32_t index, MachineNumber& out, bool& named) const;
  bool StoreListNumber(int32_t index, const MachineNumber& number, const std::string* name, NameId nameId);

  // Whether an element is set at the offset.
  bool HasElement(int64_t offset) const;
  // The item stored at an offset; null when the element is absent, outside,
  // or an unboxed number (see above).
  const VariableItem* RecordAt(int64_t offset) const;
  // The value of the element at an offset as the element holds it: a
  // stored item's value (whatever the item's kind, which goes to
  // `itemKind`), or for an unboxed number `unboxed`, made to hold what that
  // item's value would. Null for an absent element, one outside and an item
  // without a value. Reading a value never changes the array.
  XVariable* ValueAt(int64_t offset, XVariable& unboxed, int32_t* itemKind = nullptr) const;
  // The number of the element at an offset and its value's token position,
  // for an unboxed number or an item holding a number of a machine kind
  // without the missing-number mark; `named` tells whether a copy of the
  // element carries a name.
  bool MachineAt(int64_t offset, MachineNumber& out, int32_t& tokenPosition, bool& named) const;
  // The same at a tuple of one index per dimension, each inside its size;
  // false for any other tuple.
  bool MachineAt(std::span<const int32_t> tuple, MachineNumber& out, int32_t& tokenPosition, bool& named) const;
  // Whether the elements are items of their own (see above).
  bool Boxed() const { return boxed_; }

  // This array becomes a copy of the source; returns this array.
  VariableArray& Assign(const VariableArray& source);

  // ---- Arithmetic (matrix_arithmetic.cpp) -------------------------------------------
  //
  // Each returns a new array that the caller owns. An operation refuses
  // operands whose shapes it does not accept: it returns an empty array
  // (no dimensions) and, where a script asked for it, the value operator
  // reports the error.

  // Two two-dimensional arrays of equal sizes, element by element.
  std::unique_ptr<VariableArray> ElementwiseSum(const VariableArray& other) const;
  std::unique_ptr<VariableArray> ElementwiseDifference(const VariableArray& other) const;
  // Every element times the value.
  std::unique_ptr<VariableArray> TimesValue(XVariable& value) const;
  // The matrix product of two two-dimensional arrays: (R x K) times (K x C).
  std::unique_ptr<VariableArray> Multiply(const VariableArray& other) const;
  // The square matrix to a power n >= 0 given as a number value (its whole
  // part): the repeated matrix product, the identity for n = 0; an empty
  // array for an exponent below 0 or beyond the int range.
  std::unique_ptr<VariableArray> Power(XVariable& exponent) const;
  std::unique_ptr<VariableArray> Transpose() const;
  // This array times the transpose of the other.
  std::unique_ptr<VariableArray> ProductWithTranspose(const VariableArray& other) const;

  // New numbers that the caller owns. Zero for an array that is not
  // two-dimensional; null, with a reported error, for a two-dimensional one
  // that is not square (or an index pair outside the matrix). Computed by
  // expansion along the first column.
  std::unique_ptr<XNumber> Determinant() const;
  std::unique_ptr<XNumber> Permanent() const;
  // The determinant without row index[0] and column index[1].
  std::unique_ptr<XNumber> MinorDeterminant(std::span<const int32_t> index) const;

  // ---- Queries ----------------------------------------------------------------------

  int32_t Count() const { return count_; }
  int32_t Dimensions() const { return dims_; }
  int32_t Largest() const { return largest_; }
  const std::vector<int32_t>& Sizes() const { return sizes_; }

 private:
  struct Cells;
  std::unique_ptr<VariableArray> Elementwise(const VariableArray& other, int32_t code) const;
  std::unique_ptr<XNumber> Expansion(bool alternating) const;
  std::unique_ptr<XNumber> ExpansionWithout(int32_t row, int32_t column, bool alternating) const;
  // The unboxed elements, this array's own (copied first while shared),
  // made absent when there are none yet.
  Cells& OwnCells();
  // This array gives up its cells and shares `cells` (null for none).
  void ShareCells(Cells* cells) noexcept;
  // Every unboxed element becomes an item of its own.
  void Box();
  // MachineAt of an unboxed element at an offset inside the table.
  bool CellMachineAt(size_t at, MachineNumber& out, int32_t& tokenPosition, bool& named) const;
  // The number, named `name` (of the id `nameId`, kNoNameId: looked up) or
  // unnamed, into the cell at `at` of cells this array alone owns.
  void WriteCell(size_t at, const MachineNumber& number, const std::string* name, NameId nameId);
  // The element table grows or shrinks at its end to `newCount` entries
  // (ChangeSize's steps on the table when only the first size changes); a
  // table that cannot grow so far raises std::length_error and changes
  // nothing.
  void ResizeAtEnd(int32_t newCount);
  // Stores the item (with `copying`, a copy of it) unboxed at an offset
  // inside the table when it is what an unboxed element stands for; false,
  // changing nothing, otherwise.
  bool StoreUnboxed(const VariableItem& item, int64_t offset, bool copying);
  // The element table becomes one of `newCount` entries holding the element
  // at offset i at targets[i] (not kept when that is -1 or i lies beyond the
  // targets); the array keeps its way of storing them.
  void MoveElements(int32_t newCount, const std::vector<int64_t>& targets);

  ItemTable elements_;  // `count_` entries, row-major, while boxed
  // While not boxed: `count_` unboxed entries, shared with copies of this
  // array; null while all are absent.
  Cells* cells_ = nullptr;
  std::vector<int32_t> sizes_;    // `dims_` sizes, first dimension first
  int32_t count_ = 0;
  int32_t dims_ = 0;
  int32_t largest_ = 0;
  bool boxed_ = false;
};

// ---- Unboxed elements ------------------------------------------------------------
//
// Inline: the machine programs read and store the elements of lists here.

namespace variable_array_detail {

// The kinds of unboxed elements. A value that carries the element's name
// has kCellValueNamed besides its kind.
enum CellKind : uint8_t {
  kCellAbsent = 0,
  kCellInt = 1,     // an int, in the low 32 bits, sign-extended
  kCellInt64 = 2,   // an __int64
  kCellDouble = 3,  // a double, its bits
  kCellEmpty = 4,   // a number value without a number
  kCellKindMask = 7,
  kCellValueNamed = 8,
};

[[gnu::always_inline]] inline uint8_t CellKindOf(const MachineNumber& number) {
  if (number.kind == __xnDoubleNumber) return kCellDouble;
  return number.intType == kIntTypeInt ? kCellInt : kCellInt64;
}

[[gnu::always_inline]] inline uint64_t CellBits(const MachineNumber& number) {
  return number.kind == __xnDoubleNumber ? std::bit_cast<uint64_t>(number.real) : static_cast<uint64_t>(number.integer);
}

[[gnu::always_inline]] inline MachineNumber CellNumber(uint8_t kind, uint64_t bits) {
  switch (kind & kCellKindMask) {
    case kCellDouble:
      return MachineNumber{__xnDoubleNumber, kIntTypeInt, 0, std::bit_cast<double>(bits)};
    case kCellInt64:
      return MachineNumber{__xnIntNumber, kIntTypeInt64, static_cast<int64_t>(bits), 0.0};
    default:
      return MachineNumber{__xnIntNumber, kIntTypeInt, static_cast<int64_t>(bits), 0.0};
  }
}

}  // namespace variable_array_detail

struct VariableArray::Cells {
  // The arrays sharing these cells. An array changes them only while it is
  // their one owner; it reads the count with acquire, so whatever another
  // owner read before it gave them up happened before the change.
  std::atomic<int32_t> owners{1};
  // Untouched entries take no memory: a store far out costs what that entry takes.
  platform::ZeroedTable<uint64_t> bits;  // the numbers
  platform::ZeroedTable<uint8_t> kinds;  // CellKind; 0 is kCellAbsent
  platform::ZeroedTable<NameId> names;   // each element's name; empty while no element has one

  static constexpr uint64_t kEntryBytes = sizeof(uint64_t) + sizeof(uint8_t);

  Cells() = default;
  Cells(const Cells& other) : bits(other.bits), kinds(other.kinds), names(other.names) {}

  // `count` absent entries, within the memory's limits.
  static std::unique_ptr<Cells> Absent(int32_t count);
  // From `from` entries in use to `to`, grown or shrunk at the end. The
  // entries beyond those in use are absent. Growing makes room for more
  // than asked, twice as many entries but at most kRoomStep more, so a table
  // grown entry by entry seldom grows its room, and keeps little memory it
  // does not use.
  static constexpr size_t kRoomStep = 4096;
  void Resize(int32_t from, int32_t to);
  void Move(size_t from, Cells& to, size_t at) const {
    to.bits[at] = bits[from];
    to.kinds[at] = kinds[from];
    if (!names.empty() && names[from] != kNoNameId) {
      if (to.names.empty()) to.names.Grow(to.kinds.size());
      to.names[at] = names[from];
    }
  }
  [[gnu::always_inline]] NameId Name(size_t i) const { return names.empty() ? kNoNameId : names[i]; }
  [[gnu::always_inline]] void SetName(size_t i, NameId id) {
    if (id == kNoNameId && names.empty()) return;
    if (names.empty()) names.Grow(kinds.size());
    names[i] = id;
  }
};

[[gnu::always_inline]] inline bool VariableArray::CellMachineAt(size_t at, MachineNumber& out, int32_t& tokenPosition,
                                                                bool& named) const {
  using namespace variable_array_detail;
  if (!cells_) return false;
  const uint8_t kind = cells_->kinds[at] & kCellKindMask;
  if (kind == kCellAbsent || kind == kCellEmpty) return false;
  out = CellNumber(kind, cells_->bits[at]);
  tokenPosition = 0;
  named = cells_->Name(at) != kNoNameId;
  return true;
}

[[gnu::always_inline]] inline void VariableArray::WriteCell(size_t at, const MachineNumber& number,
                                                           const std::string* name, NameId nameId) {
  using namespace variable_array_detail;
  cells_->bits[at] = CellBits(number);
  if (name == nullptr) {
    cells_->kinds[at] = static_cast<uint8_t>(CellKindOf(number));
    cells_->SetName(at, kNoNameId);
    return;
  }
  cells_->kinds[at] = static_cast<uint8_t>(CellKindOf(number) | kCellValueNamed);
  cells_->SetName(at, nameId != kNoNameId ? nameId : InternName(*name));
}

[[gnu::always_inline]] inline bool VariableArray::ListNumberAt(int32_t index, MachineNumber& out, bool& named) const {
  if (dims_ != 1 || boxed_ || index < 0 || index >= count_) return false;
  int32_t tokenPosition = 0;
  return CellMachineAt(static_cast<size_t>(index), out, tokenPosition, named);
}

[[gnu::always_inline]] inline bool VariableArray::StoreListNumber(int32_t index, const MachineNumber& number, const std::string* name,
                                           NameId nameId) {
  // An array of one dimension whose cells it alone owns (a loop filling or
  // changing a list): the number is written where the index stands, and an
  // index inside the cells' room beyond the size (whose cells are absent)
  // grows the size to hold it.
  if (dims_ != 1 || boxed_ || cells_ == nullptr || index < 0 || static_cast<size_t>(index) >= cells_->kinds.size() ||
      cells_->owners.load(std::memory_order_acquire) != 1) {
    return false;
  }
  if (index >= count_) {
    count_ = index + 1;
    sizes_[0] = count_;
    largest_ = count_;
  }
  WriteCell(static_cast<size_t>(index), number, name, nameId);
  return true;
}

}  // namespace orbenta
