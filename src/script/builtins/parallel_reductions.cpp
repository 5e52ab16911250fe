// Sums and products of number lists and arrays on the calculation workers.
// The caller borrows up to FuncThreads idle workers and works in rounds: each
// borrowed worker adds (multiplies) the pair it is handed, the round's workers
// then combine their partial results two by two until one holds the round
// total, and the caller carries that total into the next round as an operand.
// The result equals the sequential loop's up to the order of the operations.

#include <array>
#include <functional>
#include <memory>
#include <new>

#include "extnum/operation_context.h"
#include "funclib/worker_jobs.h"
#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "script/builtins/aggregates.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

XNumber* Operand(const WorkerRecord& record, int slot) {
  const ReductionPair* pair = PayloadOf<ReductionPair>(record);
  return pair != nullptr ? pair->listOperands[static_cast<size_t>(slot)].get() : nullptr;
}

void ReplaceOperand(WorkerRecord& record, int slot, std::unique_ptr<XNumber> number) {
  ReductionPair* pair = PayloadOf<ReductionPair>(record);
  if (pair == nullptr) throw std::bad_alloc();
  pair->listOperands[static_cast<size_t>(slot)] = std::move(number);
}

// The worker's pair; the record owns the numbers.
void HandOutPair(WorkerRecord& record, std::unique_ptr<XNumber> first, std::unique_ptr<XNumber> second) {
  auto pair = std::make_unique<ReductionPair>();
  pair->listOperands = {std::move(first), std::move(second)};
  record.payload = std::move(pair);
}

std::unique_ptr<XNumber> Combine(XNumber& a, XNumber& b, bool product) {
  auto result = std::make_unique<XNumber>(a);
  ApplyNumberInPlace(product ? kOperatorMultiplyAssign : kOperatorAddAssign, *result, b);
  return result;
}

int32_t PairStep(WorkerJobContext& context, bool product) {
  XNumber* a = Operand(context.record, 0);
  XNumber* b = Operand(context.record, 1);
  if (a == nullptr || b == nullptr) throw std::bad_alloc();
  if (context.StopRequested()) return kJobNone;
  std::unique_ptr<XNumber> partial = Combine(*a, *b, product);
  ReplaceOperand(context.record, 1, nullptr);
  ReplaceOperand(context.record, 0, std::move(partial));
  return product ? kJobCombineProducts : kJobCombineSums;
}

void MergePartner(WorkerJobContext& context, WorkerRecord& partner, bool product) {
  XNumber* mine = Operand(context.record, 0);
  XNumber* theirs = Operand(partner, 0);
  if (mine == nullptr || theirs == nullptr) throw std::bad_alloc();
  std::unique_ptr<XNumber> merged = Combine(*mine, *theirs, product);
  ReplaceOperand(partner, 0, nullptr);
  ReplaceOperand(context.record, 0, std::move(merged));
}

// The last worker of the round keeps the round total.
void KeepRoundTotal(WorkerJobContext& context) {
  XNumber* total = Operand(context.record, 0);
  if (total == nullptr) return;
  PayloadOf<ReductionPair>(context.record)->roundTotal = std::make_unique<XNumber>(*total);
}

const PairMergeRule kSumRounds{
    kJobAddPair, kJobCombineSums,
    [](WorkerJobContext& context, WorkerRecord& partner) { MergePartner(context, partner, false); },
    &KeepRoundTotal};
const PairMergeRule kProductRounds{
    kJobMultiplyPair, kJobCombineProducts,
    [](WorkerJobContext& context, WorkerRecord& partner) { MergePartner(context, partner, true); },
    &KeepRoundTotal};

// Jobs 6 and 8: the pair in the list block's items 0 and 1 added or
// multiplied into item 0.
int32_t ReductionPairJob(WorkerJobContext& context) {
  return PairStep(context, context.record.job.load(std::memory_order_acquire) == kJobMultiplyPair);
}

// Jobs 7 and 9: the round's partial results combined two by two; the last one
// left is the round total.
int32_t ReductionCombineJob(WorkerJobContext& context) {
  const bool product = context.record.job.load(std::memory_order_acquire) == kJobCombineProducts;
  return context.threads.PairMergeStep(context, product ? kProductRounds : kSumRounds);
}

void RegisterReductionJobs() {
  static const bool registered = [] {
    RegisterJobBody(kJobAddPair, &ReductionPairJob);
    RegisterJobBody(kJobMultiplyPair, &ReductionPairJob);
    RegisterJobBody(kJobCombineSums, &ReductionCombineJob);
    RegisterJobBody(kJobCombineProducts, &ReductionCombineJob);
    return true;
  }();
  (void)registered;
}

