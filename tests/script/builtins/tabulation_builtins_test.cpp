// calcfunc and calcvalues, the tabulation on the script thread and on the
// calculation workers, and a tabulation indexed by a search key.

#include "script/builtins/tabulation_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "builtin_language_support.h"
#include "expression_caller.h"
#include "funclib/thread_test_support.h"
#include "runtime/memory_manager.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/operator_application.h"
#include "script/interp/script_function.h"
#include "script/interp/script_function_caller.h"
#include "script/interp/script_library.h"
#include "script/values/graph_point.h"
#include "script/values/variable_array.h"
#include "support/recording_message_boxes.h"
#include "support/recording_report_output.h"

namespace orbenta::test {
namespace {

using namespace std::chrono_literals;

// The text of a number as scripts print it.
std::string NumberText(const XNumber* number) {
  if (number == nullptr) return "none";
  std::string text;
  return number->GetValue(text) ? text : "?";
}

// "x:y" of a tabulation entry; "empty" for the empty value, "null" for none.
std::string EntryText(const VariableItem* entry) {
  if (entry == nullptr) return "null";
  if (!entry->value) return "no value";
  const auto point = static_cast<const GraphPoint*>(entry->value->SharedReference(kRefTabulationEntry).get());
  if (point == nullptr) return entry->value->number ? "number" : "empty";
  return NumberText(point->x.get()) + ":" + NumberText(point->y.get());
}

std::vector<std::string> TableTexts(const VariableArray& table) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < table.Count(); ++i) texts.push_back(EntryText(table.GetElementAt(i).get()));
  return texts;
}

class TabulationTest : public OperationTest {
 protected:
  TabulationTest() {
    library_.tables.RegisterFunctionNames();
    library_.tables.RegisterColorNames();
  }
  ~TabulationTest() override { library_.threads.StopThreads(); }

  void StartWorkers(int32_t pool) {
    WorkerThreadOptions threads;
    threads.usingThreads = true;
    threads.allThreadsCount = pool;
    threads.monitorPeriod = 20ms;
    library_.threads.StartThreads(threads);
    App().options.UsingThreads = 1;
  }
  void UseFunctionThreads(int32_t workers) {
    App().options.IsFuncThreads = workers > 0 ? 1 : 0;
    App().options.FuncThreads = workers;
  }

  // A global variable holding the formula of the text.
  void DefineFormula(const std::string& name, const std::string& text) {
    EquationItem parsed;
    parsed.SetEquation(text);
    ASSERT_EQ(parsed.error, 0) << text;
    VariableItem item;
    item.value = std::make_unique<XVariable>();
    item.value->SetFormula(CopyFormula(parsed));
    interpreter_.globals.AddItem(name.c_str(), &item);
  }

  // Evaluates an expression of the main program.
  std::unique_ptr<VariableItem> Run(const std::string& text) {
    EquationItem expression;
    expression.SetEquation(text);
    EXPECT_EQ(expression.error, 0) << text;
    expression.line = 4;
    return CalcEquation(expression);
  }

  // The table a variable holds; null when it holds none.
  std::shared_ptr<VariableArray> Table(const std::string& name) {
    EquationItem expression;
    const std::unique_ptr<VariableItem> item = FindVariable(expression, name);
    if (!item || !item->value) return nullptr;
    return std::static_pointer_cast<VariableArray>(item->value->SharedReference(kRefTabulation));
  }

  std::vector<std::string> Tabulate(const std::string& call) {
    Run("t = " + call);
    const std::shared_ptr<VariableArray> table = Table("t");
    EXPECT_TRUE(table) << call;
    return table ? TableTexts(*table) : std::vector<std::string>{};
  }

  ScopedTestFunctionCaller caller_;
  ScopedRecordingMessageBoxes boxes_;
  ScopedRecordingReportOutput report_;
  ScopedEnglishTexts texts_;
};

