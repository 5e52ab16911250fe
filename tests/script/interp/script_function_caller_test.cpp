#include "script/expr/algebra/formula_operations.h"
#include "script/interp/script_function_caller.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "number/number_record.h"
#include "platform/failure_capture.h"
#include "platform/stack_room.h"
#include "platform/thread.h"
#include "runtime/run_control.h"
#include "runtime/text_conversion.h"
#include "runtime/trace_log.h"
#include "runtime/variable_rows.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_run_thread.h"
#include "support/thread_waits.h"
#include "support/waits.h"
#include "script/values/xvariable.h"
#include "support/reference_evaluation.h"

namespace orbenta {
namespace {

// Every exception this test program throws, counted on its way to the C++
// runtime.
std::atomic<uint64_t> gExceptionsThrown{0};

}  // namespace
}  // namespace orbenta

// (The type is a std::type_info, as the compiler declares the function.)
extern "C" void __cxa_throw(void* thrown, void* type, void (*destroy)(void*)) {
  using Throw = void (*)(void*, void*, void (*)(void*));
  static const auto next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  orbenta::gExceptionsThrown.fetch_add(1, std::memory_order_relaxed);
  next(thrown, type, destroy);
  __builtin_unreachable();
}

namespace orbenta {
namespace {

// Scripts run end to end: parsed, executed, every call going through the
// installed dispatcher.
class UserFunctionCalls : public test::InterpreterTest {
 protected:
  // Integer products that leave 32 bits carry on in 64 bits, as with the
  // default settings.
  UserFunctionCalls()
      : previousCaller_(FunctionCallerInstance()), previousExtreme_(App().options.EnableExtNumber) {
    InstallFunctionDispatcher();
    App().options.EnableExtNumber = true;
  }
  ~UserFunctionCalls() override {
    App().options.EnableExtNumber = previousExtreme_;
    SetFunctionCaller(previousCaller_);
  }

  void Run(const std::string& text) {
    script_.EndRun();
    ASSERT_TRUE(script_.Open(text)) << text;
    ASSERT_TRUE(script_.Start(nullptr)) << text;
  }

  // The text of a global's value; "<none>" without such a variable,
  // "<empty>" for a value that holds nothing.
  std::string Global(const char* name) {
    std::unique_ptr<XVariable> value = script_.globals.GetValueCopy(name);
    if (!value) return "<none>";
    std::string text;
    if (!value->GetValue(text)) return "<empty>";
    return text;
  }