// The operands of one reduction, handed out one by one: a copy of the next
// number, or null when none is left.
using NextOperand = std::function<std::unique_ptr<XNumber>()>;

// The reduction on the borrowed workers; null when no worker could be
// borrowed (the caller then computes on its own thread).
std::unique_ptr<XNumber> ReduceOnWorkers(XFuncLib& library, const NextOperand& next, int32_t neutral,
                                         bool product) {
  RegisterReductionJobs();
  // Fewer idle workers than wanted: the rounds use those there are. A worker
  // that reduces (a formula value that sums a list) computes on its own thread.
  WorkerBatch batch(library.threads.Workers(), OperationScope(library)->FuncThreads, 1);
  if (batch.empty()) return nullptr;
  const int32_t pairJob = product ? kJobMultiplyPair : kJobAddPair;
  const auto filler = [neutral] {
    auto number = std::make_unique<XNumber>();
    *number = neutral;
    return number;
  };

  std::unique_ptr<XNumber> running;
  std::unique_ptr<XNumber> item = next();
  if (!item) return filler();
  while (item) {
    int served = 0;
    if (running) {
      std::unique_ptr<XNumber> first = std::move(running);
      HandOutPair(batch.Worker(0), std::move(first), std::move(item));
      batch.Prepare(served++, pairJob);
      item = next();
    }
    while (served < batch.size() && item) {
      std::unique_ptr<XNumber> second = next();
      HandOutPair(batch.Worker(served), std::move(item), second ? std::move(second) : filler());
      batch.Prepare(served++, pairJob);
      item = next();
    }
    batch.Start();
    const bool complete = batch.Wait() && !batch.Failed();
    // The round total: the first served worker, in borrowing order, that holds one.
    for (int i = 0; i < served && complete && !running; ++i) {
      const ReductionPair* pair = PayloadOf<ReductionPair>(batch.Worker(i));
      if (pair != nullptr && pair->roundTotal) running = std::make_unique<XNumber>(*pair->roundTotal);
    }
    for (int i = 0; i < served && complete; ++i) batch.Worker(i).ReleaseJobData();
    // A stopped run or a failed worker leaves no total: the run is ending.
    if (!running) return filler();
    if (item) batch.NextRound();
  }
  return running;
}

NextOperand ListOperands(const NumberList& list) {
  return [&list, i = size_t{0}]() mutable -> std::unique_ptr<XNumber> {
    if (i >= list.size()) return nullptr;
    const XNumber* item = list[i++].get();
    if (item == nullptr) throw std::bad_alloc();
    return std::make_unique<XNumber>(*item);
  };
}

// The numbers of the array's elements in row-major order; elements without a
// number are passed over, as on the calling thread.
NextOperand ArrayOperands(const VariableArray& array) {
  return [&array, i = int64_t{0}, unboxed = std::make_shared<XVariable>()]() mutable -> std::unique_ptr<XNumber> {
    for (; i < array.Count(); ++i) {
      int32_t kind = kItemValue;
      const XVariable* value = array.ValueAt(i, *unboxed, &kind);
      if (value == nullptr || kind != kItemValue) continue;
      if (value->kind != kValueNumber || !value->number || value->noNumber != 0) continue;
      ++i;
      return std::make_unique<XNumber>(*value->number);
    }
    return nullptr;
  };
}

}  // namespace

bool ReductionsOnWorkers(const XFuncLib& library) {
  const OperationScope operation(library);
  return operation->UsingThreads && operation->IsFuncThreads != 0;
}

std::unique_ptr<XNumber> SumAllOnWorkers(XFuncLib& library, const NumberList& list) {
  return ReduceOnWorkers(library, ListOperands(list), 0, false);
}

std::unique_ptr<XNumber> MultiplyAllOnWorkers(XFuncLib& library, const NumberList& list) {
  return ReduceOnWorkers(library, ListOperands(list), 1, true);
}

std::unique_ptr<XNumber> SumArrayOnWorkers(XFuncLib& library, const VariableArray& array) {
  return ReduceOnWorkers(library, ArrayOperands(array), 0, false);
}

std::unique_ptr<XNumber> MultiplyArrayOnWorkers(XFuncLib& library, const VariableArray& array) {
  return ReduceOnWorkers(library, ArrayOperands(array), 1, true);
}

}  // namespace orbenta
