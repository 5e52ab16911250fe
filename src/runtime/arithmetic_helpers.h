#pragma once

#include <cstdint>

namespace orbenta {

// The text of the overflow raised by the checked integer helpers.
inline constexpr const char* kIntegerOverflowText = "Ошибка переполнения";

// Steps a row-major index tuple by one (last index fastest, with carry).
// True while the new tuple lies inside the extents; false when it has run past
// the last element, when extents is null, or when an extent is not positive.
bool AdvanceIndexTuple(int32_t* indexes, const int32_t* extents, int32_t count);

// Steps the tuple back by one with borrow; false when extents is null or the
// tuple runs below the first element.
bool RetreatIndexTuple(int32_t* indexes, const int32_t* extents, int32_t count);

// Row-major position of the tuple; positions whose index is not inside its
// extent add nothing. 0 when extents is null.
int64_t IndexTupleToLinear(const int32_t* indexes, const int32_t* extents, int32_t count);

// base^exponent (1 for an exponent of 0 or less), by squaring. Raises
// orbcoverflow_error (multiplication; operands the base and the largest power
// of the base that fits, both cut to 32 bits) when the result leaves the
// 64-bit unsigned range.
uint64_t IntPowerChecked(uint64_t base, int64_t exponent);

// m x (m - 1) x ... x (m - n), at most m + 1 factors (so 0 once n >= m),
// times IntPowerChecked(a, m - n when n < m, else 0). Raises
// orbcoverflow_error when the result leaves the 64-bit signed range.
int64_t FallingPowerTerm(uint64_t a, int64_t m, int64_t n);

// The Newton root's start length for the b-th root of a: the number of
// falling-power terms that fit into a. An overflow of the terms ends the count.
int32_t CountFittingTerms(int32_t a, int32_t b);

// |a| reduced by |b| while it is greater than |b|: the result lies in
// (0, |b|] for |a| > 0, so an exact multiple gives |b|, not 0. NaN for b = 0.
float FloatModulo(float a, float b);

int32_t IntSign(int32_t a);

}  // namespace orbenta
