// Conversions between extreme numbers and decimal text, and numbers made from
// doubles.
//
// Another digit base is reached by exact radix conversion: the integer digits
// by repeated short division by the new base, the fraction digits by repeated
// short multiplication by it, both on groups of digits held in 64-bit words.
// The digits are those that dividing by and multiplying by the base as
// extreme numbers would give, but a conversion never stops half way, never
// cuts to a precision setting and writes no trace lines, so that a text can be
// made of any number at any moment (trace lines show operands as text).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "extnum/exponent_value.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"
#include "extnum/kernel_form.h"
#include "kernel/digit_conversion.h"
#include "kernel/division.h"
#include "kernel/multiplication.h"
#include "runtime/number_text.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// Leading fraction zeros beyond which a decimal pure fraction is written with
// an exponent.
constexpr int32_t kMostPlainLeadingZeros = 7;

// An exponent read from a text is held at this magnitude when it is larger:
// far past every limit it is tested against, and safe to add to a digit count.
constexpr int64_t kExponentCeiling = int64_t{1} << 50;

// The parts of a number text, as views into it.
struct NumberText {
  bool negative = false;
  std::string_view integer;   // digit characters before the point
  std::string_view fraction;  // digit characters after it
  bool hasExponent = false;
  std::string_view exponent;  // everything after "e" or "E"

  bool HasDigits() const { return !integer.empty() || !fraction.empty(); }
};

bool IsDigitCharacter(char c) { return c >= '0' && c <= '9'; }

std::string_view DigitRun(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && IsDigitCharacter(text[i])) ++i;
  return text.substr(start, i - start);
}

NumberText ReadNumberText(std::string_view text) {
  NumberText parts;
  size_t i = 0;
  // A sign is read as a sign: "+0.1" is 0.1, as a user means it.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    parts.negative = text[i] == '-';
    ++i;
  }
  parts.integer = DigitRun(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    parts.fraction = DigitRun(text, i);
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    parts.hasExponent = true;
    parts.exponent = text.substr(i + 1);
  }
  return parts;
}

// The exponent as the C library's text-to-int conversion reads it (leading
// blanks, an optional sign, digits; no digits give 0), with the magnitude held
// at kExponentCeiling instead of overflowing.
int64_t ReadExponent(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t magnitude = 0;
  for (; i < text.size() && IsDigitCharacter(text[i]); ++i) {
    magnitude = std::min(kExponentCeiling, magnitude * 10 + (text[i] - '0'));
  }
  return negative ? -magnitude : magnitude;
}

DigitArray DigitsOf(std::string_view characters) {
  DigitArray digits(characters.size());
  ExtDigit* at = digits.data();
  for (char c : characters) *at++ = ExtDigit(c - '0');
  return digits;
}

void RefuseBeyondLimit(uint64_t digits) {
  if (digits > static_cast<uint64_t>(kPlausibleLimit)) {
    throw NumberTextError("number text: the number would have more than " +
                          std::to_string(kPlausibleLimit) + " digits");
  }
}

// value × 10^exponent, by moving the point: a positive exponent moves fraction
// digits (then zeros) to the end of the integer digits, a negative one moves
// integer digits (then zeros) to the front of the fraction.
void ApplyExponent(DigitArray& integer, DigitArray& fraction, int64_t exponent) {
  const uint64_t L = integer.size();
  const uint64_t R = fraction.size();
  if (exponent > 0) {
    const uint64_t k = static_cast<uint64_t>(exponent);
    if (k > R) RefuseBeyondLimit(L + k);
    const uint64_t moved = std::min(k, R);
    integer.insert(integer.end(), fraction.begin(), fraction.begin() + static_cast<std::ptrdiff_t>(moved));
    fraction.erase(fraction.begin(), fraction.begin() + static_cast<std::ptrdiff_t>(moved));
    if (k > R) integer.resize(L + k);
  } else if (exponent < 0) {
    const uint64_t k = static_cast<uint64_t>(-exponent);
    if (k > L) RefuseBeyondLimit(R + k);
    const uint64_t moved = std::min(k, L);
    DigitArray front(k - moved);  // zeros when there are fewer integer digits than places
    front.insert(front.end(), integer.end() - static_cast<std::ptrdiff_t>(moved), integer.end());
    integer.resize(L - moved);
    fraction.insert(fraction.begin(), front.begin(), front.end());
  }
}

