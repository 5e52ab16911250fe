// Scripts run in the compiled evaluation and in the reference evaluation:
// the two must give every script the same run, with the trace log off and on:
// the same report, message boxes, script errors and variables, and with the
// log on the same lines in it, the compiled evaluation's written by its machine
// programs, which the log does not turn away. The scripts are the example
// scripts, a table of statements at the edges of the language and random
// programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/run_control.h"
#include "runtime/trace_log.h"
#include "number/int_fraction.h"
#include "number/number_record.h"
#include "number/number_test_support.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/run/variable_slots.h"
#include "script/expr/compile/body_program.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "script/values/variable_array.h"
#include "support/scoped_option.h"
#include "support/temp_dir.h"
#include "support/reference_evaluation.h"

namespace orbenta::test {
namespace {

// What a run leaves to be seen.
struct Seen {
  std::vector<std::string> lines;  // the run's end, its report and boxes, errors and variables
  std::vector<std::string> trace;  // the lines of the trace log, without their times

  bool operator==(const Seen&) const = default;
};

std::string Describe(const VariableItem& item) {
  std::string text = "kind " + std::to_string(item.kind) + " name " + item.name.value_or("<none>");
  if (item.kind == kItemValue && item.value) {
    const XVariable& value = *item.value;
    std::string valueText = "<no text>";
    value.GetValue(valueText);
    text += " value kind " + std::to_string(value.kind) + " ref " + std::to_string(value.refKind) + " [" + valueText +
            "] named " + value.name.value_or("<none>") + " token " + std::to_string(value.tokenPosition);
    if (value.number) text += " number kind " + std::to_string(value.number->kind) +
                              " width " + std::to_string(value.number->intType);
  } else if (item.kind == kItemArray && item.array) {
    text += " array of " + std::to_string(item.array->Count());
    for (int32_t i = 0; i < item.array->Count(); ++i) {
      // A stored item as it is; an unboxed number as the item it stands for.
      const VariableItem* record = item.array->RecordAt(i);
      const std::unique_ptr<VariableItem> unboxed = record == nullptr ? item.array->GetElementAt(i) : nullptr;
      if (record == nullptr) record = unboxed.get();
      text += " {" + (record != nullptr ? Describe(*record) : std::string("absent")) + "}";
    }
  } else if (item.kind == kItemFormula && item.formula) {
    text += " formula " + item.formula->text + " / " + (item.formula->elements ? item.formula->elements->ToText() : "");
  }
  return text;
}

class ReferenceEvaluation : public InterpreterTest {
 protected:
  ReferenceEvaluation()
      : previousCaller_(FunctionCallerInstance()),
        previousExtreme_(App().options.EnableExtNumber),
        previousTrace_(GlobalTraceLog().Enabled()),
        previousLimit_(GlobalTraceLog().SizeLimit()),
        previousFolder_(GlobalTraceLog().Folder()),
        logs_("orbenta-reference-trace") {
    InstallFunctionDispatcher();
    App().options.EnableExtNumber = true;
  }
  ~ReferenceEvaluation() override {
    GlobalTraceLog().SetEnabled(previousTrace_);
    GlobalTraceLog().SetSizeLimit(previousLimit_);
    GlobalTraceLog().SetFolder(previousFolder_);
    App().options.EnableExtNumber = previousExtreme_;
    SetFunctionCaller(previousCaller_);
  }

  Seen RunSeen(const std::string& script, test::Evaluation mode, bool trace) {
    test::UseEvaluation(mode);
    script_.EndRun();
    ApplicationErrorReporter().ClearErrorRecords();
    std::string log;
    if (trace) {
      GlobalTraceLog().SetFolder((logs_.path() / "").string());
      GlobalTraceLog().SetSizeLimit(int64_t{1} << 40);
      GlobalTraceLog().Init(1);
      log = GlobalTraceLog().CurrentFileName();
      GlobalTraceLog().SetEnabled(true);
    }
    if (fractions_) {
      // Fractions, which no statement makes from numbers of other kinds.
      SeedFraction("fr", 2, 1, 3, 1);
      SeedFraction("fs", 0, 5, 7, -1);
    }
    // Priority variables, which no statement makes.
    script_.priorityVariables.Clear();
    if (!priority_.empty()) script_.priorityVariables.AddAndSetNumber(priority_.c_str(), MachineNumber::Int(5), 0);
    const size_t reportBefore = Report().size();
    const size_t boxesBefore = boxes_->Boxes().size();
    Seen seen;
    try {
      seen.lines.push_back(script_.Open(script) && script_.Start(nullptr) ? "ran" : "failed");
    } catch (const std::exception& error) {
      seen.lines.push_back(std::string("ended: ") + error.what());
    }
    GlobalTraceLog().SetEnabled(false);
    const std::vector<std::string> report = Report();
    for (size_t i = reportBefore; i < report.size(); ++i) seen.lines.push_back("report: " + report[i]);
    const auto& boxes = boxes_->Boxes();
    for (size_t i = boxesBefore; i < boxes.size(); ++i) {
      seen.lines.push_back("box: " + boxes[i].caption + ": " + boxes[i].text);
    }
    ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) {
      seen.lines.push_back("error: " + std::to_string(record.line) + " " + record.text.value_or("<no text>"));
    });
    for (const std::string& name : script_.globals.Names()) {
      const std::unique_ptr<VariableItem> item = script_.globals.Find(name.c_str());
      seen.lines.push_back("variable " + name + ": " + (item ? Describe(*item) : std::string("<none>")));
    }
    if (trace) {
      std::ifstream in(log, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) {
        // "H:M:S.ms text\r": the text.
        const size_t blank = line.find(' ');
        if (!line.empty() && line.back() == '\r') line.pop_back();
        seen.trace.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
      }
      std::filesystem::remove(log);
    }
    script_.EndRun();
    script_.priorityVariables.Clear();
    return seen;
  }

  // The first line that differs, where the whole lists are too long to read.
  static void ReportFirstDifference(const char* what, const std::vector<std::string>& compiled,
                                    const std::vector<std::string>& reference) {
    const size_t n = std::min(compiled.size(), reference.size());
    for (size_t i = 0; i < n; ++i) {
      if (compiled[i] != reference[i]) {
        ADD_FAILURE() << what << " " << i << ": compiled [" << compiled[i] << "] items [" << reference[i] << "]";
        return;
      }
    }
  }

  // The script in both evaluations, with the trace log off and on; the reference
  // run.
  Seen ExpectSameRuns(const std::string& script) {
    const Seen reference = RunSeen(script, test::Evaluation::kReference, false);
    const Seen compiled = RunSeen(script, test::Evaluation::kCompiled, false);
    EXPECT_EQ(compiled.lines, reference.lines) << script;
    ReportFirstDifference("line", compiled.lines, reference.lines);
    const Seen tracedReference = RunSeen(script, test::Evaluation::kReference, true);
    const Seen tracedCompiled = RunSeen(script, test::Evaluation::kCompiled, true);
    EXPECT_EQ(tracedCompiled.lines, reference.lines) << script;
    EXPECT_EQ(tracedReference.lines, reference.lines) << script;
    EXPECT_EQ(tracedCompiled.trace, tracedReference.trace) << script;
    ReportFirstDifference("trace line", tracedCompiled.trace, tracedReference.trace);
    return reference;
  }

  // The script in both evaluations with the trace log off; the compiled run
  // on the owning thread opens windows for `what`.
  void ExpectSameRunInWindows(const char* script, const char* what) {
    SCOPED_TRACE(script);
    const Seen reference = RunSeen(script, test::Evaluation::kReference, false);
    const uint64_t windows = KeptWindow::Opened();
    // The run's thread owns the tables while it runs.
    const Seen compiled = RunSeen(script, test::Evaluation::kCompiled, false);
    EXPECT_EQ(compiled.lines, reference.lines);
    ReportFirstDifference("line", compiled.lines, reference.lines);
    EXPECT_GT(KeptWindow::Opened(), windows) << "the passes take their " << what << " in windows";
  }

  // Random programs start with the fraction variables fr and fs.
  bool fractions_ = false;
  // The name of a priority variable the runs start with, holding 5; none where empty.
  std::string priority_;

 private:
  void SeedFraction(const char* name, int32_t whole, int32_t numerator, int32_t denominator, int32_t sign) {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->number = std::make_unique<XNumber>(FractionOf(whole, numerator, denominator, sign));
    script_.globals.AddAndSetItem(name, item.get());
  }
  FunctionCaller* previousCaller_;
  // The evaluation in use before the test comes back at its end.
  const test::ScopedEvaluation evaluation_{test::CurrentEvaluation()};
  bool previousExtreme_;
  bool previousTrace_;
  int64_t previousLimit_;
  std::string previousFolder_;
  TempDir logs_;
};

TEST_F(ReferenceEvaluation, TheExampleScriptsRunAlike) {
  for (const auto& entry : std::filesystem::directory_iterator(ORBENTA_EXAMPLES_DIR)) {
    // The files example writes a file of a fixed name, which the example tests
    // of orbenta-run write at the same time.
    if (entry.path().extension() != ".orbscr" || entry.path().stem() == "files") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameRuns(text.str());
  }
}

// Values of every machine kind and width, and others beside them.
const char* const kPrelude =
    "a = 7; b = -3; c = 0; d = 2.5; e = -0.75; n = -0.0;\n"
    "big = 46341 * 46341; low = 0 - 2147483 * 1000 - 648; top = 2147483 * 1000 + 647;\n"
    "huge = 3037000499 * 3; wide = 1234567 * 1234567 * 1234567;\n"
    "t = \"12\"; u = \"ab\"; x = toextnumber(5); q = 1 / 3;\n";

// The statements without the functions they define.
std::string WithoutFunctions(std::string_view statements) {
  std::string rest;
  while (!statements.empty()) {
    const size_t function = statements.find("function ");
    rest.append(statements.substr(0, function));
    if (function == std::string_view::npos) break;
    size_t end = statements.find('{', function);
    for (int depth = 0; end < statements.size(); ++end) {
      if (statements[end] == '{') ++depth;
      if (statements[end] == '}' && --depth == 0) break;
    }
    statements.remove_prefix(std::min(end + 1, statements.size()));
  }
  return rest;
}

