// The evaluation holds machine numbers in place of value records on the
// compiled evaluation; the reference evaluation makes one record per step. Both must give
// every script the same run: the same report, the same message boxes, the
// same variables. The reference evaluation is the reference here.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/trace_log.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "support/reference_evaluation.h"

namespace orbenta {
namespace {

class HeldNumbers : public test::InterpreterTest {
 protected:
  HeldNumbers()
      : previousCaller_(FunctionCallerInstance()),
        previousExtreme_(App().options.EnableExtNumber),
        previousTrace_(GlobalTraceLog().Enabled()),
        previousLimit_(GlobalTraceLog().SizeLimit()) {
    InstallFunctionDispatcher();
    App().options.EnableExtNumber = true;
    // The log is switched on for the reference evaluation without a byte to write: its
    // lines are made, and no file.
    GlobalTraceLog().SetSizeLimit(0);
  }
  ~HeldNumbers() override {
    GlobalTraceLog().SetEnabled(previousTrace_);
    GlobalTraceLog().SetSizeLimit(previousLimit_);
    App().options.EnableExtNumber = previousExtreme_;
    SetFunctionCaller(previousCaller_);
  }

  // What a run leaves to be seen: its report lines and message boxes.
  std::vector<std::string> RunSeen(const std::string& script, bool reference) {
    test::UseEvaluation(reference ? test::Evaluation::kReference : test::Evaluation::kCompiled);
    GlobalTraceLog().SetEnabled(reference);
    script_.EndRun();
    ApplicationErrorReporter().ClearErrorRecords();
    const size_t reportBefore = Report().size();
    const size_t boxesBefore = boxes_->Boxes().size();
    std::vector<std::string> seen;
    // The run thread shows what escapes a run (memory exhausted, a missing
    // number where one is required); here it is seen as the run's end.
    try {
      seen.push_back(script_.Open(script) && script_.Start(nullptr) ? "ran" : "failed");
    } catch (const std::exception& error) {
      seen.push_back(std::string("ended: ") + error.what());
    }
    const std::vector<std::string> report = Report();
    seen.insert(seen.end(), report.begin() + static_cast<std::ptrdiff_t>(reportBefore), report.end());
    const auto& boxes = boxes_->Boxes();
    for (size_t i = boxesBefore; i < boxes.size(); ++i) seen.push_back("box: " + boxes[i].caption + ": " + boxes[i].text);
    GlobalTraceLog().SetEnabled(false);
    return seen;
  }

  // The run in both evaluations; the report of the reference evaluation.
  std::vector<std::string> ExpectSameRun(const std::string& script) {
    const std::vector<std::string> reference = RunSeen(script, true);
    const std::vector<std::string> held = RunSeen(script, false);
    EXPECT_EQ(held, reference) << script;
    return reference;
  }