 private:
  FunctionCaller* previousCaller_;
  bool previousExtreme_;
};

TEST_F(UserFunctionCalls, TheEngineStartUpInstallsTheDispatcher) {
  SetFunctionCaller(nullptr);
  InstallFunctionDispatcher();
  InstallFunctionDispatcher();
  EXPECT_NE(FunctionCallerInstance(), nullptr);
  Run("function twice(number a) { return a * 2; }\nx = twice(21); y = factorial(5);");
  EXPECT_EQ(Global("x"), "42");
  EXPECT_EQ(Global("y"), "120");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// The dispatcher, counting every call an expression makes, on any path, and
// apart the calls that machine programs make with their arguments' numbers.
class CountingDispatcher final : public ScriptFunctionCaller {
 public:
  std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) override {
    ++calls;
    return ScriptFunctionCaller::CallFunction(expression, call);
  }
  bool CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                        std::unique_ptr<VariableItem>& item, const CompiledList* arguments) override {
    ++calls;
    return ScriptFunctionCaller::CallFunctionHeld(expression, call, held, item, arguments);
  }
  bool CallUserNumbers(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                       std::span<const MachineArgumentValue> numbers, const void* builtinNames, HeldResult& held,
                       std::unique_ptr<VariableItem>& item) override {
    ++calls;
    ++numberCalls;
    return ScriptFunctionCaller::CallUserNumbers(expression, call, arguments, numbers, builtinNames, held, item);
  }
  int calls = 0;
  int numberCalls = 0;
};

TEST_F(UserFunctionCalls, ACallInsideAComputedListIsAStepOfItsProgram) {
  CountingDispatcher counting;
  SetFunctionCaller(&counting);
  Run("function f(number a, number b) { return a * 10 + b; }\n"
      "function fib(number n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }\n"
      "s = 0; for (i = 0; i < 4; i++) { s = s + f(i, i + 1); }\nr = fib(10);\nu = \"x\"; t = f(1, 2) + u;");
  EXPECT_EQ(Global("s"), "70");
  EXPECT_EQ(Global("r"), "55");
  EXPECT_EQ(Global("t"), "12x");
  // f four times and once more; fib(10) and the 176 calls it makes (the
  // reference evaluation makes none).
  const bool compiled = test::CurrentEvaluation() == test::Evaluation::kCompiled;
  EXPECT_EQ(counting.numberCalls, compiled ? 4 + 1 + 177 : 0);
  // The trace log, switched on without a byte to write, changes no path.
  const int64_t limit = GlobalTraceLog().SizeLimit();
  GlobalTraceLog().SetSizeLimit(0);
  GlobalTraceLog().SetEnabled(true);
  counting.numberCalls = 0;
  Run("function f(number a) { return a + 1; }\ns = 0; for (i = 0; i < 3; i++) { s = s + f(i); }");
  GlobalTraceLog().SetEnabled(false);
  GlobalTraceLog().SetSizeLimit(limit);
  EXPECT_EQ(Global("s"), "6");
  EXPECT_EQ(counting.numberCalls, compiled ? 3 : 0);
}

// A list that the reduction defers whole into a formula calls none of its
// functions, whatever its program fetched before the call; a list that can
// be computed calls them. Each statement runs twice, in a loop (by the
// program its step carries) and at the top level: `x` holds a formula, `s`
// a number, `z` is unknown, so the first `y = f(1) + z` can be computed (its
// literal) and the second, `y` now a formula, cannot.
TEST_F(UserFunctionCalls, AListDeferredIntoAFormulaCallsNoFunction) {
  CountingDispatcher counting;
  SetFunctionCaller(&counting);
  struct Case {
    const char* statement;
    const char* variable;
    const char* value;  // null: the variable holds a formula
    int calls;
  };
  const Case cases[] = {
      {"y = f(1) + x;", "y", nullptr, 0},   {"y = x + f(1);", "y", nullptr, 0},
      {"x = f(2);", "x", nullptr, 0},       {"x += f(2);", "x", nullptr, 0},
      {"y = f(z);", "y", nullptr, 0},       {"y = f(1) + z;", "y", nullptr, 1},
      {"y = z + f(1);", "y", nullptr, 1},   {"y = s + f(k);", "y", "2", 2},
      {"y = f(k + s) * 2;", "y", "4", 2},   {"s += f(1);", "s", "3", 2},
      {"y = f(3) - 1;", "y", "2", 2},       {"y = f(1);", "y", "1", 2},
  };
  for (const Case& c : cases) {
    const std::string statement = c.statement;
    for (const std::string& body : {"for (k = 0; k < 2; k++) { " + statement + " }",
                                    "k = 1; " + statement + " " + statement}) {
      SCOPED_TRACE(body);
      counting.calls = 0;
      Run("function f(number a) { return a; }\nx = w + 1; s = 1;\n" + body);
      const std::unique_ptr<VariableItem> entry = script_.globals.Find(c.variable);
      ASSERT_NE(entry, nullptr);
      if (c.value == nullptr) {
        EXPECT_EQ(entry->kind, kItemFormula);
      } else {
        EXPECT_EQ(Global(c.variable), c.value);
      }
      EXPECT_EQ(counting.calls, c.calls);
    }
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// The dispatcher as a library with another list of built-in names would
// have answered when the calls were compiled: every name may call a user
// function, under the names `mark` stands for.
class OtherBuiltinNamesDispatcher final : public ScriptFunctionCaller {
 public:
  bool MayCallUser(std::string_view /*name*/) const override { return true; }
  const void* BuiltinNamesMark() const override { return mark; }
  bool CallUserNumbers(EquationItem& expression, EquationElement& call, const CompiledList* arguments,
                       std::span<const MachineArgumentValue> numbers, const void* builtinNames, HeldResult& held,
                       std::unique_ptr<VariableItem>& item) override {
    ++numberCalls;
    return ScriptFunctionCaller::CallUserNumbers(expression, call, arguments, numbers, builtinNames, held, item);
  }
  const void* mark = nullptr;
  int numberCalls = 0;
};

TEST_F(UserFunctionCalls, ACallCompiledUnderOtherBuiltinNamesAsksForTheNameAgain) {
  // A built-in's name wins over the script's function of that name, whatever
  // the list of names was when the call became a step of its program.
  const int otherNames = 0;
  struct Case {
    const void* mark;
    const char* expected;
  };
  const Case cases[] = {
      {&otherNames, "6 15"},
      {nullptr, "6 15"},
  };
  for (const Case& c : cases) {
    OtherBuiltinNamesDispatcher dispatcher;
    dispatcher.mark = c.mark;
    SetFunctionCaller(&dispatcher);
    Run("function factorial(number a) { return 99; }\nfunction twice(number a) { return a * 2; }\n"
        "s = 0; t = 0; for (i = 1; i < 4; i++) { s = s + factorial(i) - 1; t = t + twice(i) + 1; }\n"
        "r = s + \" \" + t;");
    EXPECT_EQ(Global("r"), c.expected) << (c.mark == nullptr ? "no mark" : "other names");
    // factorial's three calls and twice's three take the program's path.
    const bool compiled = test::CurrentEvaluation() == test::Evaluation::kCompiled;
    EXPECT_EQ(dispatcher.numberCalls, compiled ? 6 : 0);
    SetFunctionCaller(nullptr);
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(UserFunctionCalls, RecursionKeepsEachCallsParametersAndLocals) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      // The caller's n is read after the inner call has bound its own n.
      {"function fact(number n) { if (n < 2) return 1; return n * fact(n - 1); }\nr = fact(20);",
       "2432902008176640000"},
      {"function fact(number n) { if (n < 2) return 1; return fact(n - 1) * n; }\nr = fact(20);",
       "2432902008176640000"},
      // A local of the caller survives the inner calls.
      {"function keep(number n) { t = n; if (n > 0) keep(n - 1); return t; }\nr = keep(3);", "3"},
      // Loop counters and sums are locals of each call: s(n) = 2^n - 1.
      {"function s(number n) { r = 0; for (i = 1; i <= n; i = i + 1) { r = r + s(i - 1) + 1; } return r; }\n"
       "r = s(6);",
       "63"},
      {"function fib(number n) { if (n < 2) return n; k = 0; i = 1; while (i <= 2) { k = k + fib(n - i); i = i + 1; } "
       "return k; }\nr = fib(12);",
       "144"},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Global("r"), c.expected) << c.script;
  }
  EXPECT_TRUE(Report().empty()) << Report().front();
  EXPECT_TRUE(script_.CallStack().empty());
}

// A function's names keep the lookup order at every call, whatever its
// earlier calls found: a name that was a local of an earlier call is the
// global once one exists, a parameter hides the global of its name, and each
// depth of a recursion reads its own. Each call runs many times, so its
// statements run compiled and keep where they found their variables.
TEST_F(UserFunctionCalls, EveryCallLooksItsNamesUpInTheLookupOrder) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::pair<const char*, const char*>> globals;  // name, text after the run
  };
  const Case cases[] = {
      {"a global made by the top level after earlier calls takes the function's assignments",
       "function g(number n) { t = n; return t * 2; }\n"
       "a = 0; for (i = 1; i <= 3; i++) { a = a + g(i); } t = 100; b = 0; for (i = 1; i <= 3; i++) { b = b + g(i); }",
       {{"a", "12"}, {"b", "12"}, {"t", "3"}}},
      {"a global made inside a call (setformula) after the local of its name",
       "function h(number n) { k = 0; if (n == 3) { setformula(k, x + 1); } k = n; return k * 10 + n; }\n"
       "r = 0; for (i = 1; i <= 5; i++) { r = r + h(i); }",
       {{"r", "165"}, {"k", "5"}}},
      {"a global read by a function changed between calls",
       "function f(number a) { return a + w; }\n"
       "w = 1; r1 = 0; for (i = 0; i < 3; i++) { r1 = r1 + f(i); }\n"
       "w = 5; r2 = 0; for (i = 0; i < 3; i++) { r2 = r2 + f(i); }",
       {{"r1", "6"}, {"r2", "18"}}},
      {"a global made after the first calls read where the name was unknown",
       "function f(number a) { return a + w; }\nr1 = f(1); r2 = f(1); w = 5; r3 = f(1); r4 = f(2);",
       {{"r3", "6"}, {"r4", "7"}}},
      {"a parameter named like a global hides it and leaves it as it is",
       "x = 7; function f(number x) { x = x + 1; return x; }\nr = 0; for (i = 0; i < 3; i++) { r = r + f(i); }",
       {{"r", "6"}, {"x", "7"}}},
      {"a parameter named like a global made after the first calls",
       "function f(number x) { x = x * 2; return x; }\nr1 = f(1) + f(2); x = 50; r2 = f(1) + f(2);",
       {{"r1", "6"}, {"r2", "6"}, {"x", "50"}}},
      {"a recursion's depths read their own parameter beside a global of its name, and the one global t",
       "n = 1000; t = 2000;\n"
       "function d(number n) { t = n; if (n == 0) { return 0; } return n * 10 + t + d(n - 1); }\n"
       "r = d(4) + d(3);",
       {{"r", "176"}, {"n", "1000"}, {"t", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.script);
    for (const auto& [name, text] : c.globals) EXPECT_EQ(Global(name), text) << name;
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(UserFunctionCalls, ACallFindsTheFunctionOfTheRunningScript) {
  // Runs one after the other on this thread: a call made again and again
  // finds its function without a lookup, and never one of an earlier run or
  // another function of the same statement.
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"function f(number a) { return a + 1; }\nr = 0; for (i = 0; i < 3; i++) { r = r + f(i); }", "6"},
      {"function f(number a) { return a * 10; }\nr = 0; for (i = 0; i < 3; i++) { r = r + f(i); }", "30"},
      {"function g(number a) { return a; }\nfunction f(number a) { return -a; }\n"
       "r = 0; for (i = 0; i < 3; i++) { r = r + f(i) * 100 + g(i); }", "-297"},
      {"function h(number a) { return a * a; }\nfunction f(number a) { return h(a) - 1; }\n"
       "r = 0; for (i = 0; i < 3; i++) { r = r + f(i); }", "2"},
      {"function f(number a) { return a + 1; }\nr = 0; for (i = 0; i < 3; i++) { r = r + f(i); }", "6"},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Global("r"), c.expected) << c.script;
  }
}

TEST_F(UserFunctionCalls, AnAssignedTextIsTheVariablesOwn) {
  // A computed text goes into the variable; the assignment's value, the
  // variable it came from and later changes stay apart.
  Run("s = \"ab\" + 1; t = s; t = t + \"c\"; u = (v = s + \"d\") + \"e\"; w = t; w = 5;");
  const std::pair<const char*, const char*> expected[] = {
      {"s", "ab1"}, {"t", "ab1c"}, {"u", "ab1de"}, {"v", "ab1d"}, {"w", "5"}};
  for (const auto& [name, text] : expected) {
    EXPECT_EQ(Global(name), text) << name;
    const std::unique_ptr<VariableItem> entry = script_.globals.Find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->name.value_or("<none>"), name);
    EXPECT_FALSE(entry->alias.has_value()) << name;
    ASSERT_NE(entry->value, nullptr) << name;
    EXPECT_EQ(entry->value->name.value_or("<none>"), name);
  }
}