TEST_F(ReferenceEvaluation, StatementsAtTheEdgesOfTheLanguageRunAlike) {
  const char* const statements[] = {
      // machine numbers at the edges of their widths
      "r = top + 1; s = low - 1; v = top * top; w = wide * wide; z = -low; print(r, s, v, w, z);",
      "r = huge + huge; r2 = huge * 4; r3 = 0 - huge - huge - huge - huge; print(r, r2, r3, gettype(r2));",
      "r = a / c; r2 = a % c; r3 = d / e; r4 = low % -1; r5 = 7 / 2; print(r, r2, r3, r4, r5);",
      "r = top; r++; s = low; s--; v = d; v += 1; w = a; w *= d; z = 2; z ^= 31; print(r, s, v, w, z);",
      "print(a < d, n == 0, c == n, q < 1, x == 5, t == 12, u != a, !c, !n, a && d, c || n);",
      // quotients and powers of doubles, poles, powers that leave the doubles
      "r = d ^ 2 / 4 - 5; r2 = 1 / d; r3 = e / a; r4 = d / e; r5 = e / 3.3; r6 = d / 49; print(r, r2, r3, r4, r5, r6);",
      "r = a ^ 2; r2 = e ^ 3; r3 = 2 ^ 0.5; r4 = (0 - 8) ^ (1 / 3); r5 = 10 ^ 400; r6 = wide ^ 2; r7 = top ^ a;"
      " r8 = huge ^ 2; r9 = b ^ b; v = d; v ^= 2; v /= 4; print(r, r2, r3, r4, r5, r6, r7, r8, r9, v, gettype(r6));",
      "r = 1 / c; print(r); r2 = a / n; print(r2); r3 = c ^ -1; print(r3); r4 = n ^ -0.5; print(r4);",
      // built-ins of machine numbers and of other values, arguments that change variables
      "i = 0; r = sin(a) * 3 + cos(d); r2 = sin(i++) + cos(i++); r3 = sin(u); r4 = cos(x); r5 = sin(q); r6 = cos(sin(e));"
      " r7 = sin(top * top); r8 = sin(1, 2); r9 = cos(); r10 = sin(wide) + cos(n); print(r, r2, r3, r4, r5, r6, r7, r8, r9, r10, i);",
      "i = 0; r = arcsin(e) * 3 + arccos(e); r2 = arctan(i++) + arccotan(i++); r3 = arcsin(d); r4 = arccos(b) + 1;"
      " r5 = arctan(u); r6 = arccotan(x); r7 = arcsin(q) + arctan(top * top); r8 = arccos(1, 2); r9 = arctan(sin(n));"
      " r10 = arccotan(c) + arccotan(n) + arctan(huge); print(r, r2, r3, r4, r5, r6, r7, r8, r9, r10, i);",
      // signs and prefixes, blocks and commas
      "r = -a * -b - -c; r2 = - -a; r3 = a + !c; r4 = -(a + b) * 2; r5 = ((a)); r6 = (a, b); print(r, r2, r3, r4, r5, r6);",
      "r = a * -(b - d) + !(c) - -(-(e)); print(r);",
      // assignments inside expressions, chains
      "r = (s = 3) + s; r2 = s2 = a; r3 = a++; r4 = ++a; print(r, s, r2, s2, r3, r4, a);",
      // long extreme numbers moved into variables, and copied where a value is read again
      "s = factorial(x * 600); r = (s2 = s); s3 = s2; s3 += 1; s4 = s3 - s; print(r == s, s2 == s, s4, gettype(s3));",
      // variables that do not exist yet: formulas
      "m = y1 + 1; print(gettype(m)); y1 = 2; print(calcfunc(m, {3}, {\"y1\"}));",
      "m = a + y2; y2 = 1; print(gettype(m)); k = m; print(gettype(k));",
      "&f = x1 ^ 2 + 1; print(calcfunc(f, {3}, {\"x1\"}));",
      // texts
      "w = \"ab\"; for (i = 0; i < 3; i++) { w = w + \"x\"; } w = w + 5; print(w, strlen(w));",
      "w = \"p;q;r\"; k = strtok(w, \";\"); z = w; print(k, strtok(z, \";\"), strtok(w, \";\"));",
      "w = 5; w += \";s;t\"; print(w, strtok(w, \";\"), gettype(w));",
      // a variable whose number was read from its records, read again while other paths change it
      "nr = 5; s = 0; for (i = 0; i < 7; i++) { s = s + nr * i; if (i == 1) { nr = big; } if (i == 2) { nr = d; }"
      " if (i == 3) { nr = x; } if (i == 4) { nr = 9; } if (i == 5) { nr = q; } } print(s, nr, gettype(nr));",
      "nt = 3; r = 0; for (i = 0; i < 4; i++) { r = r + nt; if (i == 1) { nt = \"z\"; } if (i == 2) { nt = 4; } }"
      " print(r, nt);",
      "function sg(number p) { gv = p; return p; } gv = 4; s = 0; for (i = 0; i < 4; i++) { s = s + gv * 2; sg(i * 10); }"
      " print(s, gv);",
      "function pr(number p) { s2 = 0; for (k = 0; k < 3; k++) { s2 = s2 + p; p = p + k; } return s2; }"
      " print(pr(2), pr(\"3\"), pr(x), pr(d), pr(top));",
      // arrays and matrices
      "for (i = 0; i < 6; i++) { ar[i] = i * d; } s = 0; for (i = 0; i < 6; i++) { s = s + ar[i]; ar[i] = s; }"
      " print(s, ar[5], ar[9], ar[-1]);",
      "m[1][2] = 5; m[2][0] = 7; m[0][4] = 1; print(m[1][2], m[2][0], m[0][0], m[2][4], m[0][2]);",
      "v[2] = \"x\"; v[0] = v[2] + 1; v[1] = a; v[3] = v[1] + v[0]; print(v[0], v[1], v[2], v[3]);",
      "k = 0; w[k++] = 5; w[k++] = 6; w[w[0] - 4] = 9; print(w[0], w[1], k);",
      "mm = creatematrix(2, 2); mm[1][1] = 4; mm[0][0] = mm[1][1] * 2; print(mm[1][1], mm[0][1], mm[0][0]);",
      "p[0] = top; p[1] = p[0] + 1; p[2] = p[1] * 2; print(p[0], p[1], p[2], gettype(p[2]));",
      "z[3] = 1; z[4294967296] = 2; print(z[3]);",
      "z[1] = 1; print(z[2147483647 + 1]);",
      "z[1] = 5; print(z[1.9], z[d], z[-0.5]);",
      // element stores at the last element, one beyond it, further beyond, into every dimension's edge
      "eg[4] = 1; eg[4] = 2; eg[5] = 3; eg[3] = eg[5] + eg[4]; eg[9] = d; eg[0] = top; eg[9] = eg[9] * 2;"
      " m4[1][1] = 1; m4[1][1] = 2; m4[1][2] = 3; m4[2][0] = 4; m4[0][3] = 5; m4[2][3] = m4[1][2] + 1;"
      " print(eg[0], eg[3], eg[4], eg[5], eg[8], eg[9], m4[1][1], m4[1][2], m4[2][0], m4[0][3], m4[2][3], m4[0][0]);",
      "eg[2] = 1; eg[-1] = 5; print(eg[2]);",
      "eg[2] = 1; k = -3; eg[k + 1] = 5; print(eg[2], k);",
      "eg[2] = 1; eg[2147483647] = 5; print(eg[2]);",
      "eg[2] = 1; eg[2147483646] = 5; print(eg[2]);",
      "m4[1][1] = 1; m4[1][-1] = 2; m4[1] = 3; print(m4[1][1]);",
      // indexes whose variables a group's later items, texts, formulas or absent names hold
      "gr[0] = 1; gr[1] = 2; ff = \"t\"; print(gr[(1, ff)], gr[(1, nosuch)], gr[(0, 2)], gr[(a - 2, b)]);"
      " gr[(1, ff)] = 5; gr[(0, nosuch)] = 6; gr[(1, y4 + 1)] = 7; print(gr[0], gr[1]);",
      "ix = \"1\"; gy[0] = 3; gy[1] = 4; print(gy[ix], gy[ix + 0]); fm = y5 + 1; print(gy[fm]); gy[ix] = 8;"
      " print(gy[1], gy[nosuch], gy[(1, fm)]); gy[fm] = 9; gy[(0, fm)] = 2; print(gy[0]);",
      "hz[2] = 5; k = 1; print(hz[(k + 1)], hz[((k) * 2)], hz[-(-k - 1)], hz[k + top - top + 1]); hz[(k) + 1] = 6;"
      " hz[k + x] = 1; print(hz[2], hz[6]);",
      // indexes that are one literal or one variable alone, signed, of every kind
      "zl[1] = 5; zl[3] = 4; k = -1; print(zl[-k], zl[1.5], zl[d], zl[-n], zl[x], zl[q], zl[t], zl[pi], zl[u]);"
      " zl[-k] = 6; zl[d] = 7; zl[x] = 8; zl[q] = 9; zl[t] = 2; print(zl[0], zl[1], zl[2], zl[5], zl[12]);",
      "zl[1] = 5; print(zl[nosuch]); zl[nosuch] = 3; print(zl[1]);",
      "zl[1] = 5; k = -1; zl[k] = 3; print(zl[1]);",
      "zl[1] = 5; print(zl[wide]); zl[huge] = 3; print(zl[1]);",
      "zl[1] = 5; zm[2][1] = zl[1]; k = 2; zm[k][0] = 3; zm[-(-k)][k] = zm[k][1]; print(zm[2][1], zm[k][0], zm[2][2]);",
      // element stores into an array copied from another, and into a global array from inside a function
      "ca[0] = 1; ca[1] = 2; cb = ca; cb[1] = 7; cb[2] = cb[1] + 1; ca[1] = ca[1] * 3;"
      " print(ca[1], cb[1], cb[2], ca[2], gettype(cb), gettype(cb[2]));",
      "function gs(number k) { ga[k] = k * k; ga[k + 1] = \"t\"; return ga[k]; } ga[0] = 0; print(gs(3), ga[3], ga[4], ga[2]);",
      // variables stepped and changed under signs, elements changed by the compound operators and set
      // to the value of a function's parameter
      "v = a; r = -v++; r2 = - ++v; r3 = -(v--); r4 = !v++; v2 = d; r5 = -v2 += 2; print(r, r2, r3, r4, v, r5, v2);",
      "ke[1] = 2; ke[1] += 3; ke[2] = ke[1]++; ke[3] = ++ke[1]; ke[1] *= d; print(ke[1], ke[2], ke[3]);",
      "function nm(number m) { return m; } kn[2] = nm(5); p2 = 3; kn[3] = nm(p2); kn[4] = nm(p2) * 2;"
      " print(kn[2], kn[3], kn[4], gettype(kn[3]));",
      // calls and recursion
      "function g(number k) { h[0] = k; return k * 2; } h[1] = 0; h[g(9)] = 3; print(h[0], h[1], g(4), h[0]);",
      "function fact(number k) { if (k < 2) { return 1; } return k * fact(k - 1); } print(fact(12), fact(13), fact(20));",
      "function two(number p, number r) { return p * 10 + r; } print(two(1, 2), two(3), two(1, 2, 3));",
      "function loc(number p) { zz = p + 1; return zz; } zz = 100; print(loc(1), zz); print(loc(2));",
      "function nothing(number p) { p = p + 1; } print(gettype(nothing(1)));",
      // recursion through another function, changing globals and showing its parameter; arguments of
      // other kinds, missing or too many, inside a recursion; errors inside nested calls; a return from a switch
      "function od(number p) { if (p < 1) { return p; } g7 = g7 * 2 + p; showvar(p); return od(p - 2) + 1; }"
      " function ev(number p) { if (p < 1) { return \"end\"; } g7 = g7 + p; return od(p) + ev(p - 1); } g7 = 0;"
      " print(ev(4), od(3), g7, isset(p)); print(od(t), ev(-x), od(), g7);",
      "function mx(number p, number r) { if (p < 1) { return r; } return mx(p - 1, r + \"x\") + mx(p - 1, p); }"
      " print(mx(3, 1), mx(2, \"a\"), mx(2)); print(mx(1, 2, 3), mx(2, b), mx(q, d), mx(1, mx(1, top)));",
      "function bad2(number p) { return p / 0 + top * top * top; } function bad(number p) { q9 = p / c;"
      " rr = low - p * top; return bad2(p) + q9; } r = bad(2); print(r, q9, rr); r2 = bad(bad(1)); print(r2, isset(q9));",
      "function deep(number p) { if (p > 0) { return deep(p - 1) + nosuchvar; } return undefinedname * 2; }"
      " print(deep(3)); r3 = deep(2) + 1; print(r3, gettype(r3));",
      "function sw(number p) { switch (p) { case 1: return p * 10; case 2: return sw(p - 1) + 1; default: return 0; }"
      " return -1; } print(sw(1), sw(2), sw(3), sw(sw(2) - 10));",
      // the same names in other tables and places from call to call and
      // from step to step of a loop
      "function ord(number p) { if (p > 0) { la = p; lb = 2 * p; } else { lb = 3; la = p - 1; } return la * 10 + lb; }"
      " s = 0; for (i = -2; i < 3; i++) { s = s + ord(i) + ord(-i); } print(s, ord(1), ord(-1));",
      "s = 0; for (i = 0; i < 6; i++) { s = s + i; if (i == 2) { g1 = s; } if (i == 4) { g2 = g1 + s; } }"
      " print(s, g1, g2);",
      "function mk(number p) { if (p > 1) { ww = p; } return p + isset(ww); } s = 0;"
      " for (i = 0; i < 4; i++) { s = s + mk(i); } ww = 1; for (i = 0; i < 4; i++) { s = s + mk(i) + ww; } print(s, ww);",
      "function dn(number p) { if (p < 1) { return 0; } p--; s2 = p; return dn(p) + p * s2; } print(dn(5), s2, dn(3));",
      "function tx(number p) { if (p > 0) { return \"s\" + p; } return p / 3; } print(tx(1), tx(0), -tx(-3), tx(-6) * 3);",
      "function id(number p) { return p; } function sq(number p) { return id(p) * id(p); }"
      " r = -sq(46341); r2 = sq(top); w2[sq(2)] = !sq(0); print(r, r2, w2[4], gettype(sq(top)), id(x) + 1, (sq(3)));",
      // arguments that are one literal or one variable, with signs, of every kind
      "function pr(number p, number r) { return p * 1000 + r; } function one(number p) { return p; }"
      " print(pr(a, -b), pr(-a, 3), pr(-2.5, d), pr(e, -(e)), one(-top), one(-low), one(big), one(-huge), one(wide));"
      " print(one(t), one(u), one(x), one(-x), one(q), one(-q), one(n), one(-n), one(-c), gettype(one(nosuch)));"
      " print(max(a, -b), min(-d, e), noc(-a, b), pr(one(a), -one(b)), one(-one(-a)));",
      "function one(number p) { return p; } ar[1] = 4; ar[0] = \"s\"; m2 = y3 + 1;"
      " print(one(ar), one(ar[1]), one(ar[0]), gettype(one(m2)), one(\"lit\"), one(toextnumber(3)));",
      "function one(number p) { return p; } print(one(-u)); print(1);",
      "function pr(number p, number r) { return p * 1000 + r; } s = 0; for (i = 0; i < 5; i++) { v = i;"
      " if (i == 1) { v = top; } if (i == 2) { v = d; } if (i == 3) { v = \"t\"; } if (i == 4) { v = y6 + 1; }"
      " s = s + pr(v, -i) + pr(-v, 7); print(s, gettype(s)); }",
      "function one(number p) { p = p + 1; return p; } r = one(a); r2 = one(-r); print(r, r2, a);",
      // values a function hands back: a parameter's, a global's, a local's, signed, in a block, through another
      // call, of every kind; stored into elements, variables and indexes, used as operands and as statements
      "function rv(number p) { return p; } function rg() { return gv; } function rn(number p) { return -p; }"
      " function rb(number p) { return (p); } function rr(number p) { return rv(p); } function rl(number p) { lv = p;"
      " return lv; } gv = top; e1[0] = rv(top); e1[1] = rv(low); e1[2] = rv(d); e1[3] = rv(huge); e1[4] = rg();"
      " e1[5] = rn(a); e1[6] = rb(e); e1[7] = rr(b); e1[8] = rv(t); e1[9] = rv(x); e1[10] = rv(q); e1[11] = rl(n);"
      " e1[12] = rv(wide); e1[13] = rv(-low); e1[14] = rl(big) + 0; e1[rv(15)] = rr(rg());"
      " print(e1[0], e1[1], e1[2], e1[3], e1[4], e1[5], e1[6], e1[7], e1[8], e1[9], e1[10], e1[11], e1[12], e1[13]);",
      "function rv(number p) { return p; } function rl(number p) { lv = p; return lv; } k1 = rv(top); k2 = -rv(low);"
      " k3 = rl(d); k4 = rv(nosuch); k5 = rv(e1); e1[0] = 1; k6 = rv(e1); k7 = rv(u) + rv(t); k8 = rv(x) * 2;"
      " k9 = rv(q) + rl(q); mx[1][rv(1)] = rv(a); mx[rl(0)][0] = rl(e); k10 = (rv(b)); k11 = rv(rv(rv(c)));"
      " print(k1, k2, k3, gettype(k4), gettype(k5), k6[0], k7, k8, k9, mx[1][1], mx[0][0], k10, k11);"
      " print(rv(top) + rv(top), rv(low) - 1, -rv(low), rl(huge) * 2, rv(d) / rv(c), !rv(c), s9 = rv(a), s9);"
      " rv(a); rl(b); print(rv(top), rl(wide), rv(t), rv(x), rv(q));",
      // statements, conditions and values of `return` that compute in machine numbers on their first runs
      // and whose variables then hold an extreme number, a fraction, a text or a formula
      "k = 0; n2 = 0; while (k < 4) { k = k + 1; if (k == 2) { k = toextnumber(2); } n2 = n2 + k; } print(k, n2, gettype(k));"
      " for (i = 0; i < 4; i++) { hh = i; if (i == 1) { hh = y9 + 1; } if (i == 2) { hh = \"4\"; } r = hh * 2 + 1; }"
      " print(r, gettype(r));",
      "function rp(number p) { return p * 2 - 1; } s = 0; for (i = 0; i < 5; i++) { z2 = i; if (i == 2) { z2 = q; }"
      " if (i == 3) { z2 = x; } s = s + rp(z2); if (s > 1000) { break; } } print(s, gettype(s));",
      // statements and conditions of loops that are one operation, a step, or an operation stored into a
      // variable, over every kind of value, with answers the number model gives and values that change kind
      "lt = 0; for (i = 0; i < 5; i++) { lt = i < 3; v = i * d; v2 = top + i; w = u; w++; p = i / c; r = -a * i;"
      " tx2 = t + i; ++v2; k3 = i; k3--; y = x + i; f2 = fr2 + i; if (i == 2) { d = \"s\"; fr2 = q; } e2 = i >= b;"
      " i2 = i; --i2; } print(lt, v, v2, w, p, r, tx2, k3, y, gettype(f2), e2, i2, d);",
      "for (i = 0; i < 4; i++) { h1 = i * top * top + 1; h2 = 1 + i / c - 2; h3 = i * i <= 4; h4 = u + i * 2;"
      " h5 = i - d * 2 < 3 + i; h6 = 2 - i * x; h7 = -i * d * -i; if (i == 2) { d = q; } } print(h1, h2, h3, h4, h5,"
      " h6, h7);",
      "k = 0; for (i = 0; i < 5; i++) { y1 = i; y2 = d; y3 = u; y4 = x; y5 = -i; g[i] = i; g[i + 1] = top;"
      " g[k] = i * 2 + 1; g[i * 2] = d; g[-i] = 1; y6 = g[i]; g[i + 2] = g[i]; g[0] = g; mx[i][1] = -i; }"
      " print(y1, y2, y3, y4, y5, g[0], g[1], g[4], g[8], y6, mx[4][1]);",
      "c1 = 0; c2 = 1; c3 = top; c4 = \"s\"; c5 = 1; for (i = 0; i < 6; i++) { c1 += i; c2 *= -2.5; c3 += i; c4 += i;"
      " c5 /= i; c1 -= b; if (i == 3) { c1 = x; } } print(c1, c2, c3, c4, c5, gettype(c1), gettype(c3));",
      // loops, switches, errors
      "s = 0; for (i = 0; i < 50; i++) { if (i % 7 == 0) { continue; } if (i > 40) { break; } s += i; } print(s, i);",
      "i = 0; while (i < 5) { i = i + 1; } do { i = i - 2; } while (i > 0); print(i);",
      "k = 3; switch (k) { case 1: print(1); case 3: print(3); case 4: print(4); break; default: print(9); }",
      "r = 1 +; print(2);",
      "r = (1 + 2; print(3);",
      "r = sin(x) 2; print(4);",
      "r = undefinedfunction(1); print(5);",
  };
  // Twice: the second time the variables the statements make exist (and
  // the functions, which are defined once).
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
}

