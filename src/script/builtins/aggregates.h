#pragma once

// Sums and products of number lists and of arrays (summall, multiall,
// summation, multiplying), the median of a triangle, and the factorial ratio of
// a list. Each answers a new number that the caller owns and leaves its
// arguments as they are; a null item raises std::bad_alloc. While the
// settings UsingThreads and IsFuncThreads are on, sums and products run in
// rounds on up to FuncThreads borrowed calculation workers
// (parallel_reductions.cpp), on the calling thread otherwise or when no
// worker could be borrowed.

#include <array>
#include <memory>
#include <span>

#include "funclib/worker_pool.h"
#include "number/library_numbers.h"
#include "number/number_record.h"

namespace orbenta {

class XFuncLib;

// The job data of a list reduction on the workers (parallel_reductions.cpp):
// the pair a worker adds or multiplies (jobs 6 and 8), and its partial
// result in item 0 while the round's workers combine (jobs 7 and 9); the last
// worker of a round keeps the round total.
class ReductionPair : public WorkerJobPayload {
 public:
  std::array<std::unique_ptr<XNumber>, 2> listOperands;
  std::unique_ptr<XNumber> roundTotal;
};

class VariableArray;

// An empty list gives 0 for both. The array forms take every element that
// holds a number, in row-major order, and pass the others over.
std::unique_ptr<XNumber> SumAll(XFuncLib& library, const NumberList& list);
std::unique_ptr<XNumber> MultiplyAll(XFuncLib& library, const NumberList& list);
std::unique_ptr<XNumber> SumArray(XFuncLib& library, const VariableArray* array);
std::unique_ptr<XNumber> MultiplyArray(XFuncLib& library, const VariableArray* array);
// The sum of the list divided by its count; 0 for an empty list.
std::unique_ptr<XNumber> Mean(XFuncLib& library, const NumberList& list);
// The median to side c of a triangle with sides a, b, c (the first three
// items): sqrt(2a^2 + 2b^2 - c^2) / 2. Fewer items raise std::invalid_argument.
std::unique_ptr<XNumber> TriangleMedian(XFuncLib& library, const NumberList& list);
// In doubles: FactorialDouble of the sum of the items divided by their
// product; 0 for an empty list.
double SumFactorialRatio(const XFuncLib& library, std::span<const ExtNumber* const> items);

// The same four reductions on the borrowed workers, in rounds of pairs; the
// lists must not be empty. Null when no worker could be borrowed: the caller
// computes on its own thread then.
bool ReductionsOnWorkers(const XFuncLib& library);
std::unique_ptr<XNumber> SumAllOnWorkers(XFuncLib& library, const NumberList& list);
std::unique_ptr<XNumber> MultiplyAllOnWorkers(XFuncLib& library, const NumberList& list);
std::unique_ptr<XNumber> SumArrayOnWorkers(XFuncLib& library, const VariableArray& array);
std::unique_ptr<XNumber> MultiplyArrayOnWorkers(XFuncLib& library, const VariableArray& array);

}  // namespace orbenta
