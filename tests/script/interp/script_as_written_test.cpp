// Scripts as a user writes them, parsed and run end to end: signs written
// after operators, the lines that errors name, deep nesting.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "funclib/kernel_work.h"
#include "platform/thread.h"
#include "runtime/memory_manager.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/equation_item.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"
#include "support/temp_dir.h"
#include "support/reference_evaluation.h"

namespace orbenta {
namespace {

class ScriptAsWritten : public test::InterpreterTest {
 protected:
  ScriptAsWritten() : previousCaller_(FunctionCallerInstance()), previousExtreme_(App().options.EnableExtNumber) {
    InstallFunctionDispatcher();
    App().options.EnableExtNumber = true;
  }
  ~ScriptAsWritten() override {
    App().options.EnableExtNumber = previousExtreme_;
    SetFunctionCaller(previousCaller_);
  }

  bool Run(const std::string& text) {
    script_.EndRun();
    ApplicationErrorReporter().ClearErrorRecords();
    if (!script_.Open(text)) return false;
    return script_.Start(nullptr);
  }

  // The lines (from 0) of the calculation errors and warnings of the run.
  std::vector<int32_t> RecordLines() const {
    std::vector<int32_t> lines;
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) { lines.push_back(record.line); });
    return lines;
  }

 private:
  FunctionCaller* previousCaller_;
  bool previousExtreme_;
};

TEST_F(ScriptAsWritten, AMinusOrNotAfterAnOperatorBelongsToTheOperandRightAfterIt) {
  struct Case {
    const char* place;
    const char* script;
    const char* expected;  // the value of r
  };
  const char* const prelude = "y = 5; function id(number a) { return a; }\n";
  const Case cases[] = {
      {"assignment", "r = -y - 2;", "-7"},
      {"assignment", "r = -y + 2;", "-3"},
      {"assignment", "r = 1 + -y - 2;", "-6"},
      {"assignment", "r = -5 - 2;", "-7"},
      {"assignment", "r = 2 * -y - 2;", "-12"},
      {"assignment", "r = 2 ^ -1 + 1;", "1.5"},
      {"assignment", "r = !0 + 1;", "2"},
      {"assignment", "r = 3 - !0 + 5;", "7"},
      {"assignment", "r = 1 && !0 + 1;", "1"},
      {"argument", "r = id(-y - 2);", "-7"},
      {"argument", "r = id(0 + -y - 2);", "-7"},
      {"argument", "r = abs(-y + 2);", "3"},
      {"condition", "if (0 == -y - 2 + 7) r = 1; else r = 0;", "1"},
      {"condition", "r = 0; while (r < -y + 8) r = r + 1;", "3"},
      {"condition", "r = 0; for (i = 0; i < -y + 8; i = i + 1) r = r + 1;", "3"},
      {"return", "function f(number a) { return 0 + -a - 2; }\nr = f(y);", "-7"},
      {"return", "function g(number a) { return 1 * -a + 10; }\nr = g(y);", "5"},
      {"formula", "&h = a + -b - 2;\nr = calcfunc(h, {10, 5}, {\"a\", \"b\"});", "3"},
      {"formula", "&h = 0 + !a + 1;\nr = calcfunc(h, {0}, {\"a\"});", "2"},
  };
  for (const Case& c : cases) {
    const std::string script = std::string(prelude) + c.script;
    EXPECT_TRUE(Run(script)) << c.place << ": " << c.script;
    EXPECT_EQ(Global("r"), c.expected) << c.place << ": " << c.script;
  }
  // The largest 32-bit magnitude and two more leaves the 32-bit range as
  // the same sum written without the sign does.
  ASSERT_TRUE(Run("r = -2147483647 - 2; s = 0 - 2147483647 - 2;"));
  EXPECT_EQ(Global("r"), Global("s"));
  EXPECT_TRUE(Report().empty()) << Report().front();
}

