// Branches of the numeric built-ins. A fixed-count branch evaluates its
// arguments left to right, each once, and stops at the first one that is not
// a number (the call then yields the empty number value, with no message). A
// list branch evaluates every argument once into a number list.

#include "number/routines/divisors_and_means.h"
#include "number/library_numbers.h"
#include "number/routines/factorials.h"
#include "number/routines/powers.h"
#include "number/routines/progressions.h"
#include "script/builtins/numeric_builtins.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>

#include "number/number_results.h"
#include "funclib/xfunclib.h"
#include "number/number_record.h"
#include "script/builtins/aggregates.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

// Each slot owns its record and starts null, so slots behind a failed read stay null and must not
// be dereferenced.
template <size_t N>
using Numbers = std::array<std::unique_ptr<XNumber>, N>;

// N is deduced from the array the caller declares, so the size of that array alone decides how
// many arguments are evaluated. On false, a caller must return without touching the slots: those
// before the failure hold numbers, the rest are null.
template <size_t N>
bool ReadNumbers(BuiltinCall& call, Numbers<N>& numbers) {
  for (size_t i = 0; i < N; ++i) {
    numbers[i] = call.NumberArgument(static_cast<int32_t>(i));
    if (!numbers[i]) return false;
  }
  return true;
}

// A routine that answers no number is an allocation failure.
std::unique_ptr<XNumber> RequireNumber(std::unique_ptr<XNumber> number) {
  // A null stored in result.number would look the same as the empty value left for an argument
  // that is not a number, so the failure is thrown to keep the two apart.
  if (!number) throw std::bad_alloc();
  return number;
}

// The routine is always handed the library as well, even when it has no use for it, so that one
// helper fits every one-argument lambda below. The argument's record is freed on return, so the
// routine's answer must not refer to it.
template <typename Routine>
void OneNumber(BuiltinCall& call, BuiltinResult& result, Routine routine) {
  Numbers<1> a;
  if (!ReadNumbers(call, a)) return;
  result.number = RequireNumber(routine(FuncLib(), *a[0]));
}

template <typename Routine>
void TwoNumbers(BuiltinCall& call, BuiltinResult& result, Routine routine) {
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  result.number = RequireNumber(routine(FuncLib(), *a[0], *a[1]));
}

template <typename Routine>
void NumberListCall(BuiltinCall& call, BuiltinResult& result, Routine routine) {
  // When the evaluation answers false, the routine is not run and result stays as it came in.
  NumberList list;
  if (!call.EvaluateNumberList(list)) return;
  result.number = RequireNumber(routine(FuncLib(), list));
}

// The progressions read three numbers; two arguments are a wrong count.
template <typename Routine>
void ProgressionCall(BuiltinCall& call, BuiltinResult& result, Routine routine) {
  // The count is tested before anything is evaluated, so a call with two arguments is reported
  // without running either of them.
  if (call.Count() == 2) {
    call.ReportFunctionError(0);
    return;
  }
  NumberListCall(call, result, routine);
}

// A value or base of 0 or below is the library's calculation error.
std::unique_ptr<XNumber> Logarithm(const XNumber& x, const XNumber& base) {
  return RequireNumber(NumberLogarifm(FuncLib(), x, base, 0));
}

// The library's e; its digits are loaded at start-up.
std::shared_ptr<const XNumber> LibraryE() {
  std::shared_ptr<const XNumber> e = ENumber(FuncLib());
  if (!e) throw std::runtime_error("The digits of e are not loaded");
  return e;
}

}  // namespace

// ---- Logarithm, exponential, extrema, mean and modulo -----------------------------

void LogBranch(BuiltinCall& call, BuiltinResult& result) {
  // The value comes first and the base second: log(8, 2) is 3.
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  result.number = Logarithm(*a[0], *a[1]);
}

void LnBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<1> a;
  if (!ReadNumbers(call, a)) return;
  // The pointer from LibraryE is a temporary that lives to the end of this statement, which keeps
  // the base valid for the whole call to Logarithm.
  result.number = Logarithm(*a[0], *LibraryE());
}

void LgBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<1> a;
  if (!ReadNumbers(call, a)) return;
  result.number = Logarithm(*a[0], *NewIntNumber(10));
}

void ExpBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<1> a;
  if (!ReadNumbers(call, a)) return;
  const std::shared_ptr<const XNumber> e = LibraryE();
  // The power runs on a copy: the library's e is shared by every thread.
  XNumber base(*e);
  // The setting is carried over explicitly, so the power runs under the same overflow rule as the
  // library's own e.
  base.extremeOnOverflow = e->extremeOnOverflow;
  // Here ^ is the number type's power operator, with e as the base and the argument as the
  // exponent.
  result.number = TakeAnswer(base, base ^ *a[0]);
}

void MinBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  // The winner is copied into a record of its own because both operands are freed on return. On a
  // tie the comparison is false and the first argument is taken.
  result.number = std::make_unique<XNumber>(*a[0] > *a[1] ? *a[1] : *a[0]);
}

void MaxBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  // The test is the mirror of the one in min, so a tie again gives the first argument; for 2 and
  // 5, 2 < 5 holds and 5 is copied.
  result.number = std::make_unique<XNumber>(*a[0] < *a[1] ? *a[1] : *a[0]);
}

void MidBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberListCall(call, result, [](XFuncLib& lib, const NumberList& list) { return Mean(lib, list); });
}

void ModBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  // The first argument is the dividend: mod(7, 3) is 1.
  result.number = TakeAnswer(*a[0], *a[0] % *a[1]);
}