TEST_F(UserFunctionCalls, AFunctionWithoutReturnGivesTheEmptyValueAfterAnEarlierCallReturned) {
  Run("function g(number a) { if (a) return 7; }\nx = g(1); y = g(0); z = g(1);");
  EXPECT_EQ(Global("x"), "7");
  EXPECT_EQ(Global("y"), "<empty>");
  EXPECT_EQ(Global("z"), "7");
}

TEST_F(UserFunctionCalls, ArgumentsBindByPosition) {
  struct Case {
    const char* script;
    const char* variable;
    const char* expected;
  };
  const Case cases[] = {
      // A parameter without an argument is empty, not the previous call's value.
      {"function second(number a, number b) { return b; }\nx = second(1, 2); y = second(1);", "x", "2"},
      {"function second(number a, number b) { return b; }\nx = second(1, 2); y = second(1);", "y", "<empty>"},
      // Arguments beyond the parameters are evaluated, once, and not bound.
      {"n = 0; function bump() { n = n + 1; return n; }\nfunction one(number a) { return a; }\nx = one(5, bump());",
       "x", "5"},
      {"n = 0; function bump() { n = n + 1; return n; }\nfunction one(number a) { return a; }\nx = one(5, bump());",
       "n", "1"},
      {"function none() { return 3; }\nx = none(1, 2);", "x", "3"},
      // Each argument is evaluated in the caller's frame before any is bound.
      {"function h(number a, number b) { if (a > 5) return a - b; return h(b + 1, a + 10); }\nx = h(1, 2);", "x", "-1"},
      {"function sub(number a, number b) { return a - b; }\na = 1; b = 10; x = sub(b, a);", "x", "9"},
      // Values of every kind are copied in.
      {"function first(object v) { return v[1]; }\nw[0] = 4; w[1] = 5; x = first(w);", "x", "5"},
      {"function echo(string s) { return s; }\nx = echo(\"abcd\");", "x", "abcd"},
      {"function twice(number a) { return a * 2; }\nx = twice(twice(twice(1)));", "x", "8"},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(Global(c.variable), c.expected) << c.script;
  }
  EXPECT_TRUE(Report().empty()) << Report().front();
}

