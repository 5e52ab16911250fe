// The overflow pre-check: before an operation is done in machine arithmetic,
// whether it would leave the range of its operands' types. Two integers that
// do not fit 32 bits are widened to 64 bits in place and tested again.

#include <new>
#include <utility>

#include "extnum/ext_number.h"
#include "number/integer_values.h"
#include "number/number_internal.h"
#include "number/number_record.h"
#include "number/overflow_predicates.h"
#include "runtime/memory_pointer.h"
#include "settings/app_context.h"

namespace orbenta {

using namespace number_detail;

namespace {

TypedInt TypedValue(const XNumber& number) {
  return TypedInt{static_cast<XNumberIntType>(number.intType), number.IntegerValue()};
}

const ExtNumber& PrecheckExtremeOf(const XNumber& number) {
  if (!IsValidPointer(number.xtNumber.get())) throw std::bad_alloc();
  return *number.xtNumber;
}

// An extreme operand whose value lies outside the doubles: above 1.7e308, or
// non-zero and nearer to zero than 1.7e-308. A value below -1.7e308 is left
// to the double test that follows.
bool ExtremeOutsideDoubles(const XNumber& e) {
  if (e > kDoubleOverflowLimit) return true;
  if (e > 0 && e < kDoubleUnderflowLimit) return true;
  return e < 0 && e > -kDoubleUnderflowLimit;
}

double ExtremeAsDouble(const XNumber& e) { return Ops().ToDouble(&PrecheckExtremeOf(e)); }

// The widths two integers get when their operation does not fit 32 bits:
// a signed 32-bit value becomes signed 64-bit, an unsigned one unsigned
// 64-bit, except that an unsigned left operand becomes signed 64-bit beside a
// signed long or signed 64-bit right operand. A 64-bit operand keeps its width.
std::pair<int32_t, int32_t> WidenedTypes(int32_t a, int32_t b) {
  int32_t widenedA = a;
  if (!Is64BitIntType(a)) {
    if (IsSignedIntType(a) || b == kIntTypeLong || b == kIntTypeInt64) {
      widenedA = kIntTypeInt64;
    } else {
      widenedA = kIntTypeUInt64;
    }
  }
  int32_t widenedB = b;
  if (!Is64BitIntType(b)) widenedB = IsSignedIntType(b) ? kIntTypeInt64 : kIntTypeUInt64;
  return {widenedA, widenedB};
}

void Widen(XNumber& number, int32_t type) {
  if (type == number.intType) return;
  StoreIntegerValue(number, type, number.IntegerValue());
}

// The two-stage integer test.
bool IntegersOverflow(XNumber& a, XNumber& b, int32_t operation) {
  if (!CheckOverflow(TypedValue(a), TypedValue(b), operation)) return false;
  if (Is64BitIntType(a.intType) && Is64BitIntType(b.intType)) return true;
  const auto [typeA, typeB] = WidenedTypes(a.intType, b.intType);
  Widen(a, typeA);
  Widen(b, typeB);
  return CheckOverflow(TypedValue(a), TypedValue(b), operation);
}

}  // namespace

XNumberMathError XNumber::check_overflow(XNumber* a, XNumber* b, int32_t operation) {
  Trace("XNumber: check_overflow...: init");
  if (!IsValidPointer(a) || !IsValidPointer(b)) throw std::bad_alloc();
  const bool extremeEnabled = App().options.EnableExtNumber;
  switch (a->kind) {
    case __xnIntNumber:
      Trace("XNumber: check_overflow...: get 1:1");
      switch (b->kind) {
        case __xnIntNumber:
          Trace("XNumber: check_overflow...: get 1:2");
          if (IntegersOverflow(*a, *b, operation)) return kMathErrorInteger;
          break;
        case __xnDoubleNumber:
          Trace("XNumber: check_overflow...: get 1:3");
          if (CheckOverflow(TypedValue(*a), b->fNumber, operation)) return kMathErrorDouble;
          break;
        case __xnExtNumber:
          Trace("XNumber: check_overflow...: get 1:4");
          if (!extremeEnabled) return kMathErrorNone;
          if (ExtremeOutsideDoubles(*b)) return kMathErrorDouble;
          if (CheckOverflow(TypedValue(*a), ExtremeAsDouble(*b), operation)) return kMathErrorDouble;
          break;
        default:
          break;
      }
      break;
    case __xnDoubleNumber:
      Trace("XNumber: check_overflow...: get 2:1");
      switch (b->kind) {
        case __xnIntNumber:
          Trace("XNumber: check_overflow...: get 2:2");
          if (CheckOverflow(a->fNumber, TypedValue(*b), operation)) return kMathErrorDouble;
          break;
        case __xnDoubleNumber:
          Trace("XNumber: check_overflow...: get 2:4");
          if (CheckOverflow(a->fNumber, b->fNumber, operation)) return kMathErrorDouble;
          break;
        case __xnExtNumber:
          Trace("XNumber: check_overflow...: get 2:6");
          if (CheckOverflow(a->fNumber, PrecheckExtremeOf(*b), operation)) return kMathErrorDouble;
          break;
        default:
          break;
      }
      break;
    case __xnExtNumber:
      Trace("XNumber: check_overflow...: get 3:1");
      if (!extremeEnabled) return kMathErrorNone;
      switch (b->kind) {
        case __xnIntNumber:
          Trace("XNumber: check_overflow...: get 3:2");
          if (ExtremeOutsideDoubles(*a)) return kMathErrorDouble;
          if (CheckOverflow(ExtremeAsDouble(*a), TypedValue(*b), operation)) return kMathErrorDouble;
          break;
        case __xnDoubleNumber:
          Trace("XNumber: check_overflow...: get 3:4");
          if (CheckOverflow(PrecheckExtremeOf(*a), b->fNumber, operation)) return kMathErrorDouble;
          break;
        default:
          break;
      }
      if (b->kind == __xnExtNumber) return kMathErrorDouble;
      break;
    default:
      break;  // a fraction is never tested
  }
  Trace("XNumber: check_overflow...: f");
  return kMathErrorNone;
}

}  // namespace orbenta