TEST_F(TabulationTest, CountsAndPoints) {
  DefineFormula("f", "x * x");
  struct Case {
    std::string call;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"calcvalues(f, 0, 1, 0.25, \"x\", 0)", {"0:0", "0.25:0.0625", "0.5:0.25", "0.75:0.5625"}},
      {"calcvalues(f, 0, 10, 3, \"x\", 0)", {"0:0", "3:9", "6:36"}},
      {"calcvalues(f, 10, 0, -3, \"x\", 0)", {"10:100", "7:49", "4:16"}},
      {"calcvalues(f, 1, 1, 1, \"x\", 0)", {}},
      // Without a name the variable is x; another name leaves x a free name.
      {"calcvalues(f, 0, 2, 1, 5, 0)", {"0:0", "1:1"}},
      {"calcvalues(f, 0, 2, 1, \"y\", 0)", {"0:none", "1:none"}},
      // A range that is not numbers counts from 0 to 0.
      {"calcvalues(f, \"a\", 2, 1, \"x\", 0)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Tabulate(c.call), c.entries);
  }
  EXPECT_TRUE(report_.Lines().empty());
  EXPECT_EQ(interpreter_.stop, 0);

  std::vector<std::unique_ptr<VariableItem>> items;
  items.push_back(std::make_unique<VariableItem>());
  EXPECT_EQ(ArrayFromList(items)->Count(), 0) << "an array from a list is always empty";
}

TEST_F(TabulationTest, ARangeWithoutCountStopsTheRunAndSaysWhy) {
  DefineFormula("f", "x * x");
  Run("t = calcvalues(f, 0, 10, -1, \"x\", 0)");
  EXPECT_EQ(interpreter_.stop, 1);
  EXPECT_EQ(Table("t"), nullptr) << "a tabulation value without a table";
  interpreter_.stop = 0;
  EXPECT_EQ(report_.Lines(), (std::vector<std::string>{
                                 "In function calcvalues exist errors, Line: 5: the range from 0 to 10 in steps of -1 "
                                 "does not give from 0 to 2147483647 rows"}));
  // Not a formula: reported with what to do, no table.
  report_.Clear();
  Run("g = 3");
  Run("calcvalues(g, 0, 10, 1, \"x\", 0)");
  Run("calcvalues(3, 0, 10, 1, \"x\", 0)");
  EXPECT_EQ(report_.Lines(),
            (std::vector<std::string>{
                "In function calcvalues exist errors, Line: 5: g holds no formula: give it one first, as in "
                "setformula(g, x ^ 2 + 1);",
                "In function calcvalues exist errors, Line: 5: the first argument is no variable that holds a "
                "formula: make one first, as in f = 0; setformula(f, x ^ 2 + 1);"}));
  EXPECT_EQ(interpreter_.stop, 0);
}

TEST_F(TabulationTest, ACountBeyondTheIntRangeStopsTheRunAsANegativeOne) {
  DefineFormula("f", "x * x");
  // 10^10 steps: ToInt's low 32 bits would have tabulated 1 410 065 408 of them.
  Run("t = calcvalues(f, 0, 10000000000, 1, \"x\", 0)");
  EXPECT_EQ(interpreter_.stop, 1);
  EXPECT_EQ(Table("t"), nullptr);
  interpreter_.stop = 0;
  EXPECT_EQ(report_.Lines(), (std::vector<std::string>{
                                 "In function calcvalues exist errors, Line: 5: the range from 0 to 1E+10 in steps of "
                                 "1 does not give from 0 to 2147483647 rows"}));
}