// ---- Radix conversion -------------------------------------------------------

// The largest power base^n below 2^32, with its n.
struct DigitGroup {
  uint64_t value = 1;
  uint32_t digits = 0;
};

DigitGroup GroupOf(uint64_t base) {
  DigitGroup group;
  while (group.value * base < (uint64_t{1} << 32)) {
    group.value *= base;
    ++group.digits;
  }
  if (group.digits == 0) group = {base, 1};  // base 65536: one digit per word
  return group;
}

// Words of `group.digits` digits each, most significant first. For an integer
// the first word takes the digits left over; for a fraction the last word is
// padded with zeros (which leaves the value alone).
std::vector<uint64_t> GroupDigits(std::span<const ExtDigit> digits, uint64_t base, DigitGroup group,
                                  bool fractionDigits) {
  std::vector<uint64_t> words;
  words.reserve(digits.size() / group.digits + 1);
  const uint64_t n = digits.size();
  uint64_t size = fractionDigits ? group.digits : (n % group.digits == 0 ? group.digits : n % group.digits);
  for (uint64_t i = 0; i < n;) {
    uint64_t word = 0;
    uint64_t j = 0;
    for (; j < size && i < n; ++j, ++i) word = word * base + static_cast<uint32_t>(digits[i].value);
    for (; j < size; ++j) word *= base;
    words.push_back(word);
    size = group.digits;
  }
  return words;
}

// The integer with the given digits in base `from`, written in base `to`:
// most significant digit first, no leading zeros (no digits for zero).
DigitArray ConvertInteger(std::span<const ExtDigit> digits, uint64_t from, uint64_t to) {
  if (RunningArithmetic() == LongArithmetic::kKernels) {
    DigitArray converted;
    kernel::AppendDigits(kernel::NaturalFromDigits(digits, from), to, converted);
    return converted;
  }
  const DigitGroup in = GroupOf(from);
  const DigitGroup out = GroupOf(to);
  std::vector<uint64_t> words = GroupDigits(digits, from, in, false);
  size_t first = 0;
  DigitArray reversed;  // least significant first
  while (true) {
    while (first < words.size() && words[first] == 0) ++first;
    if (first == words.size()) break;
    // Both factors are below 2^32, so rest * in.value + word stays below 2^64.
    uint64_t rest = 0;
    for (size_t i = first; i < words.size(); ++i) {
      const uint64_t current = rest * in.value + words[i];
      words[i] = current / out.value;
      rest = current % out.value;
    }
    for (uint32_t j = 0; j < out.digits; ++j, rest /= to) reversed.push_back(static_cast<int64_t>(rest % to));
  }
  while (!reversed.empty() && reversed.back().value == 0) reversed.pop_back();
  return DigitArray(reversed.rbegin(), reversed.rend());
}

