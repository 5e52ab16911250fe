// Moving the point of a number with or without keeping its value, bringing the
// exponents of two operands into the shape an operation needs, and cutting
// fractions to an operation's precision.

#include <limits>
#include <stdexcept>

#include "extnum/exponent_value.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"
#include "extnum/operation_context.h"
#include "runtime/trace_log.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// Lines of the execution log (written only while it is switched on).
void Trace(const char* text) { GlobalTraceLog().Write(text); }

// The base in which a new extreme exponent of `number` is written: that of its
// current one, else the library's digit setting.
int32_t ExponentBaseCode(const ExtNumber& number) {
  if (number.mantissaExt && number.mantissaExt->DigitCapacity >= kDigitCapacity10 &&
      number.mantissaExt->DigitCapacity <= kDigitCapacity65536) {
    return number.mantissaExt->DigitCapacity;
  }
  return RunningDigitCapacity();
}

// Stores an exponent value in the number's own kind: an int exponent that no
// longer fits 32 bits becomes an extreme one; a zero exponent leaves the
// number without exponent.
void StoreExponent(ExtNumber& number, const ExponentValue& exponent) {
  if (number.mantissaType == __mantissaExtreme) {
    number.mantissaExt = exponent.ToNumber(ExponentBaseCode(number));
  } else if (const auto small = exponent.ToInt32()) {
    number.mantissaType = __mantissaNormal;
    number.mantissa = *small;
  } else {
    number.mantissaType = __mantissaExtreme;
    number.mantissaExt = exponent.ToNumber(ExponentBaseCode(number));
  }
  if (exponent.IsZero()) number.mantissaType = __mantissaNone;
}

// Exponent -= places. A number without exponent starts from 0, never from a
// stale `mantissa` left by an earlier kind.
void AdjustExponent(ExtNumber& number, int32_t places) {
  if (places == 0) return;
  ExponentValue exponent = ExponentValue::ExponentOf(number);
  if (number.mantissaType != __mantissaNormal && number.mantissaType != __mantissaExtreme) {
    number.mantissaType = __mantissaNormal;
  }
  StoreExponent(number, exponent - ExponentValue(places));
}

// Gives `target` the exponent of `from` (kind and value).
void CopyExponent(ExtNumber& target, const ExtNumber& from) {
  target.mantissaType = from.mantissaType;
  if (from.mantissaType == __mantissaNormal) {
    target.mantissa = from.mantissa;
  } else if (from.mantissaType == __mantissaExtreme) {
    target.mantissaExt = ExponentValue::ExponentOf(from).ToNumber(ExponentBaseCode(from));
  } else {
    target.mantissaType = __mantissaNone;
  }
}

// Moves the point left until one integer digit remains, keeping the value.
void KeepOneIntegerDigit(const ExtNumberOperation& ops, ExtNumber& number) {
  if (number.LeftL() <= 1) return;
  if (number.LeftL() - 1 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("extreme number: too many integer digits to move the point");
  }
  ops.MoveMantissa(&number, 1 - static_cast<int32_t>(number.LeftL()), true);
}

// Moves the exponent into the digits: the number is left without exponent.
void FoldExponent(const ExtNumberOperation& ops, ExtNumber& number) {
  if (number.mantissaType == __mantissaNormal) {
    ops.MoveMantissa(&number, number.mantissa, true);
  } else if (number.mantissaType == __mantissaExtreme && number.mantissaExt) {
    ops.MoveMantissaExt(&number, number.mantissaExt.get(), true);
  }
}

// The precision setting to which an operation cuts both operands; 0 none.
int32_t CutForOperation(const OperationContext& context, int32_t operation) {
  switch (operation) {
    case kChangeForSummation:
      return context.SummExact;
    case kChangeForSubtraction:
      return context.SubtractExact;
    case kChangeForMultiplication:
      return context.DelMoreMuch;
    case kChangeForDivision:
      return context.DivExact;
    default:
      return 0;
  }
}

void TraceKinds(const ExtNumber& a, const ExtNumber& b) {
  if (a.mantissaType == b.mantissaType) {
    Trace("ExtNumberOperation: ChangeMantissas: Mantissa : once");
    if (a.mantissaType == __mantissaNormal) {
      Trace("ExtNumberOperation: ChangeMantissas: Mantissa : __mantissaNormal");
    } else if (a.mantissaType == __mantissaExtreme) {
      Trace("ExtNumberOperation: ChangeMantissas: Mantissa : __mantissaExtreme");
    }
  } else if (a.mantissaType == __mantissaNormal && b.mantissaType == __mantissaExtreme) {
    Trace("ExtNumberOperation: ChangeMantissas: Mantissa : not equal 1");
  } else if (a.mantissaType == __mantissaExtreme && b.mantissaType == __mantissaNormal) {
    Trace("ExtNumberOperation: ChangeMantissas: Mantissa : not equal 2");
  }
}