// Calls of the built-ins with a path on machine numbers inside computed
// lists and alone: arguments of every kind, infinities and NaNs, argument
// counts, names that are no built-in's, arguments that change variables or
// whose kind changes from one run of a statement to the next, and beside
// them the built-ins without such a path; with the trigonometric functions
// in doubles and in series.
TEST_F(ReferenceEvaluation, CallsOfBuiltinsInsideComputedListsRunAlike) {
  const char* const statements[] = {
      "r = -sin(a) * 3 - -cos(d) + arctan(e / 2); r2 = sin(-d) ^ 2 + cos(d) ^ 2; r3 = arcsin(e) - arccos(e) * arccotan(a);"
      " r4 = (sin(a)) + 0; r5 = sin(cos(d) * 2) + 1; r6 = 2 - -cos(e); r7 = sin((a, b)) * 1; print(r, r2, r3, r4, r5, r6, r7);",
      "r = sin(x) * 2; r2 = sin(u) + 1; r3 = cos(q) - 1; r4 = sin(t) * 1; r5 = arctan(huge) + 0; r6 = sin(top * top) + 0;"
      " r7 = arccos(big) - 1; r8 = sin(wide) + cos(low); r9 = arcsin(2) + 1; r10 = cos(n) * -1;"
      " print(r, r2, r3, r4, r5, r6, r7, r8, r9, r10);",
      "r = sin(1, 2) + 1; r2 = cos() * 2; r3 = sin(nosuch) * 2; m = y7 + 1; r4 = sin(m) * 2; r5 = sin(a) / c;"
      " r6 = arctan(a) / n; r7 = sinus(a) + 1; print(r, r2, gettype(r3), gettype(r4), r5, r6, r7);",
      "i = 0; r = sin(i++) * 2 + cos(i += 1); r2 = sin(i = 3) + i; r3 = cos(-(i--)) * 1; print(r, r2, r3, i);",
      "function one(number p) { return p; } r = sin(one(a)) * 2 + cos(-one(d)); r2 = one(sin(d)) + arctan(one(e)) * 2;"
      " print(r, r2);",
      "function sin(number p) { return p * 100; } r = sin(a) * 2; r2 = cos(a) + sin(d); print(r, r2);",
      "s = 0; for (i = 0; i < 5; i++) { v = i; if (i == 2) { v = \"t\"; } if (i == 3) { v = toextnumber(i); }"
      " if (i == 4) { v = y8 + 1; } w = sin(v) * 2; s = s + w; } print(s, gettype(w));",
      "ar[0] = d; ar[1] = \"s\"; k = 0; r = sin(ar[k]) * 2 + cos(ar[k + 1]) + arctan(ar[2]); print(r);",
      "for (i = 0; i < 3; i++) { g[i] = sin(i * d) * 3 + cos(i) * arccotan(i - 1); } print(g[0], g[1], g[2]);",
      // a call that is the whole list: a statement's value, an argument, a return value, an index
      "function one(number p) { return p; } function sn(number p) { return sin(p); } r = sin(a); r2 = -cos(d);"
      " r3 = one(arctan(e)); r4 = sn(b); g2[0] = 4; r5 = g2[abs(c)]; r6 = sin(u); r7 = abs(x); r8 = (abs(b));"
      " print(r, r2, r3, r4, r5, r6, gettype(r7), r8, sin(-a), abs(-(b)), arccos(2), sin(top * top), abs(nosuch));",
      // abs of every kind and width at the edges, of infinities and NaNs, inside computed lists and alone
      "enable_extnumber(0); pinf = 10.0 ^ 400; enable_extnumber(1); ninf = -pinf; nan = arcsin(2); mnan = -nan;"
      " r = abs(b) * 1 + abs(-a); r2 = abs(low) + 0; r3 = abs(-huge) - 1; r4 = abs(n) * 1; r5 = abs(e) + abs(-d);"
      " r6 = abs(ninf) + 0; r7 = abs(mnan) * 1; r8 = abs(nan); r9 = abs(-wide) + 1; r10 = abs(c) - abs(top * top);"
      " r11 = abs(q) + 1; r12 = abs(t) * 1; r13 = abs(x) - 1; r14 = abs(1, 2) + 1; r15 = abs(low);"
      " print(r, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, gettype(r2), gettype(r3), gettype(r9));"
      " print(sin(pinf) * 1, cos(ninf) + 0, arctan(pinf) * 2, arccotan(ninf) - 1, arcsin(nan) + 0, sin(mnan));",
      // the built-ins whose values are extreme numbers, at their poles and edges of their domains
      "enable_extnumber(0); pinf = 10.0 ^ 400; enable_extnumber(1); nan = arcsin(2); r = tan(a) * 2 + tan(0) + tan(d / 2); r2 = exp(a) + exp(-d) * 1;"
      " r3 = ln(a) - ln(d); r4 = ln(0) + 1; r5 = ln(b) * 1; r6 = exp(c) - 1; r7 = tan(1.5707963267948966) * 1;"
      " r8 = ln(nan) + 0; r9 = exp(pinf) * 1; r10 = tan(n) + ln(-d); print(r, r2, r3, r4, r5, r6, r7, r8, r9, r10);",
  };
  for (const bool series : {false, true}) {
    test::ScopedOption<bool> trigonometric(App().options.ExtremeTrigonometric, series);
    for (const char* statement : statements) {
      std::string script = kPrelude;
      script.append(statement).append("\n").append(WithoutFunctions(statement));
      ExpectSameRuns(script);
    }
  }
}

// Calls of user functions inside computed lists, steps of their machine
// programs: values of every kind handed back, a list that goes on after a
// call over values the program does not hold, calls that change what the
// list reads after them, a list deferred into a formula, recursion across
// functions, failing functions and argument counts.
TEST_F(ReferenceEvaluation, CallsOfUserFunctionsInsideComputedListsRunAlike) {
  const char* const statements[] = {
      "function f(number p, number r) { return p * 10 + r; } s = 0;"
      " for (i = 0; i < 4; i++) { s = s + f(i, i + 1) - f(1, i) * 2; } print(s);",
      "function v(number p) { if (p == 0) { return q; } if (p == 1) { return x; } if (p == 2) { return u; }"
      " if (p == 3) { return top * top; } if (p == 4) { return y5 + 1; } if (p == 5) { return d; } return p; }"
      " for (i = 0; i < 7; i++) { r = v(i) + a; r2 = a * v(i) - 1; r3 = v(i) + v(6 - i); r4 = -v(i) * 2;"
      " r5 = (v(i) + 1) * 2; print(r, r2, r3, r4, r5, gettype(r3)); }",
      "function rv(number p) { return p; } k = rv(a); k2 = rv(d) + 0; g3[1] = rv(b); g3[2] = rv(e) * 2; k3 = -rv(b);"
      " print(k, k2, g3[1], g3[2], k3, rv(a) + rv(b), rv(low) - rv(top));",
      "function sg(number p) { gv = p; g4 = \"t\"; return p; } gv = 1; g4 = 2; r = sg(5) + gv; r2 = gv + sg(7);"
      " r3 = sg(2) * g4; print(r, r2, r3, gv, g4);",
      "function big2(number p) { return top * p; } r = big2(2) + top; r2 = huge + big2(1) * 4; r3 = a / big2(0);"
      " r4 = big2(3) ^ 2; r5 = big2(wide) - 1; print(r, r2, r3, r4, r5, gettype(r4));",
      "function one(number p) { return p; } s = 1; s += one(a); s *= one(d); s -= one(q); s2 = 0; s2 += one(u);"
      " w = 0; while (one(w) < 3) { w++; } if (one(a) > one(b)) { print(s, s2, w); } w2 = one(a) < one(d) + one(e);"
      " print(w2, !one(c) + one(n));",
      "function cnt(number p) { cn = cn + 1; return p; } cn = 0; m2 = y6 + 1; r = cnt(1) + m2; print(gettype(r), cn);"
      " r2 = cnt(2) + zz9; print(gettype(r2), cn); r3 = zz8 * cnt(3); print(gettype(r3), cn);"
      " r4 = a + cnt(4) * zz7; r5 = a || cnt(5) < zz6; r6 = -cnt(6) - a * zz5; print(gettype(r4), gettype(r6), cn);",
      "function ev(number p) { if (p < 1) { return 1; } return od(p - 1) * 2; }"
      " function od(number p) { if (p < 1) { return 0; } return ev(p - 1) + od(p - 1) + 1; }"
      " print(ev(6), od(7) - ev(3));",
      "function bad(number p) { return p / c + nosuch; } r = bad(1) + 1; r2 = 2 * bad(2); print(gettype(r), gettype(r2));",
      "function two(number p, number r) { return p * 10 + r; } function none() { return 4; } r = two(1, 2, 3) + 1;"
      " r2 = two(5) * 1; r3 = none() + two(one2(1), 2); r4 = two(a + 1, -(b)) + two((d), e * 2); print(r, r2, r3, r4);",
      "function tx(number p) { if (p == 2) { return \"s\"; } return p; } s = 0; for (i = 0; i < 4; i++) {"
      " s = s + tx(i) * 2; } print(s); ar[0] = 1; ar[1] = tx(2); ar[2] = tx(1) + ar[0]; print(ar[1], ar[2]);",
      "function fa(number p) { s = 100; ar[0] = 100; return \"a\"; } s = 5; t = s + fa(1); print(t); s = 5;"
      " t2 = s * 2 + fa(1); print(t2); s = 5; t3 = -s + fa(1); print(t3); s = 5; t4 = (s) + fa(1); print(t4);"
      " ar[0] = 5; t5 = ar[0] + fa(1); print(t5); s = 5; s += fa(1); print(s); s = 5; t6 = s == fa(1); print(t6);",
  };
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
}