// A failing call is told once: one line that says what is wrong, and one count in the run's
// errors (its error lines and calculation errors, as the status line adds them). A call that
// fails only because an argument failed adds nothing to the argument's line.
TEST_F(ScriptAsWritten, EachFailingFormulaCallIsOneLineThatSaysWhatIsWrongAndOneError) {
  struct Case {
    std::string script;
    std::vector<std::string> report;
  };
  const std::string formula = "f = 0; setformula(f, x ^ 2 + 1);\n";
  const Case cases[] = {
      {"g = 5; drawgraph(g, \"x\", color_Red);",
       {"In function drawgraph exist errors, Line: 1: g holds no formula: give it one first, as in "
        "setformula(g, x ^ 2 + 1);"}},
      {"h = 3; print(calcfunc(h, 2, \"x\"));",
       {"In function calcfunc exist errors, Line: 1: h holds no formula: give it one first, as in "
        "setformula(h, x ^ 2 + 1);"}},
      {"print(k);", {"In function print exist errors, Line: 1: k has no value: give it one first, as in k = 0;"}},
      {"print(\"k is\", k + 1);", {"k is "}},
      {formula + "print(calcfunc(f, 2, \"y\"));",
       {"In function calcfunc exist errors, Line: 2: the formula x^2+1 has no variable y"}},
      {formula + "print(calcfunc(f, 2, \"x\"));", {"5 "}},
      {"print(log(8));", {"In function log exist errors, Line: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const size_t before = Report().size();
    const uint64_t errorsBefore = ApplicationErrorReporter().ScriptErrorLines();
    EXPECT_TRUE(Run(c.script));
    const std::vector<std::string> report = Report();
    EXPECT_EQ(std::vector<std::string>(report.begin() + static_cast<std::ptrdiff_t>(before), report.end()), c.report);
    const bool fails = c.report.front().rfind("In function", 0) == 0;
    EXPECT_EQ(ApplicationErrorReporter().ScriptErrorLines() - errorsBefore, fails ? 1u : 0u);
    EXPECT_TRUE(RecordLines().empty());
  }

  // The script: four failing calls, four lines, four errors.
  const size_t before = Report().size();
  const uint64_t errorsBefore = ApplicationErrorReporter().ScriptErrorLines();
  EXPECT_TRUE(Run(formula + "g = 5; drawgraph(g, \"x\", color_Red);\nh = 3; print(calcfunc(h, 2, \"x\"));\n"
                            "print(k);\nprint(calcfunc(f, 2, \"y\"));\nprint(calcfunc(f, 3, \"x\"));"));
  EXPECT_EQ(Report().size() - before, 5u);
  EXPECT_EQ(Report().back(), "10 ");
  EXPECT_EQ(ApplicationErrorReporter().ScriptErrorLines() - errorsBefore, 4u);
}

// Two signs with a blank between them are two operators, in both evaluations:
// "5 - -3" is 5 minus -3 (it was read as "5--3" and refused). Written side
// by side they keep their meaning as one operator, and a blank inside any
// other operator vanishes as before.
TEST_F(ScriptAsWritten, TwoSignsApartAreNeverAStep) {
  struct Case {
    const char* script;
    const char* expected;  // the value of r; null: the script is refused
  };
  const Case cases[] = {
      {"r = 5 - -3;", "8"},
      {"x = 2; r = x - -1;", "3"},
      {"r = 5 + -3;", "2"},
      {"r = 5 - - 3;", "8"},
      {"r = 5 -\t-3;", "8"},
      {"r = 5 + +3;", "8"},
      {"r = -(-3);", "3"},
      {"x = 4; r = x - -x;", "8"},
      {"r = 2 * - -3;", "6"},
      {"r = (5 - -3) * 2 - -1;", "17"},
      {"r = id(5 - -3);", "8"},
      {"x = 7; r = x - -x - -x;", "21"},
      {"if (5 - -3 == 8) r = 1; else r = 0;", "1"},
      {"r = strlen(\"a - -b\");", "6"},
      // side by side: one operator, as before
      {"x = 5; x--; r = x;", "4"},
      {"x = 5; --x; r = x;", "4"},
      {"x = 3; r = x-- - 1;", "1"},  // the step gives the new value
      {"x = 1; x += 2; r = x;", "3"},
      {"r = 1 <= 2 && 2 == 2;", "1"},
      {"r = 5--3;", nullptr},
      // blanks inside other operators vanish, as they always did
      {"x = 1; x + = 2; r = x;", "3"},
      {"r = 1 = = 1;", "1"},
      {"r = 1 < = 2;", "1"},
      {"x = 1; x - = 3; r = x;", "-2"},
  };
  for (const test::Evaluation mode : {test::Evaluation::kCompiled, test::Evaluation::kReference}) {
    const test::ScopedEvaluation evaluation(mode);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.script) + (mode == test::Evaluation::kCompiled ? " (compiled)" : " (reference)"));
      const std::string script = std::string("function id(number a) { return a; }\n") + c.script;
      if (c.expected == nullptr) {
        EXPECT_FALSE(Run(script));
        continue;
      }
      EXPECT_TRUE(Run(script));
      EXPECT_EQ(Global("r"), c.expected);
    }
  }
}

