#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "runtime/trace_log.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/syntax/literal_values.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "script/values/script_error_reporter.h"
#include "runtime/memory_manager.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"
#include "support/temp_dir.h"
#include "support/thread_waits.h"
#include "support/reference_evaluation.h"

namespace orbenta {
namespace {

class ScriptExecutor : public test::InterpreterTest {
 protected:
  ScriptExecutor() : previousCaller_(FunctionCallerInstance()) { InstallFunctionDispatcher(); }
  ~ScriptExecutor() override { SetFunctionCaller(previousCaller_); }

  // Opens and runs a script; its report lines are checked by the caller.
  bool Run(const std::string& text) {
    script_.EndRun();
    if (!script_.Open(text)) return false;
    return script_.Start(nullptr);
  }

  // A global's value as a count; -1 while it has no number.
  int Count(const char* name) {
    const std::string text = Global(name);
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) ? std::stoi(text) : -1;
  }

 private:
  FunctionCaller* previousCaller_;
};

TEST_F(ScriptExecutor, BranchesLoopsAndSwitches) {
  struct Case {
    const char* script;
    const char* variable;
    const char* expected;
  };
  const Case cases[] = {
      {"if (0) x = 1; else x = 2;", "x", "2"},
      {"if (1) x = 1; else x = 2;", "x", "1"},
      {"if (1) { y = 1; } z = 3; else { y = 2; }", "y", "2"},  // the statement cleared the if state
      {"a = 0; if (a == 1) x = 1; else if (a == 0) x = 2; else x = 3;", "x", "2"},
      {"a = 5; if (a == 1) { x = 1; } else if (a == 2) { x = 2; } else { x = 3; }", "x", "3"},
      {"x = 0; while (x < 3) { x = x + 1; } y = x;", "y", "3"},
      {"for (i = 0; i < 3; i = i + 1) { if (i == 1) break; }", "i", "1"},
      {"for (i = 0; i < 3; i = i + 1) { if (i == 1) break; } after = 7;", "after", "7"},
      {"s = 0; for (i = 0; i < 5; i = i + 1) { if (i == 2) continue; s = s + i; }", "s", "8"},
      {"s = 0; i = 0; while (i < 5) { i = i + 1; if (i == 2) continue; s = s + i; }", "s", "13"},
      {"switch (2) { case 1: a = 1; case 2: a = 2; case 3: b = 3; break; default: c = 4; }", "b", "3"},
      {"switch (2) { case 1: a = 1; case 2: a = 2; case 3: b = 3; break; default: c = 4; }", "c", "<none>"},
      {"switch (9) { case 1: a = 1; default: c = 4; case 2: d = 5; }", "d", "5"},
      {"switch (\"2\") { case 2: a = 1; break; default: a = 4; }", "a", "4"},
      {"switch (3) { case 1: a = 1; } z = 1;", "a", "<none>"},
      {"n = 0; do { n = n + 1; } while (0);", "n", "1"},
      {"n = 0; do { n = n + 1; } while (n < 4);", "n", "4"},
      {"return 5; x = 1;", "x", "1"},
      {"s = 0; for (i = 0; i < 3; i = i + 1) for (j = 0; j < 3; j = j + 1) { if (j == 1) break; s = s + 1; }", "s",
       "3"},
      {"k = 0; for (i = 0; i < 4; i = i + 1) { switch (i) { case 1: continue; default: k = k + 1; } }", "k", "3"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(c.script)) << c.script;
    EXPECT_EQ(Global(c.variable), c.expected) << c.script;
  }
  EXPECT_TRUE(Report().empty()) << Report().front();
}

TEST_F(ScriptExecutor, AnEmptyBodyAndAnElseWithoutIf) {
  EXPECT_TRUE(Run(""));
  EXPECT_FALSE(Run("else x = 1; y = 2;"));
  EXPECT_EQ(Global("y"), "<none>");
  // An else with no if before it is an error of the script, not a quiet end.
  EXPECT_EQ(Report(), std::vector<std::string>{"Error in line 1 of the script: \"else\" does not follow an \"if\"."});
}

TEST_F(ScriptExecutor, ConditionsAreTestedOncePerPass) {
  // c counts the tests of the condition.
  ASSERT_TRUE(Run("c = 0; n = 0; while ((c = c + 1) < 4) { n = n + 1; }"));
  EXPECT_EQ(Global("n"), "3");
  EXPECT_EQ(Global("c"), "4");
  ASSERT_TRUE(Run("c = 0; n = 0; for (i = 0; (c = c + 1) < 4; i = i + 1) { n = n + 1; }"));
  EXPECT_EQ(Global("n"), "3");
  EXPECT_EQ(Global("c"), "4");
  ASSERT_TRUE(Run("c = 0; n = 0; do { n = n + 1; } while ((c = c + 1) < 3);"));
  EXPECT_EQ(Global("n"), "3");
  EXPECT_EQ(Global("c"), "3");
}

TEST_F(ScriptExecutor, AForLeftByReturnStartsAfreshOnTheNextCall) {
  ASSERT_TRUE(Run("function f(number n) { for (i = 0; i < 9; i = i + 1) { if (i == n) { return i; } } return -1; }\n"
                  "a = f(0); b = f(0); c = f(3);"));
  EXPECT_EQ(Global("a"), "0");
  EXPECT_EQ(Global("b"), "0");
  EXPECT_EQ(Global("c"), "3");
}

TEST_F(ScriptExecutor, RecursionThroughLoops) {
  ASSERT_TRUE(Run(
      "function fact(number n, number r, number k) {\n"
      "  if (n < 2) return 1;\n"
      "  r = 0;\n"
      "  for (k = 0; k < n; k = k + 1) { r = r + fact(n - 1, 0, 0); }\n"
      "  return r;\n"
      "}\n"
      "function fib(number n, number i, number s) {\n"
      "  if (n < 2) return n;\n"
      "  s = 0; i = 1;\n"
      "  while (i <= 2) { s = s + fib(n - i, 0, 0); i = i + 1; }\n"
      "  return s;\n"
      "}\n"
      "f5 = fact(5, 0, 0); f10 = fib(10, 0, 0);"));
  EXPECT_EQ(Global("f5"), "120");
  EXPECT_EQ(Global("f10"), "55");
  EXPECT_TRUE(Report().empty());
}

TEST_F(ScriptExecutor, AFunctionWithoutReturnLeavesNoResult) {
  ASSERT_TRUE(Run("function g(number a) { if (a) return 7; }\nx = g(1); y = g(0);"));
  EXPECT_EQ(Global("x"), "7");
  EXPECT_EQ(Global("y"), "<no value>");
}

TEST_F(ScriptExecutor, IncludedFilesRunAsTopLevelCode) {
  // An include's body runs where the include stands; its assignments are globals.
  test::TempDir folder("orbenta-include-run");
  std::ofstream(folder.path() / "inc.orbscr", std::ios::binary)
      << "function sq(number a) { return a * a; }\nbase = 4; return 1; after = 2;";
  script_.EndRun();
  script_.scriptFolder = folder.path();
  ASSERT_TRUE(script_.Open("include \"inc.orbscr\";\ny = sq(base);"));
  EXPECT_TRUE(script_.Start(nullptr));
  EXPECT_EQ(Global("y"), "16");
  EXPECT_EQ(Global("after"), "2");
}

TEST_F(ScriptExecutor, StopEndsTheRunBeforeTheNextStatement) {
  ASSERT_TRUE(script_.Open("n = 0; while (1) { n = n + 1; } after = 1;"));
  std::thread stopper([this] {
    while (Count("n") < 50) std::this_thread::yield();
    script_.Stop();
  });
  EXPECT_TRUE(script_.Start(nullptr));
  stopper.join();
  EXPECT_EQ(Global("after"), "<none>");
  script_.EndRun();
  EXPECT_EQ(script_.stop.load(), 0);
}

// A stop that comes while a statement is evaluated: the operand copies made
// after it are skipped, and what fails for want of them is no error.
class StoppingCaller : public FunctionCaller {
 public:
  explicit StoppingCaller(ScriptLibrary& script) : script_(script) {}
  std::unique_ptr<VariableItem> CallFunction(EquationItem&, EquationElement&) override {
    script_.Stop();
    return MakeNumberLiteral("1", false);
  }

