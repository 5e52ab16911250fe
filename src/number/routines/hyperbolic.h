#pragma once

// The hyperbolic functions of the built-ins and their inverses: an extreme
// argument on the kernels, else built from E^x and from the logarithm to the
// base E, E being the library's e as a double.

#include <cstdint>
#include <memory>
#include <string_view>

namespace orbenta {

class XFuncLib;
class XNumber;

namespace routines {

// Each answers a new number that the caller owns and leaves its argument as
// it is. A null argument raises std::bad_alloc.

std::unique_ptr<XNumber> HyperbolicSine(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> HyperbolicCosine(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> HyperbolicTangent(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> HyperbolicCotangent(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> HyperbolicSecant(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> HyperbolicCosecant(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicSine(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicCosine(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicTangent(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicCotangent(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicSecant(XFuncLib& library, const XNumber* x);
std::unique_ptr<XNumber> ArcHyperbolicCosecant(XFuncLib& library, const XNumber* x);
// The routine of a built-in's name, sinh .. arccosech; null for any other name.
using HyperbolicRoutine = std::unique_ptr<XNumber> (*)(XFuncLib& library, const XNumber* x);
HyperbolicRoutine HyperbolicRoutineOf(std::string_view name);

}  // namespace routines
}  // namespace orbenta