// Arrays hold every kind of value side by side, copies of them are
// independent, and their numbers overflow at the int and __int64 edges as
// numbers in variables do.
TEST_F(ScriptAsWritten, ArraysHoldEveryKindOfValueAndTheirNumbersOverflowAsOthersDo) {
  struct Case {
    const char* script;
    std::vector<std::string> report;
  };
  const Case cases[] = {
      {"a[0] = 2147483647; a[1] = a[0] + 1; a[2] = -2147483647 - 1; a[3] = a[2] - 1; a[4] = a[0] * a[0];"
       " a[5] = -a[2]; print(a[1], gettype(a[1]), a[3], gettype(a[3]), a[4], a[5], gettype(a[5]));",
       {"2.147483648E+9 3 -2.147483649E+9 3 4.611686014132E+18 2.147483648E+9 3 "}},
      {"a[0] = 3037000499 * 3037000499; a[1] = a[0] + a[0]; a[2] = a[0]; a[2]++; a[3] = 9223372036854775807;"
       " print(a[0], gettype(a[0]), a[1], gettype(a[1]), a[2], a[3] + 1);",
       {"9.223372030926E+18 3 1.844674406185E+19 3 9.223372030926E+18 9.223372036854E+18 "}},
      {"for (i = 0; i < 6; i++) { a[i] = i * 1.5; } a[2] = \"t\"; a[3] = toextnumber(7); a[4] = 1 / 3;"
       " print(a[0], a[1], a[2], a[3], a[4], a[5], summation(a[0]), gettype(a[3]), gettype(a[4]));",
       {"0 1.5 t 7 0.333333333333 7.5 16.333333333333 3 1 "}},
      {"for (i = 0; i < 4; i++) { a[i] = i; } print(summation(a[0]), multiplying(a[1])); a[1] = \"x\";"
       " print(summation(a[0]), a[1] + a[2], a[3] * 2);",
       {"6 0 ", "5 x2 6 "}},
      {"for (i = 0; i < 3; i++) { for (j = 0; j < 3; j++) { m2[i][j] = i * 3 + j; } } m2[3][3] = 1;"
       " print(m2[0][2], m2[2][2], m2[3][0], m2[3][3], m2[1][1] + m2[2][1]);",
       {"2 8 1 11 "}},
      {"a[0] = 1; b = a; b[0] = 2; a[1] = 3; print(a[0], b[0], a[1], b[1]); c = b; c[5] = 7; print(b[5], c[5], c[4]);",
       {"1 2 3 ", "7 "}},
      {"function g(number p) { p[0] = 9; return p[0]; } a[0] = 1; print(g(a), a[0]);", {"9 1 "}},
      {"s = 5; a[0] = s; a[1] = s + 1; a[2] = -s; b = a; s = 6; print(b[0], b[1], b[2], a[0] + a[1]);",
       {"5 6 -5 11 "}},
      {"x = 0 - 0.0; a[0] = x; a[1] = -a[0]; print(a[0], a[1], 1 / a[1]);", {"0 0 1.#INF "}},
      {"a[0] = 7; a[1] = 8; a = 5; print(a);", {"5 "}},
      // The failing call is summall: print fails only because of it, and says nothing more.
      {"a[0] = 1; print(summall(a));", {"In function summall exist errors, Line: 1"}},
  };
  for (const Case& c : cases) {
    const size_t before = Report().size();
    EXPECT_TRUE(Run(c.script)) << c.script;
    const std::vector<std::string> report = Report();
    EXPECT_EQ(std::vector<std::string>(report.begin() + static_cast<std::ptrdiff_t>(before), report.end()), c.report)
        << c.script;
  }
}

