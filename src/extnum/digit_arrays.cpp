// Digit-array building blocks: searching and counting zeros next to the point,
// copying, filling, reversing, cutting and lengthening digit arrays, and the
// power-of-base numbers.

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// Counts of 0 or less do nothing; a count beyond an array is refused.
uint64_t CheckedCount(int32_t count, uint64_t available, const char* operation) {
  // Negative counts must leave here, before the cast below would turn them into huge unsigned
  // values.
  if (count <= 0) return 0;
  if (static_cast<uint64_t>(count) > available) {
    throw std::out_of_range(std::string(operation) + ": count " + std::to_string(count) +
                            " exceeds the " + std::to_string(available) + " cells of the array");
  }
  return static_cast<uint64_t>(count);
}

}  // namespace

// Returns an index counted from the left of the chosen part: the last non-zero integer digit (1200
// gives 1) or the first non-zero fraction digit (.0025 gives 2).
int32_t ExtNumberOperation::FindNonZeroDigit(const ExtNumber* number, bool lastInteger) const {
  const ExtNumber& x = Require(number);
  if (lastInteger) {
    const auto integer = IntegerDigits(x);
    for (uint64_t i = integer.size(); i-- > 0;) {
      if (integer[i].value != 0) return static_cast<int32_t>(i);
    }
    return -1;
  }
  const auto fractionPart = FractionDigits(x);
  if (fractionPart.empty()) return -1;
  // For a fraction of zeros alone this is the digit count, not -1: .000 gives 3. In the fraction,
  // -1 means that there are no digits, while an integer part of zeros does give -1.
  return static_cast<int32_t>(FirstNonZero(fractionPart));
}

bool ExtNumberOperation::AllDigitsZero(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  return AllZero(IntegerDigits(x)) && AllZero(FractionDigits(x));
}

int32_t ExtNumberOperation::CountZerosAtPoint(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  const auto integer = IntegerDigits(x);
  const auto fractionPart = FractionDigits(x);
  // The sign of the result tells the side: trailing zeros of a pure integer count positive (1200
  // gives 2), leading zeros of a pure fraction negative (.0025 gives -2). With digits on both
  // sides, or none, the result is 0.
  if (!integer.empty() && fractionPart.empty()) {
    uint64_t zeros = 0;
    while (zeros < integer.size() && DigitValue(integer[integer.size() - 1 - zeros]) == 0) ++zeros;
    return static_cast<int32_t>(zeros);
  }
  if (integer.empty() && !fractionPart.empty()) {
    uint64_t first = 0;
    while (first < fractionPart.size() && DigitValue(fractionPart[first]) == 0) ++first;
    // A fraction of zeros alone reports 0, whereas an integer of zeros alone reports its full
    // length: 000 gives 3.
    if (first == fractionPart.size()) return 0;
    return -static_cast<int32_t>(first);
  }
  return 0;
}

void ExtNumberOperation::CopyDigits(std::span<ExtDigit> target, std::span<const ExtDigit> source,
                                    int32_t count) const {
  const uint64_t n = CheckedCount(count, std::min(target.size(), source.size()), "CopyDigits");
  // memmove lets source and target overlap, as when digits are moved within one array. The count
  // was checked against the shorter of the two spans.
  if (n > 0) std::memmove(target.data(), source.data(), n * sizeof(ExtDigit));
}

void ExtNumberOperation::FillDigits(std::span<ExtDigit> target, int32_t value, int32_t count) const {
  const uint64_t n = CheckedCount(count, target.size(), "FillDigits");
  std::fill_n(target.begin(), n, ExtDigit(value));
}

void ExtNumberOperation::ReverseDigits(std::span<ExtDigit> array, int32_t count) const {
  const uint64_t n = CheckedCount(count, array.size(), "ReverseDigits");
  // Reverses the first n cells and leaves the rest in place: 1 2 3 4 with count 3 becomes 3 2 1 4.
  std::reverse(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(n));
}

DigitArray ExtNumberOperation::IntToDigitArray(int32_t value, int32_t baseCode, int32_t& count) const {
  const int64_t base = DigitBase(ResolveBaseCode(baseCode));
  DigitArray digits;
  // Yields the digits least significant first, hence the reversal after it: 305 in base 10 gives 5
  // 0 3, then 3 0 5. Zero and negative values skip the loop and give an empty array with count 0.
  for (int64_t rest = value; rest > 0; rest /= base) digits.push_back(rest % base);
  std::reverse(digits.begin(), digits.end());
  count = static_cast<int32_t>(digits.size());
  return digits;
}