// Lists whose values leave the machine numbers part of the way: a step
// whose operands are extreme numbers, fractions, texts or elements holding
// them, whose answer the number model gives (an overflow, a division by
// zero) or which fetches a built-in without a machine path is applied in
// place and the list goes on, in statements, conditions and returns of
// loops, before and after calls of user functions, and where a name no
// table holds defers the rest of the list into a formula. Each list runs
// often enough to run on its kept form.
TEST_F(ReferenceEvaluation, StepsTheMachineNumbersCannotTakeRunAlike) {
  const char* const statements[] = {
      "s = toextnumber(\"1e-30\"); y = x / 3; for (i = 0; i < 4; i++) { s = s + y * 2 - i; r = i * 2 + s;"
      " r2 = (i + 1) * q - i; r3 = big * big + i; r4 = i / c + 1; } print(s, r, r2, r3, r4);",
      "k = 0; w = x; while (w < 9 + q) { w = w + 1; k = k + 1; } do { w = w - q * 3; } while (w > x * 2 - 4);"
      " print(k, w);",
      "tt = t; for (i = 0; i < 3; i++) { tt = tt + u; v = i + 1 < 3 && tt != u; } print(tt, v);",
      "for (i = 0; i < 4; i++) { ar[i] = x * i; } for (i = 0; i < 4; i++) { m = ar[i] * 2 + i; ar[i] = ar[i] + q; }"
      " print(m, ar[3]);",
      "function h(number p) { return p * q + 1; } function g(number p) { return x + p; } s = 0;"
      " for (i = 0; i < 4; i++) { s = s + h(i) * 2 + g(i) - i; r = g(i) * h(i) + big * big; } print(s, r);",
      "function cnt(number p) { cn = cn + 1; return p * x; } cn = 0;"
      " for (i = 0; i < 3; i++) { r = cnt(i) + q * i + zz1; r2 = q * i + cnt(i) - zz2 * 2; r3 = x + i * zz3; }"
      " print(gettype(r), gettype(r2), gettype(r3), cn);",
      "function lim(number p) { while (p * q < x) { p = p + top * 2; } return p + q; } r = 0;"
      " for (i = 0; i < 3; i++) { r = r + lim(i); } print(r);",
      // built-ins without a machine path, fetched on the slow path
      "s = 0; for (i = 0; i < 3; i++) { s = s + strlen(t) * i - strlen(u); w = toextnumber(i) / 3 + s;"
      " r = strlen(u) + zz4; r2 = -strlen(t + u) * (i + 1); } print(s, w, gettype(r), r2);",
  };
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
}

// Lists whose programs fetch some operands on the slow path alone: texts
// and long numbers written as literals, blocks and arguments of user calls
// whose lists change variables (each change made once, in its place), array
// elements whose indexes change something, operands under "!", beside
// machine numbers, in statements, conditions and returns of loops and at
// the top level, and where a name no table holds defers the rest into a
// formula. Each list runs often enough to run on its kept form.
TEST_F(ReferenceEvaluation, ListsWithOperandsOnlyTheSlowPathFetchesRunAlike) {
  const char* const statements[] = {
      // literals that are no machine numbers
      "for (i = 0; i < 3; i++) { s = i + \"x\"; r = \"y\" + i * 2; w = 123456789012345678901234567890 - i;"
      " v = i * 2 + 1.5e400 - a; } print(s, r, w, v);",
      // blocks whose lists change variables, next to steps that leave the machine numbers
      "k = 0; for (i = 0; i < 4; i++) { s = (k = k + 1) * 2 + t; r = (k++) + (k++) * q; w = i + (m = i * 2) - m; }"
      " print(s, r, w, k, m);",
      "k = 0; i = 0; while ((k = k + 2) < 9 + q) { i++; } do { i--; } while ((k--) > 4); print(k, i);",
      // user calls whose arguments change variables or are no machine numbers
      "function f(number p) { return p * 2; } function g(number p, number r) { return p + r; } k = 0;"
      " for (i = 0; i < 4; i++) { s = f(k++) + f(k++) * 3; r = g(k = k + 1, i) - q; w = f(\"3\") + i;"
      " v = g((k++), (k++)) + x; } print(s, r, w, v, k);",
      "function h(number p) { if (p > 2) { return p + \"z\"; } return p; } k = 0;"
      " for (i = 0; i < 5; i++) { s = h(k++) + i; } print(s, k);",
      // operands under "!"
      "for (i = 0; i < 4; i++) { s = i * !c + !i; r = q * !(i - 1) - !t; w = 2 + !x * i; } print(s, r, w);",
      // elements whose indexes change something
      "for (i = 0; i < 6; i++) { ar[i] = i; } k = 0; for (i = 0; i < 3; i++) { s = ar[k++] * 2 + ar[k++]; }"
      " print(s, k);",
      // unknown names: the rest deferred into a formula after the slow operand
      "k = 0; for (i = 0; i < 3; i++) { s = (k = k + 1) + zz1 * i; r = \"x\" + zz2; w = !c + zz3; }"
      " print(gettype(s), gettype(r), gettype(w), k);",
      // texts appended in place beside lists that add to texts otherwise
      "tx = \"a\"; for (i = 0; i < 4; i++) { tx = tx + \"b\"; ty = tx + \"c\"; tz = \"d\" + tx; } tx = tx + \"e\";"
      " print(tx, ty, tz);",
  };
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
}

// Lists with steps only the slow path applies: changes of variables before
// the last step (chained and nested assignments, increments inside a list),
// changes of what is no plain variable, the comma, next to steps on machine
// numbers and on texts, in statements, conditions and returns of loops; an
// assignment to a computed value is reported where it stands, and unknown
// names defer the rest into a formula.
TEST_F(ReferenceEvaluation, StepsOnlyTheSlowPathAppliesRunAlike) {
  const char* const statements[] = {
      "for (i = 0; i < 4; i++) { a1 = b1 = i * 2 + q; c1 = (d1 = i) + d1 * 2; e1 = d1++ + 1; f1 += g1 = i; }"
      " print(a1, b1, c1, d1, e1, f1, g1);",
      "k = 0; for (i = 0; i < 3; i++) { s = k++ * 2 + k--; r = ++k + t; w = k += 2; } print(s, r, w, k);",
      "function f(number p) { m = n1 = p * 2; return m + n1; } n1 = 0; for (i = 0; i < 3; i++) { s = f(i) + (n1 = 1); }"
      " print(s, m, n1);",
      "k = 0; while ((k = k + 1) < (j = 4)) { s = (k, 2) * 3; } print(k, j, s);",
      "for (i = 0; i < 2; i++) { w = (i + 1) = 3; } print(i);",
      "for (i = 0; i < 3; i++) { s = zz5 = i + 1; r = i + (zz6 = 2) * zz7; } print(gettype(s), gettype(r), zz6);",
  };
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
}

// Lists longer than sixteen elements, which run every step on the slow
// path: sums and products on machine numbers and leaving them, texts, calls
// of user functions and built-ins, changes inside the list, conditions,
// and unknown names that defer the rest into a formula.
TEST_F(ReferenceEvaluation, ListsLongerThanSixteenElementsRunAlike) {
  const char* const statements[] = {
      "s = 0; for (i = 0; i < 3; i++) { s = s + i * 2 - 1 + i * i - 3 + i / 2 + 7 - i % 2 + top + i; } print(s);",
      "for (i = 0; i < 3; i++) { r = (i + 1) * (i + 2) * (i + 3) * 3037000499 * (i + 4) + q * x - i; } print(r);",
      "for (i = 0; i < 3; i++) { w = t + i + u + \"-\" + i * 2 + \"+\" + (i + 1) + u + t; } print(w);",
      "function f(number p) { return p * 2; } s = 0;"
      " for (i = 0; i < 3; i++) { s = f(i) + f(i + 1) * 2 - f(i + 2) + abs(i - 2) + sin(i) + f(f(i)) - s; } print(s);",
      "k = 0; for (i = 0; i < 3; i++) { s = (k = k + 1) + k * 2 + (k++) + i + 1 + 2 + 3 + 4 + k; } print(s, k);",
      "i = 0; while (i < 5 && i + 1 < 9 && i * 2 < 20 && i - 1 < 7 && i != 12) { i++; } print(i);",
      "for (i = 0; i < 2; i++) { s = i + 1 + 2 + 3 + 4 + 5 + 6 + 7 + zz8 * 2 + i; } print(gettype(s));",
  };
  for (const char* statement : statements) {
    std::string script = kPrelude;
    script.append(statement).append("\n").append(WithoutFunctions(statement));
    ExpectSameRuns(script);
  }
  // Past what 16 bits count: 32 803 elements.
  std::string sum = "s = 0.5";
  for (int term = 0; term < 16400; ++term) sum += term % 2 == 0 ? " + 1" : " - 3";
  ExpectSameRuns(sum + "; print(s);");
}