TEST_F(ScriptAsWritten, AFormulaOfADeferredAssignmentKeepsTheSignsOfItsOperands) {
  // u and v are unknown: the variables keep the expressions, the sign written
  // after "=" included, and a sign whose operand was computed is not applied twice.
  ASSERT_TRUE(Run("q = !u + 1; w = -v * 0 - 3; k = 5 - !u * 2; m = 3 + -v * 2 - u;\n"
                  "a = calcfunc(q, {0}, {\"u\"}); b = calcfunc(w, {4}, {\"v\"});\n"
                  "c = calcfunc(k, {0}, {\"u\"}); d = calcfunc(m, {4, 1}, {\"v\", \"u\"});"));
  EXPECT_EQ(Global("a"), "2");
  EXPECT_EQ(Global("b"), "-3");
  EXPECT_EQ(Global("c"), "3");
  EXPECT_EQ(Global("d"), "-6");
}

TEST_F(ScriptAsWritten, ACalculationErrorNamesTheLineOfItsOwnStatement) {
  // A calculation error ends the run, so each script holds one.
  struct Case {
    const char* script;
    int32_t line;  // from 0
  };
  const Case cases[] = {
      // inside the arguments of a call
      {"x = 1;\ny = 1;\nprint(\"r\", rad(toextnumber(\"-4\"), 2));", 2},
      {"x = 1;\ny = 1;\nprint(\"r\", 1 + abs(rad(toextnumber(\"-4\"), 2)));", 2},
      // inside a user function
      {"function f(number a) {\n  b = a;\n  return rad(toextnumber(\"-9\"), 2);\n}\nx = 1;\nr = f(1);", 2},
      // in the calling statement, after the function has returned
      {"function f(number a) {\n  return a + 1;\n}\nx = 1;\nr = f(1) + rad(toextnumber(\"-16\"), 2);", 4},
      {"function f(number a) {\n  return a + 1;\n}\nx = 1;\nif (f(1) > rad(toextnumber(\"-16\"), 2)) x = 2;", 4},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(RecordLines(), std::vector<int32_t>{c.line}) << c.script;
  }
}

TEST_F(ScriptAsWritten, AnErrorInAnIncludedFileNamesItsLineThere) {
  test::TempDir folder("orbenta-include-lines");
  std::ofstream(folder.path() / "inc.orbscr", std::ios::binary) << "a = 1;\nb = 1 + rad(toextnumber(\"-4\"), 2);\n";
  script_.EndRun();
  ApplicationErrorReporter().ClearErrorRecords();
  script_.scriptFolder = folder.path();
  ASSERT_TRUE(script_.Open("x = 1;\ny = 2;\nz = 3;\ninclude \"inc.orbscr\";"));
  EXPECT_TRUE(script_.Start(nullptr));
  EXPECT_EQ(RecordLines(), std::vector<int32_t>{1});
}

std::string Nested(int depth) { return "x = " + std::string(depth, '(') + "1" + std::string(depth, ')'); }

TEST_F(ScriptAsWritten, BracketsNestedBeyondTheLimitAreAParseErrorWithTheirLine) {
  // On a thread with the script thread's usual stack (64 MiB).
  bool opened = true;
  bool deepOpened = true;
  std::string value;
  platform::Thread thread;
  ASSERT_TRUE(thread.Start(
      [&] {
        script_.EndRun();
        opened = script_.Open("a = 1;\n" + Nested(kMaxBracketNesting) + ";");
        if (opened) script_.Start(nullptr);
        value = Global("x");
        script_.EndRun();
        deepOpened = script_.Open("a = 1;\n" + Nested(kMaxBracketNesting + 1) + ";");
      },
      64u << 20));
  thread.Join();
  EXPECT_TRUE(opened);
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(deepOpened);
  ASSERT_EQ(Report().size(), 1u);
  EXPECT_EQ(Report()[0], "Error in line 2 of the script: the brackets are nested too deeply.");
}