// A table the memory cannot hold is refused before a row is made, with its size: it ran for a
// minute to 3.8 GB and ended in "bad memory".
TEST_F(TabulationTest, ATableBeyondTheMemoryIsRefusedAtOnceWithItsSize) {
  DefineFormula("f", "x ^ 2 + 1");
  // The memory holds less than a gigabyte.
  SetAllocAttemptFilter([](int allocator, uint64_t size) { return allocator == 0 && size >= (uint64_t{1} << 30); });
  Run("t = calcvalues(f, 0, 100000000, 1, \"x\", 0)");
  SetAllocAttemptFilter(nullptr);
  EXPECT_EQ(interpreter_.stop, 1);
  EXPECT_EQ(Table("t"), nullptr);
  interpreter_.stop = 0;
  const std::vector<std::string> lines = report_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("In function calcvalues exist errors, Line: 5: a table of 100000000 rows would take about ",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[0].find(" bytes, more than the memory can hold"), std::string::npos) << lines[0];

  // One that fits is made row by row, as before.
  report_.Clear();
  EXPECT_EQ(Tabulate("calcvalues(f, 0, 3, 1, \"x\", 0)"), (std::vector<std::string>{"0:1", "1:2", "2:5"}));
  EXPECT_TRUE(report_.Lines().empty());
}

TEST_F(TabulationTest, WorkersGiveTheTableOfTheScriptThread) {
  DefineFormula("f", "x ^ 3 - 2 * x + 1");
  const std::string call = "calcvalues(f, -1, 1.5, 0.25, \"x\", 0)";
  const std::vector<std::string> sequential = Tabulate(call);
  ASSERT_EQ(sequential.size(), 10u);
  EXPECT_EQ(sequential.front(), "-1:2");
  EXPECT_EQ(sequential.back(), "1.25:0.453125");

  StartWorkers(4);
  // 4 workers: batches of 4, 4 and 2; more than the pool: the 4 there are.
  for (int32_t workers : {1, 2, 3, 4, 8}) {
    SCOPED_TRACE(std::to_string(workers) + " function workers");
    UseFunctionThreads(workers);
    for (const auto& record : library_.threads.Workers()->Pool().workers) record->jobId = 0;
    EXPECT_EQ(Tabulate(call), sequential);
    EXPECT_TRUE(library_.threads.WaitForIdleWorkers(kPatience));
    int posted = 0;
    for (const auto& record : library_.threads.Workers()->Pool().workers) posted += record->jobId != 0;
    EXPECT_EQ(posted, std::min(workers, 4)) << "workers that computed values";
  }
  UseFunctionThreads(0);
  EXPECT_EQ(Tabulate(call), sequential);
}

TEST_F(TabulationTest, BusyWorkersMeanFewerOrNone) {
  DefineFormula("f", "x * 2");
  const std::string call = "calcvalues(f, 0, 7, 1, \"x\", 0)";
  const std::vector<std::string> expected = {"0:0", "1:2", "2:4", "3:6", "4:8", "5:10", "6:12"};
  StartWorkers(4);
  UseFunctionThreads(4);
  WorkerPool& pool = library_.threads.Workers()->Pool();
  std::vector<int> taken;
  // Three of four taken, then all four: the tabulation never waits for them.
  for (int free : {1, 0}) {
    while (static_cast<int>(4 - taken.size()) > free) taken.push_back(pool.FindIdleWorker());
    SCOPED_TRACE(std::to_string(free) + " idle workers");
    std::vector<std::string> table;
    EXPECT_TRUE(FinishesWithin([&] { table = Tabulate(call); }));
    EXPECT_EQ(table, expected);
  }
  for (int index : taken) pool.ReleaseWorker(index);
}

TEST_F(TabulationTest, AWorkersFormulaMayCallAListBuiltin) {
  DefineFormula("f", "summall(x, 1, 2) + multiall(x, 2)");
  const std::string call = "calcvalues(f, 0, 6, 1, \"x\", 0)";
  const std::vector<std::string> expected = {"0:3", "1:6", "2:9", "3:12", "4:15", "5:18"};
  EXPECT_EQ(Tabulate(call), expected);
  StartWorkers(2);
  UseFunctionThreads(2);
  std::vector<std::string> table;
  EXPECT_TRUE(FinishesWithin([&] { table = Tabulate(call); }));
  EXPECT_EQ(table, expected);
}

