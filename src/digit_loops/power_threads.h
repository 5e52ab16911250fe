#pragma once

// An integer power spread over the calculation workers (jobs 1 and 2).

#include <cstdint>
#include <memory>

#include "extnum/ext_number.h"

namespace orbenta {
class XFuncLib;
}  // namespace orbenta

namespace orbenta::digit_loops {

// base^n on the calculation workers for an integer exponent n >= 1 (base and
// exponent without exponent parts). Sets `posted` to false, and answers null,
// when the workers cannot take it (too few idle, the caller is a worker itself,
// a method without workers): the caller then computes the power itself.
// Otherwise null only when the run was stopped or a worker failed.
std::unique_ptr<ExtNumber> PowerOnWorkers(XFuncLib& library, const ExtNumber& base, const ExtNumber& exponent,
                                          int32_t n, bool& posted);

// Registers jobs 1 and 2: a part of the power by tickets or by shares
// (WorkerBatchShared::method), and the parts multiplied in pairs.
void RegisterPowerJobs();

}  // namespace orbenta::digit_loops