TEST_F(ScriptAsWritten, ABracketThatNeverClosesIsFoundWithoutScanningTheRestForEachBracket) {
  // 100 000 unclosed brackets: one error, at once.
  EXPECT_FALSE(Run("a = 1;\nx = " + std::string(100000, '(') + "1;"));
  ASSERT_EQ(Report().size(), 1u);
  EXPECT_EQ(Report()[0], "Error in line 2 of the script: the brackets do not match.");
}

TEST_F(ScriptAsWritten, ADeepExpressionOnAThreadWithLittleStackIsAnErrorNotACrash) {
  // Parsed where the stack is large, evaluated where it is small.
  EquationItem expression;
  std::unique_ptr<VariableItem> value;
  platform::Thread parser;
  ASSERT_TRUE(parser.Start([&] { expression.SetEquation(Nested(kMaxBracketNesting)); }, 64u << 20));
  parser.Join();
  ASSERT_EQ(expression.error, 0);
  platform::Thread evaluator;
  ASSERT_TRUE(evaluator.Start([&] { value = CalcEquation(expression); }, 256u << 10));
  evaluator.Join();
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(expression.error, kEquationNestedTooDeeply);
}

}  // namespace
}  // namespace orbenta

namespace orbenta {
namespace {

TEST_F(ScriptAsWritten, BrokenStatementsAreParseErrorsWithTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const char* const brackets = "the brackets do not match.";
  const Case cases[] = {
      {"x = 1;\nwhile (1", brackets},
      {"x = 1;\nfor (i = 0; i < 3;", brackets},
      {"x = 1;\nfor (i = 0; i < 3", brackets},
      {"x = 1;\nif (x > (1)", brackets},
      {"x = 1;\nswitch (x", brackets},
      {"x = 1;\nif (x) y = 1; else if (x", brackets},
      {"x = 1;\nwhile x < 3 x = x + 1;",
       "the expression is not well formed: a character is no operator, bracket, number, name or quoted text, or "
       "operands and operators do not alternate."},
      {"x = 1;\n}", "a closing brace has no opening brace."},
      {"x = 1;\nif (x) { y = 1; } }", "a closing brace has no opening brace."},
      {"x = 1;\nwhile (x < 3) {\n x = x + 1;", "a block opened here is never closed."},
      {"x = 1;\nfunction f(number a) {\n return a;", "a block opened here is never closed."},
      {"x = 1;\nwhile (x < 3)", "a block opened here is never closed."},
      {"x = 1;\nelse\n", "\"else\" does not follow an \"if\"."},
      {"x = 1;\nwhile (x < 3) { else x = 4; }", "\"else\" does not follow an \"if\"."},
      {"x = 1;\ncase 3:\n", "\"case\" or \"default\" stands outside a \"switch\"."},
      {"x = 1;\ndefault:\n", "\"case\" or \"default\" stands outside a \"switch\"."},
      {"x = 1;\nif (x) break;", "\"break\" stands outside a loop or \"switch\"."},
      {"x = 1;\nswitch (x) { case 1: continue; }", "\"continue\" stands outside a loop."},
      {"x = 1;\ns = \"open\n;\n", "a quoted text is not closed."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.script)) << c.script;
    EXPECT_EQ(Report(), std::vector<std::string>{std::string("Error in line 2 of the script: ") + c.error}) << c.script;
    output_.Clear();
  }
  // What stays allowed: an else after an if and statements, a string over two
  // lines, break and continue in loops, case in a switch, empty loop parts.
  EXPECT_TRUE(Run("if (1) { y = 1; } z = 3; else { y = 2; }\ns = \"a\nb\";\n"
                  "for (;;) { break; }\nwhile (1) { if (1) break; else continue; }\n"
                  "switch (2) { case 2: { if (1) break; } default: q = 1; }"));
  EXPECT_TRUE(Report().empty()) << Report().front();
}

TEST_F(ScriptAsWritten, AnIncludeCycleIsAParseErrorNamingTheFilesAndTheLine) {
  test::TempDir folder("orbenta-include-cycle");
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(folder.path() / name, std::ios::binary) << text;
  };
  write("self.orbscr", "x = 1;\ninclude \"self.orbscr\";\n");
  write("a.orbscr", "include \"b.orbscr\";\n");
  write("b.orbscr", "y = 2;\ninclude \"./a.orbscr\";\n");
  write("leaf.orbscr", "z = 3;\n");
  write("left.orbscr", "include \"leaf.orbscr\";\n");
  write("right.orbscr", "include \"leaf.orbscr\";\n");
  script_.scriptFolder = folder.path();
  const std::string cycle = "Error in line 2 of the script: a file includes itself, directly or through the files it includes: ";