// A statement `t = t + "text"` appends to t's text where it stands, on its
// kept form too: as often as it runs, in a loop and at the top level.
TEST_F(ReferenceEvaluation, TextsAreAppendedInPlaceOnEveryRun) {
  const struct {
    const char* script;
    uint64_t appends;
  } cases[] = {
      {"t = \"a\"; for (i = 0; i < 5; i++) { t = t + \"b\"; } print(t);", 5},
      {"t = \"a\"; i = 0; while (i < 4) { t = t + \"b\"; i++; } print(t);", 4},
      {"function f(number n) { t = \"\"; for (i = 0; i < n; i++) { t = t + \"c\"; } return strlen(t); }"
       " print(f(3) + f(2));", 5},
      // not appended: another variable, a sign, a number
      {"t = \"a\"; for (i = 0; i < 5; i++) { u = t + \"b\"; t = t + 1; } print(t, u);", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    for (const bool trace : {false, true}) {
      const uint64_t before = TextsAppendedInPlace();
      RunSeen(c.script, test::Evaluation::kCompiled, trace);
      EXPECT_EQ(TextsAppendedInPlace() - before, c.appends);
    }
    ExpectSameRuns(c.script);
  }
}

// Calls of every shape, each made often enough that its function's body
// and `return` run on their kept compiled forms: a call runs its callee's
// compiled list and a `return` of a machine number hands it straight back.
// Recursion, recursion through a second function, calls nested in
// arguments, returns of every kind of value and of a variable's value,
// missing returns, failing calls and calls with too few or too many
// arguments.
TEST_F(ReferenceEvaluation, UserCallsOfEveryShapeRunAlike) {
  const char* const scripts[] = {
      "function fib(number n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }"
      " for (i = 0; i < 9; i++) { print(fib(i), -fib(i) * 2); }",
      "function g(number p) { return p * 2 + 1; } function h(number p) { if (p < 1) { return g(p); }"
      " return h(p - 1) + g(p); } for (i = 0; i < 6; i++) { print(h(i), h(i - 1) - g(i)); }",
      "function f(number a1, number b1) { return a1 - b1; } for (i = 0; i < 5; i++) {"
      " s = f(f(i, 1), f(2, i)) + f(i, f(i, i)); s2 = f(f(f(i, 2), 3), -f(i, i + 1)); print(s, s2); }",
      "function w(number p) { r0 = p + 1; return r0; } function k(number p) { return p; } for (i = 0; i < 4; i++) {"
      " ar[i] = w(i); ar2[i] = k(a); v = w(i) * 2; v2 = k(d); print(ar[i], ar2[i], v, v2); } print(r0);",
      "function t(number p) { if (p == 0) { return \"x\" + p; } if (p == 1) { return 1 / 3; }"
      " if (p == 2) { return toextnumber(\"123456789012345678901234567890\") * p; } if (p == 3) { return top + p; }"
      " if (p == 4) { return p / 8; } if (p == 5) { return wide * p; } return -p; }"
      " for (j = 0; j < 3; j++) { for (i = 0; i < 7; i++) { r = t(i); r2 = t(i) + 1; print(r, gettype(r), r2); } }",
      "function m(number p) { q2 = p * 2; } function m2(number p) { if (p > 1) { return p; } }"
      " for (i = 0; i < 4; i++) { print(gettype(m(i)), gettype(m2(i)), m2(i)); r = m2(i) + 1; print(r); }",
      "function bad(number p) { return p / c + nosuch; } function un(number p) { if (p > 1) { return zz; } return p; }"
      " for (i = 0; i < 4; i++) { r = bad(i) + 1; r2 = un(i) * 2; print(gettype(r), gettype(r2), r2); }",
      "function two(number p, number r1) { return p * 10 + r1; } for (i = 0; i < 4; i++) { r = two(i, 2, 3) + 1;"
      " r2 = two(i) * 1; print(r, r2, gettype(r2)); }",
      "function big(number p) { return top * p + top; } function neg(number p) { return -p; }"
      " for (i = 0; i < 4; i++) { r = big(i) + 1; r2 = neg(low) + neg(i); print(r, gettype(r), r2, gettype(r2)); }",
      "function k(number p) { return p; } w = 0; for (i = 0; i < 4; i++) { r = u + k(i); r2 = x * k(i) - k(1);"
      " r3 = k(i) + k(q); r4 = t + k(i) * 2; while (k(w) < i) { w = w + k(1); } if (k(i) > u) { r5 = 1; }"
      " print(r, r2, r3, r4, w, gettype(r4)); }",
      "function first(object p) { return p[0] + 1; } function mk(number p) { mm[0] = p; mm[1] = p * 2; return mm; }"
      " va[0] = 4; va[1] = 5; for (i = 0; i < 4; i++) { r = first(va) * 2; r2 = mk(i); r3 = first(mk(i)) + i;"
      " print(r, r2[1], r3, gettype(r2)); }",
  };
  for (const char* script : scripts) ExpectSameRuns(std::string(kPrelude) + script + "\n");
}

// Statements and returns of one or two steps around a call, `x = a op f()`,
// `x = f() op a`, `a op f()` and `x = f()`, run in loops so that each runs on
// its kept form: arguments and results of every kind, the combining step
// overflowing or refused after the call, a callee that fails, changes the
// statement's own variable or a global the statement reads, targets that
// are elements, and recursion through such returns. The call is made once
// whatever way the statement ends (the callee counts its calls).
TEST_F(ReferenceEvaluation, CallingStatementsOfOneOrTwoStepsRunAlike) {
  const char* const scripts[] = {
      // arguments: literals, variables, signs, texts, extreme numbers, arrays
      "function f(number p, number r1) { cn = cn + 1; return p + r1; } cn = 0; s = 0; for (i = 0; i < 5; i++) {"
      " s = s + f(i, 1); s2 = f(-i, a) * 2; s3 = f(d, e) - i; s4 = f(t, u); s5 = f(x, i); print(s, s2, s3, s4, s5); }"
      " print(cn, gettype(s4), gettype(s5));",
      "function first(object p) { return p[0] + p[1]; } va[0] = 4; va[1] = 5; for (i = 0; i < 3; i++) {"
      " r = i + first(va); va[1] = r; print(r); }",
      // results of every kind, then combined
      "function t(number p) { if (p == 0) { return \"x\"; } if (p == 1) { return 1 / 3; }"
      " if (p == 2) { return toextnumber(\"123456789012345678901234567890\"); } if (p == 3) { return top; }"
      " if (p == 4) { return 2.5; } if (p == 5) { return n; } } function nv(number p) { r0 = p + 1; return r0; }"
      " for (j = 0; j < 2; j++) { for (i = 0; i < 7; i++) { r = t(i) + 1; r2 = 3 * t(i); r3 = t(i); r4 = t(i) < 2;"
      " v = nv(i); v2 = i + nv(i); print(r, r2, r3, r4, gettype(r), gettype(r3), v, v2); } }",
      // the combining step overflows or is refused after the call: once
      "function k(number p) { cn = cn + 1; return p; } cn = 0; for (i = 0; i < 4; i++) { r = top + k(top);"
      " r2 = k(huge) * 4; r3 = low - k(top); r4 = k(big) * k(big); r5 = a / k(c); r6 = k(wide) * wide;"
      " print(r, r2, r3, r4, r5, r6, gettype(r2)); } print(cn);"
      " s = huge; for (i = 0; i < 4; i++) { s = s + k(huge); print(s, gettype(s)); } print(cn);",
      // a callee that fails, or leaves no value
      "function bad(number p) { return p / c + nosuch; } function none(number p) { q2 = p; }"
      " for (i = 0; i < 3; i++) { r = bad(i) + 1; r2 = i * bad(i); r3 = none(i) + 1; r4 = none(i);"
      " print(gettype(r), gettype(r2), gettype(r3), gettype(r4)); }",
      // a callee that changes the statement's variable or a global it reads
      "function sg(number p) { s = 100 + p; gv = p; return p; } s = 1; gv = 1; for (i = 0; i < 4; i++) {"
      " s = s + sg(i); r = gv * sg(i + 1); r2 = sg(i) - gv; print(s, r, r2, gv); }",
      "function tx(number p) { s = \"w\"; return p; } function ty(number p) { s = 50; return \"y\" + p; }"
      " for (i = 0; i < 3; i++) { s = i; s = s + tx(i); print(s); s = i; r = s + ty(i); print(r, s); }",
      // targets that are elements, and calls under signs
      "function w(number p) { return p * 2; } for (i = 0; i < 4; i++) { ar[i] = w(i) + 1; ar2[i] = w(i);"
      " r = -w(i) + i; r2 = i - -w(i); print(ar[i], ar2[i], r, r2); }",
      // recursion through returns of one step
      "function fib(number p) { if (p < 2) { return p; } return fib(p - 1) + fib(p - 2); }"
      " function dn(number p) { if (p < 1) { return 0; } return 1 + dn(p - 1); }"
      " for (i = 0; i < 12; i++) { print(fib(i), dn(i), fib(i) == dn(i)); }",
  };
  for (const char* script : scripts) ExpectSameRuns(std::string(kPrelude) + script + "\n");
}

// A random program of the language's statements over a few variables:
// integers near the edges of int and __int64, doubles and -0, fractions (fr
// and fs, which the run starts with), texts, extreme numbers, formulas,
// arrays and matrices; every operator, compound
// assignments and steps before and after their variable; loops, branches,
// calls nested in calls and in built-ins, recursion within a function and
// through another. With `scopes`, also functions that read and
// set globals, set a local only in one branch, ask isset and show variables,
// change their parameters between calls, and texts assigned to new and
// existing variables.
class RandomProgram {
 public:
  explicit RandomProgram(uint32_t seed, bool scopes = false) : rng_(seed), scopes_(scopes) {}

  std::string Make() {
    std::string text =
        "function f(number p, number q) { if (p < 1) { return q; } r0 = p * q - 1; return f(p - 1, r0 % 1000) + p; }\n"
        // fe recurses through itself and through fo, which recurses on its
        // own: fo hands back a text at its end and quotients on its way, fe
        // powers.
        "function fo(number p, number q) { if (p < 1) { return \"o\" + q; } if (p == 2) { return fo(p - 1, q) / 3; }"
        " return fo(p - 1, -q) + 1; }\n"
        "function fe(number p, number q) { if (p < 1) { return q ^ 2; } if (p == 2) { return fo(p, q) + fe(p - 1, q); }"
        " return fe(p - 1, q + 1) * 2 - p; }\n"
        "v0 = 3; v1 = -2147483647; v2 = 2147483646; v3 = 2.5; v4 = 9007199254740993 * 1; v5 = \"7\";\n"
        "v6 = 1 / 3; v7 = toextnumber(\"12345678901234567890\"); v8 = yz * 2 + 1; v9 = -0.0; fz = 0 - 2147483648;\n"
        "wd = 1234567 * 1234567;\n"
        "for (i = 0; i < 4; i++) { ar[i] = i * 3; }\n"
        "mt = creatematrix(2, 2); mt[0][0] = 2; mt[1][1] = v3; mt[0][1] = v6;\n";
    if (scopes_) {
      // w0 is a local of g until a statement makes it a global; g's store
      // into v0 reaches the global.
      text +=
          "function g(number p) { if (p > 2) { w0 = p * 2; } else { v0 = v0 + p; } if (isset(w0)) { return w0 + v1; }"
          " return v0 - p; }\n"
          "function h(number p) { t0 = \"s\" + p; showvar(p); showvar(v0); if (p > 1) { return g(p) + strlen(t0); }"
          " return h(p + 2) - g(p); }\n"
          // m's parameters are stepped, stored into, shown and given texts
          // between calls that bind them again.
          "function m(number p, number q) { p++; q += p; if (q > 4) { q = \"t\" + q; } else { showvar(q); }"
          " if (p < 3) { return m(p + 1, q) + p; } return strlen(\"s\" + q) + p; }\n";
    }
    const int statements = 6 + Pick(8);
    for (int i = 0; i < statements; ++i) text += Statement(0);
    text += "print(v0, v1, v2, v3, v4, v5, ar[0], ar[1], ar[2], ar[3]);\n"
            "print(v6, v7, v8, v9, mt[0][0], mt[0][1], mt[1][1], gettype(v6), gettype(v7), gettype(v8), fz);\n"
            "print(fr, fs, gettype(fr), gettype(fs), wd, gettype(wd));\n";
    if (scopes_) {
      text += "print(isset(w0), isset(t1), isset(t0), w0, t1);\n"
              "for (k9 = 0; k9 < 4; k9++) { print(m(k9, k9), m(k9, v0), m(k9 - 1, v3)); }\n";
    }
    return text;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Variable() {
    const int pick = Pick(scopes_ ? 14 : 12);
    if (pick == 10) return "fr";
    if (pick == 11) return "fs";
    if (pick == 12) return "w0";
    if (pick == 13) return "t1";
    return "v" + std::to_string(pick);
  }

  // An exponent that keeps powers small: the variables grow in loops. The
  // roots take bases without a sign: the first run in a process of a root
  // of a negative number ends early (the other runs go on).
  std::string Power(const std::string& base) {
    const char* const exponents[] = {"2", "3", "0", "(-1)", "v9", "0.5", "(1 / 2)"};
    const int pick = Pick(7);
    return "(" + (pick < 5 ? base : "abs(" + base + ")") + " ^ " + exponents[pick] + ")";
  }

  std::string Call(int depth) {
    switch (Pick(5)) {
      case 0: return "fe(" + std::to_string(Pick(4)) + ", " + Operand(depth + 1) + ")";
      case 1: return "fo(" + std::to_string(Pick(4)) + ", " + Operand(depth + 1) + ")";
      // calls nested in calls and in built-ins
      case 2: return "f(" + std::to_string(Pick(3)) + ", f(" + std::to_string(Pick(3)) + ", " + Operand(depth + 1) + "))";
      case 3: return "abs(fe(" + std::to_string(Pick(3)) + ", f(1, " + Operand(depth + 1) + ")))";
      default: return "f(" + std::to_string(Pick(4)) + ", " + Operand(depth + 1) + ")";
    }
  }

  std::string Operand(int depth) {
    switch (Pick(depth > 2 ? 4 : (scopes_ ? 16 : 14))) {
      case 0: return std::to_string(Pick(2) == 0 ? Pick(10) : Pick(100000));
      case 1: {
        const char* const edges[] = {"2147483647", "2147483648", "46341",      "65536",
                                     "1073741824", "0.5",        "3037000499", "wd"};
        return edges[Pick(8)];
      }
      case 2:
      case 3: return Variable();
      case 4: return "ar[" + std::to_string(Pick(5)) + "]";
      case 5: return "(" + Expression(depth + 1) + ")";
      case 6: {
        const std::string operand = Operand(depth + 1);
        return operand.front() == '-' ? "-(" + operand + ")" : "-" + operand;
      }
      case 8: return "!" + Operand(depth + 1);
      case 9: return "(" + std::string(Pick(2) == 0 ? "++" : "--") + Variable() + ")";
      case 10: return Power(Operand(depth + 1));
      case 11: return "mt[" + std::to_string(Pick(2)) + "][" + std::to_string(Pick(3)) + "]";
      case 12: return Pick(2) == 0 ? "fr" : "fs";
      case 14: return "g(" + Operand(depth + 1) + ")";
      case 15: return "h(" + std::to_string(Pick(4)) + ")";
      default: return Call(depth);
    }
  }

  static constexpr const char* kOperators[] = {"+", "-", "*", "/", "%", "<", "==", "!=", "&&", "||", ">="};

  std::string Expression(int depth) {
    std::string text = Operand(depth);
    const int count = Pick(3);
    for (int i = 0; i < count; ++i) {
      const std::string_view op = kOperators[Pick(11)];
      std::string operand = Operand(depth);
      // "a - -b" is read as "a --b": its sign goes in brackets.
      if ((op == "-" || op == "+") && operand.front() == '-') operand = "(" + operand + ")";
      text.append(" ").append(op).append(" ") += operand;
    }
    return text;
  }

  std::string Statement(int depth) {
    switch (Pick(depth > 1 ? 5 : (scopes_ ? 13 : 11))) {
      case 0:
      case 1: return Variable() + " = " + Expression(0) + ";\n";
      case 2: return "ar[" + std::to_string(Pick(6)) + "] = " + Expression(0) + ";\n";
      case 3: {
        const char* const compounds[] = {" += ", " -= ", " *= ", " /= "};
        return Variable() + compounds[Pick(4)] + Operand(1) + ";\n";
      }
      case 4: {
        const char* const steps[] = {"++;\n", "--;\n"};
        const std::string variable = Variable();
        return Pick(2) == 0 ? variable + steps[Pick(2)] : (Pick(2) == 0 ? "++" : "--") + variable + ";\n";
      }
      case 5:
        return "for (k" + std::to_string(depth) + " = 0; k" + std::to_string(depth) + " < " +
               std::to_string(1 + Pick(4)) + "; k" + std::to_string(depth) + "++) {\n" + Statement(depth + 1) +
               Statement(depth + 1) + "}\n";
      case 6:
        return "if (" + Expression(0) + ") {\n" + Statement(depth + 1) + "} else {\n" + Statement(depth + 1) + "}\n";
      // a value built up by every operator, a formula's or a text's once one joins it
      case 7: return "fz = fz " + std::string(kOperators[Pick(11)]) + " " + Variable() + "; print(gettype(fz));\n";
      case 8: {
        const char* const exponents[] = {"2", "3", "0", "(-1)", "v9"};
        return Variable() + " ^= " + exponents[Pick(5)] + ";\n";
      }
      case 9: return "mt[" + std::to_string(Pick(2)) + "][" + std::to_string(Pick(2)) + "] = " + Expression(0) + ";\n";
      case 11: return "t1 = \"a\" + " + Variable() + "; t2 = t1; t1 = t1 + \"b\";\n";
      case 12: return "showvar(" + Variable() + "); print(isset(w0), isset(" + Variable() + "));\n";
      default: return "print(" + Expression(0) + ", " + Variable() + ");\n";
    }
  }

  std::mt19937 rng_;
  bool scopes_;
};

// The kinds of values the programs left in their variables, beside the
// fractions they start with: each kind must be met, or the programs test
// less than they claim.
class KindsMet {
 public:
  void Add(const Seen& seen) {
    for (const std::string& line : seen.lines) {
      if (line.rfind("variable ", 0) != 0) continue;
      for (const Kind& kind : kinds_) {
        if (line.find(kind.mark) != std::string::npos && !(kind.computed && IsSeed(line))) met_.insert(kind.name);
      }
    }
  }
  void ExpectAllMet() const {
    for (const Kind& kind : kinds_) EXPECT_TRUE(met_.count(kind.name) != 0) << kind.name << " never met";
  }

 private:
  struct Kind {
    std::string name;
    std::string mark;  // in the variable's description
    bool computed;     // not the seeded fractions themselves
  };
  static bool IsSeed(const std::string& line) {
    return line.rfind("variable fr: ", 0) == 0 || line.rfind("variable fs: ", 0) == 0;
  }
  std::vector<Kind> kinds_ = {
      {"int", " number kind " + std::to_string(__xnIntNumber) + " width " + std::to_string(kIntTypeInt), false},
      {"__int64", " number kind " + std::to_string(__xnIntNumber) + " width " + std::to_string(kIntTypeInt64), false},
      {"double", " number kind " + std::to_string(__xnDoubleNumber) + " ", false},
      {"fraction", " number kind " + std::to_string(__xnIntFraction) + " ", true},
      {"extreme number", " number kind " + std::to_string(__xnExtNumber) + " ", false},
      {"text", " value kind " + std::to_string(kValueText) + " ", false},
      {"formula", "kind " + std::to_string(kItemFormula) + " name", false},
      {"array", " array of ", false},
  };
  std::set<std::string> met_;
};

TEST_F(ReferenceEvaluation, RandomProgramsRunAlike) {
  fractions_ = true;
  KindsMet kinds;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const std::string program = RandomProgram(seed).Make();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Seen seen = ExpectSameRuns(program);
    EXPECT_EQ(seen.lines.front(), "ran") << program;
    kinds.Add(seen);
  }
  kinds.ExpectAllMet();
}

TEST_F(ReferenceEvaluation, RandomProgramsOverScopesRunAlike) {
  fractions_ = true;
  KindsMet kinds;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const std::string program = RandomProgram(seed, true).Make();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Seen seen = ExpectSameRuns(program);
    EXPECT_EQ(seen.lines.front(), "ran") << program;
    kinds.Add(seen);
  }
  kinds.ExpectAllMet();
}