// A function whose body is one `return`, called again and again: what its
// statement reports carries the statement's line, and what the caller's
// statement reports after the call carries the caller's; in both
// evaluations, the value a lone operand or a computed one, a number or not.
TEST_F(UserFunctionCalls, AOneStatementBodyReportsOnItsLineAndTheCallerOnItsOwn) {
  struct Case {
    const char* script;
    std::vector<int32_t> errorLines;
    std::vector<std::string> report;
    const char* variable;
    const char* expected;
  };
  const std::string noArgument = ": no argument is a number or a text to print";
  const Case cases[] = {
      {"function g(number a) {\n  return a - \"x\";\n}\nx = g(1);\nx = g(2);\n", {1, 1}, {}, "x", "<empty>"},
      {"function g(string a) {\n  return a * 2;\n}\nx = g(\"q\");\nx = g(\"r\");\n", {1, 1}, {}, "x", "<empty>"},
      {"function g(number a) {\n  return a;\n}\n\nx = g(1) - \"x\";\nx = g(2) - \"y\";\n", {4, 5}, {}, "x",
       "<empty>"},
      {"function g(number a) {\n  return a + 1;\n}\nx = g(1) - \"x\";\ny = g(2) - \"y\";\nz = g(3);\n", {3, 4}, {},
       "z", "4"},
      {"function g(string a) {\n  return a;\n}\nx = g(\"t\") - 1;\ny = g(\"u\") - 1;\nz = g(\"v\");\n", {3, 4},
       {}, "z", "v"},
      {"function g(number a) {\n  return print();\n}\nx = g(1);\nprint();\nx = g(2);\n",
       {},
       {"In function print exist errors, Line: 2" + noArgument, "In function print exist errors, Line: 5" + noArgument,
        "In function print exist errors, Line: 2" + noArgument},
       "x",
       "<empty>"},
      {"function g(number a) {\n  return a * 2;\n}\nfunction h(string a) {\n  return g(1) * a;\n}\n"
       "x = h(\"p\");\ny = h(\"q\");\nz = g(3) - \"z\";\n",
       {4, 4, 8}, {}, "y", "<empty>"},
  };
  for (const Case& c : cases) {
    for (const test::Evaluation mode : {test::Evaluation::kCompiled, test::Evaluation::kReference}) {
      const test::ScopedEvaluation evaluation(mode);
      ApplicationErrorReporter().ClearErrorRecords();
      output_.Clear();
      Run(c.script);
      std::vector<int32_t> lines;
      ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) { lines.push_back(record.line); });
      EXPECT_EQ(lines, c.errorLines) << c.script << static_cast<int>(mode);
      EXPECT_EQ(Global(c.variable), c.expected) << c.script << static_cast<int>(mode);
      EXPECT_EQ(Report(), c.report) << c.script << static_cast<int>(mode);
      EXPECT_TRUE(script_.CallStack().empty());
    }
  }
}

TEST_F(UserFunctionCalls, TheCallersScopeIsRestoredAfterTheCall) {
  // y belongs to g: the rest of the statement still sees g's names after f
  // returned, and the assignment makes a local of g, not a global.
  Run("function f(number v) { return v * 10; }\n"
      "function g(number a) { y = f(1) + a; return y; }\n"
      "r = g(2);");
  EXPECT_EQ(Global("r"), "12");
  EXPECT_EQ(Global("y"), "<none>");
  EXPECT_EQ(Global("a"), "<none>");
}