 private:
  FunctionCaller* previousCaller_;
  bool previousExtreme_;
  // The evaluation in use before the test comes back at its end.
  const test::ScopedEvaluation evaluation_{test::CurrentEvaluation()};
  bool previousTrace_;
  int64_t previousLimit_;
};

// Values of every machine kind and width, and others beside them.
const char* const kPrelude =
    "a = 7; b = -3; c = 0; d = 2.5; e = -0.75; n = -0.0;\n"
    "big = 46341 * 46341; low = 0 - 2147483 * 1000 - 648; top = 2147483 * 1000 + 647;\n"
    "huge = 3037000499 * 3; wide = 1234567 * 1234567 * 1234567;\n"
    "t = \"12\"; u = \"ab\"; x = toextnumber(5); q = 1 / 3;\n";

// The prelude followed by `body`, appended rather than concatenated: GCC 12
// warns falsely on long literals added to a temporary string.
std::string WithPrelude(const char* body) {
  std::string text = kPrelude;
  text.append(body);
  return text;
}

TEST_F(HeldNumbers, StatementsAtTheEdgesOfTheMachineKindsRunAsInTheReferenceEvaluation) {
  const char* const statements[] = {
      // sums, differences and products at the int and __int64 limits
      "r = top + 1; print(r, gettype(r));", "r = low - 1; print(r);", "r = 0 - low; print(r);",
      "r = -low; print(r);", "r = top * 2; print(r);", "r = big * big; print(r);", "r = huge * huge; print(r);",
      "r = wide + wide; print(r);", "r = -top - 1; print(r);", "r = 46340 * 46340; print(r, gettype(r));",
      "r = 65536 * 32768; print(r);", "r = 0 - 1073741824 - 1073741824; print(r);",
      // quotients and remainders, zero divisors
      "r = a / b; print(r);", "r = a / c; print(r);", "r = a % c; print(r);", "r = a % b; print(r);",
      "r = b % a; print(r);", "r = low % -1; print(r);", "r = d % 2; print(r);", "r = big / 7; print(r);",
      "r = d / e; print(r);", "r = 1 / 3 * 3; print(r);",
      // doubles, signed zeros, mixed kinds
      "r = d + e; print(r);", "r = d * 1000000 * 1000000; print(r);", "r = a - d; print(r);",
      "r = n * -1; print(r);", "r = -n; print(r);", "r = q + 1; print(r);", "r = x + a; print(r);",
      "r = x * d; print(r);",
      // comparisons and truth across kinds
      "print(a < d, d < a, big > top, low < b, n == 0, c == n, q < 1, x == 5, t == 12, u != a);",
      "print(a && d, c || n, a && c, !a, !c, !n, !d, 1 && t, c || u);",
      "r = (a > b) + (b > a) * 2; print(r);",
      // increments, compound assignments, signs
      "r = top; r++; print(r);", "r = low; r--; print(r);", "r = d; ++r; print(r);", "r = a; r += b; print(r);",
      "r = top; r += 1; print(r);", "r = a; r *= d; print(r);", "r = a; r /= 2; print(r);", "r = a; r -= d; print(r);",
      "r = 2; r ^= 10; print(r);", "r = a * -b; print(r);", "r = -a * -b - -c; print(r);", "r = - -a; print(r);",
      "r = a + !c; print(r);", "r = -(a + b) * 2; print(r);", "r = ((a)); print(r);", "r = (a, b); print(r);",
      // assignments inside expressions, copies of variables
      "r = (s = 3) + s; print(r, s);", "r = s = a; print(r, s);", "r = a++; print(r, a);",
      "p = a; p = p + p; print(p, a);", "v = t; v = v + a; print(v);", "v = a; v = v + u; print(v);",
      "v = a; v += u; print(v, gettype(v));", "v = u; v = a; print(v, gettype(v));",
      // texts that carry a read position
      "w = \"p;q;r\"; k = strtok(w, \";\"); z = w; print(k, strtok(z, \";\"), strtok(w, \";\"));",
      "w = \"p;q;r\"; k = strtok(w, \";\"); w = 5; w += \";s;t\"; print(strtok(w, \";\"));",
      // arrays: filled, grown, read and written where they stand
      "for (i = 0; i < 5; i++) { ar[i] = i * d; } s = 0; for (i = 0; i < 5; i++) { s = s + ar[i]; ar[i] = s; }"
      " print(s, ar[4], ar[7], ar[-1]);",
      "m[1][2] = 5; m[2][0] = 7; m[0][4] = 1; print(m[1][2], m[2][0], m[0][0], m[2][4], m[0][2]);",
      "v[1] = 1; v[1][1] = 2; print(v[1]);", "v[2] = \"x\"; v[0] = v[2] + 1; print(v[0], v[1], v[2] + v[2]);",
      "k = 0; w[k++] = 5; w[k++] = 6; print(w[0], w[1], w[2], k);",
      "function g(number z) { h[0] = z; return 1; } h[1] = 0; h[g(9)] = 3; print(h[0], h[1], h[g(4)], h[0]);",
      "fi = zz + 1; zz = 0; ar2[2] = 4; ar2[1] = 3; print(ar2[fi], ar2[zz + 2], ar2[(zz)]);",
      "mm = creatematrix(2, 2); mm[1][1] = 4; print(mm[1][1], mm[0][1]);",
      // texts built by appending
      "w = \"ab\"; for (i = 0; i < 5; i++) { w = w + \"x\"; } print(w, strlen(w));",
      "w = \"p;q;r\"; k = strtok(w, \";\"); w = w + \";s\"; print(strtok(w, \";\"), w);",
      "w = 5; w = w + \"x\"; print(w, gettype(w)); w = u; w = w + \"\"; print(w); w = w + -\"c\"; print(w);",
      // variables that do not exist yet become formulas
      "m = y1 + 1; print(gettype(m)); y1 = 2; print(calcfunc(m, {3}, {\"y1\"}));",
      "m = a + y2; y2 = 1; print(gettype(m));",
  };
  for (const char* statement : statements) ExpectSameRun(std::string(kPrelude) + statement);
}

TEST_F(HeldNumbers, LoopsAndUserFunctionsRunAsInTheReferenceEvaluation) {
  ExpectSameRun(WithPrelude(
                "s = 0; for (i = 0; i < 100; i++) { s = s + i * d; if (i % 7 == 0) continue; s -= 1; }\n"
                "print(s, i);\n"
                "function fib(number k) { if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }\n"
                "print(fib(12));\n"
                "function add(number p, number r) { g1 = p + r; return g1 * 2; }\n"
                "w = 0; j = 0; while (j < 20) { w = w + add(j, j - 1); j = j + 1; } print(w, g1, j);\n"
                "do { j--; } while (j > 3); print(j);\n"
                "switch (a) { case 6: print(\"six\"); case 7: print(\"seven\"); default: print(\"any\"); }\n"
                "k = top; for (i = 0; i < 3; i++) { k = k + 1; } print(k, gettype(k));\n"
                "function dup(number p, number p) { return p; } print(dup(1, 2), dup(d, u));\n"
                "function two(number p, number r) { return r; } print(two(1), two(1, 2, 3), two(a, t));\n"
                "function loc(number p) { if (p > 0) { z9 = loc(p - 1) + p; } else { z9 = 0; } return z9; }\n"
                "print(loc(5));\n"));
}

// A function's `return` whose value is computed on the machine numbers hands
// the number back; one the machine numbers cannot take, or that changes a
// variable, must give the same value and change it once.
TEST_F(HeldNumbers, ComputedReturnsRunAsInTheReferenceEvaluation) {
  const char* const scripts[] = {
      "function f(number p, number r) { return p + r; }\n"
      "print(f(a, b), f(top, 1), f(d, e), f(t, 1), f(u, a), f(x, 1), f(huge, huge), f(q, q), gettype(f(top, 1)));",
      "function f(number p) { return cnt = cnt + p; } cnt = 0; print(f(1), f(top), f(q), f(u), cnt);",
      "function f(number p) { return r = p; } print(f(a) + 1, f(d), f(t), r);",
      "function f(number p) { return -p * 2; } s = 0; for (i = 0; i < 10; i++) { s = s + f(i); } print(s, f(low));",
      "function f(number p) { for (i = 0; i < 5; i++) { if (i == p) { return i * 10; } } return p - 1; }\n"
      "print(f(3), f(9), f(d));",
      "function f(number p) { return p / c; } print(f(1), f(0));",
      "function f(number p) { return p < 2; } print(f(1), f(5), f(d), f(n));",
      "function f(number p) { return p + undefinedname; } m = f(1); print(gettype(m));",
      // returns whose values call functions: held, on the slow path, texts
      "function f(number p) { return p * 2; } function g(number p) { return f(p) + 1; }\n"
      "print(g(a), g(top), g(d), g(q), g(t), g(x), gettype(g(q)));",
      "function f(number p) { return p; } function g(number p) { return f(p) + f(u); } print(g(a), g(t));",
      "function f(number p) { return cnt = cnt + p; } function g(number p) { return f(p) * f(q); }\n"
      "cnt = 0; print(g(2), cnt, g(t), cnt);",
      "function f(number p) { if (p < 1) { return 0; } return f(p - 1) + p; } print(f(10), f(d), f(big));",
      "function f(number p) { return p + yy; } function g(number p) { return f(p) - 1; } m = g(1); print(gettype(m));",
  };
  for (const char* script : scripts) ExpectSameRun(WithPrelude(script));
}

// A `return` of a lone literal or variable hands its number back straight
// from the operand; a value that is no machine number, or a name that holds
// nothing, takes the value's path.
TEST_F(HeldNumbers, ReturnsOfALoneOperandRunAsInTheReferenceEvaluation) {
  const char* const scripts[] = {
      // literals of each kind, signed, and one too long for a machine number
      "function f(number p) { if (p == 1) { return 5; } if (p == 2) { return -2.5; } if (p == 3) { return 0; }"
      " if (p == 4) { return 123456789012345678901234567890; } if (p == 5) { return \"t\"; } return -7; }\n"
      "for (i = 0; i < 7; i++) { r = f(i); print(r, gettype(r)); } print(f(1) + f(2), f(4) + 1, f(5) + 1);",
      // a parameter holding each kind of value
      "function f(number p) { return p; }\n"
      "print(f(a), f(d), f(n), f(top), f(low), f(huge), f(wide), f(t), f(x), f(q), f(b) * 2, gettype(f(wide)));",
      "function f(number p) { return -p; } print(f(a), f(low), f(d), f(n), f(x), f(t), f(q));",
      "function f(number p, number r) { return r; } print(f(1, a), f(1), f(2, t) + 1, f(a, -top - 1));",
      "function f(number p) { return p; } v[1] = 4; v[2] = \"w\"; w = f(v); print(w[1], w[2]);",
      // a global, a local, a name that holds nothing yet, a name changed by the body
      "function f(number p) { return a; } function g(number p) { return t; } print(f(1), g(1), f(1) + g(1));",
      "function f(number p) { k9 = p * 2; return k9; } print(f(3), f(d), f(t), k9);",
      "function f(number p) { return nothing1; } m = f(1); print(gettype(m));",
      "function f(number p) { p = p + 1; p++; return p; } print(f(a), f(top), f(d), f(t));",
      "function f(number p) { gl = p; return gl; } print(f(2), gl, f(x), gl);",
      // the returned value stored, used again, returned from a loop and from a recursion
      "function f(number p) { for (i = 0; i < 10; i++) { if (i == p) { return i; } } return p; }\n"
      "s = 0; for (j = 0; j < 12; j++) { s = s + f(j); } print(s, f(d), f(t));",
      "function fib(number k) { if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }\n"
      "print(fib(15), fib(d), fib(top), fib(q), fib(1), fib(t));",
      "function down(number k) { if (k <= 0) { return k; } r9 = down(k - 1); return r9; } print(down(20), r9);",
      "function f(number p) { return p; } function g(number p) { return f(p) + f(-p); } print(g(a), g(d), g(t));",
      // a function called as a statement, and its value read as a condition
      "function f(number p) { return p; } f(a); if (f(c)) { print(\"yes\"); } else { print(\"no\"); }"
      " while (f(c)) { print(\"never\"); } print(!f(a), f(a) && f(n));",
  };
  for (const char* script : scripts) ExpectSameRun(WithPrelude(script));
}

// Arguments computed by programs of their own before the call: values of
// every kind, values the machine numbers cannot take, arguments that call.
TEST_F(HeldNumbers, CallsWithComputedArgumentsRunAsInTheReferenceEvaluation) {
  const char* const scripts[] = {
      "function f(number p, number r) { return p * 10 + r; }\n"
      "print(f(a * 2, b - 1), f(d / 2, -e), f(top + 1, low - 1), f(a / c, 1), f(a % c, 2), f(n * -1, 0));",
      "function f(number p, number r) { return r; }\n"
      "print(f(1, huge * huge), f(1, wide * wide), f(1, t + 1), f(1, u + 1), f(1, x * 2), f(1, q * 3), f(1, -x));",
      "function f(number p, number r) { return p - r; } print(f(a < b, a > b), f(!a, !c), f(a && d, c || n));",
      "function f(number p, number r) { return p + r; }\n"
      "print(f(f(1, 2) + 1, 3), f(a, f(b, 1) * 2), f(f(x, 1) - 1, f(t, 1) + 1), f(-f(a, a), (a + b) * 2));",
      "function f(number p) { return p; } s = 0; for (i = 0; i < 30; i++) { s = s + f(i * i - 3) + f(i / 4); }"
      " print(s);",
      "function f(number p) { return p; } print(f(unknown9 + 1), f(a + unknown9));",
      "function f(number p, number r) { g2 = p; return r; } print(f(g2 = 5, g2 + 1), g2);",
  };
  for (const char* script : scripts) ExpectSameRun(WithPrelude(script));
}

// Statements run again and again over variables that exist already: the
// held path keeps a plan of such a statement and gives it back to the
// reduction for whatever the plan cannot answer.
TEST_F(HeldNumbers, StatementsRunAgainOverExistingVariablesRunAsInTheReferenceEvaluation) {
  ExpectSameRun(WithPrelude(
                // the target holds a number, a text, an array, a formula, an extreme number
                "r = 1; k = 0; while (k < 6) { r = r + k * 2; r = top + r; k++; } print(r, gettype(r), k);\n"
                "r = \"x\"; for (i = 0; i < 2; i++) { r = a + i; } print(r, gettype(r));\n"
                "r[2] = 1; for (i = 0; i < 2; i++) { r = a - i; } print(r);\n"
                "&f1 = y3 + 1; for (i = 0; i < 2; i++) { f1 = a * i; } print(f1);\n"
                "r = x; for (i = 0; i < 2; i++) { r = r + i; } print(r, gettype(r));\n"
                // operands that change kind between runs of one statement
                "v = 1; for (i = 0; i < 6; i++) { w = v + i; v = v * 65536; } print(w, v);\n"
                "v = 2; for (i = 0; i < 4; i++) { w = v / 2 + i; if (i == 1) { v = \"t\"; } if (i == 2) { v = d; } }"
                " print(w, v);\n"
                // steps, compound assignments, not, comparisons
                "j = top - 2; for (i = 0; i < 4; i++) { j++; } print(j, gettype(j));\n"
                "j = low + 2; for (i = 0; i < 4; i++) { --j; } print(j);\n"
                "j = 1; for (i = 1; i < 40; i++) { j *= 3; } print(j);\n"
                "j = 1000; for (i = 0; i < 5; i++) { j /= 4; j -= d; } print(j);\n"
                "j = 0; for (i = 0; i < 5; i++) { h = !j; j = i >= 2 && i != 3 || !i; } print(h, j);\n"
                "j = 7; for (i = 0; i < 3; i++) { h = j % (i - 1); } print(h);\n"
                // a variable that moves in its table between calls of a function
                "function mv(number p) { if (p > 0) { m1 = p; } m2 = p; m2 = m2 + 1; return m2; }\n"
                "print(mv(0), mv(1), mv(0), mv(2));\n"
                // locals of a recursion: each call's tables are its own
                "function rc(number p) { t1 = p * 2; if (p > 0) { t2 = rc(p - 1); t1 = t1 + t2; } return t1; }\n"
                "print(rc(5), rc(0));\n"
                // array elements holding numbers, texts, extreme numbers written over with numbers, and an
                // element written with its own value
                "e1[0] = \"t\"; e1[1] = x; e1[2] = 5; e1[3] = d; e1[4] = huge;\n"
                "for (i = 0; i < 3; i++) { for (k = 0; k < 6; k++) { e1[k] = k * i + a; } print(e1[0], e1[4], e1[5]); }\n"
                "for (i = 0; i < 4; i++) { e1[i] = e1[i + 1]; e1[i + 1] = top + i; e1[2] = e1[2]; }"
                " print(e1[0], e1[1], e1[2], e1[3], gettype(e1[1]));\n"
                // parameters the body turns into other kinds, bound again with numbers at the next call
                "function ch(number p, number r) { if (p == 1) { p = \"t\"; } if (p == 2) { p = x; }"
                " if (p == 3) { p[2] = r; } if (p == 4) { &p = r + 1; } r = r / 3; return p; }\n"
                "for (i = 0; i < 6; i++) { print(ch(i, i + 0.5), ch(5, huge), ch(i)); }"
                " print(ch(t, 1), ch(top, low), ch(d, x));\n"));
}

// Loops whose passes hold nothing but statements that call no user
// function run their passes one after the other without the general
// step's path; a statement or a test that leaves the machine numbers at a
// later pass takes the general path from there, and the loop goes on.
TEST_F(HeldNumbers, LoopsOfPlainStatementsRunAsInTheReferenceEvaluation) {
  const char* const loops[] = {
      "s = 0; for (i = 0; i < 50; i++) { s = s + i; } print(s, i);",
      "s = 0; for (i = 0; i < 20; i++) { s = s + i * d; q = s - i; s = q + 1; } print(s, q, i);",
      "j = 0; while (j < 12) { j = j + 1; w = j * j; } print(j, w);",
      "j = 9; do { j--; w = j + a; } while (j > 2); print(j, w);",
      "s = 0; for (i = 0; i < 4; i++) { for (k = 0; k < 5; k++) { s = s + i * k; } } print(s, i, k);",
      "for (i = 0; i < 7; i++) {} print(i);",
      // the loop's variable changed by the body, and stepped past the int range (where it wraps)
      "s = 0; for (i = 0; i < 30; i++) { i = i + 2; s = s + i; } print(s, i);",
      "s = 0; for (i = top - 3; i > 0; i++) { s = s + 1; } print(s, i);",
      // a sum that leaves the int range, then the __int64 range, at a later pass
      "s = top - 40; for (i = 0; i < 90; i++) { s = s + i; } print(s, gettype(s));",
      "s = wide; for (i = 0; i < 60; i++) { s = s * 3 + i; } print(s, gettype(s));",
      // a statement's variable that becomes a text, an array or an extreme number at a later pass
      "v = 1; for (i = 0; i < 6; i++) { w = v + i; v = v * 2; v = v + u; } print(w, v);",
      "v = 1; for (i = 0; i < 6; i++) { w = v + i; v[i] = i; } print(w);",
      "v = 1; for (i = 0; i < 6; i++) { w = v + i; v = v * x; } print(w, gettype(v));",
      // a test whose variable turns to a double or a text
      "s = 0; for (i = 0; i < 3; i = i + 0.5) { s = s + i; } print(s, i);",
      "j = 0; while (j < 40) { j = j + 7; j = j + t; } print(j);",
      // a statement whose variable is not defined yet, and one that fails at every pass
      "j = 0; while (j < 3) { j = j + 1;\n w = j + qq2; } print(j, gettype(w));",
      "j = 0; while (j < 3) { j = j + 1;\n w = u * j; } print(j);",
  };
  for (const char* loop : loops) ExpectSameRun(WithPrelude(loop));
}

// Loops whose statements take their variables where their places were
// kept while the tables' names stay where they are: a name made, hidden or
// moved between passes, or the same statements run from the frames of
// another depth of a recursion, where the names stand elsewhere.
TEST_F(HeldNumbers, LoopsWhoseVariablesMoveRunAsInTheReferenceEvaluation) {
  const char* const loops[] = {
      // a global made at a later pass, before and after the statement's own
      "s = 0; for (i = 0; i < 8; i++) { s = s + i; if (i == 3) { n1 = s; } s = s + a; } print(s, n1, i);",
      "s = 0; for (i = 0; i < 4; i++) { for (k = 0; k < 3; k++) { s = s + k; m3 = i; } } print(s, m3, k);",
      // a statement that makes a name and reads another in one go
      "s = 0; for (i = 0; i < 5; i++) { s = (y4 = i) + s; z4 = y4 + s; } print(s, y4, z4);",
      "s = 0; for (i = 0; i < 5; i++) { s = s + (y5 = s + 1) * 2; } print(s, y5);",
      // a global read by a function's loop, hidden by a local of the same name at a later pass
      "g5 = 100; function hid(number p) { r = 0; for (i = 0; i < 6; i++) { r = r + g5; if (i == p) { g5 = 1; } }"
      " return r; } print(hid(2), g5, hid(9), g5);",
      // a parameter changed by the loop of its function, called again and again
      "function sh(number p) { for (i = 0; i < 3; i++) { p = p + i; } return p; }"
      " s = 0; for (k = 0; k < 5; k++) { s = s + sh(k); } print(s);",
      // the same loop run at every depth of a recursion, the locals at other places at odd depths
      "function rp(number p) { if (p % 2 == 1) { odd = p; } r = 0; for (k = 0; k < 3; k++) { r = r + k + p; }"
      " if (p > 0) { r = r + rp(p - 1); } return r; } print(rp(5), rp(2), rp(5));",
      // a recursion from inside the loop, its depth's loop run between two passes of the caller's
      "function rl(number p) { t = 0; for (k = 0; k < 4; k++) { t = t + p * k; if (k == 1 && p > 0) { t = t + rl(p - 1); } }"
      " return t; } print(rl(4), rl(1));",
      // a function's loop over a global and a local that another call made first
      "function mk(number p) { if (p) { w7 = 5; } v7 = 0; for (i = 0; i < 4; i++) { v7 = v7 + w7; } return v7; }"
      " w7 = 2; print(mk(0), mk(1), mk(0));",
  };
  for (const char* loop : loops) ExpectSameRun(WithPrelude(loop));
}

// A `for` whose third part is any statement (not ++ or --) steps and tests
// its variable in one go; lists filled, read and changed element by element
// in loops keep their elements unboxed while they can. Whatever a pass
// meets (a step that leaves the int range or changes kind, a variable the
// body changes, an element of another kind, a bad index), the run is the
// reference evaluation's.
TEST_F(HeldNumbers, LoopsWithGeneralStepsAndListElementsRunAsInTheReferenceEvaluation) {
  const char* const loops[] = {
      // steps of any statement
      "s = 0; for (j = 0; j <= 20; j = j + 3) { s = s + j; } print(s, j);",
      "s = 0; k = 2; for (j = 1; j < 100; j += k) { s = s + j; } print(s, j);",
      "s = 0; for (j = 1; j < 5000; j = j * 2) { s = s + j; } print(s, j, gettype(j));",
      "s = 0; for (j = 40; j > 0; j = j - 7) { s = s + j; } print(s, j);",
      "s = 0; for (j = 0; j < 3; j = j + 0.75) { s = s + j; } print(s, j);",
      "s = 0; for (j = 0; j < 3; j = j + d) { s = s + j; } print(s, j);",
      "s = 0; for (j = 1; j < 100; j = j + t) { s = s + 1; } print(s, j);",
      "s = 0; for (j = top - 5; j < top + 6; j = j + 2) { s = s + 1; } print(s, j, gettype(j));",
      "s = 0; for (j = low + 5; j > low - 6; j = j - 2) { s = s + 1; } print(s, j, gettype(j));",
      "s = 0; for (j = 3; j < huge; j = j * j) { s = s + 1; } print(s, j, gettype(j));",
      "s = 0; for (j = 0; j < 30; j = j + 1) { j = j + 2; s = s + j; } print(s, j);",
      "s = 0; i = 1; for (j = 0; j < 40; j = j + i) { i = i + 1; s = s + j; } print(s, i, j);",
      "s = 0; for (j = 0; j < 10; j = j + 1) { if (j == 4) { j = x; } s = s + 1; } print(s, j, gettype(j));",
      "s = 0; for (j = 0; j < n2; j = j + 1) { s = s + 1; if (j == 2) { n2 = 4; } } print(s, j);",
      "s = 0; for (r[0] = 0; r[0] < 5; r[0] = r[0] + 1) { s = s + r[0]; } print(s, r[0]);",
      "s = 0; for (j = 0; j < 9; j = j + 2) { for (k = j; k < 9; k = k + j + 1) { s = s + k; } } print(s, j, k);",
      // sums, differences and products in loops that leave the int or the __int64 width
      "s = 0; for (i = 46338; i < 46345; i++) { j = i * i; k = j - top; s = s + j; } j++; print(s, j, k);",
      "for (i = 0; i < 3; i++) { r = top + i; r2 = r - 1; w = low - i; m = -i * low; } r2++; w--;"
      " print(r, r2, w, m, gettype(r));",
      "for (i = 1; i < 4; i++) { h = huge * huge * i; g = wide * i * 1000000; } print(h, g, gettype(h));",
      "for (i = 0; i < 3; i++) { r = big * big * big + i; r2 = r * 2; } print(r, r2);",
      "enable_extnumber(0); for (i = 0; i < 3; i++) { r = top + i; p = huge * huge * i; } r++;"
      " enable_extnumber(1); print(r, p);",
      // the sieve, and lists filled, read and changed in loops
      "n9 = 200; for (i = 0; i <= n9; i++) { p[i] = 1; } p[0] = 0; p[1] = 0;\n"
      "for (i = 2; i * i <= n9; i++) { if (p[i] == 1) { for (j = i * i; j <= n9; j = j + i) { p[j] = 0; } } }\n"
      "c = 0; for (i = 0; i <= n9; i++) { c = c + p[i]; } print(c, p[197], p[198], i, j);",
      "for (i = 0; i < 10; i++) { g[i] = i * i; } s = 0; for (i = 9; i >= 0; i--) { s = s + g[i] * i; }"
      " print(s, g[9], g[10], gettype(g[3]));",
      "h[5] = 1; s = 0; for (i = 0; i < 8; i++) { s = s + h[i]; h[i] = s; } print(s, h[0], h[5], h[7]);",
      "for (i = 0; i < 5; i++) { f[i * 5000] = i; } print(f[20000], f[15000], f[2]);",
      "for (i = 0; i < 6; i++) { k2[i] = i; if (i == 3) { k2[1] = \"t\"; } } print(k2[1], k2[2], k2[5]);",
      "for (i = 0; i < 6; i++) { k3[i] = i * d; if (i == 2) { k3[0] = x; } } s = 0;"
      " for (i = 0; i < 6; i++) { s = s + k3[i]; } print(s, gettype(k3[0]));",
      "for (i = 0; i < 4; i++) { k4[i] = huge * i; k4[i + 4] = top + i; } print(k4[3], k4[7], gettype(k4[5]));",
      "for (i = 2; i > -2; i--) { n1[i] = i; } print(n1[0], n1[2]);",
      "s = 0; for (i = 0; i < 3; i = i + 0.5) { fr[i] = i; s = s + fr[i]; } print(s, fr[1], fr[2]);",
      "for (i = 0; i < 2; i++) { fr[3000000000] = i; } print(fr[0]);",
      "tx[0] = \"a\"; tx[1] = \"b\"; s = \"\"; for (i = 0; i < 2; i++) { s = s + tx[i]; } print(s);",
      "for (i = 0; i < 4; i++) { r2[i] = i; if (i == 1) { r2 = 5; } } print(r2);",
      "for (i = 0; i < 3; i++) { a2[i] = i; } b2 = a2; for (i = 0; i < 3; i++) { a2[i] = 9; } print(a2[1], b2[1]);",
      "v = 4; for (i = 0; i < 3; i++) { e[i] = v; v = v + 1; } print(e[0], e[2], e[0] + 1);",
      "for (i = 0; i < 5; i++) { q2[i] = i; nv = i; } print(q2[4], nv);",
      "for (i = 0; i < 3; i++) { m2[i][1] = i; } print(m2[2][1], m2[1][0]);",
      "s = 0; for (i = 0; i < 4; i++) { s = s + -p2[i]; p2[i] = i + 1; } print(s, p2[3]);",
      "function fl(number m) { for (i = 0; i < m; i++) { q[i] = i * m; } s = 0;"
      " for (i = 0; i < m; i++) { s = s + q[i]; } return s; }\n"
      "print(fl(5), fl(3), fl(d));",
      // indexes of every width and kind, signed, literal, beyond the ints, in loops long enough
      // for their statements to stand
      "w = huge - huge; s = 0; for (i = 0; i < 200; i++) { k = w + i; g2[k] = 1; s = s + g2[k] + g2[w]; g2[3] = 5; }"
      " print(s, g2[3], g2[199], gettype(k));",
      "for (i = 0; i < 200; i++) { k = i; g3[k] = i; if (i > 196) { k = -k; } g3[k] = 5; y3 = g3[k];"
      " if (i > 196) { x3 = g3[-k]; g3[-k] = 6; z3 = g3[k]; } } print(x3, y3, z3, g3[0], g3[196], g3[197]);",
      "for (i = 0; i < 200; i++) { k = i; h3[k] = i; if (i > 196) { x3 = h3[-k]; h3[-k] = 6; } } print(x3, h3[197]);",
      "k = 1; for (i = 0; i < 200; i++) { g4[k] = i; y4 = g4[k]; if (i == 197) { k = 2.75; } if (i == 198) { k = \"0\"; } }"
      " print(g4[0], g4[1], g4[2], y4, k);",
      "for (i = 0; i < 200; i++) { k = i + 10; if (i > 196) { k = top * 2 + i - 194; } g5[k] = 7; y5 = g5[k] + i; }"
      " print(i, g5[1], g5[2], g5[3], y5);",
      // the list's or the index's variable made, hidden or moved between passes
      "s = 0; for (i = 0; i < 6; i++) { w8[i] = i; if (i == 2) { n8 = 1; } s = s + w8[i]; } print(s, n8, w8[5]);",
      "s = 0; for (i = 0; i < 6; i++) { if (i == 3) { k8 = 0; } w9[i] = i; s = s + w9[i]; } print(s, k8);",
      "g9[0] = 1; g9[1] = 2; function hl(number p) { r = 0; for (i = 0; i < 4; i++) { k = i % 2; r = r + g9[k];"
      " if (i == p) { g9 = 3; } } return r; } print(hl(1), hl(9), g9[1]);",
      "function re(number p) { if (p % 2 == 1) { odd = p; } for (k = 0; k < 3; k++) { lr[k] = k + p; }"
      " r = lr[2]; if (p > 0) { r = r + re(p - 1); } return r + lr[0]; } print(re(5), re(2));",
  };
  for (const char* loop : loops) ExpectSameRun(WithPrelude(loop));
}

TEST_F(HeldNumbers, RandomExpressionsRunAsInTheReferenceEvaluation) {
  std::mt19937 random(30);
  const char* const operands[] = {"a",    "b",    "c",    "d",   "e",   "n",   "big",       "low",
                                  "top",  "huge", "wide", "x",   "q",   "3",   "1",         "0",
                                  "2",    "5",    "0.5",  "1.25", "1000", "99999", "123456789", "65535"};
  const char* const operators[] = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
  const char* const prefixes[] = {"", "", "", "-", "!"};
  const auto pick = [&random](const auto& table) {
    return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
  };
  for (int script = 0; script < 4; ++script) {
    std::string text = kPrelude;
    for (int statement = 0; statement < 60; ++statement) {
      std::string expression = pick(operands);
      const int terms = std::uniform_int_distribution<int>(1, 5)(random);
      for (int i = 0; i < terms; ++i) {
        const std::string op = pick(operators);
        std::string prefix = pick(prefixes);
        if (op == "-" && prefix == "-") prefix.clear();  // "- -" would read as "--"
        std::string operand = prefix + pick(operands);
        if (random() % 4 == 0) operand = "(" + operand + " " + pick(operators) + " " + pick(operands) + ")";
        expression += " " + op + " " + operand;
      }
      text += "r" + std::to_string(statement) + " = " + expression + "; print(r" + std::to_string(statement) + ");\n";
    }
    const std::vector<std::string> seen = ExpectSameRun(text);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "ran") << seen.back();
  }
}

}  // namespace
}  // namespace orbenta