// Sums and differences: both operands end with the same exponent, the smaller
// of the two (a number without exponent counts as exponent 0). The operand
// with the larger exponent has its point moved right, which keeps every digit
// of both. When the smaller operand lies wholly beyond the precision that the
// operation keeps below the larger one's point, it is negligible and becomes
// zero instead of making the other operand arbitrarily long.
void AlignForSum(const ExtNumberOperation& ops, ExtNumber& a, ExtNumber& b, int32_t operation) {
  Trace("ExtNumberOperation: ChangeMantissas: Mantissa : operation summation or substraction");
  TraceKinds(a, b);
  const ExponentValue ea = ExponentValue::ExponentOf(a);
  const ExponentValue eb = ExponentValue::ExponentOf(b);
  const int order = ea.Compare(eb);
  if (order == 0) return;
  ExtNumber& high = order > 0 ? a : b;
  ExtNumber& low = order > 0 ? b : a;
  if (ops.IsZero(&high)) {
    CopyExponent(high, low);
    return;
  }
  if (ops.IsZero(&low)) {
    CopyExponent(low, high);
    return;
  }
  const ExponentValue distance = (order > 0 ? ea - eb : eb - ea);
  const int32_t cut = CutForOperation(OperationScope().context(), operation);
  const int64_t precision = cut > 0 ? cut : kPlausibleLimit;
  const ExponentValue reach = ExponentValue(precision) + ExponentValue(static_cast<int64_t>(
                                  std::min<uint64_t>(low.LeftL(), std::numeric_limits<int32_t>::max())));
  const auto places = distance.ToInt32();
  if (!places || distance.Compare(reach) >= 0) {
    low.MutableLeft().clear();
    low.SetLeftL(0);
    low.right.clear();
    low.rightL = 0;
    low.sign = 0;
    CopyExponent(low, high);
    return;
  }
  ops.MoveMantissa(&high, *places, true);
  CopyExponent(high, low);  // same value; the same kind as well
}

// Products, quotients and logarithms: each operand keeps one integer digit.
void AlignForProduct(const ExtNumberOperation& ops, ExtNumber& a, ExtNumber& b) {
  Trace("ExtNumberOperation: ChangeMantissas: Mantissa : operation multiplication or division or logarifthm");
  TraceKinds(a, b);
  const bool differ = !(ExponentValue::ExponentOf(a) == ExponentValue::ExponentOf(b));
  if (a.mantissaType == b.mantissaType) {
    if (a.mantissaType == __mantissaNormal || (a.mantissaType == __mantissaExtreme && differ)) {
      KeepOneIntegerDigit(ops, a);
      KeepOneIntegerDigit(ops, b);
    }
  } else if (a.mantissaType == __mantissaNormal && b.mantissaType == __mantissaExtreme) {
    if (differ) {
      KeepOneIntegerDigit(ops, a);
      KeepOneIntegerDigit(ops, b);
    }
  } else if (a.mantissaType == __mantissaExtreme && b.mantissaType == __mantissaNormal) {
    if (differ) {
      KeepOneIntegerDigit(ops, b);
      KeepOneIntegerDigit(ops, a);
    }
  }
}

// Powers and roots: the base keeps one integer digit, the exponent operand has
// its own exponent folded into its digits.
void AlignForPower(const ExtNumberOperation& ops, ExtNumber& a, ExtNumber& b) {
  Trace("ExtNumberOperation: ChangeMantissas: Mantissa : operation exponention");
  TraceKinds(a, b);
  const bool differ = !(ExponentValue::ExponentOf(a) == ExponentValue::ExponentOf(b));
  if (a.mantissaType == b.mantissaType) {
    if (a.mantissaType == __mantissaNormal || (a.mantissaType == __mantissaExtreme && differ)) {
      KeepOneIntegerDigit(ops, a);
      FoldExponent(ops, b);
    }
  } else if (a.mantissaType == __mantissaNormal && b.mantissaType == __mantissaExtreme) {
    if (differ && b.LeftL() > 1) FoldExponent(ops, b);
  } else if (a.mantissaType == __mantissaExtreme && b.mantissaType == __mantissaNormal) {
    if (differ) KeepOneIntegerDigit(ops, a);
  }
}

void CutTo(const ExtNumberOperation& ops, ExtNumber& number, int32_t digits) {
  if (digits > 0) ops.TruncateFraction(&number, static_cast<uint64_t>(digits));
}

}  // namespace

