// Assignment of values to numbers, and the conversions of a number into the
// other kinds.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "extnum/adopted_numbers.h"
#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "extnum/operation_context.h"
#include "funclib/result_size.h"
#include "number/digit_errors.h"
#include "number/number_internal.h"
#include "number/number_record.h"
#include "number/taken_numbers.h"
#include "platform/message_box.h"
#include "runtime/double_to_int.h"
#include "runtime/lock_object.h"
#include "runtime/memory_pointer.h"
#include "runtime/number_text.h"
#include "runtime/run_control.h"

namespace orbenta {

using namespace number_detail;

namespace {

constexpr const char* kErrorCaption = "Orbenta Error";

// The value of a number text: an int, a double or an extreme number.
void ReadNumberText(XNumber& number, const char* text) {
  if (const std::optional<double> value = ShortNumberTextValue(text)) {
    if (std::trunc(*value) == *value && *value >= INT32_MIN && *value <= INT32_MAX) {
      number.kind = __xnIntNumber;
      number.intType = kIntTypeInt;
      number.iNumber = static_cast<int32_t>(*value);
    } else {
      number.kind = __xnDoubleNumber;
      number.fNumber = *value;
    }
    return;
  }
  number.kind = __xnExtNumber;
  number.xtNumber = Ops().FromText(text, kDigitCapacityLibrary);
}

// Copies the integer member that `type` names.
void CopyIntegerMember(XNumber& to, const XNumber& from, int32_t type) {
  switch (type) {
    case kIntTypeInt:
      to.iNumber = from.iNumber;
      break;
    case kIntTypeUInt:
      to.uiNumber = from.uiNumber;
      break;
    case kIntTypeLong:
      to.lNumber = from.lNumber;
      break;
    case kIntTypeULong:
      to.ulNumber = from.ulNumber;
      break;
    case kIntTypeInt64:
      to.i64Number = from.i64Number;
      break;
    case kIntTypeUInt64:
      to.ui64Number = from.ui64Number;
      break;
    default:
      break;
  }
}

// A copy of an extreme number that carries its division, root and logarithm
// digits and its shown digits along, so that a value keeps them through
// assignments, arguments and returns (the library's own copies inside an
// operation do not).
std::unique_ptr<ExtNumber> CopyWithPrecisions(const ExtNumber* from) {
  auto copy = Ops().Copy(from);
  copy->divPrecision = from->divPrecision;
  copy->rootPrecision = from->rootPrecision;
  copy->logPrecision = from->logPrecision;
  copy->shownDigits = from->shownDigits;
  return copy;
}

// The new value of an assignment, built apart from the target.
void BuildAssignedValue(XNumber& value, const void* source, XNumberArgKind kind, bool isXNumber) {
  if (isXNumber) {
    const XNumber& from = *static_cast<const XNumber*>(source);
    value.kind = from.kind;
    switch (from.kind) {
      case __xnIntNumber:
        value.intType = from.intType;
        CopyIntegerMember(value, from, from.intType);
        break;
      case __xnDoubleNumber:
        value.fNumber = from.fNumber;
        break;
      case __xnIntFraction:
        if (!IsValidPointer(from.fraction.get())) throw std::bad_alloc();
        value.fraction = std::make_unique<IntFraction>();
        value.fraction->Copy(*from.fraction);
        break;
      case __xnExtNumber:
        value.xtNumber = CopyWithPrecisions(from.xtNumber.get());
        break;
    }
    return;
  }
  switch (kind) {
    case kArgInt:
      value.kind = __xnIntNumber;
      value.intType = kIntTypeInt;
      value.iNumber = *static_cast<const int32_t*>(source);
      break;
    case kArgDouble:
      value.kind = __xnDoubleNumber;
      value.fNumber = *static_cast<const double*>(source);
      break;
    case kArgFraction:
      value.kind = __xnIntFraction;
      value.fraction = std::make_unique<IntFraction>();
      value.fraction->Copy(*static_cast<const IntFraction*>(source));
      break;
    case kArgExtNumber:
      value.kind = __xnExtNumber;
      value.xtNumber = CopyWithPrecisions(static_cast<const ExtNumber*>(source));
      break;
    case kArgText:
      ReadNumberText(value, static_cast<const char*>(source));
      break;
    default:
      throw std::invalid_argument("AssignNumber: unknown kind of value " + std::to_string(kind));
  }
}

// The target takes the built value: its old fraction and extreme number are
// released and the 32-bit members and the double cleared first.
void CommitAssignedValue(XNumber& target, XNumber& value) {
  if (target.fraction || target.xtNumber) {
    ScopedLock lock(GeneralLock(), kLockSlots);
    target.fraction.reset();
    target.xtNumber.reset();
  }
  target.iNumber = 0;
  target.uiNumber = 0;
  target.lNumber = 0;
  target.ulNumber = 0;
  target.fNumber = 0.0;
  target.kind = value.kind;
  switch (value.kind) {
    case __xnIntNumber:
      target.intType = value.intType;
      CopyIntegerMember(target, value, value.intType);
      break;
    case __xnDoubleNumber:
      target.fNumber = value.fNumber;
      break;
    case __xnIntFraction:
      target.fraction = std::move(value.fraction);
      break;
    case __xnExtNumber:
      target.xtNumber = std::move(value.xtNumber);
      break;
  }
}

// The decimal digits of an integer value, with "-" when negative.
std::string IntegerText(__int128 value) {
  const bool negative = value < 0;
  auto magnitude = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

// Numbers with more integer digits than this show one integer digit and an
// exponent; pure fractions with more leading zeros than this are shifted so
// that the first significant digit follows the point.
constexpr uint64_t kMostShownIntegerDigits = 5;
constexpr int32_t kMostShownLeadingZeros = 7;

// The text of an extreme number as a value is shown: scaled, its fraction cut
// (without rounding) to OutputDigitExact digits, with its exponent. A number
// that carries its own precision (`ownDigits` fraction digits, from setexact)
// keeps every digit down to that one, also those the scaling moved behind the
// point. Changes the number it is given.
std::string ScaledNumberText(ExtNumber& number, int32_t ownDigits) {
  const ExtNumberOperation& ops = Ops();
  if (number.DigitCapacity != kDigitCapacity10) {
    // Another base is shown in decimal: its value is written in decimal digits
    // first, so that the digits shown and the exponent are those of the value
    // (the scaling and the cut count decimal places, not places of its base).
    funclib_detail::RefuseDigitsBeyondMemory("The decimal text of the number", ops.DecimalIntegerDigits(&number));
    const std::unique_ptr<ExtNumber> decimal = ops.ToDecimal(&number);
    return ScaledNumberText(*decimal, ownDigits);
  }
  int64_t shift = 0;  // places the point moves right
  if (number.LeftL() > kMostShownIntegerDigits) {
    shift = 1 - static_cast<int64_t>(number.LeftL());
    ops.SetNormalMantissa(&number, static_cast<int32_t>(shift), false);
  } else if (number.LeftL() == 0) {
    const int32_t zeros = CountLeadingZeros(&number);
    if (zeros > kMostShownLeadingZeros) {
      shift = zeros;
      ops.SetNormalMantissa(&number, zeros, false);
    }
  }
  int64_t digits = std::max(OperationScope()->OutputDigitExact, 0);
  // 0 shows the whole fraction already.
  if (digits > 0 && ownDigits > 0) digits = std::max(digits, int64_t{ownDigits} - shift);
  ops.TruncateFraction(&number, static_cast<uint64_t>(digits));
  return ops.ToText(&number, false);
}

// The fraction digits shown of a number that is not scaled.
uint64_t ShownFractionDigits(int32_t ownDigits) {
  int64_t digits = std::max(OperationScope()->OutputDigitExact, 0);
  if (digits > 0 && ownDigits > 0) digits = std::max<int64_t>(digits, ownDigits);
  return static_cast<uint64_t>(digits);
}

// ScaledNumberText of a whole number beyond five digits, written straight
// from its digits (or its kernel form) without a scaled copy; false for a
// number of another shape.
bool WholeNumberText(const ExtNumber& number, int32_t ownDigits, std::string& text) {
  const int64_t output = std::max(OperationScope()->OutputDigitExact, 0);
  return ExponentTextOfWhole(
      number, kMostShownIntegerDigits,
      [&](uint64_t count) -> uint64_t {
        // The scaling moves count - 1 digits behind the point.
        if (output > 0 && ownDigits > 0) {
          return static_cast<uint64_t>(std::max<int64_t>(output, int64_t{ownDigits} + static_cast<int64_t>(count) - 1));
        }
        return static_cast<uint64_t>(output);
      },
      text);
}

// The fraction's range for integers: SetInt takes every int but the smallest.
constexpr __int128 kFractionIntLimit = INT32_MAX;

}  // namespace

void ExactDigits::Raise(const ExactDigits& other) {
  division = std::max(division, other.division);
  root = std::max(root, other.root);
  logarithm = std::max(logarithm, other.logarithm);
}

int32_t ExactDigits::Largest() const { return std::max({division, root, logarithm, 0}); }

ExactDigits ExactDigitsOf(const XNumber& number) {
  if (number.kind != __xnExtNumber || !number.xtNumber) return {};
  const ExtNumber& x = *number.xtNumber;
  return {x.divPrecision, x.rootPrecision, x.logPrecision};
}

void CarryLargerPrecisions(XNumber& number, const ExactDigits& digits) {
  if (number.kind != __xnExtNumber || !number.xtNumber) return;
  ExactDigits carried = ExactDigitsOf(number);
  carried.Raise(digits);
  ExtNumber& x = *number.xtNumber;
  x.divPrecision = carried.division;
  x.rootPrecision = carried.root;
  x.logPrecision = carried.logarithm;
}

void XNumber::AssignNumber(XNumber* target, const void* source, XNumberArgKind kind, bool isXNumber) {
  if (!IsValidPointer(target) || !IsValidPointer(source)) throw std::bad_alloc();
  if (isXNumber && source == target) return;  // a number assigned to itself keeps its value
  try {
    XNumber value;
    BuildAssignedValue(value, source, kind, isXNumber);
    CommitAssignedValue(*target, value);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

void TakeExtremeNumber(XNumber& target, std::unique_ptr<ExtNumber> source) {
  if (!IsValidPointer(source.get())) throw std::bad_alloc();
  try {
    XNumber value;
    value.kind = __xnExtNumber;
    const int32_t division = source->divPrecision;
    const int32_t root = source->rootPrecision;
    const int32_t logarithm = source->logPrecision;
    const int32_t shown = source->shownDigits;
    value.xtNumber = AdoptNumber(std::move(source));
    value.xtNumber->divPrecision = division;
    value.xtNumber->rootPrecision = root;
    value.xtNumber->logPrecision = logarithm;
    value.xtNumber->shownDigits = shown;
    CommitAssignedValue(target, value);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    platform::ShowMessageBox(error.what(), kErrorCaption, platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
  }
}

std::unique_ptr<ExtNumber> XNumber::MakeExtNumber() const {
  const ExtNumberOperation& ops = Ops();
  switch (kind) {
    case __xnIntNumber:
      switch (intType) {
        case kIntTypeInt:
          return ops.FromInt(iNumber, kDigitCapacityLibrary);
        case kIntTypeLong:
          return ops.FromInt(lNumber, kDigitCapacityLibrary);
        case kIntTypeUInt:
          return ops.FromUInt64(uiNumber, kDigitCapacityLibrary);
        case kIntTypeULong:
          return ops.FromUInt64(ulNumber, kDigitCapacityLibrary);
        case kIntTypeUInt64:
          return ops.FromUInt64(ui64Number, kDigitCapacityLibrary);
        case kIntTypeInt64:
          return ops.FromInt64(i64Number, kDigitCapacityLibrary);
        default:
          return nullptr;
      }
    case __xnDoubleNumber:
      return ops.FromDouble(fNumber);
    case __xnIntFraction:
      return ops.FromIntFraction(fraction.get());
    case __xnExtNumber:
      return ops.Copy(xtNumber.get());
  }
  return nullptr;
}

void XNumber::ToExtNumber(ExtNumber& number) const {
  if (RunStopRequested()) return;
  std::unique_ptr<ExtNumber> made = MakeExtNumber();
  if (!made) return;
  number.Assign(std::move(made));
  const ExtNumberOperation& ops = Ops();
  // The point goes behind the first digit; the exponent keeps the value.
  const int64_t shift = 1 - static_cast<int64_t>(number.LeftL());
  switch (OperationScope()->mantissaType) {
    case __mantissaNormal:
      ops.MoveMantissa(&number, static_cast<int32_t>(shift), true);
      break;
    case __mantissaExtreme: {
      const auto places = ops.FromInt64(shift, kDigitCapacityLibrary);
      ops.MoveMantissaExt(&number, places.get(), true);
      break;
    }
    default:
      break;
  }
}

void XNumber::ToInt(int32_t& out) const {
  switch (kind) {
    case __xnIntNumber:
      if (IsKnownIntType(intType)) out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(IntegerValue())));
      break;
    case __xnDoubleNumber:
      out = DoubleToInt32(fNumber);
      break;
    case __xnIntFraction:
      if (!fraction) throw std::bad_alloc();
      out = fraction->sign < 0 ? -fraction->whole : fraction->whole;
      break;
    case __xnExtNumber: {
      if (!xtNumber) throw std::bad_alloc();
      const int64_t value = ExtNumberToInt64(*xtNumber);
      out = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
      break;
    }
  }
}

std::optional<int32_t> XNumber::ToFittingInt() const {
  const auto fitting = [](auto value) -> std::optional<int32_t> {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(value);
  };
  switch (kind) {
    case __xnIntNumber:
      if (!IsKnownIntType(intType)) return std::nullopt;
      return fitting(IntegerValue());
    case __xnDoubleNumber:
      if (!std::isfinite(fNumber)) return std::nullopt;
      return fitting(std::trunc(fNumber));
    case __xnIntFraction:
      if (!fraction) throw std::bad_alloc();
      return fitting(fraction->sign < 0 ? -int64_t{fraction->whole} : int64_t{fraction->whole});
    case __xnExtNumber:
      if (!xtNumber) throw std::bad_alloc();
      return fitting(ExtNumberToInt64(*xtNumber));
  }
  return std::nullopt;
}

void XNumber::ToUInt(uint32_t& out) const {
  if (kind == __xnIntNumber) {
    out = IsKnownIntType(intType) ? static_cast<uint32_t>(static_cast<uint64_t>(IntegerValue())) : 0;
    return;
  }
  // Values in the unsigned range keep their value (colours above 2^31 - 1);
  // the rest give what ToInt gives.
  if (kind == __xnDoubleNumber && fNumber >= 0 && std::trunc(fNumber) <= UINT32_MAX) {
    out = static_cast<uint32_t>(fNumber);
    return;
  }
  if (kind == __xnExtNumber && xtNumber) {
    const int64_t value = ExtNumberToInt64(*xtNumber);
    if (value >= 0 && value <= UINT32_MAX) {
      out = static_cast<uint32_t>(value);
      return;
    }
  }
  int32_t value = static_cast<int32_t>(out);
  ToInt(value);
  out = static_cast<uint32_t>(value);
}

void XNumber::ToLong(int32_t& out) const {
  uint32_t bits = static_cast<uint32_t>(out);
  ToUInt(bits);
  out = static_cast<int32_t>(bits);
}

void XNumber::ToULong(uint32_t& out) const { ToUInt(out); }

void XNumber::ToInt64(int64_t& out) const {
  if (kind == __xnIntNumber) {
    out = IsKnownIntType(intType) ? static_cast<int64_t>(static_cast<uint64_t>(IntegerValue())) : 0;
    return;
  }
  int32_t value = static_cast<int32_t>(out);
  ToInt(value);
  out = value;
}

void XNumber::ToDouble(double& out) const {
  switch (kind) {
    case __xnIntNumber:
      if (intType == kIntTypeUInt64) {
        out = static_cast<double>(ui64Number);
      } else if (IsKnownIntType(intType)) {
        out = static_cast<double>(static_cast<int64_t>(IntegerValue()));
      }
      break;
    case __xnDoubleNumber:
      out = fNumber;
      break;
    case __xnIntFraction:
      if (!fraction) throw std::bad_alloc();
      out = fraction->ToDouble();
      break;
    case __xnExtNumber:
      out = Ops().ToDouble(xtNumber.get());
      break;
  }
}

bool XNumber::ToFraction(IntFraction& out) const {
  IntFraction value;
  bool fits = true;
  switch (kind) {
    case __xnIntNumber: {
      const __int128 integer = IsKnownIntType(intType) ? IntegerValue() : 0;
      fits = integer >= -kFractionIntLimit && integer <= kFractionIntLimit;
      if (fits) value.SetInt(static_cast<int32_t>(integer));
      break;
    }
    case __xnDoubleNumber:
    case __xnExtNumber: {
      double asDouble = 0.0;
      ToDouble(asDouble);
      try {
        value.SetDouble(asDouble);
      } catch (const std::overflow_error&) {
        fits = false;
      }
      break;
    }
    case __xnIntFraction:
      if (!fraction) throw std::bad_alloc();
      value.Copy(*fraction);
      break;
  }
  if (!fits) {
    value = IntFraction();
    value.overflow = 1;
  }
  out.Copy(value);
  return fits;
}

bool XNumber::GetValue(std::string& text) const {
  Trace("XNumber: GetValue: init");
  if (RunStopRequested()) {
    text.clear();
    return false;
  }
  Trace("XNumber: GetValue: init values");
  switch (kind) {
    case __xnIntNumber:
      Trace("XNumber: GetValue: int");
      text = IsKnownIntType(intType) ? IntegerText(IntegerValue()) : "0";
      break;
    case __xnDoubleNumber:
      Trace("XNumber: GetValue: double");
      if (!std::isfinite(fNumber)) {
        text = DoubleToAnsiText(fNumber);  // "1.#INF" and its kin have no digits to scale
      } else {
        const auto number = Ops().FromText(DoubleToAnsiText(fNumber), kDigitCapacityLibrary);
        text = ScaledNumberText(*number, 0);
      }
      break;
    case __xnIntFraction:
      Trace("XNumber: GetValue: intfraction");
      if (!fraction) throw std::bad_alloc();
      // Always written out in full: a fraction's value has few digits either side.
      text = ExpandExponentText(DoubleToAnsiText(fraction->ToDouble()), nullptr, kMantissaNone);
      break;
    case __xnExtNumber: {
      Trace("XNumber: GetValue: extnumber");
      if (!xtNumber) throw std::bad_alloc();
      const int32_t ownDigits = std::max(ExactDigitsOf(*this).Largest(), xtNumber->shownDigits);
      // Only the digits the number's bound leaves certain are shown; a
      // number whose every digit is certain is shown as an exact one.
      if (!xtNumber->error.Exact() && !CutAfterItsDigits(*xtNumber)) {
        const auto number = CertainDigits(*xtNumber);
        if (Ops().Compare(number.get(), xtNumber.get()) != kExtEqual) {
          text = ScaledNumberText(*number, ownDigits);
          break;
        }
      }
      if (WholeNumberText(*xtNumber, ownDigits, text)) break;
      if (PlainTextOfNumber(*xtNumber, kMostShownIntegerDigits, kMostShownLeadingZeros, ShownFractionDigits(ownDigits),
                            text)) {
        break;
      }
      const auto number = Ops().Copy(xtNumber.get());
      text = ScaledNumberText(*number, ownDigits);
      break;
    }
    default:
      text.clear();
      return false;
  }
  Trace("XNumber: GetValue: finish");
  return true;
}

}  // namespace orbenta