void ExtNumberOperation::CutDigits(ExtNumber* number, int32_t n, bool inFraction, bool nearPoint) const {
  ExtNumber& x = Require(number);
  const auto digits = inFraction ? FractionDigits(x) : IntegerDigits(x);
  const uint64_t count = digits.size();
  // Asking for all digits is a no-op just like asking for none: the part keeps its digits and is
  // not emptied.
  if (n == 0 || static_cast<uint64_t>(n) == count) return;
  if (n < 0 || static_cast<uint64_t>(n) > count) {
    throw std::out_of_range("CutDigits: cannot remove " + std::to_string(n) + " of " +
                            std::to_string(count) + " digits");
  }
  const uint64_t kept = count - static_cast<uint64_t>(n);
  // The digits next to the point are the last integer digits and the first
  // fraction digits.
  const bool dropFront = inFraction == nearPoint;
  // Taking one digit from 1234 gives 123 near the point and 234 away from it; from .5678 it gives
  // .678 near the point and .567 away from it.
  const auto keep = dropFront ? digits.last(kept) : digits.first(kept);
  // keep is a view into the number's own array, so the digits are copied out before the setter
  // replaces that array.
  DigitArray remaining(keep.begin(), keep.end());
  if (inFraction) {
    SetFractionDigits(x, std::move(remaining));
  } else {
    SetIntegerDigits(x, std::move(remaining));
  }
}

void ExtNumberOperation::PadZeros(ExtNumber* number, uint64_t n, int32_t part, bool atFront) const {
  ExtNumber& x = Require(number);
  if (part != 0 && part != 1) throw std::invalid_argument("PadZeros: part must be 0 (fraction) or 1 (integer)");
  const bool fraction = part == 0;
  const auto digits = fraction ? FractionDigits(x) : IntegerDigits(x);
  DigitArray padded;
  padded.reserve(digits.size() + n);
  // Zeros before the integer digits or after the fraction digits leave the value alone. On the
  // sides next to the point they change it: 12 with two zeros behind becomes 1200, .5 with one in
  // front becomes .05.
  if (atFront) AppendZeroDigits(padded, n);
  Append(padded, digits);
  if (!atFront) AppendZeroDigits(padded, n);
  if (fraction) {
    // The count is read before the move, because padded can no longer be relied on for its size
    // afterwards.
    x.rightL = padded.size();
    x.right = std::move(padded);
  } else {
    x.ReplaceLeft(std::move(padded));
  }
}

void ExtNumberOperation::PadDigitArray(DigitArray& array, uint64_t count, uint64_t n, bool atFront) const {
  if (count > array.size()) {
    throw std::out_of_range("PadDigitArray: count " + std::to_string(count) + " exceeds the " +
                            std::to_string(array.size()) + " cells of the array");
  }
  // The result is built aside because the digits are read from the array being replaced. Cells
  // beyond count are dropped: 1 2 9 with count 2 and one zero at the end becomes 1 2 0.
  DigitArray padded;
  padded.reserve(count + n);
  if (atFront) AppendZeroDigits(padded, n);
  Append(padded, std::span<const ExtDigit>(array.data(), count));
  if (!atFront) AppendZeroDigits(padded, n);
  array = std::move(padded);
}