// Bodies of statements run as compiled lists of steps in the compiled evaluation
// and as a walk of their statement tree in the reference evaluation: branches, loops,
// jumps and returns, lines of errors inside loops, switches, an `else` that
// follows no `if` and blocks nested deep.
TEST_F(ReferenceEvaluation, BranchesLoopsAndJumpsRunAlike) {
  std::string nested;
  for (int i = 0; i < 70; ++i) nested += "if (dn < 100) { dn = dn + 1; ";
  nested += "dn = dn * 2;";
  for (int i = 0; i < 70; ++i) nested += " }";
  nested += " print(dn);";
  const std::string scripts[] = {
      // every way through a chain of if, else if and else, with and without braces
      "s = 0; for (i = 0; i < 8; i++) { if (i < 2) { s = s + 1; } else if (i < 4) { s = s * 2; } else if (i == 5)"
      " s = s - 3; else { s = s + i; } s = s + 100; } print(s);",
      "s = 0; for (i = 0; i < 6; i++) if (i % 2) s = s + i; else if (i == 4) s = s * 3; while (s < 50) s = s + 7;"
      " if (s > 1000) s = 0; print(s);",
      "a = 1; if (a == 2) { b = 1; } else if (a == 3) { b = 2; } print(isset(b)); if (a) { } else { b = 4; } print(b);",
      // break and continue in loops nested in loops and in branches
      "s = 0; for (i = 0; i < 6; i++) { j = 0; while (1) { j++; if (j > i) break; if (j % 2) continue; else s = s + j; }"
      " do { s = s + 1; if (s % 5 == 0) continue; if (s > 40) break; } while (s % 3); } print(s, i, j);",
      "c = 0; for (i = 0; i < 3; i++) { for (j = 0; j < 3; j++) { for (k = 0; k < 3; k++) { if (k == 1) break; c++; }"
      " if (j == 1) { if (c > 2) break; } else continue; c = c + 10; } } print(c, i, j, k);",
      "n = 0; do { n++; if (n < 3) continue; n = n + 10; } while (n < 30); print(n);",
      // conditions whose values change kind while the loop runs
      "k = 0; while (k < 10) { k = k + 1; if (k == 3) k = k / 2 * 2; if (k == 5) k = toextnumber(k); } print(k, gettype(k));",
      "lim = 3; s = 0; for (i = 0; i < lim; i++) { s = s + i; if (i == 1) lim = 5.5; if (i == 4) lim = y1 + 1; }"
      " print(s, i, gettype(lim));",
      "q = 1; s = 0; while (q) { s++; if (s == 2) q = 0.5; if (s == 3) q = \"t\"; if (s > 5) q = 0; } print(s);",
      // errors inside loops report their own lines
      "s = 0;\nfor (i = 0; i < 3; i++) {\n  s = s + i;\n  r = 1 / 0;\n  w = s +;\n}\nwhile (s < 5) {\n  s = s + nosuch(1);\n"
      "  s = s + 1;\n}\nprint(s, r);",
      // returns from loops inside functions; a return of the top-level code goes on
      "function fi(number p) { for (i2 = 0; i2 < 10; i2++) { if (i2 == p) { return i2 * 10; } while (1) { return -1; } }"
      " return 99; } print(fi(0), fi(3)); for (i = 0; i < 3; i++) { return i; s = i; } print(s);",
      "function lt(number a, number b) { return a < b; } s = 0; for (i = 0; lt(i, 5); i++) { s = s + lt(s, 3); }"
      " print(s, i);",
      // a for's third part and test on every path: a third part or a body that calls the function running
      // the same loop again, kinds that leave the machine numbers, an error of either
      "function rs(number p) { c = 0; for (j = 0; j < p; j++) { c = c + rs(j); } return c + 1; } print(rs(4));"
      " function rt(number p) { c = 0; for (j = 0; j < p; j = j + rt(j - 1)) { c = c + 1; } return c + 1; }"
      " print(rt(3));",
      "x = toextnumber(4); s = 0; for (i = 0; i < x; i++) s = s + i; for (v = x; v > 1; v--) s = s + v;"
      " n = 0; for (t = \"a\"; n < 3; t = t + \"b\") n++; for (i = 0; i < 3; i = i + 0.5) n++;"
      " print(s, n, t, i, gettype(v));",
      "s = 0;\nfor (i = 0; i < 3 + 0 / (i - 2); i = i + 1 + 0 / (i - 1)) {\n  s = s + i;\n}\nprint(s, i);",
      "s = 0;\nfor (i = 0; i < 3 + 0 / (i - 1); i = i + 1 + 0 / (i - 2)) {\n  s = s + i;\n}\nprint(s, i);",
      // empty bodies and parts
      "for (i = 0; i < 5; i++) {} j = 0; while (j++ < 4) {} do {} while (0); for (m = 0; m < 2;) { m++; } print(i, j, m);",
      // function definitions between statements, and bodies left to the walk
      "x = 1; function ff(number p) { return p + 1; } y = ff(x); if (y) { z = 1; } else { z = 2; } print(z);",
      "if (1) { y = 1; } z = 3; else { y = 2; } print(y);",
      "k = 0; for (i = 0; i < 4; i++) { switch (i) { case 1: continue; default: k = k + 1; } } print(k);",
      "dn = 0; " + nested,
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    ExpectSameRuns(script);
  }
}

// Loops whose passes hold only statements, run on the thread that owns the
// tables, where the programs of a pass take their variables in one window:
// statements of every shape, steps and tests of `for`s and `while`s, values
// that leave the machine numbers part of the way (an overflow, a double, a
// kind that changes), at the top level and in a function's frame.
TEST_F(ReferenceEvaluation, PlainLoopsOnTheOwningThreadRunAlike) {
  const char* const scripts[] = {
      "s = 0; for (i = 0; i < 40; i++) { s = s + i; } print(s, i);",
      "x = 0; n = 30; for (i = 0; i < n; i++) { x = i; y = -i; z = 7; w = -2.5; v = x; } print(x, y, z, w, v);",
      "s = 1; k = 0; m = 0; for (i = 0; i < 30; i++) { s += i; k -= 2; m = k; k++; --m; s *= 1; } print(s, k, m);",
      "s = 0; for (i = 0; i < 12; i++) { for (j = 0; j < 12; j++) { s = s + i * j; t = s * 2 - j + 1; u = i - j - s; } }"
      " print(s, t, u);",
      "s = 1; d = 0; for (i = 0; i < 70; i++) { s = s * 3 + 1; d = d + 0.25; e = -s; } print(s, d, e, gettype(s));",
      "c = 0; for (j = 5; j <= 200; j = j + 7) { c = c + 1; } for (k = 100; k > -50; k = k - 9) { c = c + 2; }"
      " for (m = 0; m < 60; m += 4) { c++; } for (v = 1; v < 10000000000000; v = v * 7) { c = c + 1; }"
      " print(c, j, k, m, v);",
      "lim = 20; c = 0; for (i = 0; i < lim; i = i + 1.5) { c = c + i; }"
      " for (i = 2147483600; i < 2147483700; i = i + 10) { c = c + 1; } print(c, i, gettype(i));",
      "n = 50; c = 0; for (i = 0; n > i; i++) { c = c + n - i; } for (i = 0; i < n; i--) { n = n - 3; } print(c, i, n);",
      "k = 0; s = 0; while (k < 25) { s = s + k; k = k + 1; } do { k = k - 2; s = s - k; } while (k > 3); print(s, k);",
      "function f(number p) { t = 0; for (i = 0; i < p; i++) { t = t + i * p; } return t; } print(f(20), f(30));",
      "b = 3000000000; for (i = 0; i < 10; i++) { b = b + i; c = b - i; } print(b, c, gettype(b));",
      "q = 0; for (i = 0; i < 8; i++) { q = q + i; if (i == 4) q = \"t\"; } s = 0;"
      " for (i = 0; i < 8; i++) { s = s + i; r = s; } print(q, s, r);",
      // loops met over and over: a `for`'s first part and test, a `while`'s test, entered or not, their
      // values leaving the machine numbers, an error of the first part with its line
      "c = 0; for (i = 0; i < 20; i++) { for (j = i * i; j < 150; j = j + i + 1) { c = c + j; } k = i;"
      " while (k < 10) { k = k + 3; c = c + 1; } for (m = 0.5 * i; m < 3; m++) { c = c + m; } } print(c, j, k, m);",
      "s = 0;\nfor (i = 0; i < 4; i++) {\n  for (j = 1 / (i - 2); j < 2; j++) {\n    s = s + 1;\n  }\n"
      "  for (v = 2147483640 + i * 5; v < 2147483650; v = v + 3) {\n    s = s + 1;\n  }\n}\nprint(s, j, v);",
      // steps that add a variable or a literal to the variable the test compares with another or a
      // literal, on either side, by every comparison, upwards and downwards
      "c = 0; n = 60; st = 7; for (j = 3; j <= n; j = j + st) { c = c + j; } for (j = 1; j < n; j = st + j) {"
      " c = c + 1; } for (j = n; j >= 0; j -= st) { c = c + 2; } for (j = 0; n > j; j += 5) { c = c + 3; }"
      " for (j = n; j > 2; j = j - 4) { c = c - 1; } for (j = 0; j < 9; j = j + 2) { c = c + j; } m = -4;"
      " for (v = 20; v >= -7; v += m) { c = c + v; } for (v = -3; v > -40; v = v + m) { c = c + 1; } print(c, j, v);",
      // such steps past the int's ends, by a double, over an __int64, to a double bound
      "w = 3; c = 0; for (v = 2147483600; v <= 2147483647; v = v + w) { c = c + 1; }"
      " for (u = -2147483600; u >= -2147483660; u = u - w) { c = c + 1; } for (x = 2147483640; x < 2147483650;"
      " x += w) { c = c + 1; } print(c, v, u, x, gettype(v), gettype(u), gettype(x));",
      "w = 3; d = 0.5; c = 0; for (v = 0; v < 4; v = v + d) { c = c + 1; } lim = 2.5; for (k = 0; k < lim;"
      " k = k + w) { c = c + 1; } for (b = 3000000000; b < 3000000040; b = b + w) { c = c + 1; }"
      " print(c, v, k, b, gettype(b));",
      // the bound made a text or changed, and the step's variable changed or made a text, inside the pass
      "w = 3; t = \"t\"; c = 0; lim = 20; for (v = 0; v < lim; v = v + w) { c = c + 1; lim = t; } print(c, v, lim);"
      " c = 0; lim = 20; for (v = 0; v < lim; v = v + w) { c = c + 1; lim = lim - 2; } print(c, v, lim);"
      " c = 0; for (v = 0; v < 50; v = v + w) { c = c + 1; v = v * 2; } print(c, v);"
      " c = 0; for (v = 0; v < 12; v = v + w) { c = c + 1; v = t; } print(c, v);",
      "function g(number p, number q) { c = 0; for (j = p; j <= q; j = j + p) { c = c + j; } return c; }"
      " print(g(3, 50), g(7, 100));",
      // ++ and -- at the int's end, on a double, before and after their variable
      "c = 0; for (v = 2147483645; v < 2147483650; v++) { c = c + 1; } for (d = 0.5; d < 4; ++d) { c = c + d; }"
      " for (k = 10; 0 < k; --k) { c = c + k; } for (m = -2147483645; m > -2147483651; m--) { c = c + 1; }"
      " print(c, v, d, k, m, gettype(v), gettype(m));",
  };
  for (const char* script : scripts) ExpectSameRunInWindows(script, "variables");
}