// The first `count` digits in base `to` of the fraction 0.digits (base
// `from`). With `stopAtZero` the digits end where the rest of the fraction
// becomes zero, so no trailing zeros are made.
DigitArray ConvertFraction(std::span<const ExtDigit> digits, uint64_t from, uint64_t to, uint64_t count,
                           bool stopAtZero) {
  const DigitGroup in = GroupOf(from);
  const DigitGroup out = GroupOf(to);
  if (RunningArithmetic() == LongArithmetic::kKernels) {
    // The digits come a group at a time; the loop below looks for a zero rest
    // after whole groups only.
    const uint64_t made = (count + out.digits - 1) / out.digits * out.digits;
    const kernel::Natural fraction = kernel::NaturalFromDigits(digits, from);
    const kernel::QuotientRemainder scaled = kernel::DivideWithRemainder(
        kernel::MultiplyByBasePower(fraction, to, made), kernel::BasePower(from, digits.size()));
    DigitArray significant;
    kernel::AppendDigits(scaled.quotient, to, significant);
    DigitArray result(made - significant.size(), ExtDigit());
    result.insert(result.end(), significant.begin(), significant.end());
    result.resize(count);
    if (stopAtZero && scaled.remainder.IsZero()) {
      while (!result.empty() && result.back().value == 0) result.pop_back();
    }
    return result;
  }
  std::vector<uint64_t> words = GroupDigits(digits, from, in, true);
  DigitArray result;
  result.reserve(count);
  std::vector<int64_t> produced(out.digits);
  while (result.size() < count) {
    while (!words.empty() && words.back() == 0) words.pop_back();
    if (words.empty() && stopAtZero) break;
    // The fraction times to^digits: the carry out of the first word is the
    // next group of digits.
    uint64_t carry = 0;
    for (size_t i = words.size(); i-- > 0;) {
      const uint64_t current = words[i] * out.value + carry;
      words[i] = current % in.value;
      carry = current / in.value;
    }
    for (uint32_t j = out.digits; j-- > 0; carry /= to) produced[j] = static_cast<int64_t>(carry % to);
    for (uint32_t j = 0; j < out.digits && result.size() < count; ++j) result.push_back(produced[j]);
  }
  if (stopAtZero) {
    while (!words.empty() && words.back() == 0) words.pop_back();
    if (words.empty()) {
      while (!result.empty() && result.back().value == 0) result.pop_back();
    }
  }
  return result;
}

// ---- Reading texts ------------------------------------------------------------

// The fraction digits a conversion into another base makes of `decimalDigits`
// decimal ones.
uint64_t TransformedFractionDigits(uint64_t decimalDigits, uint64_t base) {
  const OperationScope operation;
  if (!operation->TransformAsOptionExact) {
    return static_cast<uint64_t>(std::max(0, operation->DigitRightTransform));
  }
  return decimalDigits * 10 / base + 1;
}

std::unique_ptr<ExtNumber> NewRecord(int32_t sign, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->sign = sign;
  number->DigitCapacity = baseCode;
  return number;
}

// NewRecord under a name the members of ExtNumberOperation see past their own.
std::unique_ptr<ExtNumber> NewDecimalRecord(int32_t sign) { return NewRecord(sign, kDigitCapacity10); }

std::unique_ptr<ExtNumber> Convert(std::string_view text, int32_t baseCode, int32_t mode);

// The decimal record of a text; `mode` is how a written exponent is kept (the
// mantissaType values; anything but 2 and 3 moves the point).
std::unique_ptr<ExtNumber> DecimalRecord(std::string_view text, int32_t mode) {
  const NumberText parts = ReadNumberText(text);
  if (!parts.HasDigits()) return NewRecord(0, kDigitCapacity10);
  DigitArray integer = DigitsOf(parts.integer);
  DigitArray fraction = DigitsOf(parts.fraction);
  auto number = NewRecord(parts.negative ? -1 : 1, kDigitCapacity10);
  const bool zero = AllZero(integer) && AllZero(fraction);
  if (mode == __mantissaNormal) {
    const int64_t exponent = parts.hasExponent ? ReadExponent(parts.exponent) : 0;
    if (exponent < std::numeric_limits<int32_t>::min() || exponent > std::numeric_limits<int32_t>::max()) {
      throw NumberTextError("number text: the exponent lies outside the range of an int");
    }
    number->mantissaType = __mantissaNormal;
    number->mantissa = static_cast<int32_t>(exponent);
  } else if (mode == __mantissaExtreme) {
    number->mantissaType = __mantissaExtreme;
    if (parts.hasExponent) {
      std::string_view exponent = parts.exponent;
      if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
      // An exponent of the exponent ("1e2e3") is applied to it, not kept.
      number->mantissaExt = Convert(exponent, Ops().ResolveBaseCode(kDigitCapacityLibrary), __mantissaNone);
    } else {
      number->mantissaExt = NewRecord(0, Ops().ResolveBaseCode(kDigitCapacityLibrary));
    }
  } else if (parts.hasExponent && !zero) {
    ApplyExponent(integer, fraction, ReadExponent(parts.exponent));
  }
  SetIntegerDigits(*number, std::move(integer));
  SetFractionDigits(*number, std::move(fraction));
  DelNulls(number.get());
  return number;
}