TEST_F(UserFunctionCalls, BuiltInNamesWinOverUserFunctions) {
  // A built-in name never reaches a user function of that name; a window
  // name is no built-in, so the script's own function is called.
  Run("function factorial(number x) { return 99; }\nfunction createwindow(number a) { return a + 1; }\n"
      "x = factorial(3); y = createwindow(1);");
  EXPECT_EQ(Global("x"), "6");
  EXPECT_EQ(Global("y"), "2");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(UserFunctionCalls, RunawayRecursionStopsTheRunInsteadOfTheProcess) {
  script_.EndRun();
  ASSERT_TRUE(script_.Open("function down(number n) { return down(n + 1) + 1; }\nbefore = 1; r = down(0); after = 1;"));
  // A script thread with a small stack, as the run thread has its own size.
  platform::Thread thread;
  ASSERT_TRUE(thread.Start([this] { script_.Start(nullptr); }, 512 * 1024));
  thread.Join();
  EXPECT_EQ(script_.stop.load(), 1) << "the run was stopped";
  script_.stop.store(0);  // values read as nothing while a run is stopped
  EXPECT_EQ(Global("before"), "1");
  EXPECT_EQ(Global("after"), "<none>");
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Calculation error");
  EXPECT_EQ(boxes[0].text,
            "Calculation error: The user functions are nested too deeply for the stack of the script; the run is "
            "stopped");
  EXPECT_TRUE(script_.CallStack().empty());
  script_.EndRun();
}

// A stopped run ends each level of a deep recursion with the value a stop
// leaves, handed back to its caller: an exception at every level would make
// the stop wait on unwinding, the longer the deeper the recursion came. The
// recursions here run into the stack's guard on a small stack and on a
// larger one: as many exceptions for either depth.
TEST_F(UserFunctionCalls, AStoppedRecursionHandsEachLevelBackWithoutAnException) {
  const char* const bodies[] = {
      "return down(n + 1) + 1;",
      "return 1 + down(n + 1) * 2;",
      "x = down(n + 1); return x;",
      "if (down(n + 1) > 0) { return 1; } return 0;",
      "return down(n + 1) + toextnumber(1);",
      "return down(n + 1) + \"a\";",
  };
  const test::ScopedEvaluation compiled(test::Evaluation::kCompiled);
  CountingDispatcher counting;
  SetFunctionCaller(&counting);
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    struct Run {
      int levels = 0;
      uint64_t thrown = 0;
    };
    const auto run = [&](size_t stackBytes) {
      script_.EndRun();
      boxes_->Clear();
      Run done;
      if (!script_.Open(std::string("function down(number n) { ") + body + " }\nr = down(0); after = 1;")) {
        ADD_FAILURE() << "not read";
        return done;
      }
      counting.calls = 0;
      const uint64_t thrownBefore = gExceptionsThrown.load();
      platform::Thread thread;
      if (!thread.Start([this] { script_.Start(nullptr); }, stackBytes)) {
        ADD_FAILURE() << "no thread";
        return done;
      }
      thread.Join();
      done.thrown = gExceptionsThrown.load() - thrownBefore;
      done.levels = counting.calls;
      // The report is the guard's, as it was.
      EXPECT_EQ(script_.stop.load(), 1) << "the run was stopped";
      script_.stop.store(0);
      EXPECT_EQ(Global("after"), "<none>");
      const auto boxes = boxes_->Boxes();
      EXPECT_EQ(boxes.size(), 1u);
      if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].text,
                  "Calculation error: The user functions are nested too deeply for the stack of the script; the run "
                  "is stopped");
      }
      EXPECT_TRUE(script_.CallStack().empty());
      script_.EndRun();
      return done;
    };
    const Run shallow = run(512 * 1024);
    const Run deep = run(2048 * 1024);
    EXPECT_GT(deep.levels, shallow.levels + 20);
    EXPECT_GE(shallow.thrown, 1u) << "the guard's refusal is thrown";
    EXPECT_EQ(deep.thrown, shallow.thrown) << shallow.levels << " and " << deep.levels << " levels";
  }
}

TEST_F(UserFunctionCalls, AnErrorInsideAnArgumentIsShownOnce) {
  // The inner call shows its error; the calls around it end without a box of
  // their own, and the run goes on with the next statement.
  Run("function id(number a) { return a; }\nx = id(factorial(noc(0.3, 2))); y = 1;");
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Calculation error: The least common multiple needs whole numbers");
  EXPECT_EQ(Global("x"), "<none>");
  EXPECT_EQ(Global("y"), "1");
}

TEST_F(UserFunctionCalls, ParametersDoNotOutliveTheCall) {
  Run("function f(number a) { t = a; return a; }\nx = f(4);");
  ScriptFunction* f = script_.FindFunction("f").get();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Global("x"), "4");
  EXPECT_EQ(f->locals.Count(), 0u);
  EXPECT_EQ(f->params.Count(), 1u) << "the declared parameter stays, without the call's value";
  std::unique_ptr<XVariable> a = f->params.GetValueCopy("a");
  std::string text;
  EXPECT_TRUE(a == nullptr || !a->GetValue(text)) << text;
  EXPECT_EQ(f->result, nullptr);
}

// Whatever a call does to its parameters, the idle function holds their names
// again, without values, and the next call binds its own numbers: calls that
// change only the parameters' numbers, and calls that give a parameter
// another value, read its records, make it an array or add a name.
TEST_F(UserFunctionCalls, ACallRunAgainAfterTheFunctionsChangedFindsTheNewFunction) {
  // The statements stay compiled from the first start, whose calls kept the
  // function they found; the second start calls the function that took its place.
  Run("function f(number a) { return a + 1; }\nr = 0; for (i = 0; i < 3; i++) { r = r + f(i); }");
  EXPECT_EQ(Global("r"), "6");
  // Held here, the first function stays where it was.
  const std::shared_ptr<ScriptFunction> first = script_.FindFunction("f");
  script_.ClearFunctions();
  ASSERT_TRUE(script_.Open("function f(number a) { return a * 10; }"));
  ASSERT_NE(script_.FindFunction("f"), first);
  ASSERT_TRUE(script_.Start(nullptr));
  EXPECT_EQ(Global("r"), "30");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(UserFunctionCalls, AnIdleFunctionHoldsItsParametersNamesAfterEveryKindOfCall) {
  struct Case {
    const char* body;
    const char* expected;  // r after the calls f(1, 10) + f(2, 20) + f(3, 30)
  };
  const Case cases[] = {
      {"return a + b;", "66"},
      {"a = a * 2; b++; return a + b;", "75"},
      {"a = \"t\"; return b;", "60"},
      {"t = a + \"\"; return b + 1;", "63"},
      {"x = a; x = b; return x - a;", "54"},
      {"a[1] = b; return a[1];", "60"},
      {"showvar(a); return b;", "60"},
      {"print(a); a = a + 1; return a + b;", "69"},
      {"if (a == 2) { a = \"t\"; return b; } return a + b;", "64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Run(std::string("function f(number a, number b) { ") + c.body +
        " }\nr = 0; for (i = 1; i <= 3; i++) { r = r + f(i, i * 10); }");
    EXPECT_EQ(Global("r"), c.expected);
    ScriptFunction* f = script_.FindFunction("f").get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->params.Names(), (std::vector<std::string>{"a", "b"}));
    for (const char* name : {"a", "b"}) {
      const std::unique_ptr<VariableItem> entry = f->params.Find(name);
      ASSERT_NE(entry, nullptr) << name;
      EXPECT_EQ(entry->value, nullptr) << name;
      EXPECT_EQ(entry->array, nullptr) << name;
      EXPECT_EQ(entry->kind, kItemValue) << name;
    }
    EXPECT_EQ(f->locals.Count(), 0u);
  }
}

// A recursion's callers read their own parameters after the inner calls
// return, whatever the inner calls did to theirs: change their numbers, give
// them another kind of value, read their records, make one an array; with
// locals at every level, and with a caller whose parameters' records were read.
// After the run the idle function, and the frame of each depth the
// recursion reached, hold only its parameters' names.
TEST_F(UserFunctionCalls, ARecursionsCallersReadTheirOwnParametersAfterEveryKindOfInnerCall) {
  const char* const cases[] = {
      "if (n == 0) return m; return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 0) { n = 50; m++; return m - 1; } return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 0) { n = \"t\"; return m; } return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 0) { showvar(n); return m; } return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 0) { n[1] = 5; return m + n[1] - 5; } return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 0) return m; t = n * 100 + m; return f(n - 1, m * 2) + t;",
      "if (n == 0) return m; t = n + \"\"; return f(n - 1, m * 2) + n * 100 + m;",
      "if (n == 2) { n = \"t\"; n = 2; } if (n == 0) return m; x = f(n - 1, m * 2); return x + n * 100 + m;",
      "if (n == 0) return m; m = m * 2; x = f(n - 1, m); n--; return x + n * 100 + 100 + m / 2;",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    Run(std::string("function f(number n, number m) { ") + body + " }\nr = f(4, 1); r2 = f(4, 1);");
    EXPECT_EQ(Global("r"), "1031");
    EXPECT_EQ(Global("r2"), "1031");
    ScriptFunction* f = script_.FindFunction("f").get();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->frames.size(), 4u) << "one frame for each depth below the outermost call";
    for (int32_t depth = 0; depth <= 4; ++depth) {
      SCOPED_TRACE(depth);
      FunctionScope& frame = f->FrameAt(depth);
      EXPECT_EQ(frame.Function(), f);
      EXPECT_EQ(frame.params.Names(), (std::vector<std::string>{"n", "m"}));
      for (const char* name : {"n", "m"}) {
        const std::unique_ptr<VariableItem> entry = frame.params.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->value, nullptr) << name;
        EXPECT_EQ(entry->array, nullptr) << name;
      }
      EXPECT_EQ(frame.locals.Count(), 0u);
    }
    EXPECT_EQ(f->runningCalls, 0);
    EXPECT_TRUE(boxes_->Boxes().empty());
  }
}

