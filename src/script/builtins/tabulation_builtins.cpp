// calcfunc, calcvalues and the tabulation behind calcvalues.

#include "script/builtins/tabulation_builtins.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "extnum/operation_context.h"
#include "funclib/result_size.h"
#include "funclib/worker_jobs.h"
#include "funclib/xfunclib.h"
#include "number/library_numbers.h"
#include "number/number_record.h"
#include "runtime/memory_manager.h"
#include "runtime/run_control.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/formula_builtins.h"
#include "script/expr/algebra/formula_operations.h"
#include "script/expr/syntax/equation_element.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/syntax/script_names.h"
#include "script/values/frame_owner.h"
#include "script/values/graph_point.h"
#include "script/values/operator_codes.h"
#include "script/values/operator_table.h"
#include "script/values/script_error_reporter.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

namespace {

// calcvalues tabulates this variable when no name is given.
constexpr const char* kDefaultVariable = "x";
// The error type of calcfunc's list form without a list of names.
constexpr int32_t kMissingNameList = 9;
constexpr int32_t kCalcvaluesArguments = 6;

// What one row of a table holds: its element's place, its item, value and
// point (with the shared pointer's counts), the point's two numbers, and the
// header of each of those blocks of the heap.
constexpr uint64_t kHeapBlockHeader = 16;
constexpr uint64_t kTableRowBytes = sizeof(std::unique_ptr<VariableItem>) + sizeof(VariableItem) +
                                    sizeof(XVariable) + sizeof(GraphPoint) + 2 * sizeof(void*) +
                                    2 * sizeof(XNumber) + 5 * kHeapBlockHeader;

// A number as scripts print it.
std::string TextOf(const XNumber& number) {
  std::string text;
  return number.GetValue(text) ? text : std::string("?");
}

// The formula an item holds: a formula item's own or a formula value's.
EquationItem* FormulaOf(const VariableItem* item) {
  if (item == nullptr) return nullptr;
  if (item->kind == kItemFormula) return item->formula.get();
  if (item->kind == kItemValue && item->value) return item->value->Formula();
  return nullptr;
}

std::optional<std::string> LiteralTextOf(const VariableItem* item) {
  if (item == nullptr || item->kind != kItemValue || !item->value || item->value->kind != kValueText) {
    return std::nullopt;
  }
  return item->value->text.Copied();
}

// The items of a braced list given as an argument ({1, 2}); null for any
// other argument.
const EquationElementList* ListArgument(const EquationElement* argument) {
  if (argument == nullptr || argument->kind != kElementBlock || !argument->items) return nullptr;
  if (argument->items->GetFirstSubListSize() <= 1) return nullptr;
  return argument->items->GetFirstSubList();
}

// Element `position` of the table: a point of a copy of x and the number of
// the formula's value there (none when the value is no number). The table
// grows to hold it: its room was kept, so its memory is touched row by row.
void StorePoint(VariableArray& table, int64_t position, const XNumber& x, const VariableItem* y) {
  if (position >= table.Count()) {
    const std::array<int32_t, 1> size{static_cast<int32_t>(position + 1)};
    table.ChangeSize(size, true);
  }
  auto point = std::make_shared<GraphPoint>();
  point->x = std::make_unique<XNumber>(x);
  if (const XNumber* number = NumberOfItem(y)) point->y = std::make_unique<XNumber>(*number);
  VariableItem element;
  element.value = std::make_unique<XVariable>();
  element.value->SetReference(kRefTabulationEntry, std::move(point));
  table.SetElementAt(element, position);
}

// What a tabulation gives a worker (job 5): its own copy of the formula,
// evaluated in the formula's names, the variable name, the x of the round,
// and the value computed there.
class FormulaValueJob : public WorkerJobPayload {
 public:
  explicit FormulaValueJob(const EquationItem& source) : formula(source) {
    formula.scope = source.scope;
    formula.line = source.line;
    // A function whose locals the formula sees stays alive while the worker evaluates.
    if (source.scope != nullptr) scopeHolder = source.scope->weak_from_this().lock();
  }