TEST_F(TabulationTest, FormulasCallingUserFunctionsStayOnTheScriptThread) {
  auto function = std::make_unique<ScriptFunction>();
  function->name = "twice";
  interpreter_.AddFunction(std::move(function));
  DefineFormula("f", "twice(x) + 1");
  const std::thread::id self = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  caller_.userFunction = [&](BuiltinCall& call) {
    if (std::this_thread::get_id() != self) elsewhere.fetch_add(1);
    auto value = std::make_unique<XVariable>();
    value->number = call.NumberArgument(0);
    *value->number *= 2;
    return value;
  };
  StartWorkers(2);
  UseFunctionThreads(2);
  EXPECT_EQ(Tabulate("calcvalues(f, 0, 3, 1, \"x\", 0)"), (std::vector<std::string>{"0:1", "1:3", "2:5"}));
  EXPECT_EQ(elsewhere.load(), 0);
}

// A run stopped while it tabulates stores no table, and the rows made so far
// are freed when the run ends, not while the stop is answered (10^7 rows took
// 150 ms to free there).
TEST_F(TabulationTest, AStoppedTabulationsRowsAreFreedWhenTheRunEnds) {
  // f calls a function that stops the run at its `stopAt`th call.
  int calls = 0;
  int stopAt = 50;
  const auto defineF = [&] {
    auto function = std::make_unique<ScriptFunction>();
    function->name = "upto";
    interpreter_.AddFunction(std::move(function));
    DefineFormula("f", "upto(x) + 1");
    calls = 0;
  };
  caller_.userFunction = [&](BuiltinCall& call) {
    if (++calls == stopAt) interpreter_.Stop();
    auto value = std::make_unique<XVariable>();
    value->number = call.NumberArgument(0);
    return value;
  };
  defineF();
  Run("t = calcvalues(f, 0, 1000, 1, \"x\", 0)");
  EXPECT_EQ(calls, 50) << "the tabulation ends at the stop";
  EXPECT_EQ(Table("t"), nullptr);
  EXPECT_EQ(interpreter_.KeptValues(), 1u);
  EXPECT_TRUE(report_.Lines().empty());
  interpreter_.EndRun();
  EXPECT_EQ(interpreter_.KeptValues(), 0u);
  EXPECT_EQ(interpreter_.stop, 0);

  // A run not stopped keeps nothing for its end.
  defineF();
  stopAt = 0;
  EXPECT_EQ(Tabulate("calcvalues(f, 0, 3, 1, \"x\", 0)"), (std::vector<std::string>{"0:1", "1:2", "2:3"}));
  EXPECT_EQ(interpreter_.KeptValues(), 0u);
}

