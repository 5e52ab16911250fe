#pragma once

// The extreme number: an arbitrary-precision number held as integer and
// fraction digit arrays in base 10, 16, 256 or 65536, with a sign and an
// optional exponent. Its value is
//
//   sign × (integer digits . fraction digits) × base^exponent
//
// read in the record's own base. All digit-level work on it goes through the
// one ExtNumberOperation object of the library (extnum/ext_number_operation.h).

#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <new>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "extnum/digit_error.h"
#include "runtime/copy_on_write.h"
#include "runtime/cx_allocator.h"

namespace orbenta {

// One digit cell: a signed 64-bit value holding one digit below the base.
// Range tests read its low 32 bits as a signed 32-bit integer.
class ExtDigit : public CXAllocator {
 public:
  constexpr ExtDigit() noexcept = default;
  constexpr ExtDigit(int64_t value) noexcept : value(value) {}  // NOLINT: a cell is used as its value
  constexpr operator int64_t() const noexcept { return value; }
  constexpr void Reset() noexcept { value = 0; }

  int64_t value = 0;
};

static_assert(sizeof(ExtDigit) == sizeof(int64_t));

// Digit arrays are model arrays: allocated through the class-level array
// allocation of the model base class.
template <typename T>
class DigitAllocator {
 public:
  using value_type = T;