void ExtNumberOperation::MoveMantissa(ExtNumber* number, int32_t places, bool adjustExponent) const {
  ExtNumber& x = Require(number);
  Trace("ExtNumberOperation: MoveMantissa(num,i): init");
  if (places == 0) return;
  const auto integer = IntegerDigits(x);
  const auto fractionPart = FractionDigits(x);
  const uint64_t L = integer.size();
  const uint64_t R = fractionPart.size();
  // The new digits are built first and the number changed only when nothing
  // can fail any more.
  DigitArray newLeft;
  DigitArray newRight;
  bool moveDigits = true;
  if (places > 0) {
    const uint64_t k = static_cast<uint64_t>(places);
    if (R == 0) {
      Trace("ExtNumberOperation: MoveMantissa(num,i): right=0");
      moveDigits = L > 0;
      if (moveDigits) {
        Append(newLeft, integer);
        AppendZeroDigits(newLeft, k);
      }
    } else {
      Trace("ExtNumberOperation: MoveMantissa(num,i): right>0");
      if (R >= k) {
        Trace("ExtNumberOperation: MoveMantissa(num,i): Number.right>Mantissa");
        if (L > 0) {
          Append(newLeft, integer);
          Append(newLeft, fractionPart.first(k));
        } else {
          // Leading zeros of a pure fraction are not carried into the integer part.
          const uint64_t first = FirstNonZero(fractionPart);
          if (first < k) Append(newLeft, fractionPart.subspan(first, k - first));
        }
        Append(newRight, fractionPart.subspan(k));
      } else {
        Trace("ExtNumberOperation: MoveMantissa(num,i): Number.right<Mantissa");
        Append(newLeft, integer);
        Append(newLeft, fractionPart);
        AppendZeroDigits(newLeft, k - R);
      }
    }
  } else {
    const uint64_t k = static_cast<uint64_t>(-static_cast<int64_t>(places));
    Trace("ExtNumberOperation: MoveMantissa(num,i): Mant<0");
    if (L == 0) {
      Trace("ExtNumberOperation: MoveMantissa(num,i): Number->leftL==0");
      moveDigits = R > 0;
      if (moveDigits) {
        AppendZeroDigits(newRight, k);
        Append(newRight, fractionPart);
      }
    } else {
      Trace("ExtNumberOperation: MoveMantissa(num,i): Number->leftL!=0");
      if (L >= k) {
        Append(newLeft, integer.first(L - k));
        Append(newRight, integer.subspan(L - k));
      } else {
        AppendZeroDigits(newRight, k - L);
        Append(newRight, integer);
      }
      Append(newRight, fractionPart);
    }
  }
  if (adjustExponent) AdjustExponent(x, places);
  if (moveDigits) {
    SetIntegerDigits(x, std::move(newLeft));
    SetFractionDigits(x, std::move(newRight));
  }
}

void ExtNumberOperation::MoveMantissaExt(ExtNumber* number, const ExtNumber* places,
                                         bool adjustExponent) const {
  Require(number);
  Require(places);
  const auto count = ExponentValue::FromNumber(places).ToInt32();
  if (!count) throw std::overflow_error("extreme number: a move of the point beyond 2^31 places");
  MoveMantissa(number, *count, adjustExponent);
}

void ExtNumberOperation::ChangeMantissas(ExtNumber* a, ExtNumber* b, int32_t operation) const {
  ExtNumber& first = Require(a);
  ExtNumber& second = Require(b);
  switch (operation) {
    case kChangeForSumUncut:
    case kChangeForSummation:
    case kChangeForSubtraction:
      AlignForSum(*this, first, second, operation);
      break;
    case kChangeForMultiplication:
    case kChangeForDivision:
    case kChangeForLogarifm:
      AlignForProduct(*this, first, second);
      break;
    case kChangeForExponent:
    case kChangeForRadical:
      AlignForPower(*this, first, second);
      break;
    default:
      break;
  }
  const OperationScope running;
  const OperationContext& context = running.context();
  Trace("ExtNumberOperation: ChangeMantissas: DelDevided: start");
  if (operation == kChangeForExponent) {
    CutTo(*this, first, context.DelMoreMuch);
    CutTo(*this, second, context.DelMoreStep);
  } else if (operation == kChangeForRadical || operation == kChangeForLogarifm) {
    CutTo(*this, first, context.DelMoreStep);
    CutTo(*this, second, context.DelMoreStep);
  }
  Trace("ExtNumberOperation: ChangeMantissas: DelDevided: process");
  if (operation < kChangeForExponent) {
    const int32_t cut = CutForOperation(context, operation);
    CutTo(*this, first, cut);
    CutTo(*this, second, cut);
  }
  Trace("ExtNumberOperation: ChangeMantissas: finish");
}

void ExtNumberOperation::SetNormalMantissa(ExtNumber* number, int32_t shift, bool /*flag*/) const {
  ExtNumber& x = Require(number);
  if (shift == 0) return;
  // An extreme exponent stays extreme and is adjusted itself; a number without
  // exponent gets the int exponent 0 before the move.
  if (x.mantissaType != __mantissaExtreme && x.mantissaType != __mantissaNormal) {
    x.mantissaType = __mantissaNormal;
    x.mantissa = 0;
  }
  if (x.LeftL() + x.rightL > 0) MoveMantissa(&x, shift, true);
  DelNulls(&x);
}

bool ExtNumberOperation::TruncateFraction(ExtNumber* number, uint64_t n) const {
  ExtNumber& x = Require(number);
  if (n == 0 || n >= x.rightL) return true;
  const auto kept = FractionDigits(x).first(n);
  SetFractionDigits(x, DigitArray(kept.begin(), kept.end()));
  return true;
}

int32_t ExtNumberOperation::LeadingDigitPosition(const ExtNumber* number) const {
  const ExtNumber& x = Require(number);
  if (x.LeftL() > 0) return static_cast<int32_t>(x.LeftL());
  return CountZerosAtPoint(&x);
}

}  // namespace orbenta
