/*
 * Shared groundwork for the long operations: refresh counters, trace lines, checked views of
 * operand digits, result construction, error reports and the final cut of a result. An operand is
 * typically checked with RequireOperand and then read through a DigitView, which borrows the
 * number's arrays and is valid only while these stay unchanged. Results start from NewResult.
 * ApplyResultCut may queue a warning and widens the error bound before it shortens the fraction.
 * Warnings and errors both go through ReportCalculationRecord with the current script line, but
 * only OperationError also asks the run to stop.
 */
#include "funclib/operation_support.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "extnum/calculation_errors.h"
#include "extnum/exponent_value.h"
#include "funclib/xfunclib.h"
#include "platform/clock.h"
#include "runtime/memory_pointer.h"
#include "runtime/system_info.h"
#include "runtime/trace_log.h"
#include "settings/app_context.h"

namespace orbenta {

namespace funclib_detail {

// ---- Refresh counters ----------------------------------------------------------------

int64_t RefreshThreshold(int64_t factor, int32_t processors, int32_t clockMhz) noexcept {
  // Multiplied as unsigned because signed overflow is undefined, while this product simply wraps.
  // With factor 1000, 8 processors and 3000 MHz the threshold is 24000000.
  const uint64_t product = static_cast<uint64_t>(static_cast<int64_t>(processors)) *
                           static_cast<uint64_t>(factor) *
                           static_cast<uint64_t>(static_cast<int64_t>(clockMhz));
  return static_cast<int64_t>(product);
}

int64_t RefreshThreshold(int64_t factor) noexcept {
  return RefreshThreshold(factor, LogicalProcessorCount(), App().ClockMhz());
}

// Each operation kind has one counter for the whole process, created on first use; the language
// makes that creation thread-safe.
RefreshCounter& SummationCounter() {
  static RefreshCounter counter;
  return counter;
}

RefreshCounter& SubtractionCounter() {
  static RefreshCounter counter;
  return counter;
}

RefreshCounter& MultiplicationCounter() {
  static RefreshCounter counter;
  return counter;
}

// ---- Trace lines ----------------------------------------------------------------------

namespace {

// The digits of a number as the trace shows them: bases 10 and 16 one
// character per digit, larger bases each digit in brackets, then the exponent.
std::string TraceText(const ExtNumber* number) {
  if (!IsValidPointer(number)) return "(none)";
  std::string text = number->sign < 0 ? "-" : "";
  // In a base up to 16 the digit 11 is written as B; in a larger base it becomes [11], so that
  // neighbouring digits stay distinguishable. A digit outside 0 to 15 gets brackets in any base.
  auto put = [&](int64_t digit) {
    if (number->DigitCapacity <= kDigitCapacity16 && digit >= 0 && digit < 16) {
      text += "0123456789ABCDEF"[digit];
    } else {
      text += '[' + std::to_string(digit) + ']';
    }
  };
  // The counts are limited to the array sizes, so a number with inconsistent counts can still be
  // traced, where AllDigits would throw.
  const uint64_t integerCount = std::min<uint64_t>(number->LeftL(), number->Left().size());
  const uint64_t fractionCount = std::min<uint64_t>(number->rightL, number->right.size());
  for (uint64_t i = 0; i < integerCount; ++i) put(number->Left()[i].value);
  if (integerCount == 0) text += '0';
  if (fractionCount > 0) {
    text += '.';
    for (uint64_t i = 0; i < fractionCount; ++i) put(number->right[i].value);
  }
  if (HasExponent(*number)) {
    const auto exponent = ExponentValue::ExponentOf(*number).ToInt64();
    // An exponent that does not fit 64 bits comes back empty and is shown as E(large).
    text += exponent ? "E" + std::to_string(*exponent) : std::string("E(large)");
  }
  return text;
}

}  // namespace

void TraceLine(const char* text) { GlobalTraceLog().Write(text); }

void TraceOperands(const char* format, const ExtNumber* a, const ExtNumber* b) {
  // The switch is tested first so that no digit text is built while tracing is off.
  if (TraceOn()) GlobalTraceLog().WriteFormatted(format, TraceText(a), TraceText(b));
}

void TraceConcat(const char* text, int64_t value) {
  if (TraceOn()) GlobalTraceLog().WriteConcat(text, std::to_string(value));
}

// ---- Operands -------------------------------------------------------------------------

DigitView AllDigits(const ExtNumber& number) {
  // A span built from a count larger than its array would read past the end, so such a number is
  // refused here, before any operation walks its digits.
  if (number.LeftL() > number.Left().size() || number.rightL > number.right.size()) {
    throw std::out_of_range("extreme number: digit count exceeds its array");
  }
  return DigitView{std::span<const ExtDigit>(number.Left().data(), number.LeftL()),
                   std::span<const ExtDigit>(number.right.data(), number.rightL)};
}

// Narrows the view without touching the number: integer digits 0 0 7 and fraction digits 5 0 0
// become 7 and 5. A zero ends with both spans empty, so callers must cope with no digits at all.
// Numbers with fixedDigits 1 keep their zeros.
DigitView NormalDigits(const ExtNumber& number) {
  DigitView view = AllDigits(number);
  if (number.fixedDigits == 1) return view;
  size_t first = 0;
  while (first < view.integer.size() && view.integer[first].value == 0) ++first;
  view.integer = view.integer.subspan(first);
  size_t count = view.fraction.size();
  while (count > 0 && view.fraction[count - 1].value == 0) --count;
  view.fraction = view.fraction.first(count);
  return view;
}

const ExtNumber& RequireOperand(const ExtNumber* number) {
  if (!IsValidPointer(number)) throw std::bad_alloc();
  return *number;
}

bool HasExponent(const ExtNumber& number) noexcept {
  return number.mantissaType == __mantissaNormal || number.mantissaType == __mantissaExtreme;
}

std::unique_ptr<ExtNumber> NewResult(int32_t baseCode) {
  auto result = std::make_unique<ExtNumber>();
  result->sign = 1;
  result->DigitCapacity = baseCode;
  return result;
}

// Stops the run, reports the error and answers a zero that remembers where it came from: its
// source holds the codes and copies of both operands. The record gets a copy of its own, so
// neither depends on the caller's numbers living on.
std::unique_ptr<ExtNumber> OperationError(XFuncLib& library, const ExtNumber& number, const ExtNumber& other,
                                          int32_t messageIndex, std::vector<int32_t> codes) {
  RequestRunStop();
  const ExtNumberOperation& ops = *library.numberOps;
  const std::string text = FunclibText(library, messageIndex);
  ReportCalculationRecord(kErrorRecordCalculationError, text.c_str(),
                          library.currentLine.load(std::memory_order_relaxed), ops.Copy(&number), 0);
  std::unique_ptr<ExtNumber> zero = NewResult(number.DigitCapacity);
  zero->sign = 0;
  zero->source = std::make_unique<ExtNumberSource>();
  zero->source->codes = std::move(codes);
  zero->source->operands.push_back(std::shared_ptr<ExtNumber>(ops.Copy(&number)));
  zero->source->operands.push_back(std::shared_ptr<ExtNumber>(ops.Copy(&other)));
  return zero;
}

std::unique_ptr<ExtNumber> WithoutExponent(const ExtNumberOperation& ops, const ExtNumber& number) {
  std::unique_ptr<ExtNumber> copy = ops.Copy(&number);
  copy->ClearExponent();
  return copy;
}

void CopyExponent(ExtNumber& target, const ExtNumber& from) {
  // The old exponent goes first, so a `from` without one leaves the target without one too. The
  // two must be different objects, or the exponent would be cleared before it is read.
  target.ClearExponent();
  if (from.mantissaType == __mantissaNormal) {
    target.mantissaType = __mantissaNormal;
    target.mantissa = from.mantissa;
  } else if (from.mantissaType == __mantissaExtreme && from.mantissaExt) {
    target.mantissaType = __mantissaExtreme;
    // A deep copy: the target owns its exponent, and later changes to `from` do not reach it.
    target.mantissaExt = std::make_unique<ExtNumber>(*from.mantissaExt);
  }
}

bool HoldsExactFraction(const ExtNumber& number) noexcept {
  return number.ownsFraction == 1 && IsValidPointer(number.fraction.get());
}

std::unique_ptr<ExtNumber> NegatedIf(std::unique_ptr<ExtNumber> result, bool negate) {
  // Null passes through, and zero keeps sign 0. The error bound is turned round with the sign,
  // since it describes deviations of the value itself.
  if (result && negate && result->sign != 0) {
    result->sign = -result->sign;
    result->error = Negated(result->error);
  }
  return result;
}

std::unique_ptr<ExtNumber> SignedFractionDecimal(XFuncLib& library, const ExtNumber& number) {
  return NegatedIf(library.FractionToDecimal(&number), number.sign < 0);
}

// ---- Warnings and the result cut ---------------------------------------------------------

std::string FunclibText(const XFuncLib& library, int32_t messageIndex) { return library.MessageText(messageIndex); }

void QueueWarning(XFuncLib& library, int32_t messageIndex, const ExtNumber& number, int32_t value) {
  const std::string text = FunclibText(library, messageIndex);
  // The record receives its own copy of the number, because ApplyResultCut goes on to shorten the
  // original.
  ReportCalculationRecord(kErrorRecordPrecisionWarning, text.c_str(),
                          library.currentLine.load(std::memory_order_relaxed),
                          std::make_unique<ExtNumber>(number), value);
}

void ApplyResultCut(XFuncLib& library, ExtNumber& result, const ResultCut& cut) {
  if (result.LeftL() == 0) {
    const int32_t zeros = CountLeadingZeros(&result);
    // Only a number without integer digits is checked. With precision 10 and 12 zeros the warning
    // carries 22, or the fraction length if the cut asks for that.
    if (zeros > cut.precision) {
      const int64_t value = cut.warnWithFractionLength ? static_cast<int64_t>(result.rightL)
                                                       : int64_t{zeros} + cut.precision;
      QueueWarning(library, cut.messageIndex, result, static_cast<int32_t>(value));
    }
  }
  // An explicit length wins over the precision; a negative precision counts as 0.
  const uint64_t length =
      cut.length ? *cut.length : static_cast<uint64_t>(cut.precision < 0 ? 0 : cut.precision);
  // Digits dropped that were not all zeros leave the true value within one
  // unit of the last digit kept.
  if (length > 0 && length < result.rightL) {
    // Looks for the first nonzero digit among those to be dropped. Cutting fraction 1 2 3 0 4 to 3
    // digits finds the 4 and adds a bound to the error already carried; 1 2 3 0 0 loses nothing,
    // so its error stays. This has to run before TruncateFraction removes the digits.
    for (uint64_t i = length; i < result.rightL; ++i) {
      if (result.right[i].value == 0) continue;
      result.error = SumOf(result.error, CutAt(static_cast<int64_t>(length), result.sign),
                           DigitBase(result.DigitCapacity));
      break;
    }
  }
  library.numberOps->TruncateFraction(&result, length);
}

bool HasFractionValue(const ExtNumberOperation& ops, const ExtNumber& value) {
  const int32_t first = ops.FindNonZeroDigit(&value, false);
  // A negative position is rejected, and so is one at or past the fraction's length.
  return first >= 0 && first < static_cast<int32_t>(value.rightL);
}

}  // namespace funclib_detail
}  // namespace orbenta