  constexpr DigitAllocator() noexcept = default;
  template <typename U>
  constexpr DigitAllocator(const DigitAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(CXAllocator::operator new[](count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t) noexcept { CXAllocator::operator delete[](block); }

  template <typename U>
  constexpr bool operator==(const DigitAllocator<U>&) const noexcept {
    return true;
  }
};

// A digit array, most significant digit first. It may hold more cells than the
// digit count that the number keeps beside it (room for appended digits).
using DigitArray = std::vector<ExtDigit, DigitAllocator<ExtDigit>>;

// A digit array shared by the copies of a number until one of them changes
// it: a copy of a long number takes no time and no memory. None is the empty
// array.
class SharedDigits : public CopyOnWrite<DigitArray, CXAllocator> {
 public:
  const DigitArray& Cells() const noexcept {
    const DigitArray* const cells = get();
    return cells != nullptr ? *cells : kEmpty;
  }

 private:
  static const DigitArray kEmpty;
};

// The fraction cells of a number: a digit array shared by copies of the
// number like its integer digits, with the array's own interface. Every access
// through a non-const cells object may write, so it takes the cells' own copy
// first when they are shared (pointers and iterators taken before a copy of
// the number was made are not written through); reads of a const one never
// copy. A moved-from object is empty.
class FractionCells {
 public:
  using value_type = ExtDigit;
  using size_type = DigitArray::size_type;
  using difference_type = DigitArray::difference_type;
  using reference = ExtDigit&;
  using const_reference = const ExtDigit&;
  using iterator = DigitArray::iterator;
  using const_iterator = DigitArray::const_iterator;

  FractionCells() noexcept = default;
  FractionCells(DigitArray cells) { Set(std::move(cells)); }  // NOLINT: cells become fraction cells
  FractionCells(std::initializer_list<ExtDigit> cells) { Set(DigitArray(cells)); }
  FractionCells& operator=(DigitArray cells) {
    Set(std::move(cells));
    return *this;
  }
  FractionCells& operator=(std::initializer_list<ExtDigit> cells) {
    Set(DigitArray(cells));
    return *this;
  }

  const DigitArray& Cells() const noexcept { return cells_.Cells(); }
  operator const DigitArray&() const& noexcept { return cells_.Cells(); }  // NOLINT: read as the array
  // Cells handed on as an array are taken (Take), never copied unseen.
  operator DigitArray() && = delete;
  // The cells to change in place, their own copy first when shared.
  DigitArray& Mutable() { return cells_.Mutable(); }
  // The cells handed over: moved out when held alone, else copied; none remain.
  DigitArray Take() { return cells_.Take(); }
  // New cells; the block is reused when held alone.
  void Set(DigitArray cells) {
    if (cells.empty() && cells.capacity() == 0) {
      cells_.Clear();
    } else {
      cells_.Set(std::move(cells));
    }
  }
  bool Shared() const noexcept { return cells_.Shared(); }
  // The first `count` cells for a copy of the number: these cells, shared,
  // when they are just those; else a copy of them.
  FractionCells Prefix(std::size_t count) const;

  size_type size() const noexcept { return Cells().size(); }
  bool empty() const noexcept { return Cells().empty(); }
  const ExtDigit* data() const noexcept { return Cells().data(); }
  ExtDigit* data() { return Mutable().data(); }
  const ExtDigit& operator[](size_type i) const noexcept { return Cells()[i]; }
  ExtDigit& operator[](size_type i) { return Mutable()[i]; }
  const ExtDigit& at(size_type i) const { return Cells().at(i); }
  ExtDigit& at(size_type i) { return Mutable().at(i); }
  const_iterator begin() const noexcept { return Cells().begin(); }
  const_iterator end() const noexcept { return Cells().end(); }
  const_iterator cbegin() const noexcept { return Cells().cbegin(); }
  const_iterator cend() const noexcept { return Cells().cend(); }
  iterator begin() { return Mutable().begin(); }
  iterator end() { return Mutable().end(); }

  // Emptied: shared cells are let go of, not copied.
  void clear() noexcept { cells_.Clear(); }
  void resize(size_type count) { Mutable().resize(count); }
  void resize(size_type count, ExtDigit value) { Mutable().resize(count, value); }
  void reserve(size_type count) { Mutable().reserve(count); }
  void push_back(ExtDigit value) { Mutable().push_back(value); }
  void assign(size_type count, ExtDigit value) { Set(DigitArray(count, value)); }
  template <typename Iterator>
  void assign(Iterator first, Iterator last) {
    Set(DigitArray(first, last));
  }
  template <typename Iterator>
  iterator insert(const_iterator position, Iterator first, Iterator last) {
    // The position is one of these cells' own (from begin() or end(), which
    // took them).
    return Mutable().insert(position, first, last);
  }

  friend bool operator==(const FractionCells& a, const FractionCells& b) { return a.Cells() == b.Cells(); }

 private:
  SharedDigits cells_;
};

// Base codes (`DigitCapacity`).
inline constexpr int32_t kDigitCapacityLibrary = -1;  // argument only: the library's digit setting
inline constexpr int32_t kDigitCapacity10 = 0;
inline constexpr int32_t kDigitCapacity16 = 1;
inline constexpr int32_t kDigitCapacity256 = 2;
inline constexpr int32_t kDigitCapacity65536 = 3;
inline constexpr int32_t kDigitCapacityNoBase = 4;  // stored by old settings; has no base

// Exponent kinds (`mantissaType`), the same values as the mantissaType option.
enum MantissaType : int32_t {
  __mantissaNone = 1,     // no exponent: the digits are the whole value
  __mantissaNormal = 2,   // the exponent is the int `mantissa`
  __mantissaExtreme = 3,  // the exponent is the extreme number `mantissaExt`, used as an integer
};

// Digit counts and small fields beyond this are implausible (IsValid).
inline constexpr int64_t kPlausibleLimit = 500000;

// Raised when a digit that is not a digit of the number's base is stored.
// It has no text of its own.
class softerror : public std::exception {
 public:
  softerror() noexcept = default;
  softerror(const softerror&) noexcept = default;
  ~softerror() override = default;
};

// Raised wherever a digit base is needed for a base code that has none (code 4,
// or any code outside -1..3).
class DigitBaseError : public std::invalid_argument {
 public:
  explicit DigitBaseError(int32_t baseCode);
  int32_t baseCode() const noexcept { return baseCode_; }

 private:
  int32_t baseCode_;
};

// The base of a base code: 10, 16, 256 or 65536. Code -1 is not resolved here.
int64_t DigitBase(int32_t baseCode);

// An exact fraction carried with a number made from an integer fraction: its
// value is added to the integer digits. Texts are decimal digits.
struct ExtFraction {
  std::string numerator;
  std::string denominator;
  uint64_t numeratorLength = 0;
  uint64_t denominatorLength = 0;
};

class ExtNumber;
class XNumber;

// The number kernels' (binary) form of a number's integer digits
// (funclib/kernel_work.h).
struct KernelForm;

// Provenance of a value made by division or power: operation and flag codes and
// the operands. Copies share the operand records, so they are shared_ptr.
struct ExtNumberSource : public CXAllocator {
  int32_t value = 0;
  std::vector<int32_t> codes;
  std::vector<std::shared_ptr<ExtNumber>> operands;
};

class ExtNumber : public CXAllocator {
 public:
  ExtNumber() = default;
  // A deep copy of what SetFrom copies.
  ExtNumber(const ExtNumber& other);
  ~ExtNumber();

  // Copies the value of `from` into this number: digits, sign, exact
  // fraction, fixedDigits, exponent, the three precisions and the base code.
  // Not copied: result, reserved, leftShift, mark, source. A source without an
  // exact fraction leaves this number without one. Null raises std::bad_alloc.
  // Assigning a number to itself (or from a part it owns) is safe.
  void Assign(const ExtNumber* from);
  // As above, taking the digits and parts of the source, which is released.
  void Assign(std::unique_ptr<ExtNumber> from);

  // This number takes the value of a number-model value: its integer (by its
  // width), double, fraction or extreme number, made in the library's digit
  // setting (extnum/number_model_values.cpp).
  ExtNumber& operator=(const XNumber& value);
  // The number a double's text gives (an infinity or NaN: std::domain_error).
  ExtNumber& operator=(double value);
  // The number a decimal text gives, in the library's digit setting.
  ExtNumber& operator=(const char* text);

  // Deep copy of digits, sign, base code, exponent and the provenance record
  // (sharing its operands). False, and nothing changed, for a null source.
  bool SetFrom(const ExtNumber* from);

  // Sets the digits (copied), sign and base code (-1: the library's setting).
  bool SetParts(std::span<const ExtDigit> integerDigits, std::span<const ExtDigit> fractionDigits,
                int32_t sign, int32_t baseCode);

  // A copy of this number with sign 1 and -1 exchanged.
  std::unique_ptr<ExtNumber> Negated() const;

  // Every digit of the part (false: integer, true: fraction) lies in
  // 0..base-1; a code without a base fails for any digit.
  bool DigitsInRange(bool fractionPart) const;

  // False when an array holds cells while its count is 0; with `deep` also
  // false when a digit of either part is out of range.
  bool CheckParts(bool deep) const;

  // The exponent as an int: `mantissa` for kind 2, `mantissaExt` (clamped to
  // 32 bits) for kind 3, else 0.
  int32_t GetMantissa() const;
  // Drops the exponent: the number is its digits alone (kind none, both
  // exponent fields empty).
  void ClearExponent() noexcept;

  // ---- Operators (ext_operators.cpp) ------------------------------------------
  //
  // Arithmetic goes to the library. Its answer becomes this number's `result`,
  // which releases the previous one, and is returned: owned by this number
  // until its next operator, null when the library gave no answer (a stopped
  // run, operands of different bases). An int operand is first made a number
  // in the library's digit setting.
  ExtNumber* operator+(const ExtNumber& other);
  ExtNumber* operator-(const ExtNumber& other);
  ExtNumber* operator*(const ExtNumber& other);
  // The quotient to the settings' DivExact digits, with an int divisor too.
  ExtNumber* operator/(const ExtNumber& other);
  ExtNumber* operator%(const ExtNumber& other);
  ExtNumber* operator^(const ExtNumber& other);
  ExtNumber* operator+(int32_t other);
  ExtNumber* operator-(int32_t other);
  ExtNumber* operator*(int32_t other);
  ExtNumber* operator/(int32_t other);
  ExtNumber* operator%(int32_t other);
  ExtNumber* operator^(int32_t other);
  // The negation of this number, kept as `result` like the arithmetic.
  ExtNumber* operator-();

  // Comparisons by value.
  bool operator>(const ExtNumber& other) const;
  bool operator<(const ExtNumber& other) const;
  bool operator>=(const ExtNumber& other) const;
  bool operator<=(const ExtNumber& other) const;
  bool operator==(const ExtNumber& other) const;
  bool operator!=(const ExtNumber& other) const;
  bool operator>(int32_t other) const;
  bool operator<(int32_t other) const;
  bool operator>=(int32_t other) const;
  bool operator<=(int32_t other) const;
  bool operator==(int32_t other) const;
  bool operator!=(int32_t other) const;
  // True when the number is zero.
  bool operator!() const;

  // One step up or down in place; the answer is a copy after the step.
  ExtNumber operator++(int);
  ExtNumber operator--(int);

  ExtNumber& operator=(const ExtNumber& other);
  ExtNumber& operator=(int32_t value);
  // This number takes the value of this op other. While the run is stopped, or
  // when the library gives no answer, it keeps its value and `result` holds
  // whatever the library answered.
  ExtNumber& operator+=(const ExtNumber& other);
  ExtNumber& operator-=(const ExtNumber& other);
  ExtNumber& operator*=(const ExtNumber& other);
  ExtNumber& operator/=(const ExtNumber& other);
  ExtNumber& operator%=(const ExtNumber& other);
  ExtNumber& operator^=(const ExtNumber& other);

  // The result of the last operator applied to this number; owned.
  std::unique_ptr<ExtNumber> result;

  // The integer digits, most significant first, and how many of them are in
  // use (never more than the array holds). A number made by the kernels may
  // hold them only in its kernel form at first (pending): the first read
  // writes the cells, once, also when several threads read the number at the
  // same time. Code that writes them takes the mutable array (written first
  // when pending; its own copy first when copies share it) and sets the
  // count; either drops the kept form.
  const DigitArray& Left() const {
    WritePendingCells();
    return left_.Cells();
  }
  uint64_t LeftL() const {
    WritePendingCells();
    return leftL_;
  }
  DigitArray& MutableLeft() {
    LetCellsChange();
    return left_.Mutable();
  }
  void SetLeftL(uint64_t count) {
    LetCellsChange();
    leftL_ = count;
  }
  // New integer cells and their count (at most their number): the old ones,
  // pending or shared with copies, are let go of unwritten and unchanged.
  void ReplaceLeft(DigitArray cells, uint64_t count);
  void ReplaceLeft(DigitArray cells) {
    const uint64_t count = cells.size();
    ReplaceLeft(std::move(cells), count);
  }
  // No integer cells, count 0.
  void ClearLeft() { ReplaceLeft(DigitArray(), 0); }
  // Whether the integer cells are still to be written from the kernel form.
  // A pending number's integer digits are never all zero and have no leading
  // zero.
  bool CellsPending() const noexcept { return cells_.load(std::memory_order_acquire) != kCellsWritten; }

  // The kernels' form of the integer digits: kept beside the cells by the
  // operations that made or read it, so that a chain of operations converts
  // the digits once, or held instead of them while they are pending. It stays
  // while the cells do (any write drops it); copies share it. Null when none.
  std::shared_ptr<const KernelForm> KeptForm() const { return kernelForm_.load(); }
  // Whether a form is kept, without taking it: a cheap test, since taking a
  // shared form costs several atomic steps.
  bool HoldsForm() const noexcept { return formHeld_.load(std::memory_order_acquire); }
  // Keeps the form of the written integer digits. A reading operation keeps
  // it, so several threads may at once; the form is never changed once kept.
  void KeepForm(std::shared_ptr<const KernelForm> form) const;
  // The integer digits become those of the form's value (non-zero), pending.
  void SetPendingLeft(std::shared_ptr<const KernelForm> form);
  // This number's integer digits become those of `from` (which may be a part
  // of this number): a pending number's form is shared and the cells stay to
  // be written; otherwise the cells and a kept form are shared.
  void CopyLeftFrom(const ExtNumber& from);
  // The same, taking the cells of `from`, which keeps none.
  void TakeLeftFrom(ExtNumber& from);
  // Notes a read by an operation that would convert the digits for the
  // kernels; true when one read them before (their form then pays off).
  bool NoteKernelRead() const noexcept { return kernelRead_.exchange(true, std::memory_order_relaxed); }

  FractionCells right;  // fraction digits, the one next to the point first; copies share them
  uint64_t rightL = 0;  // fraction digits in use (never more than right.size())
  int32_t sign = 0;     // 1 positive, -1 negative, 0 zero
  // 1: normalisation (XFuncLib::DelNulls) leaves the digits as they are.
  int32_t fixedDigits = 0;
  std::unique_ptr<ExtFraction> fraction;  // present exactly when ownsFraction is 1
  int32_t ownsFraction = 0;
  int32_t reserved = 0;   // always 0
  int32_t leftShift = 0;  // always 0: arrays are never offset
  uint8_t mark = 0;       // scratch mark of the arithmetic library
  int32_t mantissa = 0;   // the exponent for __mantissaNormal
  std::unique_ptr<ExtNumber> mantissaExt;  // the exponent for __mantissaExtreme
  int32_t mantissaType = __mantissaNone;
  int32_t divPrecision = 0;
  int32_t rootPrecision = 0;
  int32_t logPrecision = 0;
  // Fraction digits the value shows although no precision of it asks for them: those of a
  // constant handed to a script (pi with its configured digits). Copies keep it; results of
  // operations do not.
  int32_t shownDigits = 0;
  DigitError error;  // how far the true value may lie from the digits
  int32_t DigitCapacity = kDigitCapacity10;
  std::unique_ptr<ExtNumberSource> source;

 private:
  enum : uint8_t { kCellsWritten = 0, kCellsPending = 1, kCellsWriting = 2 };
  void WritePendingCells() const {
    if (cells_.load(std::memory_order_acquire) != kCellsWritten) WriteCellsNow();
  }
  void WriteCellsNow() const;
  // Writes are done by the number's one owner, never beside a reader.
  void LetCellsChange() {
    if (formHeld_.load(std::memory_order_relaxed)) DropForm();
  }
  void DropForm();

  // Written once from the form by the first reader of a pending number.
  mutable SharedDigits left_;
  mutable uint64_t leftL_ = 0;
  // kCellsWritten, kCellsPending or kCellsWriting (a reader writes them; the
  // others wait on the atomic).
  mutable std::atomic<uint8_t> cells_{kCellsWritten};
  // Whether kernelForm_ holds a form: the writers' cheap test.
  mutable std::atomic<bool> formHeld_{false};
  mutable std::atomic<bool> kernelRead_{false};
  mutable std::atomic<std::shared_ptr<const KernelForm>> kernelForm_;
};

// A list of extreme numbers, one owned number per item.
using ExtNumberList = std::vector<std::unique_ptr<ExtNumber>>;

// Releases the number and empties the reference.
void ReleaseExtNumber(std::unique_ptr<ExtNumber>& number) noexcept;

}  // namespace orbenta
