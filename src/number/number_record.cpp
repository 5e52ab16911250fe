// The number record: construction, release, the debug text and the operations
// that change a number in place without a second operand.

#include "number/number_record.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "extnum/ext_number.h"
#include "funclib/xfunclib.h"
#include "number/number_internal.h"
#include "number/routines/rounding.h"
#include "runtime/number_text.h"

namespace orbenta {

using namespace number_detail;

namespace {

// Stores a value into the integer member that intType names, wrapping modulo
// 2^32 or 2^64 as that width does.
void SetIntegerMember(XNumber& number, __int128 value) {
  // Conversion to unsigned keeps the low bits, so this is where wrapping happens. A width int
  // holding 2147483647 and stepped by 1 arrives as 2147483648 and is stored as -2147483648.
  const auto bits64 = static_cast<uint64_t>(value);
  const auto bits32 = static_cast<uint32_t>(bits64);
  switch (number.intType) {
    case kIntTypeInt:
      number.iNumber = static_cast<int32_t>(bits32);
      break;
    case kIntTypeUInt:
      number.uiNumber = bits32;
      break;
    case kIntTypeLong:
      number.lNumber = static_cast<int32_t>(bits32);
      break;
    case kIntTypeULong:
      number.ulNumber = bits32;
      break;
    case kIntTypeInt64:
      number.i64Number = static_cast<int64_t>(bits64);
      break;
    case kIntTypeUInt64:
      number.ui64Number = bits64;
      break;
    default:
      break;
  }
}

}  // namespace

XNumber::XNumber() = default;

// The members first take their header defaults, so AssignNumber works on a complete integer 0.
XNumber::XNumber(const XNumber& other) : CXAllocator() { AssignNumber(this, &other, kArgXNumber, true); }

// Defined here because the header only forward-declares ExtNumber, and deleting it needs the full
// type. `result` is itself an XNumber, so releasing it releases whatever that number owns.
XNumber::~XNumber() {
  fraction.reset();
  xtNumber.reset();
  result.reset();
}

// Pointers that earlier operators returned into this slot dangle afterwards.
void XNumber::FreeResult() { result.reset(); }

std::string XNumber::Dump() const {
  // The text of the classic 1000-byte buffer; it never comes near that.
  constexpr size_t kDumpLimit = 999;
  std::string text;
  switch (kind) {
    case __xnIntNumber:
      text += "Type: __xnIntNumber; ";
      break;
    case __xnDoubleNumber:
      text += "Type: __xnDoubleNumber; ";
      break;
    case __xnIntFraction:
      text += "Type: __xnIntFraction; ";
      break;
    case __xnExtNumber:
      text += "Type: __xnExtNumber; ";
      break;
  }
  text += "\r\niNumber = ";
  text += IntToAnsiText(iNumber);
  text += "\r\nfNumber = ";
  text += DoubleToAnsiText(fNumber);
  text += "\r\nAddress of xtNumber = ";
  const auto address = reinterpret_cast<uintptr_t>(xtNumber.get());
  // The low 32 bits are printed as a signed int, so an address with bit 31 set shows as negative.
  text += IntToAnsiText(static_cast<int32_t>(static_cast<uint32_t>(address)));
  if (text.size() > kDumpLimit) text.resize(kDumpLimit);
  return text;
}

void XNumber::Negate() {
  switch (kind) {
    case __xnIntNumber:
      // Negating in 128 bits cannot overflow; the wrap comes on storing. An unsigned int 1 becomes
      // 4294967295, and an int -2147483648 stays itself.
      SetIntegerMember(*this, -IntegerValue());
      break;
    case __xnDoubleNumber:
      fNumber = -fNumber;  // flips the sign bit: 0.0 becomes -0.0
      break;
    case __xnIntFraction:
      if (!fraction) throw std::bad_alloc();
      fraction->Negate();
      break;
    case __xnExtNumber:
      Ops().Negate(xtNumber.get());
      break;
  }
}

void XNumber::Truncate(bool roundUp) {
  switch (kind) {
    case __xnDoubleNumber:
      // The ceiling moves toward positive infinity: 2.1 gives 3 and -2.5 gives -2, while
      // truncation gives 2 and -2.
      fNumber = roundUp ? std::ceil(fNumber) : std::trunc(fNumber);
      break;
    case __xnExtNumber: {
      if (!xtNumber) throw std::bad_alloc();
      if (roundUp) {
        xtNumber = routines::RoundExt(FuncLib(), xtNumber.get(), 0);  // half up, exponent applied
        break;
      }
      auto integer = TruncatedExtNumber(*xtNumber, 0);
      if (integer) xtNumber = std::move(integer);  // null: integral already
      break;
    }
    default:
      break;  // integers and fractions stay as they are
  }
}

XNumber* XNumber::ChangeType(XNumberType type) {
  // An integer asked to become an integer keeps its width; only a conversion from another kind
  // resets it to int.
  if (type == kind) return this;
  switch (type) {
    case __xnIntNumber:
      // The conversion must run before the resets and before `kind` changes, since it reads the
      // old kind's value. A double 3.7 leaves 3 in iNumber.
      ToInt(iNumber);
      intType = kIntTypeInt;
      xtNumber.reset();
      fraction.reset();
      break;
    case __xnDoubleNumber:
      ToDouble(fNumber);
      xtNumber.reset();
      fraction.reset();
      break;
    case __xnIntFraction: {
      // Building into a local first means an exception leaves the number as it was. A value that
      // does not fit arrives as zero with the overflow flag set, and the kind still changes.
      auto converted = std::make_unique<IntFraction>();
      ToFraction(*converted);
      fraction = std::move(converted);
      xtNumber.reset();
      break;
    }
    case __xnExtNumber: {
      auto converted = std::make_unique<ExtNumber>();
      ToExtNumber(*converted);
      xtNumber = std::move(converted);
      fraction.reset();
      break;
    }
    default:
      return this;  // not a kind: nothing changes
  }
  kind = type;
  return this;
}

void XNumber::Step(XNumber& number, int32_t step) {
  // The extreme branch below treats anything but 1 as a decrement, so other steps must stop here.
  if (step != 1 && step != -1) return;
  switch (number.kind) {
    case __xnIntNumber:
      SetIntegerMember(number, number.IntegerValue() + step);
      break;
    case __xnDoubleNumber:
      // At magnitudes beyond 2^53 neighbouring doubles lie more than 1 apart, so a step may leave
      // the value unchanged.
      number.fNumber += step;
      break;
    case __xnIntFraction: {
      if (!number.fraction) throw std::bad_alloc();
      // The sum is built separately and copied back, so the number keeps the same fraction object.
      const IntFraction stepped = step == 1 ? *number.fraction + 1 : *number.fraction - 1;
      number.fraction->Copy(stepped);
      break;
    }
    case __xnExtNumber:
      if (step == 1) {
        Ops().Increment(number.xtNumber.get());
      } else {
        Ops().Decrement(number.xtNumber.get());
      }
      break;
  }
}

// The 128-bit type holds both signed and unsigned 64-bit ranges, with room for a negation or a
// step. `kind` is not checked: for a non-integer number this returns whatever the member named by
// intType last held.
__int128 XNumber::IntegerValue() const {
  switch (intType) {
    case kIntTypeInt:
      return iNumber;
    case kIntTypeUInt:
      return uiNumber;
    case kIntTypeLong:
      return lNumber;
    case kIntTypeULong:
      return ulNumber;
    case kIntTypeInt64:
      return i64Number;
    case kIntTypeUInt64:
      return ui64Number;
    default:
      return 0;
  }
}

}  // namespace orbenta
