#pragma once

// Numbers of a graph window as people read them: the labels of the grid and
// the position under the mouse show as many fraction digits as the view can
// tell apart, not a double's forty significant digits.

#include <cstdint>
#include <string>

namespace orbenta::graph {

// Beyond this many fraction digits (or this magnitude) a number is written
// with an exponent.
inline constexpr int32_t kMaxFixedDecimals = 15;
inline constexpr double kMaxFixedMagnitude = 1e15;

// The fraction digits that show a grid step: those of the step rounded to
// three significant digits (8 gives 0, 2.5 gives 1, 0.0625 gives 4, 8/3
// gives 2, 1234 gives -1: the tens), so the labels of neighbouring grid
// lines always differ.
int32_t StepDecimals(double step);

// The fraction digits of the labels of the grid lines n x step, n from `first` to `last`: those of
// the step, one more (at most three more) where two neighbours would still read alike.
int32_t GridDecimals(double step, int64_t first, int64_t last);

// The fewest fraction digits whose last digit is worth at most `unit` (one
// pixel's world width gives the digits a view can resolve): 0.1 gives 1,
// 0.08 gives 2, 3 gives 0, 30 gives -1.
int32_t ResolutionDecimals(double unit);

// `value` rounded to `decimals` fraction digits (none for 0 or less: the
// digits before the point all stay), trailing zeros and a point left without
// digits dropped, and never "-0". Values beyond kMaxFixedMagnitude, or with
// more than kMaxFixedDecimals digits, are written as d.ddde+NN with the
// digits down to the same place (which may lie left of the point). Infinities and NaN as
// DoubleToText writes them.
std::u16string DecimalText(double value, int32_t decimals);

}  // namespace orbenta::graph