// Loops whose statements, steps and tests read and store elements of lists
// by a lone literal or variable index, in the pass's window: every shape
// such an element takes part in, and the elements the window leaves to the
// general run (an index past the end, negative or not an integer, an
// element holding a text, an extreme number or a name of its own, a list
// under two names, a list grown past its cells inside the pass), with the
// errors and their lines.
TEST_F(ReferenceEvaluation, PlainLoopsOverListElementsRunAlike) {
  const char* const scripts[] = {
      // a sieve: the fill, the test of an element in the outer loop, the store in the inner one
      "n = 300; for (i = 0; i <= n; i++) { a[i] = 1; } c = 0; for (i = 2; i <= n; i++) { if (a[i] == 1) {"
      " c = c + 1; for (j = i * i; j <= n; j = j + i) { a[j] = 0; } } } print(c, a[97], a[98], j);",
      // copies, operations, chains and stores with elements on either side, under signs, by a literal index
      "s = 0; for (i = 0; i < 30; i++) { a[i] = i; b[i] = -a[i]; s = s + a[i]; d = a[i] * 2 - b[i] + 1;"
      " x = a[i]; e = a[3]; a[0] = x; t = a[i] < b[i]; } print(s, d, x, e, t, a[0], b[29], a[29]);",
      "for (i = 0; i < 10; i++) { a[i] = i * 3; } k = 0; s = 0; for (k = 0; k < a[4]; k = k + 1) { s = s + k; }"
      " for (m = 9; a[m] > 5; m--) { a[m] = a[m] - 1; } print(s, k, m, a[9], a[2]);",
      "s = 0; v = 7; for (i = 0; i < 12; i++) { w[i] = v; w[i] = w[i] + i; s = s + w[i] * w[i]; } print(s, w[11]);",
      // an element past the end read, and stored past the size inside the cells' room
      "for (i = 0; i < 5; i++) { a[i] = i; } for (i = 0; i < 8; i++) { r = a[i]; } for (i = 7; i < 12; i++) {"
      " a[i] = i; } print(r, a[6], a[11]);",
      // negative indexes and indexes that are no integers, read and stored
      "for (i = 0; i < 4; i++) { a[i] = i; }\nfor (i = 1; i > -3; i--) {\n  a[i] = 5;\n}\n"
      "for (i = 2; i > -2; i--) {\n  r = a[i];\n}\nfor (d = 0; d < 2; d = d + 0.5) {\n  b[d] = d;\n  q = a[d];\n}\n"
      "print(a[0], a[1], r, q, b[1]);",
      // elements holding a text, an extreme number and a copy of a named variable
      "for (i = 0; i < 6; i++) { a[i] = i; } a[2] = \"t\"; a[3] = toextnumber(5); x = 9; a[4] = x; s = 0;"
      " for (i = 0; i < 6; i++) { y = a[i]; if (i != 2) { s = s + a[i]; } z = a[i] == 5; } print(s, y, z,"
      " gettype(a[3]));\nfor (i = 0; i < 6; i++) {\n  u = a[i] * 2;\n}\nprint(u);",
      // one list under two names: a store into either leaves the other as it was
      "for (i = 0; i < 6; i++) { a[i] = i; } b = a; for (i = 0; i < 6; i++) { b[i] = 7; a[i] = a[i] + b[i]; }"
      " print(a[5], b[5], a[0], b[0]);",
      // a list grown past its cells inside the pass, and one whose elements change kind
      "for (i = 0; i < 5000; i++) { g[i] = i; } s = 0; for (i = 0; i < 5000; i = i + 7) { s = s + g[i]; }"
      " for (i = 0; i < 40; i++) { h[i] = 2147483600 + i * 3; h[i] = h[i] * 2; f[i] = i / 4; } print(s, g[4999], h[39],"
      " f[3], gettype(h[39]));",
      // a variable that stops holding a list, and an index variable that holds one
      "for (i = 0; i < 6; i++) { a[i] = i; } for (i = 0; i < 6; i++) { s = a[i]; if (i == 3) { a = 4; } }"
      " for (i = 0; i < 3; i++) { b[i] = 1; } for (k = 0; k < 2; k++) { r = b[b]; }\nprint(s, a, r);",
      "function f(number p) { for (i = 0; i < p; i++) { q[i] = i * i; } t = 0; for (i = 0; i < p; i++) {"
      " t = t + q[i]; } return t; } print(f(20), f(30));",
  };
  for (const char* script : scripts) ExpectSameRunInWindows(script, "elements");
}

// Conditions, returns and call arguments of function bodies that read the
// function's locals and parameters, on every depth of a recursion:
// parameters holding values of every kind or none, changed in the body,
// locals made in a branch or holding a text, and a global or a priority
// variable of such a name.
TEST_F(ReferenceEvaluation, FunctionBodiesOnTheirParametersRunAlike) {
  const struct {
    const char* script;
    const char* priority;  // a priority variable of that name
    bool frames;           // the compiled run reads parameters from the frames of their depths
  } cases[] = {
      {"function fib(number m) { if (m < 2) { return m; } return fib(m - 1) + fib(m - 2); }"
       " print(fib(15), fib(-3), fib(2.5), fib(x));",
       "", true},
      {"function dd(number m, number s) { if (m < 1) { return s; } return dd(m - 1, s + m * 2); }"
       " print(dd(300, 0), dd(40, 0.5), dd(3, top), dd(2, t));",
       "", true},
      {"function cc(number p, number r) { if (p < r) { return p - r; } if (p == r) { return p * r + p; }"
       " return r - p * 2; } print(cc(1, 2), cc(2.5, 2.5), cc(top, low), cc(huge, wide), cc(low, top), cc(x, 3),"
       " cc(t, u), cc(q, 0.25), cc(a, b), cc(n, 0), cc(big, -big));",
       "", true},
      {"function s3(number p, number r, number w) { if (p + r < w) { return p + r - w; }"
       " return s3(p - 1, r * w - p, w + 1) + p * 2 - r; } print(s3(6, 1, 2), s3(4, 2.5, 1), s3(3, top, 0));",
       "", true},
      {"function id(number p) { if (p < 0) { return -p; } return p; } print(id(-4), id(top), id(low), id(t), id(x));",
       "", true},
      {"function first(object p, number i) { if (i < 1) { return p[0] + i; } return p[i] - i; }"
       " va[0] = 4; va[1] = 9; print(first(va, 0), first(va, 1));",
       "", true},
      {"function mm(number p, number r) { if (r < 1) { return p + 1; } return p + r; } print(mm(1), mm(2, 3),"
       " gettype(mm(4)), mm());",
       "", true},
      {"p = 100; function gg(number p) { if (p > 5) { return p - 1; } return p + gg(p + 3); } print(gg(1), p);", "",
       true},
      {"p = 100; function gg(number p) { if (p > 5) { return p - 1; } return p + 2; } print(gg(1), gg(9), p);", "p",
       false},
      {"function hh(number p, number r) { if (p < r) { return p * r; } return hh(r, r + 1) + p; }"
       " print(hh(6, 2), hh(1, 3));",
       "p", false},
      {"function ch(number p) { p = p * 2; if (p > 4) { return p - 1; } p++; return p; } print(ch(1), ch(2), ch(3));",
       "", true},
      {"function lo(number p) { w0 = p + 1; if (p < w0) { return p + w0; } return p; } print(lo(1), lo(2));", "",
       true},
      {"function rl(number p) { k1 = p * 2; if (k1 < 3) { return k1 + p; } return rl(p - 1) + k1 - p; }"
       " print(rl(12), rl(2.5), rl(x));",
       "", true},
      {"g1 = 10; function gl(number p) { g1 = p + g1; if (g1 > 40) { return g1 - p; } return gl(p + 1); }"
       " print(gl(1), g1);",
       "", true},
      {"function tx(number p) { s1 = \"v\" + p; if (p < 2) { return s1; } return tx(p - 1) + s1; } print(tx(4));", "",
       true},
      {"function lp(number p) { k2 = p; if (k2 < 1) { return p; } return lp(k2 - 1) + k2; } print(lp(5));", "k2",
       false},
      {"function l2(number p) { if (p > 2) { k0 = 1; } if (p < 3) { return p - 1; } return p + k0; }"
       " for (i = 0; i < 5; i++) { print(l2(i)); }",
       "", true},
      {"function ar(number p, number r) { if (p < 1) { return r; } return ar(p - 1, r + p) + ar(p - 2, r * 2); }"
       " print(ar(8, 1), ar(5, 0.5));",
       "", true},
      {"function er(number p) {\n if (p < 1) {\n return p / c + nosuch;\n }\n return er(p - 1) + p;\n}\n"
       "print(er(3));",
       "", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.script) + " priority [" + test.priority + "]");
    priority_ = test.priority;
    const std::string script = std::string(kPrelude) + test.script + "\n";
    ExpectSameRuns(script);
    const uint64_t frames = KeptWindow::FramesOpened();
    RunSeen(script, test::Evaluation::kCompiled, false);
    if (test.frames) {
      EXPECT_GT(KeptWindow::FramesOpened(), frames) << "the frames are read";
    } else {
      EXPECT_EQ(KeptWindow::FramesOpened(), frames) << "no frame is read past a priority variable";
    }
  }
  priority_.clear();
}

// Function bodies and statements that make variables by storing a
// computed number into a name no table holds: a local made in one call and
// read, undefined, in the next, made in a branch only, on every depth of a
// recursion, holding texts, extreme numbers and lists, changing its kind
// between calls; a global or a priority variable of a local's name, made
// before and after the calls; and the variables the script lists after them.
TEST_F(ReferenceEvaluation, FunctionBodiesMakingLocalsRunAlike) {
  const struct {
    const char* script;
    const char* priority;  // a priority variable of that name
  } cases[] = {
      {"function m1(number p) {\n if (p > 1) {\n return z9 + p;\n }\n z9 = p * 3;\n return z9;\n}\n"
       "print(m1(1));\nprint(m1(2));\nprint(m1(1), gettype(z9));",
       ""},
      {"function br(number p) { if (p > 2) { k0 = p * 2; } if (p < 3) { return p - 1; } return p + k0; }"
       " s = 0; for (i = 0; i < 6; i++) { s = s + br(i); } print(s, br(1), br(7));",
       ""},
      {"function rr(number p) { k = p * 3; if (p < 1) { return k; } j = rr(p - 1) + k; return j - p; }"
       " print(rr(6), rr(0), rr(2.5));",
       ""},
      {"w5 = 1; function gw(number p) { w5 = p * 2; return w5 + 1; } print(w5, gw(3), w5, gw(4), w5);", ""},
      {"function la(number p) { v4 = p * 2; return v4 + 1; } print(la(2)); v4 = a * 3; print(la(3), v4, la(5), v4);",
       ""},
      {"function pk(number p) { k3 = p * 2; return k3 + p; } print(pk(2), pk(3), k3); k3 = a + 1; print(pk(4), k3);",
       "k3"},
      {"function te(number p) { s = p * 2; s = \"x\" + s; e1 = x * p; e2 = p * huge; ar[1] = p * 2; ar[2] = s;"
       " print(s, e1, e2, gettype(e1), gettype(e2), ar[1], ar[2]); return s; } print(te(2), te(3.5));",
       ""},
      {"function kc(number p) { v = p / 2; if (p > 2) { v = \"t\" + v; } if (p > 4) { v = p * top; } return v; }"
       " print(kc(1), kc(4), kc(2), kc(6), kc(1), gettype(kc(3)), gettype(kc(6)), gettype(kc(2)));",
       ""},
      {"function ov(number p) { m = p * p; return m + 1; } print(ov(3), ov(big), ov(top), ov(x), ov(0.5), ov(3));", ""},
      {"function g(number p) { t2 = p * 2; if (t2 > 5) { return t2 - p; } return t2 + p; }"
       " s = 0; for (i = 0; i < 40; i++) { s = s + g(i); } r = s * 2; f = d * e; m = top + 1; w = -a; u = a * 2;"
       " t = a; print(s, r, f, m, w, u, t);",
       ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.script) + " priority [" + test.priority + "]");
    priority_ = test.priority;
    ExpectSameRuns(std::string(kPrelude) + test.script + "\n");
  }
  priority_.clear();
}

// Every statement kind has its steps in the compiled list: a switch (its
// entries, falling through, `break` and `continue` inside), and an `else` that
// follows no `if` directly, which answers to the branches before it, or is
// refused where no `if` has run in its block (in a switch: since its entry).
TEST_F(ReferenceEvaluation, EveryStatementKindRunsOnTheCompiledList) {
  const struct {
    std::string script;
    const char* outcome;
  } cases[] = {
      {"k = 0; for (i = 0; i < 6; i++) { switch (i % 4) { case 0: k = k + 1; case 1: k = k * 2; break; case 3: continue;"
       " default: k = k + 10; } k = k + 100; } print(k);",
       "ran"},
      {"s = \"\"; switch (2) { default: s = s + \"d\"; case 1: s = s + \"1\"; case 2: s = s + \"2\"; }"
       " switch (7) { case 1: s = s + \"x\"; } switch (5) { case 1: s = s + \"y\"; default: s = s + \"z\"; }"
       " switch (\"a\") { case \"a\": s = s + \"t\"; default: s = s + \"n\"; } print(s);",
       "ran"},
      {"function g(number p) { r = 0; switch (p) { case 1: switch (p + 1) { case 2: r = 20; break; r = 21; } r = r + 1;"
       " break; case 2: return 5; } return r; } print(g(1), g(2), g(3));",
       "ran"},
      {"if (0) { a = 1; } function f2() { return 1; } else { a = 2; } print(a);", "ran"},
      {"if (1) { a = 1; } function f3() { return 1; } else { a = 2; } else if (1) { a = 3; } else { a = 4; } print(a);",
       "ran"},
      {"if (0) { a = 1; } else { a = 2; } else { a = 3; } else if (1) { a = 5; } print(a);", "ran"},
      {"k = 0; if (k) { k = 1; } k = k + 5; else if (k == 5) { k = 7; } else { k = 9; } print(k);", "ran"},
      {"for (i = 0; i < 3; i++) { if (i == 1) { continue; } else if (i == 2) { j = 2; } j = i; else { j = 10; } }"
       " print(i, j);",
       "ran"},
      {"function sw(number p) { r = 0; switch (p) { case 1: if (p > 5) { r = 1; } default: else { r = r + 2; }"
       " r = r + 10; } return r; } print(sw(1)); print(sw(2));",
       "ran"},
      {"switch (2) { case 1: if (1) { q = 1; } case 2: q = 5; else { q = 6; } } print(q);", "failed"},
      {"switch (1) { case 1: if (1) { q = 1; } case 2: q = 5; else { q = 6; } } print(q);", "ran"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ExpectSameRuns(c.script).lines.front(), c.outcome);
    test::UseEvaluation(test::Evaluation::kCompiled);
    ASSERT_TRUE(script_.Open(c.script));
    EXPECT_NE(script_.main.Program(), nullptr);
    script_.EndRun();
  }
}