// The decimal record converted into another base; no exponent.
std::unique_ptr<ExtNumber> ToBase(const ExtNumber& decimal, int32_t baseCode) {
  const uint64_t base = static_cast<uint64_t>(DigitBase(baseCode));
  auto result = NewRecord(decimal.sign, baseCode);
  SetIntegerDigits(*result, ConvertInteger(IntegerDigits(decimal), 10, base));
  if (decimal.rightL > 0) {
    const uint64_t count = TransformedFractionDigits(decimal.rightL, base);
    RefuseBeyondLimit(count);
    // Exactly `count` digits, trailing zeros included.
    SetFractionDigits(*result, ConvertFraction(FractionDigits(decimal), 10, base, count, false));
  }
  return result;
}

// A text in a resolved base code; `mode` applies to decimal results only.
std::unique_ptr<ExtNumber> Convert(std::string_view text, int32_t baseCode, int32_t mode) {
  if (baseCode == kDigitCapacity10) return DecimalRecord(text, mode);
  // The written exponent counts powers of ten: it moves the decimal point
  // before the digits are converted.
  const auto decimal = DecimalRecord(text, __mantissaNone);
  return ToBase(*decimal, baseCode);
}

// ---- Writing texts --------------------------------------------------------------

void AppendDecimalDigits(std::string& text, std::span<const ExtDigit> digits) {
  const size_t at = text.size();
  text.resize(at + digits.size());
  char* out = text.data() + at;
  for (const ExtDigit& digit : digits) *out++ = static_cast<char>('0' + digit.value);
}

// "E" and the exponent, for a number that has one.
void AppendExponent(const ExtNumberOperation& ops, std::string& text, const ExtNumber& number) {
  if (number.mantissaType == __mantissaNormal) {
    text += 'E';
    if (number.mantissa > 0) text += '+';
    text += std::to_string(number.mantissa);
  } else if (number.mantissaType == __mantissaExtreme) {
    text += 'E';
    const ExtNumber* exponent = number.mantissaExt.get();
    const ExtNumberCompare order = ops.Compare(exponent, nullptr);
    if (order == kExtLess) text += '-';
    if (order == kExtGreater) text += '+';
    if (order == kExtEqual) {
      text += '0';
    } else {
      text += ops.ToText(ops.Abs(exponent).get(), true);
    }
  }
}

void AppendDecimalParts(std::string& text, int32_t sign, std::span<const ExtDigit> integer,
                        std::span<const ExtDigit> fraction) {
  if (sign < 0) text += '-';
  if (!integer.empty()) {
    AppendDecimalDigits(text, integer);
    if (!fraction.empty()) {
      text += '.';
      AppendDecimalDigits(text, fraction);
    }
  } else if (!fraction.empty()) {
    text += "0.";
    AppendDecimalDigits(text, fraction);
  } else {
    text += '0';
  }
}

void AppendDecimalNumber(std::string& text, const ExtNumber& number) {
  AppendDecimalParts(text, number.sign, IntegerDigits(number), FractionDigits(number));
}