// Called for its effect only: the result is left empty even on success. The setting belongs to the
// application, so it stays in force after the call, and an argument that is not a number leaves it
// as it was.
void EnableExtNumberBranch(BuiltinCall& call, BuiltinResult&) {
  Numbers<1> a;
  if (!ReadNumbers(call, a)) return;
  int32_t value = 0;
  a[0]->ToInt(value);
  App().options.EnableExtNumber = value != 0;
}

// ---- Factorials and combinatorics ------------------------------------------------------

void FactorialBranch(BuiltinCall& call, BuiltinResult& result) {
  OneNumber(call, result, [](XFuncLib& lib, const XNumber& x) { return routines::Factorial(x); });
}

void FactorialDblBranch(BuiltinCall& call, BuiltinResult& result) {
  OneNumber(call, result, [](XFuncLib& lib, const XNumber& x) { return routines::DoubleFactorial(x); });
}

void FactorialMultiBranch(BuiltinCall& call, BuiltinResult& result) {
  TwoNumbers(call, result, [](XFuncLib& lib, const XNumber& x, const XNumber& k) { return routines::MultiFactorial(x, k); });
}

void FactorialSuperBranch(BuiltinCall& call, BuiltinResult& result) {
  OneNumber(call, result, [](XFuncLib& lib, const XNumber& x) { return routines::SuperFactorial(x); });
}

void FactorialMultiplyBranch(BuiltinCall& call, BuiltinResult& result) {
  TwoNumbers(call, result,
             [](XFuncLib& lib, const XNumber& x, const XNumber& k) { return routines::FactorialMultiply(x, k); });
}

void TetrationBranch(BuiltinCall& call, BuiltinResult& result) {
  // Tetration takes pointers; they point into the operands held by TwoNumbers and are valid only
  // until it returns.
  TwoNumbers(call, result,
             [](XFuncLib& lib, const XNumber& x, const XNumber& n) { return routines::Tetration(&x, &n); });
}

void MultinomBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberListCall(call, result, [](XFuncLib& lib, const NumberList& list) { return routines::Multinomial(lib, list); });
}

void CountCombinBranch(BuiltinCall& call, BuiltinResult& result) {
  TwoNumbers(call, result,
             [](XFuncLib& lib, const XNumber& n, const XNumber& k) { return routines::CountCombinations(lib, n, k); });
}

void ArrangementBranch(BuiltinCall& call, BuiltinResult& result) {
  TwoNumbers(call, result, [](XFuncLib& lib, const XNumber& n, const XNumber& k) { return routines::Arrangements(lib, n, k); });
}

// ---- Progressions -------------------------------------------------------------------------

void ArphnBranch(BuiltinCall& call, BuiltinResult& result) {
  // The same routine serves arphsum; only the last argument differs, 0 here and 1 there. The
  // geometric pair below is split in the same way.
  ProgressionCall(call, result,
                  [](XFuncLib& lib, const NumberList& list) { return routines::ArithmeticProgression(list, 0); });
}

void GeonumBranch(BuiltinCall& call, BuiltinResult& result) {
  ProgressionCall(call, result,
                  [](XFuncLib& lib, const NumberList& list) { return routines::GeometricProgression(list, 0); });
}

void ArphsumBranch(BuiltinCall& call, BuiltinResult& result) {
  ProgressionCall(call, result,
                  [](XFuncLib& lib, const NumberList& list) { return routines::ArithmeticProgression(list, 1); });
}

void GeosumBranch(BuiltinCall& call, BuiltinResult& result) {
  ProgressionCall(call, result,
                  [](XFuncLib& lib, const NumberList& list) { return routines::GeometricProgression(list, 1); });
}

void ArphdBranch(BuiltinCall& call, BuiltinResult& result) {
  // Computes (a0 - a1) / (a2 - a3), two terms followed by their places: arphd(11, 5, 4, 1) gives 6
  // / 3 = 2. Swapping both pairs together gives the same answer, -6 / -3 = 2.
  Numbers<4> a;
  if (!ReadNumbers(call, a)) return;
  // Places count from 1.
  if (!(*a[2] > 0) || !(*a[3] > 0)) return;
  // The subtractions work in place, so they run on copies and leave the arguments as read.
  XNumber places(*a[2]);
  places -= *a[3];
  XNumber terms(*a[0]);
  terms -= *a[1];
  result.number = TakeAnswer(terms, terms / places);
}

void GeodBranch(BuiltinCall& call, BuiltinResult& result) {
  Numbers<2> a;
  if (!ReadNumbers(call, a)) return;
  // Takes no places, unlike arphd: the answer is the plain quotient, so 6 and 3 give 2.
  result.number = TakeAnswer(*a[0], *a[0] / *a[1]);
}

// ---- Roots and divisors --------------------------------------------------------------------

void RadBranch(BuiltinCall& call, BuiltinResult& result) {
  TwoNumbers(call, result,
             [](XFuncLib& lib, const XNumber& x, const XNumber& n) { return NumberRadical(lib, x, n, 0); });
}

void GmidBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberList list;
  // Not routed through NumberListCall, because its RequireNumber would turn a missing root into an
  // exception.
  if (!call.EvaluateNumberList(list)) return;
  // No number from the root is the empty value here, not an error.
  result.number = routines::GeometricMean(FuncLib(), list);
}

void NocBranch(BuiltinCall& call, BuiltinResult& result) {
  NumberListCall(call, result, [](XFuncLib& lib, const NumberList& list) { return routines::Lcm(lib, list); });
}

void NodBranch(BuiltinCall& call, BuiltinResult& result) {
  // Takes exactly two numbers, whereas noc passes on a whole list.
  TwoNumbers(call, result, [](XFuncLib& lib, const XNumber& a, const XNumber& b) { return routines::Gcd(a, b); });
}

}  // namespace orbenta