  // The script file itself, named by one of its includes.
  script_.EndRun();
  script_.scriptFile = folder.path() / "main.orbscr";
  write("main.orbscr", "w = 0;\ninclude \"main.orbscr\";\n");
  EXPECT_FALSE(script_.Open("w = 0;\ninclude \"main.orbscr\";\n"));
  EXPECT_EQ(Report(), std::vector<std::string>{cycle + "main.orbscr > main.orbscr"});
  output_.Clear();

  script_.EndRun();
  script_.scriptFile.clear();
  EXPECT_FALSE(script_.Open("include \"self.orbscr\";\n"));
  EXPECT_EQ(Report(), std::vector<std::string>{cycle + "self.orbscr > self.orbscr"});
  output_.Clear();

  script_.EndRun();
  EXPECT_FALSE(script_.Open("include \"a.orbscr\";\n"));
  EXPECT_EQ(Report(), std::vector<std::string>{cycle + "a.orbscr > b.orbscr > ./a.orbscr"});
  output_.Clear();

  // One file included twice, along two paths, is no cycle.
  script_.EndRun();
  ASSERT_TRUE(script_.Open("include \"left.orbscr\";\ninclude \"right.orbscr\";\n"));
  EXPECT_TRUE(script_.Start(nullptr));
  EXPECT_EQ(Global("z"), "3");
  EXPECT_TRUE(Report().empty()) << Report().front();
  script_.scriptFolder.clear();
}

}  // namespace
}  // namespace orbenta

namespace orbenta {
namespace {

// Refuses every allocation of a digit array above 16 MiB, as an exhausted
// system would.
bool RefuseLargeBlocks(int /*allocator*/, uint64_t size) { return size > (16u << 20); }

TEST_F(ScriptAsWritten, MemoryRunningOutInAnOperationEndsTheRunNamingTheOperationAndTheLine) {
  // The digit loops: they are what runs out of memory here.
  const funclib_detail::ScopedOnKernels digitLoops(false);
  script_.EndRun();
  ASSERT_TRUE(script_.Open(
      "x = 1;\n"
      "r = toextnumber(\"0.0000011343384394864811195077357936\") ^ toextnumber(\"1.926568285528399656789140809399396\");\n"
      "print(r);\nafter = 1;"));
  SetAllocAttemptFilter(RefuseLargeBlocks);
  std::string message;
  try {
    script_.Start(nullptr);
  } catch (const OperationOutOfMemory& error) {
    message = error.what();
  }
  SetAllocAttemptFilter(nullptr);
  EXPECT_EQ(message, "out of memory in a power, line 2");
  EXPECT_TRUE(Report().empty()) << "no value is printed: " << Report().front();
  EXPECT_EQ(Global("r"), "<none>");
  EXPECT_EQ(Global("after"), "<none>");
}

}  // namespace
}  // namespace orbenta

namespace orbenta {
namespace {

TEST_F(ScriptAsWritten, AStopDuringTheReadingOfAScriptEndsTheReadingAtOnce) {
  script_.EndRun();
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "x = x + 1;\n";
  script_.stop.store(1);  // as Ctrl+C while the text is read
  EXPECT_FALSE(script_.Open(text));
  EXPECT_TRUE(script_.main.body.empty()) << "no statement was read";
  EXPECT_EQ(Report(), std::vector<std::string>{"Error in line 1 of the script: the script was stopped while it was being read."});
  script_.EndRun();
  EXPECT_TRUE(script_.Open(text)) << "the next run reads the script";
  EXPECT_EQ(script_.main.body.size(), 1000u);
}

}  // namespace
}  // namespace orbenta

