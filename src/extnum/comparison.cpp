// Comparison of two extreme numbers by value.
//
// Both numbers are read in place, never copied or changed. Leading integer
// zeros, leading zeros of a pure fraction and trailing fraction zeros do not
// count: each number is reduced to its significant digits and the order of
// magnitude of the first of them before anything is ranked, so 09 < 10,
// 0.05e3 = 50e1 and 0.001e3 < 2.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "extnum/exponent_value.h"
#include "extnum/ext_internal.h"
#include "extnum/ext_number_operation.h"
#include "extnum/kernel_form.h"

namespace orbenta {

using namespace extnum_detail;

namespace {

// The significant digits of a non-zero number: the integer digits from the
// first non-zero one, then the fraction digits (or, without a non-zero integer
// digit, the fraction digits from the first non-zero one). `places` counts the
// digit places before the point: the value lies in [base^(places-1), base^places)
// times base^exponent.
struct Significand {
  std::span<const ExtDigit> head;  // integer digits from the first non-zero one
  std::span<const ExtDigit> tail;  // the fraction digits that follow
  int64_t places = 0;

  uint64_t size() const { return head.size() + tail.size(); }
  int32_t at(uint64_t i) const {
    return DigitValue(i < head.size() ? head[i] : tail[i - head.size()]);
  }
};

Significand SignificandOf(const ExtNumber& number) {
  const auto integer = IntegerDigits(number);
  const auto fractionPart = FractionDigits(number);
  Significand s;
  const uint64_t first = FirstNonZero(integer);
  if (first < integer.size()) {
    s.head = integer.subspan(first);
    s.tail = fractionPart;
    s.places = static_cast<int64_t>(s.head.size());
  } else {
    const uint64_t zeros = FirstNonZero(fractionPart);
    s.tail = fractionPart.subspan(zeros);
    s.places = -static_cast<int64_t>(zeros);
  }
  return s;
}

// -1, 0 or 1 for the sign that takes part in the comparison: an invalid
// reference, sign 0 and
// numbers whose digits are all zero count as zero.
int EffectiveSign(const ExtNumber* number) {
  if (!IsValidPointer(number) || number->sign == 0) return 0;
  // A pending number's integer digits are never all zero.
  if (number->CellsPending()) return number->sign < 0 ? -1 : 1;
  if (AllZero(IntegerDigits(*number)) && AllZero(FractionDigits(*number))) return 0;
  return number->sign < 0 ? -1 : 1;
}

// Orders of magnitude: places + exponent, exact whatever the exponents' size.
int CompareOrders(const ExtNumber& a, const Significand& sa, const ExtNumber& b,
                  const Significand& sb) {
  if (a.mantissaType != __mantissaExtreme && b.mantissaType != __mantissaExtreme) {
    const int64_t ea = a.mantissaType == __mantissaNormal ? a.mantissa : 0;
    const int64_t eb = b.mantissaType == __mantissaNormal ? b.mantissa : 0;
    const int64_t oa = sa.places + ea;  // places < 2^63 - 2^31: no overflow
    const int64_t ob = sb.places + eb;
    return oa < ob ? -1 : (oa > ob ? 1 : 0);
  }
  const ExponentValue oa = ExponentValue(sa.places) + ExponentValue::ExponentOf(a);
  const ExponentValue ob = ExponentValue(sb.places) + ExponentValue::ExponentOf(b);
  return oa.Compare(ob);
}

// The places of a pending number without an exponent lie within
// [low, high], known from its form's bits without writing its cells.
struct PlaceBounds {
  int64_t low = 0;
  int64_t high = 0;
};
std::optional<PlaceBounds> PendingPlaces(const ExtNumber& number) {
  if (!number.CellsPending() || number.mantissaType != __mantissaNone) return std::nullopt;
  const std::shared_ptr<const KernelForm> form = number.KeptForm();
  if (!form) return std::nullopt;
  // The value lies in [2^(bits-1), 2^bits); a place either side covers the
  // rounding of the logarithm.
  const double perBit = std::log(2.0) / std::log(static_cast<double>(DigitBase(form->baseCode)));
  const double bits = static_cast<double>(form->value.BitLength());
  return PlaceBounds{static_cast<int64_t>((bits - 1) * perBit), static_cast<int64_t>(bits * perBit) + 2};
}

// A comparison of magnitudes decided without writing pending cells: two
// pending numbers of one base by their values, a pending number and another
// by their orders of magnitude when these differ for sure.
std::optional<ExtNumberCompare> ComparePending(const ExtNumber& a, const ExtNumber& b) {
  const std::optional<PlaceBounds> pa = PendingPlaces(a);
  const std::optional<PlaceBounds> pb = PendingPlaces(b);
  if (!pa && !pb) return std::nullopt;
  const auto ranked = [](int order) { return order < 0 ? kExtLess : (order > 0 ? kExtGreater : kExtEqual); };
  if (pa && pb) {
    const auto fa = a.KeptForm();
    const auto fb = b.KeptForm();
    if (fa->baseCode != fb->baseCode || a.rightL != 0 || b.rightL != 0) return std::nullopt;
    return ranked(kernel::Compare(fa->value, fb->value));
  }
  const ExtNumber& other = pa ? b : a;
  if (other.CellsPending() || other.mantissaType == __mantissaExtreme) return std::nullopt;
  const PlaceBounds bounds = pa ? *pa : *pb;
  const int64_t places =
      SignificandOf(other).places + (other.mantissaType == __mantissaNormal ? other.mantissa : 0);
  int order = 0;  // the pending number against the other
  if (places < bounds.low) order = 1;
  if (places > bounds.high) order = -1;
  if (order == 0) return std::nullopt;
  return ranked(pa ? order : -order);
}

// Magnitudes of two non-zero numbers.
ExtNumberCompare CompareMagnitudes(const ExtNumber& a, const ExtNumber& b) {
  if (const std::optional<ExtNumberCompare> pending = ComparePending(a, b)) return *pending;
  const Significand sa = SignificandOf(a);
  const Significand sb = SignificandOf(b);
  const int order = CompareOrders(a, sa, b, sb);
  if (order != 0) return order < 0 ? kExtLess : kExtGreater;
  const uint64_t common = std::min(sa.size(), sb.size());
  for (uint64_t i = 0; i < common; ++i) {
    const int32_t da = sa.at(i);
    const int32_t db = sb.at(i);
    if (da != db) return da < db ? kExtLess : kExtGreater;
  }
  // The longer one is greater only when a non-zero digit follows.
  for (uint64_t i = common; i < sa.size(); ++i) {
    if (sa.at(i) != 0) return kExtGreater;
  }
  for (uint64_t i = common; i < sb.size(); ++i) {
    if (sb.at(i) != 0) return kExtLess;
  }
  return kExtEqual;
}

}  // namespace

ExtNumberCompare ExtNumberOperation::Compare(const ExtNumber* first, const ExtNumber* second) const {
  const int sa = EffectiveSign(first);
  const int sb = EffectiveSign(second);
  if (sa != sb) return sa < sb ? kExtLess : kExtGreater;
  if (sa == 0) return kExtEqual;
  // Two negatives: the one with the smaller magnitude is the greater.
  return sa > 0 ? CompareMagnitudes(*first, *second) : CompareMagnitudes(*second, *first);
}

}  // namespace orbenta
