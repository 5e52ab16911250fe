#pragma once

// The trigonometric functions of the built-ins, angles in radians; `unit` is
// always 1. With the setting ExtremeTrigonometric off they compute in doubles;
// on, an extreme argument computes on the kernels, and otherwise sine, cosine,
// arcsine and arctangent are summed as series of TrigonometricExact terms in
// the number model's arithmetic. Arcsecant and arccosecant always compute in
// doubles.

#include <cstdint>
#include <memory>
#include <string_view>

namespace orbenta {

class XFuncLib;
class XNumber;

namespace routines {

// Each answers a new number that the caller owns and leaves its argument as
// it is. A null argument raises std::bad_alloc.

std::unique_ptr<XNumber> Sine(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> Cosine(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> Tangent(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> Cotangent(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> Secant(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> Cosecant(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcSinus(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcCosinus(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcTangent(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcCotangent(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcSecant(XFuncLib& library, const XNumber* x, int32_t unit);
std::unique_ptr<XNumber> ArcCosecant(XFuncLib& library, const XNumber* x, int32_t unit);
// The routine of a built-in's name, sin .. arccosec; null for any other name.
using TrigonometricRoutine = std::unique_ptr<XNumber> (*)(XFuncLib& library, const XNumber* x, int32_t unit);
TrigonometricRoutine TrigonometricRoutineOf(std::string_view name);
// Whether Sine, Cosine and the arc functions compute in doubles (ExtremeTrigonometric
// off): the sine of a number is then the double std::sin gives for its double.
bool SineCosineInDoubles();
// -1, 0 or 1 by the sign of the value; -2 for a NaN.
int32_t Sign(double value);
// -1, 0 or 1 by the number model's comparisons with 0; 0 when none holds.
int32_t NumberSign(const XNumber* x);
double DoubleArcSinus(double value);
double DoubleArcCosinus(double value);

}  // namespace routines
}  // namespace orbenta