std::string DecimalText(const ExtNumberOperation& ops, const ExtNumber& number, bool omitExponent) {
  std::string text;
  const int32_t zeros = CountLeadingZeros(&number);
  // The switch to exponent form makes an exponent; it is used only where the
  // exponent is written, and on a copy, so the caller's number keeps its form.
  if (!omitExponent && zeros > kMostPlainLeadingZeros) {
    auto scaled = ops.Copy(&number);
    ops.SetNormalMantissa(scaled.get(), zeros);
    AppendDecimalNumber(text, *scaled);
    AppendExponent(ops, text, *scaled);
    return text;
  }
  AppendDecimalNumber(text, number);
  if (!omitExponent) AppendExponent(ops, text, number);
  return text;
}

// The exponent of a number in another base counts places of that base; moved
// into the digits it leaves a value that decimal digits can show. An exponent
// too large to move stays as it is.
std::unique_ptr<ExtNumber> FoldedExponentCopy(const ExtNumberOperation& ops, const ExtNumber& number) {
  auto folded = ops.Copy(&number);
  const auto places = ExponentValue::ExponentOf(number).ToInt32();
  if (places && std::abs(static_cast<int64_t>(*places)) <= kPlausibleLimit) {
    ops.MoveMantissa(folded.get(), *places, true);
    folded->mantissaType = __mantissaNone;
  }
  return folded;
}

std::string OtherBaseText(const ExtNumberOperation& ops, const ExtNumber& number, bool omitExponent) {
  const uint64_t base = static_cast<uint64_t>(DigitBase(number.DigitCapacity));
  std::string text;
  const auto folded = FoldedExponentCopy(ops, number);
  const ExtNumber& x = *folded;
  if (x.sign == 0) {
    text = "0";
  } else {
    if (x.sign < 0) text += '-';
    const DigitArray integer = ConvertInteger(IntegerDigits(x), base, 10);
    if (integer.empty()) {
      text += '0';
    } else {
      AppendDecimalDigits(text, integer);
    }
    if (x.rightL > 0) {
      const int32_t most = std::max(0, OperationScope()->DivExact);
      const DigitArray fraction =
          ConvertFraction(FractionDigits(x), base, 10, static_cast<uint64_t>(most), true);
      if (!fraction.empty()) {
        text += '.';
        AppendDecimalDigits(text, fraction);
      }
    }
  }
  if (!omitExponent) AppendExponent(ops, text, x);
  return text;
}

// The decimal digits of 0.digits (base `base`) after `zeros` zero digits of
// that base: the first `count`, cut; fewer when the value ends sooner.
DigitArray ShiftedFractionDigits(std::span<const ExtDigit> high, std::span<const ExtDigit> low, uint64_t zeros,
                                 uint64_t base, uint64_t count) {
  // Below 10^-count every digit shown is 0, whatever the digits are.
  if (static_cast<long double>(zeros) * std::log10(static_cast<long double>(base)) >= count) {
    return DigitArray(count, ExtDigit());
  }
  DigitArray digits(zeros, ExtDigit());
  digits.insert(digits.end(), high.begin(), high.end());
  digits.insert(digits.end(), low.begin(), low.end());
  return ConvertFraction(digits, base, 10, count, true);
}

// The decimal order of magnitude of a number text: the value lies below
// 10^order. Used only to tell an overflow from an underflow.
int64_t DecimalOrder(std::string_view text) {
  const NumberText parts = ReadNumberText(text);
  int64_t order = 0;
  const size_t firstInteger = parts.integer.find_first_not_of('0');
  if (firstInteger != std::string_view::npos) {
    order = static_cast<int64_t>(parts.integer.size() - firstInteger);
  } else {
    const size_t firstFraction = parts.fraction.find_first_not_of('0');
    order = -static_cast<int64_t>(firstFraction == std::string_view::npos ? 0 : firstFraction);
  }
  return order + (parts.hasExponent ? ReadExponent(parts.exponent) : 0);
}

}  // namespace