TEST_F(TabulationTest, AKeyFindsItsEntry) {
  DefineFormula("f", "x * x");
  Run("t = calcvalues(f, 0, 1, 0.25, \"x\", 0)");
  struct Case {
    const char* index;
    const char* entry;
  } cases[] = {
      {"0", "0:0"},           {"2", "0.5:0.25"},      {"2.0", "0.5:0.25"},  // integer indexes
      {"0.25", "0.25:0.0625"}, {"0.5", "0.5:0.25"},   {"0.3", "0.25:0.0625"},
      {"0.75", "0.75:0.5625"},                        // the last point's own x
      {"0.9", "empty"},       {"-0.5", "empty"},      {"7", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(EntryText(Run(std::string("t[") + c.index + "]").get()), c.entry);
  }
  // A table of one point: only its own x finds it.
  Run("u = calcvalues(f, 2, 3, 1, \"x\", 0)");
  EXPECT_EQ(EntryText(Run("u[2.5]").get()), "empty");
  ASSERT_TRUE(Table("u"));
  EXPECT_EQ(EntryText(TabulationEntryByKey(*Table("u"), *Run("2").get()->value->number).get()), "2:4");
  // A table whose ends are no points gives no value.
  VariableArray plain;
  ASSERT_TRUE(plain.CreateUniform(3, 1));
  EXPECT_EQ(TabulationEntryByKey(plain, *Run("0.5").get()->value->number), nullptr);
}

TEST_F(TabulationTest, CalcfuncSingleAndListForms) {
  DefineFormula("f", "x * x + 1");
  DefineFormula("g", "a * 10 + b");
  EXPECT_EQ(ResultText(library_, Run("calcfunc(f, 2, \"x\")").get()), "5");
  EXPECT_EQ(ResultText(library_, Run("calcfunc(f, \"q\", \"x\")").get()), "1") << "a value that is no number is 0";
  EXPECT_EQ(ResultText(library_, Run("calcfunc(g, {1, 2}, {\"a\", \"b\"})").get()), "12");
  EXPECT_EQ(ResultText(library_, Run("calcfunc(g, {1, 2}, {\"a\", \"b\", \"c\"})").get()), "12")
      << "extra names are not read";
  // A name of some of the formula's variables leaves a formula of the others.
  EXPECT_EQ(Run("calcfunc(g, 2, \"a\")")->kind, kItemFormula);
  DefineFormula("c", "7");
  EXPECT_EQ(ResultText(library_, Run("calcfunc(c, 2, \"x\")").get()), "7") << "a formula without variables";
  EXPECT_TRUE(report_.Lines().empty());

  struct Refused {
    const char* call;
    std::vector<std::string> lines;
  };
  // One line each, that says what is wrong.
  const std::string line = "In function calcfunc exist errors, Line: 5: ";
  const std::string listsMissing =
      line + "formulas are indexed more than three levels deep, or a list of names is missing.";
  const std::string noFormula =
      line + "the first argument is no variable that holds a formula: make one first, as in f = 0; setformula(f, x ^ 2 + 1);";
  Run("h = 3");
  const std::vector<Refused> refused = {
      {"calcfunc(g, {1, 2}, \"a\")", {listsMissing}},
      {"calcfunc(g, {1, 2}, {\"a\"})", {listsMissing}},  // a value without a name
      {"calcfunc(g, {1, \"z\"}, {\"a\", \"b\"})", {line + "the value given for b is no number"}},
      {"calcfunc(f, 2, 3)", {line + "the third argument must be a text, the name of the formula's variable, such as \"x\""}},
      {"calcfunc(5, 2, \"x\")", {noFormula}},
      {"calcfunc(k, 2, \"x\")", {noFormula}},  // no variable k
      {"calcfunc(5, {1, 2}, {\"a\", \"b\"})", {noFormula}},
      {"calcfunc(h, 2, \"x\")", {line + "h holds no formula: give it one first, as in setformula(h, x ^ 2 + 1);"}},
      {"calcfunc(f, 2, \"y\")", {line + "the formula x * x + 1 has no variable y"}},
      {"calcfunc(g, 2, \"c\")", {line + "the formula a * 10 + b has no variable c"}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.call);
    report_.Clear();
    EXPECT_EQ(ResultText(library_, Run(r.call).get()), "empty");
    EXPECT_EQ(report_.Lines(), r.lines);
  }
  // Through the program's own dispatcher.
  {
    FunctionCaller* previous = FunctionCallerInstance();
    InstallFunctionDispatcher();
    EXPECT_EQ(ResultText(library_, Run("calcfunc(g, {3, 4}, {\"a\", \"b\"})").get()), "34");
    SetFunctionCaller(previous);
  }
  // Wrong counts do nothing, silently.
  report_.Clear();
  EXPECT_EQ(ResultText(library_, Run("calcfunc(f, 2)").get()), "empty");
  EXPECT_EQ(ResultText(library_, Run("calcvalues(f, 0, 1, 1, \"x\")").get()), "empty");
  EXPECT_TRUE(report_.Lines().empty());
}

}  // namespace
}  // namespace orbenta::test