namespace orbenta {
namespace {

// What a run reported: its report lines, then its calculation errors as
// "line N: text" (lines from 1).
std::vector<std::string> Problems(const std::vector<std::string>& report) {
  std::vector<std::string> problems = report;
  ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
    problems.push_back("line " + std::to_string(record.line + 1) + ": " + record.text.value_or(""));
  });
  return problems;
}

// An index, size or count that does not fit an int is a script error on its
// line; the run goes on with the next statement, and nothing wraps around.
TEST_F(ScriptAsWritten, AnIndexSizeOrCountBeyondTheIntRangeIsAScriptErrorOnItsLine) {
  struct Case {
    const char* script;  // its last statement sets `after`
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"a[2147483647] = 1;\nafter = 1;", {"line 1: array a cannot have that many elements"}},
      {"a[0] = 1;\na[2147483647] = 2;\nafter = 1;", {"line 2: array a cannot have that many elements"}},
      {"a[1][1] = 1;\na[2147483647][0] = 1;\nafter = 1;", {"line 2: array a cannot have that many elements"}},
      {"a[\"99999999999999999999\"] = 1;\nafter = 1;",
       {"line 1: index 99999999999999999999 lies beyond the range of array indexes"}},
      // 2^32 + 1 once wrapped round to element 1.
      {"a[4294967297] = 1;\nafter = 1;", {"line 1: index 4.294967297E+9 lies beyond the range of array indexes"}},
      {"a[0] = 1;\nx = a[4294967297];\nafter = 1;",
       {"line 2: index 4.294967297E+9 lies beyond the range of array indexes"}},
      {"m = creatematrix();\nsetmatrixsize(m, 4294967298, 1);\nafter = 1;",
       {"In function setmatrixsize exist errors, Line: 2"}},
      {"m = creatematrix();\nsetmatrixsize(m, 2, 2);\nx = minor(m, 4294967296, 0);\nafter = 1;",
       {"In function minor exist errors, Line: 3"}},
      {"x = substr(\"abc\", 10 ^ 30, 1);\nafter = 1;",
       {"In function substr exist errors, Line: 1: the start is 1.000000000000E+30, beyond the whole numbers from "
        "-2147483648 to 2147483647 that it may be"}},
      {"x = strpos(\"abcb\", \"b\", 4294967298);\nafter = 1;", {"In function strpos exist errors, Line: 1"}},
      {"x = round(1.5, 4294967297);\nafter = 1;", {"In function round exist errors, Line: 1"}},
      {"x = equal(1, 1, 4294967297);\nafter = 1;", {"In function equal exist errors, Line: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    output_.Clear();
    Run(c.script);
    EXPECT_EQ(Problems(Report()), c.problems);
    EXPECT_EQ(Global("after"), "1");
  }
}

// Refuses every question about a block of 1 MiB or more, as a machine
// without that much memory available would answer.
bool RefuseMebibytes(int allocator, uint64_t size) { return allocator == 0 && size >= (1u << 20); }

TEST_F(ScriptAsWritten, AnArrayTheMemoryCannotHoldIsAScriptErrorOnItsLine) {
  SetAllocAttemptFilter(RefuseMebibytes);
  Run("a[0] = 1;\na[10] = 2;\na[1000000] = 3;\nafter = a[10];");
  SetAllocAttemptFilter(nullptr);
  EXPECT_EQ(Problems(Report()),
            std::vector<std::string>{"line 3: array a of 1000001 elements cannot be made: the memory cannot hold it"});
  EXPECT_EQ(Global("after"), "2") << "the array keeps its elements";
  // A new array, and one grown in its second dimension: the count of the shape that would hold the index.
  output_.Clear();
  SetAllocAttemptFilter(RefuseMebibytes);
  Run("c[999][1999] = 1;\nm[1][1] = 1;\nm[2][300000] = 2;\nafter = m[1][1];");
  SetAllocAttemptFilter(nullptr);
  EXPECT_EQ(Problems(Report()),
            (std::vector<std::string>{"line 1: array c of 2000000 elements cannot be made: the memory cannot hold it",
                                      "line 3: array m of 900003 elements cannot be made: the memory cannot hold it"}));
  EXPECT_EQ(Global("after"), "1");
}

}  // namespace
}  // namespace orbenta