std::unique_ptr<ExtNumber> ExtNumberOperation::FromText(const char* text, int32_t baseCode) const {
  if (!IsValidPointer(text)) throw std::bad_alloc();
  return FromText(std::string_view(text), baseCode);
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromText(std::string_view text, int32_t baseCode) const {
  const OperationScope operation;
  return Convert(text, ResolveBaseCode(baseCode), operation->mantissaType);
}

bool ExponentTextOfWhole(const ExtNumber& number, uint64_t plainDigits,
                         FunctionRef<uint64_t(uint64_t digitCount)> fractionDigits, std::string& text) {
  if (number.DigitCapacity != kDigitCapacity10 || number.mantissaType != __mantissaNone || number.rightL != 0 ||
      number.fixedDigits == 1 || number.sign == 0) {
    return false;
  }
  const size_t start = number.sign < 0 ? 1 : 0;
  std::string written(start, '-');
  const std::shared_ptr<const KernelForm> form = number.CellsPending() ? number.KeptForm() : nullptr;
  if (form) {
    // One place before the digits: the first digit moves into it and the
    // point takes its place.
    written += '0';
    kernel::AppendDigitCharacters(form->value, 10, written);
  } else {
    const auto digits = IntegerDigits(number);
    if (digits.empty() || digits.front().value == 0 || digits.size() <= plainDigits) return false;
    written += '0';
    AppendDecimalDigits(written, digits);
  }
  const uint64_t count = written.size() - start - 1;
  if (count <= plainDigits || count - 1 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  written[start] = written[start + 1];
  // The fraction's trailing zeros go before it is cut.
  uint64_t kept = count - 1;
  while (kept > 0 && written[start + 1 + kept] == '0') --kept;
  const uint64_t most = fractionDigits(count);
  if (most > 0) kept = std::min(kept, most);
  if (kept == 0) {
    written.resize(start + 1);
  } else {
    written[start + 1] = '.';
    written.resize(start + 2 + kept);
  }
  written += "E+";
  written += std::to_string(count - 1);
  text = std::move(written);
  return true;
}

bool PlainTextOfNumber(const ExtNumber& number, uint64_t plainDigits, uint64_t plainZeros, uint64_t fractionDigits,
                       std::string& text) {
  if (number.DigitCapacity != kDigitCapacity10 || number.mantissaType != __mantissaNone) return false;
  if (number.CellsPending()) return false;
  const auto integer = IntegerDigits(number);
  auto fraction = FractionDigits(number);
  if (integer.size() > plainDigits) return false;
  if (integer.empty()) {
    uint64_t zeros = 0;
    while (zeros < fraction.size() && fraction[zeros].value == 0) ++zeros;
    if (zeros > plainZeros || zeros > static_cast<uint64_t>(kMostPlainLeadingZeros)) return false;
  }
  if (fractionDigits > 0 && fraction.size() > fractionDigits) fraction = fraction.first(fractionDigits);
  std::string written;
  written.reserve(integer.size() + fraction.size() + 3);
  AppendDecimalParts(written, number.sign, integer, fraction);
  text = std::move(written);
  return true;
}

std::string ExtNumberOperation::ToText(const ExtNumber* number, bool omitExponent) const {
  const ExtNumber& x = Require(number);
  if (x.DigitCapacity == kDigitCapacity10) return DecimalText(*this, x, omitExponent);
  return OtherBaseText(*this, x, omitExponent);
}

std::unique_ptr<ExtNumber> ExtNumberOperation::ToDecimal(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  if (x.DigitCapacity == kDigitCapacity10) return Copy(&x);
  auto decimal = NewDecimalRecord(x.sign);
  if (x.sign == 0 || IsZeroDigits(&x)) {
    decimal->sign = 0;
    return decimal;
  }
  const std::optional<int64_t> places = ExponentValue::ExponentOf(x).ToInt64();
  if (!places) throw NumberTextError("number text: the exponent of the number lies beyond 64 bits");
  const uint64_t base = static_cast<uint64_t>(DigitBase(x.DigitCapacity));
  const uint64_t most = static_cast<uint64_t>(std::max(0, OperationScope()->DivExact));
  const std::span<const ExtDigit> integer = IntegerDigits(x);
  const std::span<const ExtDigit> fraction = FractionDigits(x);
  const auto all = static_cast<int64_t>(integer.size() + fraction.size());
  // The digits before the point once the exponent is applied.
  const int64_t point = static_cast<int64_t>(integer.size()) + *places;
  if (point >= all) {
    DigitArray digits;
    kernel::AppendDigits(kernel::MultiplyByBasePower(kernel::NaturalFromDigits(integer, fraction, base), base,
                                                     static_cast<uint64_t>(point - all)),
                         10, digits);
    SetIntegerDigits(*decimal, std::move(digits));
  } else if (point >= 0) {
    DigitArray digits(integer.begin(), integer.end());
    digits.insert(digits.end(), fraction.begin(), fraction.end());
    const auto split = digits.begin() + point;
    SetIntegerDigits(*decimal, ConvertInteger(std::span<const ExtDigit>(digits.begin(), split), base, 10));
    SetFractionDigits(*decimal, ConvertFraction(std::span<const ExtDigit>(split, digits.end()), base, 10, most, true));
  } else {
    SetFractionDigits(*decimal,
                      ShiftedFractionDigits(integer, fraction, static_cast<uint64_t>(-point), base, most));
  }
  DelNulls(decimal.get());
  return decimal;
}

double ExtNumberOperation::DecimalIntegerDigits(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  const std::optional<int64_t> places = ExponentValue::ExponentOf(x).ToInt64();
  if (!places) return ExponentValue::ExponentOf(x).Sign() < 0 ? 0.0 : HUGE_VAL;
  const long double places10 = std::log10(static_cast<long double>(DigitBase(x.DigitCapacity)));
  const long double digits = (static_cast<long double>(x.LeftL()) + static_cast<long double>(*places)) * places10;
  return static_cast<double>(std::max(digits + 1.0L, 0.0L));
}

std::unique_ptr<ExtNumber> ExtNumberOperation::FromDouble(double value) const {
  if (!std::isfinite(value)) {
    throw std::domain_error("extreme number: an infinite or undefined double has no digits");
  }
  auto number = FromText(DoubleToAnsiText(value), kDigitCapacityLibrary);
  // A double whose exact value has more digits than the text keeps is within
  // half a unit of the text's last digit (the unit of 10^(e - 39), e the
  // double's decimal exponent).
  char exact[1100];
  constexpr int kExactDigits = 780;  // a double's value has at most 767 significant digits
  const auto written = std::to_chars(exact, exact + sizeof exact, std::fabs(value), std::chars_format::scientific,
                                     kExactDigits);
  const std::string_view text(exact, static_cast<size_t>(written.ptr - exact));
  const size_t mark = text.find('e');
  if (value != 0.0 && number->DigitCapacity == kDigitCapacity10 && mark != std::string_view::npos) {
    const std::string_view mantissa = text.substr(0, mark);
    const size_t last = mantissa.find_last_not_of('0');
    const size_t fractionDigits = last == std::string_view::npos || last < 2 ? 0 : last - 1;  // after "d."
    if (fractionDigits > 39) {
      int exponent = 0;
      const char* from = text.data() + mark + 1;
      if (*from == '+') ++from;
      std::from_chars(from, text.data() + text.size(), exponent);
      number->error = DigitError{1.0, 39 - static_cast<int64_t>(exponent), 0};
    }
  }
  return number;
}

double ExtNumberOperation::ToDouble(const ExtNumber* number) const {
  const std::string text = ToText(number, false);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    const double magnitude = DecimalOrder(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return text.front() == '-' ? -magnitude : magnitude;
  }
  if (error != std::errc()) return 0.0;
  return value;
}

}  // namespace orbenta