// A deep recursion makes a frame for each depth; once the outermost call
// ends the function keeps the first 64 of them, idle, and the next
// recursion makes the others again.
TEST_F(UserFunctionCalls, AFunctionKeepsTheFramesOfItsFirstDepthsAfterADeepRecursion) {
  Run("function d(number n) { if (n == 0) { return 0; } x = n; return d(n - 1) + x; }\n"
      "r = d(200); r2 = d(200);");
  EXPECT_EQ(Global("r"), "20100");
  EXPECT_EQ(Global("r2"), "20100");
  ScriptFunction* d = script_.FindFunction("d").get();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->frames.size(), 64u);
  for (const std::shared_ptr<FunctionScope>& frame : d->frames) {
    EXPECT_EQ(frame->params.Names(), (std::vector<std::string>{"n"}));
    EXPECT_EQ(frame->locals.Count(), 0u);
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// Variable rows that let a test hold a thread inside a user function: each row
// is remembered, and whoever shows a row may wait for rows of other threads.
class MeetingRows : public VariableRows {
 public:
  int ShowRow(std::string_view, std::string_view valueText) override {
    std::function<void()> hold;
    {
      std::lock_guard lock(mutex_);
      values_.emplace_back(valueText);
      const auto found = holds_.find(std::string(valueText));
      if (found != holds_.end()) hold = found->second;
    }
    changed_.notify_all();
    if (hold) hold();
    return 1;
  }
  // What a row with this value text does before it returns.
  void HoldOn(const std::string& valueText, std::function<void()> hold) {
    std::lock_guard lock(mutex_);
    holds_[valueText] = std::move(hold);
  }
  // Waits until a row with this value text was shown, at most `bound`.
  bool WaitForRow(const std::string& valueText, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return std::find(values_.begin(), values_.end(), valueText) != values_.end(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> values_;
  std::map<std::string, std::function<void()>> holds_;
};

// A graph formula evaluated on another thread while the script runs.
std::unique_ptr<VariableItem> EvaluateAt(const std::string& text, int32_t x) {
  EquationItem formula;
  formula.SetEquation(text);
  // A parse refused for the thread's stack would give an empty value and fail nothing.
  EXPECT_EQ(formula.error, 0) << text;
  XNumber number;
  number = x;
  return CalcValue(formula, "x", number);
}

// A thread stack that leaves `room` bytes below the thread's first frame. The
// system takes the thread-local storage from the stack: a few KiB, but under the
// thread sanitizer several hundred, and a thread that asks less than that gets
// about 128 KiB of room.
size_t StackBytesWithRoom(size_t room) {
  size_t found = SIZE_MAX;
  platform::Thread probe;
  if (!probe.Start([&found] { found = platform::StackRoomBytes(); }, 0)) return room;
  probe.Join();
  return probe.StackBytes() > found ? room + (probe.StackBytes() - found) : room;
}

std::string ValueText(const VariableItem* item) {
  std::string text = "<empty>";
  if (item != nullptr && item->value) item->value->GetValue(text);
  return text;
}

TEST_F(UserFunctionCalls, AnotherThreadsCallRunsBesideTheScriptsCallOfTheSameFunction) {
  // The script, inside f, waits there until a plotting thread's call of f has
  // returned: each call reads its own parameter and local, and the plotting
  // thread's call is not on the script's call stack.
  auto rows = std::make_shared<MeetingRows>();
  const ScopedVariableRows rowsScope(rows);
  script_.EndRun();
  ASSERT_TRUE(script_.Open("function f(number a) { b = a + 1; showvar(a); return a * 10 + b; }\nr = f(3);"));
  test::Signal returned;
  std::vector<std::string> stackInside;
  rows->HoldOn("3", [&] {
    EXPECT_TRUE(returned.WaitFor()) << "the other thread's call waited for the script's";
    for (const std::shared_ptr<ScriptFunction>& call : script_.CallStack()) stackInside.push_back(call->name);
  });
  std::thread scriptThread([this] { script_.Start(nullptr); });
  ASSERT_TRUE(rows->WaitForRow("3", test::kPatience));
  std::unique_ptr<VariableItem> other;
  std::thread plotting([&] {
    other = EvaluateAt("f(x)", 5);
    returned.Raise();
  });
  plotting.join();
  scriptThread.join();
  EXPECT_EQ(ValueText(other.get()), "56");
  EXPECT_EQ(Global("r"), "34");
  EXPECT_EQ(stackInside, std::vector<std::string>{"f"});
  EXPECT_TRUE(script_.CallStack().empty());
}

TEST_F(UserFunctionCalls, AGraphsCallsAndReadsBesideARunningRecursionEachSeeTheirOwnValues) {
  // The run thread calls a recursive function in a loop and stores its value
  // in a global while a plotting thread calls the same function and reads the
  // global: every value the plotting thread gets is its own call's, every
  // global it reads a whole value the run stored (the thread sanitizer watches
  // both threads' frames and the global).
  auto rows = std::make_shared<MeetingRows>();
  const ScopedVariableRows rowsScope(rows);
  script_.EndRun();
  ASSERT_TRUE(script_.Open(
      "function tri(number n) { if (n > 0) { return n + tri(n - 1); } return 0; }\n"
      "s = 0; showvar(1);\n"
      "for (i = 0; i < 1000000000; i++) { s = tri(i % 20); }\n"));
  std::thread scriptThread([this] { script_.Start(nullptr); });
  ASSERT_TRUE(rows->WaitForRow("1", test::kPatience));
  const auto triangular = [](int64_t n) { return n * (n + 1) / 2; };
  int wrongCalls = 0;
  int wrongReads = 0;
  std::thread plotting([&] {
    for (int32_t round = 0; round < 300; ++round) {
      const int32_t n = round % 23;
      if (ValueText(EvaluateAt("tri(x)", n).get()) != std::to_string(triangular(n))) ++wrongCalls;
      const std::string read = ValueText(EvaluateAt("s + x", 0).get());
      bool whole = false;
      for (int32_t m = 0; m < 20; ++m) whole = whole || read == std::to_string(triangular(m));
      if (!whole) ++wrongReads;
    }
  });
  plotting.join();
  script_.Stop();
  scriptThread.join();
  EXPECT_EQ(wrongCalls, 0);
  EXPECT_EQ(wrongReads, 0);
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(UserFunctionCalls, AnotherThreadsCallLeavesTheScriptsErrorsTheirLines) {
  // A plotting thread runs a statement of a function while the script's
  // statement reports an error: the error keeps the script's line, not the
  // line the plotting thread is at.
  auto rows = std::make_shared<MeetingRows>();
  const ScopedVariableRows rowsScope(rows);
  script_.EndRun();
  ApplicationErrorReporter().ClearErrorRecords();
  ASSERT_TRUE(script_.Open("function g(number n) {\n  showvar(n);\n  return n;\n}\n\nt = showvar(1) - \"a\";\n"));
  test::Signal scriptEnded;
  rows->HoldOn("1", [&] { EXPECT_TRUE(rows->WaitForRow("5", test::kPatience)); });
  rows->HoldOn("5", [&] { EXPECT_TRUE(scriptEnded.WaitFor()); });
  std::thread scriptThread([&] {
    script_.Start(nullptr);
    scriptEnded.Raise();
  });
  ASSERT_TRUE(rows->WaitForRow("1", test::kPatience));
  std::thread plotting([] { EvaluateAt("g(x)", 5); });
  scriptThread.join();
  plotting.join();
  std::vector<int32_t> lines;
  ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) { lines.push_back(record.line); });
  EXPECT_EQ(lines, std::vector<int32_t>{5});
}

TEST_F(UserFunctionCalls, AThreadsOwnStopEndsAFunctionItRuns) {
  // An endless loop in a function that a plotting thread runs ends with the
  // thread's owner, not with the script.
  auto rows = std::make_shared<MeetingRows>();
  const ScopedVariableRows rowsScope(rows);
  Run("function spin(number a) { showvar(a); while (1) { a = a + 1; } return a; }\ndone = 1;");
  std::atomic<bool> stop{false};
  std::atomic<bool> returned{false};
  std::thread plotting([&] {
    const ScopedThreadStop ownStop(stop);
    EvaluateAt("spin(x)", 7);
    returned.store(true);
  });
  // The stop comes once the thread is inside spin.
  EXPECT_TRUE(rows->WaitForRow("7", test::kPatience));
  EXPECT_FALSE(returned.load());
  EXPECT_TRUE(script_.CallStack().empty()) << "the plotting thread's calls are not the script's";
  stop.store(true);
  plotting.join();
  EXPECT_EQ(script_.stop.load(), 0);
}

TEST_F(UserFunctionCalls, AGraphsFailingSamplesKeepTheirErrorsAndLeaveTheRunAlone) {
  // The plotting thread evaluates each sample with a failure capture: runaway
  // recursion, a built-in's failure and a division by zero fail the sample
  // with their own text, show no box, write no report line and stop no run.
  // A small stack keeps the recursion short.
  const size_t stackBytes = StackBytesWithRoom(512 * 1024);
  Run("function down(number n) { return down(n + 1) + 1; }\ndone = 1;");
  struct Case {
    const char* formula;
    int32_t x;
    const char* text;
  };
  const Case cases[] = {
      {"down(x)", 1, "The user functions are nested too deeply for the stack"},
      {"noc(0.3, x)", 2, "The least common multiple needs whole numbers"},
      {"toextnumber(1) / x", 0, "Division by zero"},  // the library's text, the built-in English here
  };
  for (const Case& c : cases) {
    platform::FailureCapture capture;
    std::unique_ptr<VariableItem> value;
    platform::Thread plotting;
    ASSERT_TRUE(plotting.Start(
        [&] {
          const platform::ScopedFailureCapture scope(capture);
          value = EvaluateAt(c.formula, c.x);
        },
        stackBytes));
    plotting.Join();
    EXPECT_TRUE(capture.Failed()) << c.formula;
    EXPECT_NE(capture.Text().find(c.text), std::string::npos) << c.formula << ": " << capture.Text();
    EXPECT_EQ(script_.stop.load(), 0) << c.formula;
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(output_.Lines().empty());
  EXPECT_TRUE(script_.CallStack().empty());
}

TEST_F(UserFunctionCalls, TheClearingOfARunDoesNotWaitForAnotherThreadsCall) {
  // A plotting thread stays in a function; the end of the run clears the
  // tables without waiting, and the thread computes on in its copy of the
  // function until its own stop (the address sanitizer watches what it reads).
  auto rows = std::make_shared<MeetingRows>();
  const ScopedVariableRows rowsScope(rows);
  Run("function spin(number a) { showvar(a); while (1) { a = a + 1; } return a; }\ndone = 1;");
  std::atomic<bool> stop{false};
  std::thread plotting([&] {
    const ScopedThreadStop ownStop(stop);
    EvaluateAt("spin(x)", 9);
  });
  EXPECT_TRUE(rows->WaitForRow("9", test::kPatience));
  test::Signal cleared;
  std::thread clearing([&] {
    script_.ClearRun();
    cleared.Raise();
  });
  EXPECT_TRUE(cleared.WaitFor());
  EXPECT_EQ(script_.FindFunction("spin"), nullptr);
  stop.store(true);
  plotting.join();
  clearing.join();
}

TEST_F(UserFunctionCalls, TheCallStackIsReadFromAnotherThreadWhileTheRunCallsAndClears) {
  // A window reads the call stack while the run thread calls, returns and at
  // last frees every function (the address and thread sanitizers watch it).
  auto record = std::make_unique<ScriptRunRecord>();
  record->text = AnsiToWide(
      "function down(number n) { if (n > 0) { down(n - 1); } return n; }\n"
      "for (i = 0; i < 300; i++) { down(4); }\n");
  std::atomic<bool> ended{false};
  record->window = [&ended] { ended.store(true); };
  platform::Thread run;
  ASSERT_TRUE(StartScriptThread(run, std::move(record)));
  size_t deepest = 0;
  int misnamed = 0;
  while (!ended.load()) {
    const std::vector<std::shared_ptr<ScriptFunction>> calls = script_.CallStack();
    for (const std::shared_ptr<ScriptFunction>& call : calls) misnamed += call->name != "down";
    deepest = std::max(deepest, calls.size());
  }
  run.Join();
  EXPECT_EQ(misnamed, 0);
  EXPECT_LE(deepest, 5u);
  EXPECT_TRUE(script_.CallStack().empty());
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// The dispatcher, reading the call stack at every call of strlen, as the
// call stack view would see it at that moment: the functions' names,
// innermost last.
class CallStackReader final : public ScriptFunctionCaller {
 public:
  explicit CallStackReader(ScriptLibrary& script) : script_(script) {}
  std::unique_ptr<VariableItem> CallFunction(EquationItem& expression, EquationElement& call) override {
    Read(call);
    return ScriptFunctionCaller::CallFunction(expression, call);
  }
  bool CallFunctionHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                        std::unique_ptr<VariableItem>& item, const CompiledList* arguments) override {
    Read(call);
    return ScriptFunctionCaller::CallFunctionHeld(expression, call, held, item, arguments);
  }
  std::vector<std::string> stacks;

 private:
  void Read(const EquationElement& call) {
    if ((call.items ? std::string_view(call.items->name) : std::string_view(call.name)) != "strlen") return;
    std::string names;
    for (const std::shared_ptr<ScriptFunction>& function : script_.CallStack()) names += function->name + " ";
    stacks.push_back(names);
  }
  ScriptLibrary& script_;
};

TEST_F(UserFunctionCalls, TheCallStackShowsEveryRunningCallInnermostLast) {
  // A recursion deep enough that the stack's frames outgrow their first
  // room, ending in another function; in both evaluations.
  const auto chain = [](int n) {
    std::string names;
    for (int i = n; i >= 0; --i) names += "up ";
    return names + "leaf ";
  };
  for (const test::Evaluation mode : {test::Evaluation::kCompiled, test::Evaluation::kReference}) {
    const test::ScopedEvaluation evaluation(mode);
    CallStackReader reader(script_);
    SetFunctionCaller(&reader);
    Run("function leaf(number n) { return strlen(\"x\") + n; }\n"
        "function up(number n) { if (n > 0) { return up(n - 1) + 1; } return leaf(n) * 1; }\n"
        "r1 = up(0); r2 = up(2); r3 = up(150); r4 = strlen(\"y\"); r5 = up(1);");
    EXPECT_EQ(reader.stacks, (std::vector<std::string>{chain(0), chain(2), chain(150), "", chain(1)}))
        << static_cast<int>(mode);
    EXPECT_EQ(Global("r3"), "151");
    EXPECT_TRUE(script_.CallStack().empty());
    EXPECT_TRUE(boxes_->Boxes().empty());
    InstallFunctionDispatcher();
  }
}

}  // namespace
}  // namespace orbenta