// Blocks nested deeper than the running thread's stack would hold the
// compiler's levels are compiled all the same and run as the shallow ones.
TEST_F(ReferenceEvaluation, BlocksNestedDeeperThanTheStackHoldsRun) {
  constexpr int kDepth = 100000;
  std::string script = "d = 0; ";
  for (int i = 0; i < kDepth; ++i) script += "if (d >= 0) { ";
  script += "d = d + 1; ";
  for (int i = 0; i < kDepth; ++i) script += "} ";
  script += "print(d);";
  const Seen seen = RunSeen(script, test::Evaluation::kCompiled, false);
  ASSERT_GE(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0], "ran");
  EXPECT_EQ(seen.lines[1], "report: 1 ");
}

// A loop's statements, its tests and a `for`'s third part carry their
// programs from the body's compilation; an expression given another tree
// after it runs as it now reads, never by the program of its old tree.
TEST_F(ReferenceEvaluation, AnExpressionGivenAnotherTreeRunsAsItNowReads) {
  const char* const forLoop = "s = 0; for (i = 0; i < 5; i++) { s = s + i; } print(s, i);";
  const char* const whileLoop = "s = 0; i = 0; while (i < 5) { if (i > 1) { s = s + i; } i++; } print(s, i);";
  const struct {
    const char* name;
    const char* script;
    std::size_t part;    // the loop's part, or SIZE_MAX for its first child's
    const char* text;
    const char* printed;
  } cases[] = {
      {"the statement", forLoop, SIZE_MAX, "s = s + 10", "report: 50 5 "},
      {"the test", forLoop, 1, "i < 3", "report: 3 3 "},
      {"the third part", forLoop, 2, "i = i + 2", "report: 6 6 "},
      {"a while's test", whileLoop, 0, "i < 3", "report: 2 3 "},
      {"an if's test in a loop", whileLoop, SIZE_MAX, "i > 3", "report: 4 5 "},
  };
  for (const auto& c : cases) {
    for (const bool frozenAgain : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (frozenAgain ? ", frozen again" : ""));
      test::UseEvaluation(test::Evaluation::kCompiled);
      script_.EndRun();
      output_.Clear();
      ASSERT_TRUE(script_.Open(c.script));
      ASSERT_NE(script_.main.Program(), nullptr);
      const auto found = std::find_if(script_.main.body.begin(), script_.main.body.end(),
                                      [](const auto& item) { return !item->children.empty(); });
      ASSERT_NE(found, script_.main.body.end());
      ScriptItem& loop = **found;
      ASSERT_TRUE(loop.Keyword() == kKeywordFor || loop.Keyword() == kKeywordWhile);
      ScriptItem& child = *loop.children[0];
      EquationItem& edited = c.part != SIZE_MAX ? *loop.expressions[c.part]
                             : child.expression  ? *child.expression
                                                 : *child.expressions[0];
      edited.SetEquation(c.text);
      if (frozenAgain) edited.Freeze();
      ASSERT_TRUE(script_.Start(nullptr));
      ASSERT_FALSE(Report().empty());
      EXPECT_EQ("report: " + Report().back(), c.printed);
      script_.EndRun();
    }
  }
}

// A body compiled while the run is to stop (its loops' programs left
// unmade) runs whole once the stop is gone, a long statement included.
TEST_F(ReferenceEvaluation, ABodyCompiledUnderAStopRunsWhole) {
  std::string sum = "1";
  for (int i = 1; i < 5000; ++i) sum += " + 1";
  const struct {
    std::string script;
    const char* printed;
  } cases[] = {
      {"s = 0; for (i = 0; i < 5; i++) { s = s + i; } print(s, i);", "report: 10 5 "},
      {"s = 0; i = 0; while (i < 3) { s = s + " + sum + "; i++; } print(s);", "report: 15000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    test::UseEvaluation(test::Evaluation::kCompiled);
    script_.EndRun();
    output_.Clear();
    ASSERT_TRUE(script_.Open(c.script));
    {
      const std::atomic<bool> stop{true};
      const ScopedThreadStop stopping(stop);
      ASSERT_NE(script_.main.Program(), nullptr);
    }
    ASSERT_TRUE(script_.Start(nullptr));
    ASSERT_FALSE(Report().empty());
    EXPECT_EQ("report: " + Report().back(), c.printed);
    script_.EndRun();
  }
}

// Consecutive statements, however many, take one step of the compiled list
// (inside a loop each is a step of its own, which carries its program), and
// each is still met as in the reference evaluation: its trace line, its error line.
TEST_F(ReferenceEvaluation, ConsecutiveStatementsTakeOneStepAndEachIsMet) {
  std::string script = "x = 0;\n";
  for (int k = 1; k <= 300; ++k) script += "x = x + " + std::to_string(k % 7) + ";\n";
  script += "for (i = 0; i < 3; i++) {\n  x = x + i;\n  y = x * 2;\n  z = y - 1 / 0;\n}\nprint(x, y, z);\n";
  EXPECT_EQ(ExpectSameRuns(script).lines.front(), "ran");
  test::UseEvaluation(test::Evaluation::kCompiled);
  ASSERT_TRUE(script_.Open(script));
  const BodyProgram* program = script_.main.Program();
  ASSERT_NE(program, nullptr);
  EXPECT_LT(program->Steps().size(), 10u);
  script_.EndRun();
}

// With the trace log on, the compiled evaluation runs the same machine programs
// as with it off, on the same paths (the loop of statements' own, a text
// appended in place), and they write the lines the reference evaluation writes.
// The runs compared are worth comparing only while the reference takes none
// of the compiled evaluation's paths: no statement, condition, returned value,
// argument, index or block of a script in it runs a machine program or
// appends a text in place, with the trace log off or on.
TEST_F(ReferenceEvaluation, TheReferenceRunsNoProgramOfTheCompiledEvaluation) {
  const char* const scripts[] = {
      "s = 0; for (i = 0; i < 5; i++) { s = s + i * 2; } while (s > 3) { s = s - 3; } print(s);",
      "t = \"a\"; for (i = 0; i < 3; i++) { t = t + \"x\"; } if (strlen(t) == 4) { u = 1; } print(t, u);",
      "function f(number a, number b) { return a * 2 + b; } function g(number n) { return n; }"
      " k = 3; s = f(k, 1) + g(k) + g(2 + k); print(s);",
      "for (i = 0; i < 4; i++) { ar[i] = i + 1; } v = ar[1] + (ar[2] * (3 + ar[0])); ar[ar[0]] = v; print(v, ar[1]);",
      "x = 2; y = sin(x) + abs(-x) * (x + 1); do { x = x + 1; } while (x < 5); print(x, y);",
  };
  const auto programs = [] { return std::pair(MachineListsRun(), TextsAppendedInPlace()); };
  for (const char* script : scripts) {
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::string(script) + (trace ? " (traced)" : ""));
      const auto before = programs();
      RunSeen(script, test::Evaluation::kReference, trace);
      EXPECT_EQ(programs(), before);
    }
    const auto before = programs();
    RunSeen(script, test::Evaluation::kCompiled, false);
    EXPECT_GT(programs().first, before.first) << script << ": the compiled evaluation runs programs";
  }
}

TEST_F(ReferenceEvaluation, TheTraceLogChangesNoEvaluationPath) {
  const char* const scripts[] = {
      "s = 0; for (i = 0; i < 20; i++) { s = s + i * 2 - (i % 3); t = !(s > 5) + (s - 1) / 2; s += 1; u = -s; }"
      " print(s, t, u);",
      "a = 7; b = 2.5; c = -3; x = a * b + 1; x -= c; x *= 2; x /= 4; x ^= 2; y = ((a + b) < 3) || (x >= a && c != 0);"
      " z = ++a - b--; w = -(a - c) * -(b + 1); print(x, y, z, w, a, b);",
      "n = 2147483647; m = 3037000499; k = 0; while (k < 3) { n = n - k; m = m * 1; k++; } r = n + 1; print(n, m, r);",
      "p = 1; q = 0; do { q = q + p / 3; p = p * 2; } while (p < 100); if (q > 10) { v = q - 10; } else { v = -q; }"
      " print(p, q, v);",
      // Calls of user functions inside computed lists, and lists whose
      // programs go on in place after a call: a value that is no machine
      // number, a step the number model answers.
      "function f(number a, number b) { return a * 2 + b; } s = 0;"
      " for (i = 0; i < 5; i++) { s = s + f(i, i - 1) * 3; t = f(s, 1) - f(1, s); s += -f(t, 2); } print(s, t);",
      "function g(number a) { return \"x\"; } k = 4; u = 2 * 3 + g(2); v = k + g(1); w = g(1) + k; x = g(k) + g(k);"
      " print(u, v, w, x);",
      "function h(number a) { return a; } m = 3037000499; y = h(m) * m * 7; z = 1 + h(2) * h(m) * m; print(y, z);",
      "function r(number n) { if (n < 2) { return n; } return r(n - 1) + r(n - 2); } q = r(8) + 1; print(q);",
      // Element stores, of computed values and of operands, at indexes of
      // literals, variables and computed lists, into one and two dimensions.
      "for (i = 0; i < 6; i++) { ar[i] = i * 3; } k = 2; for (i = 0; i < 6; i++) { ar[i] = ar[i] + k; ar[i + 1] = k;"
      " ar[5] = i; ar[k] = 1.5; } mm[1][1] = 0; for (i = 0; i < 3; i++) { mm[i][1] = i - 1; mm[1][i] = mm[i][1] * 2; }"
      " print(ar[0], ar[2], ar[5], ar[6], mm[0][1], mm[1][2], mm[2][1]);",
      // Element stores the reduction makes: of texts, into an array of them.
      "for (i = 0; i < 4; i++) { tx[i] = i; tx[i + 1] = \"t\" + i; tx[2 * i] = tx[i + 1]; } print(tx[0], tx[4], tx[6]);",
      // Texts appended in loops, in a body of its own and in one walked as a tree.
      "t = \"a\"; for (i = 0; i < 5; i++) { t = t + \"xy\"; w = t; } u = \"\"; i = 0;"
      " while (i < 3) { u = u + \"z\"; i++; } print(t, w, u, strlen(t));",
      "t = \"a\"; for (i = 0; i < 4; i++) { switch (i) { case 1: t = t + \"b\"; default: t = t + \"c\"; } }"
      " print(t);",
      // Built-ins on their machine path: in statements of loops, nested, as
      // a statement's lone value, of arguments that are blocks and elements.
      "s = 0; for (i = 0; i < 6; i++) { s = s + sin(i) * 2 - abs(i - 3); t = cos(s) + arctan(i / 2); u = abs(-i);"
      " w = -abs(sin(i) - (cos(i) + 1)); x = arcsin(i / 8) + arccos(-i / 8) - arccotan(i); } print(s, t, u, w, x);",
      // in conditions
      "k = 0; i = 0; while (abs(i - 5) > 1) { if (sin(i) > 0) { k = k + 1; } else { k = k - abs(cos(i)); } i++; }"
      " do { i--; } while (abs(i) >= 2); print(k, i);",
      // in arguments of user functions, and of the lists that go on in place after a call
      "function f(number a, number b) { return a * b; } s = 0;"
      " for (i = 0; i < 4; i++) { s = s + f(abs(i - 2), cos(i)); t = f(sin(i), 2) + abs(f(i, -1)); } print(s, t);",
      // in element indexes, of stores and of fetches
      // the tests of `for` loops that read the variable the third part changes,
      // which take its value as stored: stepped, stored, computed in place,
      // leaving the ints for the number model and for doubles, and negated
      "s = 0; for (i = 0; i < 9; i++) { s = s + i; } for (j = 10; 0 < j; j = j - 3) { s = s * 2; }"
      " for (k = 1; k <= 2147483647; k = k * 7) { s = s + 1; } for (x = 0; x != 3; x += 0.5) { s = s - x; }"
      " for (m = 5; -m < 0; --m) { s = s + m; } for (q = 3; q > 0; q = q - 1.5) { s = s + q; } print(s, i, j, k, x, m, q);",
      "for (i = 0; i < 5; i++) { ar[i] = i * 2; } for (i = 0; i < 5; i++) { ar[abs(i - 2)] = i;"
      " v = ar[abs(i - 4)] + sin(ar[abs(1 - i)]); }"
      " print(ar[0], ar[2], v);",
  };
  struct Counts {
    uint64_t lists;      // machine programs run to their ends
    uint64_t loopLists;  // of those, statements and conditions of loops of statements
    uint64_t appends;    // texts appended in place
    bool operator==(const Counts&) const = default;
  };
  const auto counts = [] { return Counts{MachineListsRun(), LoopListsRun(), TextsAppendedInPlace()}; };
  const auto since = [&](const Counts& before) {
    const Counts now = counts();
    return Counts{now.lists - before.lists, now.loopLists - before.loopLists, now.appends - before.appends};
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    Counts before = counts();
    RunSeen(script, test::Evaluation::kCompiled, false);
    const Counts untraced = since(before);
    before = counts();
    RunSeen(script, test::Evaluation::kCompiled, true);
    const Counts traced = since(before);
    EXPECT_GT(untraced.lists, 0u);
    EXPECT_EQ(traced.lists, untraced.lists);
    EXPECT_EQ(traced.loopLists, untraced.loopLists);
    EXPECT_EQ(traced.appends, untraced.appends);
    ExpectSameRuns(script);
  }
}

}  // namespace
}  // namespace orbenta::test