 private:
  ScriptLibrary& script_;
};

TEST_F(ScriptExecutor, AStopInsideAStatementEndsTheRunQuietly) {
  StoppingCaller caller(script_);
  SetFunctionCaller(&caller);
  ASSERT_TRUE(script_.Open("n = 2; m = abs(1) + n; after = 1;"));
  EXPECT_NO_THROW(script_.Start(nullptr));
  EXPECT_EQ(Global("after"), "<none>");
  script_.EndRun();
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(ScriptExecutor, StopEndsAPausedRunAndTheEndOfARunClearsThePause) {
  ASSERT_TRUE(script_.Open("n = 1; m = 2;"));
  script_.Pause();
  test::StartedThread<bool> runner = test::StartThread([&] { return script_.Start(nullptr); });
  // Parked, and still there after its rechecks.
  EXPECT_TRUE(test::WaitUntilThreadSleeps(runner.id, 2));
  EXPECT_EQ(runner.answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "a paused run waits";
  EXPECT_EQ(Global("n"), "<none>");
  script_.Stop();
  runner.answer.wait();
  EXPECT_EQ(Global("n"), "<none>");
  script_.EndRun();
  EXPECT_EQ(script_.paused.load(), 0);
  EXPECT_EQ(script_.stop.load(), 0);

  ASSERT_TRUE(script_.Open("n = 1;"));
  script_.Pause();
  std::thread resumer([this, self = platform::CurrentThreadId()] {
    EXPECT_TRUE(test::WaitUntilThreadSleeps(self));  // parked
    script_.Resume();
  });
  EXPECT_TRUE(script_.Start(nullptr));
  resumer.join();
  EXPECT_EQ(Global("n"), "1");
}

TEST_F(ScriptExecutor, AnEvaluationErrorIsReportedOnItsLineAndTheRunGoesOn) {
  script_.EndRun();
  ASSERT_TRUE(script_.Open("y = 1;\na + b;\ny = 2;"));
  // Without its operator the statement holds two operands that nothing joins.
  auto& elements = *script_.main.body[1]->expression->elements->items;
  ASSERT_EQ(elements.size(), 3u);
  elements.erase(elements.begin() + 1);
  EXPECT_TRUE(script_.Start(nullptr));
  EXPECT_EQ(Global("y"), "2");
  ASSERT_EQ(Report().size(), 1u);
  EXPECT_EQ(Report()[0].substr(0, 31), "Error in line 2 of the script: ");
  EXPECT_EQ(script_.main.body[1]->expression->error, 0) << "the next run of the statement reports again";
}

// A value without a number, left by a refused operation, as the right
// operand of an arithmetic or comparison operator: the statement is
// reported and the run goes on, in both evaluations.
TEST_F(ScriptExecutor, AnOperandWithoutANumberIsReportedAndTheRunGoesOn) {
  const char* const statements[] = {
      "b = 1 + 4 / \"x\";", "b = 1 * (4 - \"x\");", "b = 1 >= 4 / \"x\";", "b = 1 == 4 / \"x\";",
      "b = 1 < 4 / \"x\";",  "ar[0] = 1; ar[0] = ar[0] >= 4 / \"x\";", "b = 2; b = b - 4 / \"x\";",
  };
  for (const test::Evaluation mode : {test::Evaluation::kCompiled, test::Evaluation::kReference}) {
    const test::ScopedEvaluation evaluation(mode);
    for (const char* statement : statements) {
      SCOPED_TRACE(std::string(statement) + (mode == test::Evaluation::kReference ? " (reference)" : ""));
      ApplicationErrorReporter().ClearErrorRecords();
      EXPECT_TRUE(Run(std::string(statement) + "\nafter = 1;"));
      EXPECT_EQ(Global("after"), "1");
      std::vector<std::string> errors;
      ApplicationErrorReporter().VisitErrorRecords(
          [&](const ErrorRecord& record) { errors.push_back(record.text.value_or("")); });
      ASSERT_FALSE(errors.empty());
      EXPECT_NE(errors.back().find("does not apply"), std::string::npos) << errors.back();
    }
  }
}

// Statements of tens of thousands of operands, beyond what 16-bit positions
// hold, computed in machine numbers and in extreme numbers, in both evaluations.
// A text that would grow beyond the memory is refused before it is made, with its line and its
// size, and the run stops: doubling a text in an endless loop ran for a minute into "bad memory".
// Both ways a statement grows a text: joining two texts, and adding a text to the variable in place.
TEST_F(ScriptExecutor, ATextBeyondTheMemoryIsRefusedWithItsLineAndSize) {
  struct Case {
    const char* name;
    const char* script;
    std::size_t added;  // the refused text is the one held and this many bytes (0: twice the one held)
  };
  const Case cases[] = {
      {"joined", "t = \"xxxxxxxx\";\nwhile (1) { t = t + t; }\n", 0},
      {"added in place", "t = \"\";\nwhile (1) { t = t + \"xxxxxxxx\"; }\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplicationErrorReporter().ClearErrorRecords();
    // The memory holds no block of a mebibyte.
    SetAllocAttemptFilter([](int, uint64_t size) { return size >= (uint64_t{1} << 20); });
    Run(c.script);
    SetAllocAttemptFilter(nullptr);
    EXPECT_EQ(script_.stop, 1);
    script_.stop = 0;
    const std::size_t held = Global("t").size();
    EXPECT_GT(held, std::size_t{1} << 18);
    std::vector<std::string> errors;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      errors.push_back(std::to_string(record.line + 1) + ": " + record.text.value_or(""));
    });
    EXPECT_EQ(errors, std::vector<std::string>{"2: a text of " +
                                               std::to_string(c.added == 0 ? 2 * held : held + c.added) +
                                               " bytes cannot be made: the memory cannot hold it; the run is stopped"});
  }
}

TEST_F(ScriptExecutor, AStatementOfTensOfThousandsOfOperandsRuns) {
  struct Case {
    int terms;
    const char* term;
    const char* joiner;
    const char* expected;
  };
  const Case cases[] = {
      {32768, "1", "+", "32768"},
      {32769, "1", "+", "32769"},
      {40000, "1", "+", "40000"},
      {70000, "2*1", "-", "-139996"},  // 2*1-2*1-...: the products apply first
      {40000, "x1", "+", "120000"},
      {33000, "toextnumber(1)", "+", "33000"},
  };
  for (const test::Evaluation mode : {test::Evaluation::kCompiled, test::Evaluation::kReference}) {
    const test::ScopedEvaluation evaluation(mode);
    for (const Case& c : cases) {
      std::string script = "x1 = 3; x = ";
      for (int i = 0; i < c.terms; ++i) script.append(i > 0 ? c.joiner : "").append(c.term);
      script += ";";
      SCOPED_TRACE(std::to_string(c.terms) + " of " + c.term +
                   (mode == test::Evaluation::kReference ? " (reference)" : ""));
      EXPECT_TRUE(Run(script));
      EXPECT_EQ(Global("x"), c.expected);
      EXPECT_TRUE(Report().empty()) << Report().front();
    }
  }
}

// The trace log's lines of a run, without their times; the log is on from
// before the script is read when `fromReading`, else only while it runs.
std::vector<std::string> TracedRun(ScriptLibrary& script, const std::string& text, bool fromReading) {
  TraceLog& trace = GlobalTraceLog();
  const bool previousEnabled = trace.Enabled();
  const int64_t previousLimit = trace.SizeLimit();
  const std::string previousFolder = trace.Folder();
  test::TempDir logs("orbenta-executor-trace");
  trace.SetFolder((logs.path() / "").string());
  trace.SetSizeLimit(int64_t{1} << 30);
  trace.Init(1);
  const std::string log = trace.CurrentFileName();
  script.EndRun();
  trace.SetEnabled(fromReading);
  const bool opened = script.Open(text);
  trace.SetEnabled(true);
  if (opened) script.Start(nullptr);
  trace.SetEnabled(previousEnabled);
  trace.SetSizeLimit(previousLimit);
  trace.SetFolder(previousFolder);
  std::vector<std::string> lines;
  std::ifstream in(log, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t blank = line.find(' ');
    lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return lines;
}

TEST_F(ScriptExecutor, TheTraceLogNamesEachStatementAndEachConditionWithItsVerdict) {
  const std::string script =
      "function g(number a) {\n  if (a > 1) {\n    return a;\n  }\n  return 0;\n}\nx = g(2) + g(1);\n";
  struct Case {
    bool fromReading;
    std::vector<std::string> expected;  // in this order, among the other lines
  };
  const Case cases[] = {
      {true,
       {"ScriptLibrary: Start: get script item :<empty>",
        "ScriptLibrary: Start: Execute x=g(2)+g(1)",
        "ScriptLibrary: Start: get script item :  if (a > 1)",
        "ScriptLibrary: Start : key if: yes : formula a > 1",
        "ScriptLibrary: Start: get script item :    return a",
        "ScriptLibrary: Start : key return",
        "ScriptLibrary: Start: get script item :  if (a > 1)",
        "ScriptLibrary: Start : key if: no : formula a > 1",
        "ScriptLibrary: Start: get script item :  return 0",
        "ScriptLibrary: Start: Execute (x=g(2)+g(1)), value 2"}},
      // Items read while the log was off carry no text.
      {false,
       {"ScriptLibrary: Start: get script item :<empty>",
        "ScriptLibrary: Start: get script item :<empty>",
        "ScriptLibrary: Start : key if: yes : formula a > 1",
        "ScriptLibrary: Start: get script item :<empty>",
        "ScriptLibrary: Start : key if: no : formula a > 1",
        "ScriptLibrary: Start: Execute (x=g(2)+g(1)), value 2"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = TracedRun(script_, script, c.fromReading);
    auto at = lines.begin();
    for (const std::string& expected : c.expected) {
      at = std::find(at, lines.end(), expected);
      ASSERT_NE(at, lines.end()) << "missing in order: " << expected << " (read with the log "
                                 << (c.fromReading ? "on" : "off") << ")";
      ++at;
    }
    EXPECT_EQ(Global("x"), "2");
  }
}

}  // namespace
}  // namespace orbenta