  EquationItem formula;
  std::shared_ptr<FunctionScope> scopeHolder;
  std::string variableName;
  std::unique_ptr<XNumber> x;
  std::unique_ptr<VariableItem> formulaValue;
};

// Whether the elements call a function that is no built-in: a user
// function runs its statements on the calling thread only.
bool CallsUserFunctions(const EquationElementList& list) {
  for (size_t i = 0; i < list.Size(); ++i) {
    const EquationElement* element = list.At(i);
    if (element == nullptr) continue;
    if (element->kind == kElementCall) {
      const std::string& name = element->items ? element->items->name : element->name;
      if (!IsBuiltinName(name)) return true;
    }
    if (element->items && CallsUserFunctions(*element->items)) return true;
    if (element->indexes) {
      for (const std::unique_ptr<EquationElement>& index : *element->indexes) {
        if (index && index->items && CallsUserFunctions(*index->items)) return true;
      }
    }
  }
  return false;
}

// Job 5: one value of a tabulation: the formula evaluated with its variable
// name set to x; the value goes to formulaValue.
int32_t FormulaValueBody(WorkerJobContext& context) {
  FormulaValueJob* job = PayloadOf<FormulaValueJob>(context.record);
  if (job == nullptr || !job->x) throw std::bad_alloc();
  if (context.StopRequested()) return kJobNone;
  // One look at the script's variables for the whole value.
  const FrameLook look;
  job->formulaValue = CalcValue(job->formula, job->variableName, *job->x);
  return kJobNone;
}

void RegisterTabulationJob() {
  static const bool registered = (RegisterJobBody(kJobFormulaValue, &FormulaValueBody), true);
  (void)registered;
}

// The tabulation on up to FuncThreads borrowed workers, in batches of one
// value per worker; false when no worker could be borrowed.
bool TabulateOnWorkers(XFuncLib& library, const EquationItem& formula, XNumber& x, XNumber& step,
                       std::string_view name, int32_t count, VariableArray& table) {
  // Fewer idle workers than wanted: the batches use those there are. A
  // worker that tabulates computes on its own thread.
  RegisterTabulationJob();
  WorkerBatch batch(library.threads.Workers(), OperationScope(library)->FuncThreads, 1);
  if (batch.empty()) return false;
  const int workers = batch.size();
  std::vector<FormulaValueJob*> jobs;
  for (int i = 0; i < workers; ++i) {
    auto job = std::make_unique<FormulaValueJob>(formula);
    job->variableName.assign(name);
    jobs.push_back(job.get());
    batch.Worker(i).payload = std::move(job);
  }

  int64_t position = 0;
  int32_t remaining = count;
  std::vector<std::unique_ptr<XNumber>> xs;
  while (remaining > 0) {
    const int size = std::min(workers, remaining);
    remaining -= size;
    xs.clear();
    for (int i = 0; i < size; ++i) {
      jobs[i]->x = std::make_unique<XNumber>(x);
      jobs[i]->formulaValue.reset();
      batch.Prepare(i, kJobFormulaValue);
      xs.push_back(std::make_unique<XNumber>(x));
      ApplyNumberInPlace(kOperatorAddAssign, x, step);
    }
    batch.Start();
    if (!batch.Wait() || batch.Failed() || RunStopRequested()) break;
    for (int i = 0; i < size; ++i) StorePoint(table, position++, *xs[i], jobs[i]->formulaValue.get());
    if (remaining > 0) batch.NextRound();
  }
  return true;
}

}  // namespace

std::optional<int32_t> TabulationRows(const XNumber& from, const XNumber& to, const XNumber& step) {
  // The end value itself is not tabulated when the range is a whole number
  // of steps: the count is truncated toward zero.
  XNumber span(to);
  XNumber start(from);
  XNumber stride(step);
  span -= start;
  span /= stride;
  const std::optional<int32_t> count = span.ToFittingInt();
  if (!count || *count < 0) return std::nullopt;
  return count;
}

uint64_t TabulationBytes(int32_t rows) { return static_cast<uint64_t>(std::max(rows, 0)) * kTableRowBytes; }

std::unique_ptr<VariableArray> Tabulate(XFuncLib& library, const EquationItem& formula, const XNumber& from,
                                        const XNumber& to, const XNumber& step, std::string_view name) {
  const std::optional<int32_t> rows = TabulationRows(from, to, step);
  // A count beyond the int range makes no table, as a negative one; nor one the memory cannot hold.
  auto table = std::make_unique<VariableArray>();
  bool shaped = false;
  try {
    shaped = rows && MemoryAvailableFor(TabulationBytes(*rows)) && table->CreateUniform(0, 1);
    if (shaped) table->ReserveItems(*rows);
  } catch (const std::bad_alloc&) {
    shaped = false;
  } catch (const std::length_error&) {
    shaped = false;
  }
  if (!shaped) {
    RequestRunStop();
    return nullptr;
  }
  const int32_t count = *rows;
  XNumber stride(step);

  // Each x is the previous one plus the step, not from + j * step.
  XNumber x(from);
  const OperationScope operation(library);
  const bool workers = operation->UsingThreads && operation->IsFuncThreads != 0 &&
                       !(formula.elements && CallsUserFunctions(*formula.elements));
  if (workers && TabulateOnWorkers(library, formula, x, stride, name, count, *table)) {
    return table;
  }
  EquationItem evaluated(formula);
  evaluated.scope = formula.scope;
  evaluated.line = formula.line;
  for (int32_t j = 0; j < count && !RunStopRequested(); ++j) {
    const std::unique_ptr<VariableItem> y = CalcValue(evaluated, name, x);
    StorePoint(*table, j, x, y.get());
    ApplyNumberInPlace(kOperatorAddAssign, x, stride);
  }
  return table;
}

std::unique_ptr<VariableArray> ArrayFromList(const std::vector<std::unique_ptr<VariableItem>>& /*items*/) {
  return std::make_unique<VariableArray>();
}

// ---- Branches -----------------------------------------------------------------------