void ExtNumberOperation::AppendFractionZero(ExtNumber* number) const {
  ExtNumber& x = Require(number);
  // The array is never lengthened here; the zero goes into a spare cell behind the counted digits,
  // so the caller must have left one. AppendZeros leaves such a cell, but in the integer array.
  if (x.rightL >= x.right.size()) {
    throw std::out_of_range("AppendFractionZero: the fraction array has no free cell after its " +
                            std::to_string(x.rightL) + " digits");
  }
  x.right[x.rightL] = 0;
  ++x.rightL;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::BasePower(uint64_t n, int32_t baseCode, int32_t kind) const {
  const int32_t code = ResolveBaseCode(baseCode);
  // Kind 0 stands for the kind of the current operation scope. It is replaced before the range
  // check, so the scope's kind is checked too.
  if (kind == 0) kind = OperationScope()->mantissaType;
  if (kind < __mantissaNone || kind > __mantissaExtreme) {
    throw std::invalid_argument("BasePower: unknown exponent kind " + std::to_string(kind));
  }
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = code;
  if (n == 0) return number;
  // n is the number of digits, not the power: n = 3 gives 100 in base 10, that is base^(n-1). n =
  // 0 has already returned a number without digits.
  DigitArray digits(n);
  digits[0] = 1;
  SetIntegerDigits(*number, std::move(digits));
  number->sign = 1;
  // From two digits on the number gets an exponent of the requested kind with the value zero, so
  // its value stays base^(n-1). A single digit 1 keeps the default exponent fields.
  if (n >= 2) {
    number->mantissaType = kind;
    if (kind == __mantissaNormal) number->mantissa = 0;
    if (kind == __mantissaExtreme) number->mantissaExt = std::make_unique<ExtNumber>();
  }
  return number;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::AppendZeros(const ExtNumber* number, uint64_t n,
                                                           int32_t baseCode) const {
  const ExtNumber& x = Require(number);
  auto result = std::make_unique<ExtNumber>();
  // The base code comes from the argument and the digits are taken over unconverted, so they must
  // already be digits of that base. Fraction, exponent and sign of the source are not used; the
  // sign is always 1.
  result->DigitCapacity = ResolveBaseCode(baseCode);
  const auto integer = IntegerDigits(x);
  DigitArray digits;
  digits.reserve(integer.size() + n + 1);
  Append(digits, integer);
  AppendZeroDigits(digits, n);
  // The count is set before the spare cell is added, so that cell is not a digit: 12 with n = 2
  // has count 4 in five cells.
  result->SetLeftL(digits.size());
  digits.push_back(0);  // one free cell after the digits
  result->MutableLeft() = std::move(digits);
  result->sign = 1;
  return result;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::BaseFraction(uint64_t n, int32_t baseCode,
                                                            int32_t /*flag*/) const {
  auto number = std::make_unique<ExtNumber>();
  number->DigitCapacity = ResolveBaseCode(baseCode);
  // n zeros stand between the point and the 1, so the value is base^-(n+1): n = 0 gives .1 and n =
  // 2 gives .001.
  DigitArray digits(n + 1);
  digits[n] = 1;
  SetFractionDigits(*number, std::move(digits));
  number->sign = 1;
  return number;
}

std::unique_ptr<ExtFraction> ExtNumberOperation::CopyFraction(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  // Unlike Copy, this does not look at ownsFraction: a record that is present is copied, and null
  // is returned when there is none.
  if (!x.fraction) return nullptr;
  return std::make_unique<ExtFraction>(*x.fraction);
}

void ExtNumberOperation::ReverseParts(ExtNumber* number, bool exchange) const {
  ExtNumber& x = Require(number);
  ReverseDigits(x.MutableLeft(), static_cast<int32_t>(IntegerDigits(x).size()));
  ReverseDigits(x.right.Mutable(), static_cast<int32_t>(FractionDigits(x).size()));
  if (exchange) {
    // With both parts reversed, exchanging them mirrors the whole number around the point: 12.345
    // becomes 21.543 and then 543.21. The counts have to change places along with the arrays, or
    // they would describe the wrong one.
    std::swap(x.MutableLeft(), x.right.Mutable());
    const uint64_t integerCount = x.LeftL();
    x.SetLeftL(x.rightL);
    x.rightL = integerCount;
  }
}

// Empties both parts and sets the sign to 0; base code, exponent and fraction record are not
// touched here.
void ExtNumberOperation::ClearDigits(ExtNumber* number) const {
  ExtNumber& x = Require(number);
  x.ClearLeft();
  x.right.clear();
  x.rightL = 0;
  x.sign = 0;
}

bool ExtNumberOperation::HasOwnFraction(const ExtNumber* number) const {
  // Any non-zero flag counts as owned here, while Copy and AdoptNumber take the record over for
  // the value 1 alone.
  return Require(number).ownsFraction != 0;
}

bool ExtNumberOperation::AppendDigits(ExtNumber* number, const ExtNumber* other) const {
  ExtNumber& x = Require(number);
  const ExtNumber& y = Require(other);
  // Joins digits part by part and does not add values: 12.3 and 45.6 give 1245.36. Both arrays are
  // complete before x changes, so a number can be appended to itself.
  DigitArray integer(IntegerDigits(x).begin(), IntegerDigits(x).end());
  DigitArray fractionPart(FractionDigits(x).begin(), FractionDigits(x).end());
  Append(integer, IntegerDigits(y));
  Append(fractionPart, FractionDigits(y));
  SetIntegerDigits(x, std::move(integer));
  SetFractionDigits(x, std::move(fractionPart));
  return true;
}

std::unique_ptr<ExtNumber> ExtNumberOperation::IntegerDigitsCopy(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  auto result = std::make_unique<ExtNumber>();
  // The result is always labelled with kDigitCapacity10, whatever the number's base code, and the
  // digit values are not converted.
  result->SetParts(IntegerDigits(x), {}, x.sign, kDigitCapacity10);
  return result;
}

std::string ExtNumberOperation::DigitsToText(std::span<const ExtDigit> digits, int32_t count) const {
  const uint64_t n = CheckedCount(count, digits.size(), "DigitsToText");
  std::string text(n, '0');
  // Digits 0 to 9 give their decimal characters; larger ones run on through the character table,
  // so 10 gives a colon. Neither sign nor point is written.
  for (uint64_t i = 0; i < n; ++i) text[i] = static_cast<char>('0' + static_cast<uint8_t>(digits[i].value));
  return text;
}

}  // namespace orbenta