void CalcvaluesBranch(BuiltinCall& call, BuiltinResult& result) {
  std::array<std::unique_ptr<VariableItem>, kCalcvaluesArguments> arguments;
  for (int32_t i = 0; i < kCalcvaluesArguments; ++i) arguments[i] = call.Evaluate(i);
  const EquationItem* formula = FormulaOf(arguments[0].get());
  if (formula == nullptr) {
    ReportNoFormula(call, arguments[0].get());
    return;
  }
  XNumber from;
  XNumber to;
  XNumber step;
  const XNumber* first = NumberOfItem(arguments[1].get());
  const XNumber* last = NumberOfItem(arguments[2].get());
  if (first != nullptr && last != nullptr) {
    from = *first;
    to = *last;
  }
  if (const XNumber* stride = NumberOfItem(arguments[3].get())) step = *stride;
  const std::string name = LiteralTextOf(arguments[4].get()).value_or(kDefaultVariable);

  // A range that gives no count of rows, or more than the memory holds, stops the run.
  const std::optional<int32_t> rows = TabulationRows(from, to, step);
  std::unique_ptr<VariableArray> table;
  if (!rows) {
    call.ReportFunctionCause(kErrorMessageTableRowCount, {TextOf(from), TextOf(to), TextOf(step)});
    RequestRunStop();
  } else if (!MemoryAvailableFor(TabulationBytes(*rows))) {
    call.ReportFunctionCause(kErrorMessageTableBeyondMemory,
                             {std::to_string(*rows), funclib_detail::ApproximateCount(
                                                         static_cast<double>(TabulationBytes(*rows)))});
    RequestRunStop();
  } else {
    table = Tabulate(FuncLib(), *formula, from, to, step, name);
    if (!table) {
      call.ReportFunctionError(0);
    } else if (RunControl* control = InstalledRunControl(); control != nullptr && control->stop.load() != 0) {
      // A run stopped while it tabulated stores no table: the rows made so
      // far are freed when the run ends, not while the stop is answered.
      control->KeepUntilRunEnd(std::shared_ptr<const void>(std::move(table)));
    }
  }
  result.value = std::make_unique<XVariable>();
  result.value->SetReference(kRefTabulation, std::shared_ptr<VariableArray>(std::move(table)));
}

void CalcfuncBranch(BuiltinCall& call, BuiltinResult& result) {
  const std::unique_ptr<VariableItem> first = call.Evaluate(0);
  EquationItem* formula = FormulaOf(first.get());

  const EquationElementList* values = ListArgument(call.Argument(1));
  if (values == nullptr) {
    // One value of one variable.
    const std::unique_ptr<XNumber> number = call.NumberArgument(1);
    const std::unique_ptr<VariableItem> nameItem = call.Evaluate(2);
    const std::optional<std::string> name = LiteralTextOf(nameItem.get());
    if (formula == nullptr) {
      ReportNoFormula(call, first.get());
      return;
    }
    if (!name) {
      call.ReportFunctionCause(kErrorMessageFormulaVariableNoText);
      return;
    }
    XNumber value;
    if (number) value = *number;
    result.item = CalcValue(*formula, *name, value);
    // A name the formula does not have leaves it as it was: the name is wrong.
    if (result.item && result.item->kind == kItemFormula && formula->elements &&
        !formula->elements->HasVariableNamed(*name)) {
      result.item.reset();
      call.ReportFunctionCause(kErrorMessageFormulaHasNoVariable, {formula->text, *name});
    }
    return;
  }

  if (formula == nullptr) {
    ReportNoFormula(call, first.get());
    return;
  }
  const EquationElementList* names = ListArgument(call.Argument(2));
  if (names == nullptr) {
    call.ReportFunctionError(kMissingNameList);
    return;
  }
  // Every value needs a name and a number; extra names are not read.
  std::vector<std::string> nameTexts;
  NumberList numbers;
  for (size_t j = 0; j < values->Size(); ++j) {
    const EquationElement* nameElement = names->At(j);
    const EquationElement* valueElement = values->At(j);
    if (nameElement == nullptr || valueElement == nullptr) {
      call.ReportFunctionError(kMissingNameList);
      return;
    }
    const std::unique_ptr<VariableItem> nameItem = call.EvaluateElement(*nameElement);
    std::string text;
    if (!nameItem || !nameItem->value || !nameItem->value->GetValue(text)) {
      call.ReportFunctionError(kMissingNameList);
      return;
    }
    nameTexts.push_back(std::move(text));
    const std::unique_ptr<VariableItem> valueItem = call.EvaluateElement(*valueElement);
    const XNumber* number = NumberOfItem(valueItem.get());
    if (number == nullptr) {
      call.ReportFunctionCause(kErrorMessageListValueNoNumber, {nameTexts.back()});
      return;
    }
    numbers.push_back(std::make_unique<XNumber>(*number));
  }
  std::vector<XNumber*> pointers;
  for (const std::unique_ptr<XNumber>& number : numbers) pointers.push_back(number.get());
  WorkerListArgs list;
  list.items = pointers.data();
  list.count = pointers.size();
  result.item = CalcValues(*formula, nameTexts, list);
}

}  // namespace orbenta
