// The library's long operations on the number kernels, as a script reaches
// them (long ones run on a helper thread, so CPU time is the process's): extreme numbers of decimal digit cells in, the operation (with its
// conversions), extreme numbers out; against GMP alone on integers already in
// its binary form (mpz_mul, mpz_tdiv_q, mpz_pow_ui and mpz_fac_ui with
// mpz_get_str) and MPFR at the same precision. Before the runs every pair's
// digits are checked equal; after them the table gives the ratios, then the
// two ways of a decimal product (Kronecker substitution in base 10^19 limbs,
// and radix conversion) side by side, and how long a stop takes to be
// answered in the middle of long operations.

#include <benchmark/benchmark.h>

#include <gmp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "extnum/ext_number.h"
#include "funclib/kernel_work.h"
#include "funclib/kernel_tasks.h"
#include "funclib/worker_threads.h"
#include "funclib/xfunclib.h"
#include "kernel/decimal.h"
#include "kernel/digit_conversion.h"
#include "kernel/division.h"
#include "kernel/multiplication.h"
#include "kernel/stoppable_call.h"
#include "number/routines/factorials.h"
#include "runtime/run_control.h"
#include "settings/app_context.h"

#ifdef ORBENTA_HAVE_MPFR
#include <mpfr.h>
#endif

namespace {

using orbenta::DigitArray;
using orbenta::ExtDigit;
using orbenta::ExtNumber;
namespace kernel = orbenta::kernel;

// Operand sizes that CheckDigits verifies and that PrintTable gives a row each. The Arg lists of
// the benchmarks repeat these numbers by hand, so a size added only here is checked for correct
// digits but shows "-" in the timing table.
constexpr long kSizes[] = {1000, 10000, 100000};
// Rows of the second table, the decimal product by each way. The same five numbers stand in the
// Arg lists of BM_ProductKronecker, BM_ProductConversion and BM_QuotientConversion, and the two
// have to be changed together.
constexpr long kDigitSizes[] = {20, 200, 1000, 10000, 100000};
constexpr unsigned long kPowerExponent = 1'000'000;  // 2 ^ 1 000 000
constexpr unsigned long kFactorial = 100'000;        // 100 000!
constexpr unsigned long kBuiltinFactorial = 1'000'000;  // factorial(toextnumber(1000000))
constexpr unsigned long kBinomialItems = 2'147'483'647;  // countcombin(2^31 - 1, 20000)
constexpr unsigned long kBinomialTaken = 20'000;

using orbenta::bench::RandomDigits;

orbenta::XFuncLib& Library() {
  // A function-local static, so the library is built and published once, on the first call, and
  // later calls hand back the same object. main makes that first call before any run, which keeps
  // the set-up out of the measured times.
  static orbenta::XFuncLib& library = orbenta::bench::NewPublishedLibrary();
  return library;
}

// A text from mpz_get_str, released by GMP's own release function.
std::string TakeGmpText(char* text) {
  // The copy has to be taken before the release, since `text` is gone after it.
  std::string copy(text);
  void (*release)(void*, size_t) = nullptr;
  // Only the release function is wanted; GMP accepts null for the allocate and reallocate slots.
  mp_get_memory_functions(nullptr, nullptr, &release);
  // GMP's release function takes the size of the block as well: the characters plus the
  // terminating zero, so a text of 5 digits is released as 6 bytes.
  release(text, copy.size() + 1);
  return copy;
}

// For base 16 GMP writes lower-case letters, which is the form ToCells reads and FromCells writes,
// so texts from both sides can be compared directly.
std::string GmpText(const mpz_t value, int base = 10) { return TakeGmpText(mpz_get_str(nullptr, base, value)); }

// One cell per character, in the order of the text, so the most significant digit comes first.
// Letters must be lower case: "1f" becomes the cells 1 and 15, as 'f' - 'a' + 10 is 15.
DigitArray ToCells(const std::string& digits, int base = 10) {
  DigitArray cells;
  cells.reserve(digits.size());
  for (char c : digits) cells.push_back(c <= '9' ? c - '0' : c - 'a' + 10);
  return cells;
}

// The inverse of ToCells: a cell of 7 gives '7' and a cell of 12 gives 'c'. A number without cells
// reads as "0", the text GMP gives for zero, so a zero result still compares equal.
std::string FromCells(std::span<const ExtDigit> cells) {
  std::string text;
  text.reserve(cells.size());
  for (const ExtDigit& d : cells) text.push_back(static_cast<char>(d.value < 10 ? '0' + d.value : 'a' + d.value - 10));
  return text.empty() ? "0" : text;
}

// An integer extreme number of base 10 (or 16) with the digits of `decimal`.
std::unique_ptr<ExtNumber> Number(const std::string& decimal, int32_t baseCode = orbenta::kDigitCapacity10) {
  // `baseCode` is a code and not the base itself: kDigitCapacity10 takes the decimal digits as
  // they stand, and every other value takes the base 16 branch.
  auto number = std::make_unique<ExtNumber>();
  if (baseCode == orbenta::kDigitCapacity10) {
    number->MutableLeft() = ToCells(decimal);
  } else {
    // The value is kept, not the digit string: GMP converts the decimal text to base 16 first, so
    // "255" becomes the two cells 15 and 15. Decimal and base 16 runs therefore work on equal
    // values, and the base 16 one has fewer cells.
    mpz_t value;
    mpz_init_set_str(value, decimal.c_str(), 10);
    number->MutableLeft() = ToCells(GmpText(value, 16));
    mpz_clear(value);
  }
  // The digit count is held apart from the cells and is taken from them, so it has to be set after
  // they are stored.
  number->SetLeftL(number->Left().size());
  number->sign = 1;
  number->DigitCapacity = baseCode;
  return number;
}

// A decimal number, with a point ("1.5") or without.
std::unique_ptr<ExtNumber> Fraction(const std::string& text) {
  // The text is split at the point: "1.5" gives the integer cell 5 places nothing on the left but
  // 1, with 5 as the single fraction cell and `rightL` 1. A text without a point goes to Number
  // unchanged, which lets callers pass "7" and "1.5" alike.
  const size_t point = text.find('.');
  if (point == std::string::npos) return Number(text);
  auto number = Number(text.substr(0, point));
  number->right = ToCells(text.substr(point + 1));
  number->rightL = number->right.size();
  return number;
}

// Reads only the first LeftL() cells of the integer part; sign and fraction digits do not show in
// the text. A missing result becomes the word "null", which equals no digit text, so a failed
// operation ends in the message of CheckDigits.
std::string Digits(const std::unique_ptr<ExtNumber>& number) {
  if (!number) return "null";
  return FromCells(std::span<const ExtDigit>(number->Left().data(), number->LeftL()));
}

// The library's operations.
std::unique_ptr<ExtNumber> LibraryProduct(const ExtNumber& a, const ExtNumber& b) {
  // The result is a new number owned by the caller; in the benchmarks it is a temporary, so its
  // release falls inside the measured time.
  return Library().Multiplication(&a, &b, orbenta::OpFlagNone);
}
std::unique_ptr<ExtNumber> LibraryQuotient(const ExtNumber& n, const ExtNumber& d) {
  // Zero fraction digits and the integer quotient, so the result can be compared with GMP's
  // mpz_tdiv_q on the same operands.
  return Library().Divide(&n, &d, 0, orbenta::OpFlagNone, orbenta::kDivideIntegerQuotient);
}
std::unique_ptr<ExtNumber> LibraryPower() {
  // The two operands are built on every call and so belong to the measured time; with one digit
  // and seven digits they weigh little beside the power.
  return Library().Exponent(Number("2").get(), Number(std::to_string(kPowerExponent)).get());
}
// This calls ExtFactorial directly with an extreme number, while BuiltinFactorial goes through the
// routine that takes an XNumber.
std::unique_ptr<ExtNumber> LibraryFactorial() { return orbenta::ExtFactorial(Library(), *Number(std::to_string(kFactorial))); }

// The built-ins' routines on an extreme argument, as `factorial(toextnumber(...))`
// and `countcombin(toextnumber(...), ...)` reach them.
std::unique_ptr<orbenta::XNumber> ScriptNumber(const std::string& decimal) {
  auto number = std::make_unique<orbenta::XNumber>();
  orbenta::XNumber::AssignNumber(number.get(), Number(decimal).get(), orbenta::kArgExtNumber, false);
  return number;
}
std::unique_ptr<orbenta::XNumber> BuiltinFactorial() {
  return orbenta::routines::Factorial(*ScriptNumber(std::to_string(kBuiltinFactorial)));
}
std::unique_ptr<orbenta::XNumber> BuiltinBinomial() {
  // The items come first and the taken ones second, the same order as mpz_bin_uiui gets in
  // CheckDigits.
  return orbenta::routines::CountCombinations(Library(), *ScriptNumber(std::to_string(kBinomialItems)),
                                              *ScriptNumber(std::to_string(kBinomialTaken)));
}
std::string Digits(const std::unique_ptr<orbenta::XNumber>& number) {
  // The kind is tested before `xtNumber` is read. A result of another kind yields a sentence that
  // matches no digits, so the check also fails when a built-in leaves the extreme numbers.
  if (!number || number->kind != orbenta::__xnExtNumber) return "not an extreme number";
  return Digits(number->xtNumber);
}

// A decimal product by radix conversion: the other way of DigitProduct.
DigitArray ConversionProduct(const DigitArray& a, const DigitArray& b) {
  // Both factors go from decimal cells to the kernel's natural numbers, are multiplied there, and
  // the product is written back as decimal cells. AppendDigits adds to its target, so `out` has to
  // start empty.
  DigitArray out;
  kernel::AppendDigits(kernel::Multiply(kernel::NaturalFromDigits(std::span<const ExtDigit>(a), 10),
                                        kernel::NaturalFromDigits(std::span<const ExtDigit>(b), 10)),
                       10, out);
  return out;
}

// Every way gives GMP's digits; the process ends otherwise.
void CheckDigits() {
  // Ends the process with status 2 at the first difference, which sets it apart from the status 1
  // that main returns for arguments it does not understand.
  auto require = [](bool equal, const std::string& what) {
    if (!equal) {
      std::fprintf(stderr, "bench_kernel: the digits of %s differ from GMP's\n", what.c_str());
      std::exit(2);
    }
  };
  // Each operand is known by its seed: 1 and 2 for the factors, 3 for the dividend of twice the
  // size, with the number of seed 1 as divisor. RandomDigits gives the same text for the same
  // count and seed, so every call below that repeats a pair rebuilds the same operand GMP got.
  for (long size : kSizes) {
    mpz_t a, b, n, result;
    mpz_init_set_str(a, RandomDigits(size, 1).c_str(), 10);
    mpz_init_set_str(b, RandomDigits(size, 2).c_str(), 10);
    mpz_init_set_str(n, RandomDigits(2 * size, 3).c_str(), 10);
    mpz_init(result);
    mpz_mul(result, a, b);
    // Kept as a text because two checks need it, the library's product and the one by conversion,
    // and the second runs after other work.
    const std::string product = GmpText(result);
    require(Digits(LibraryProduct(*Number(RandomDigits(size, 1)), *Number(RandomDigits(size, 2)))) == product,
            "a product of " + std::to_string(size) + " digits");
    // `result` still holds the product here; its base 16 text has to be taken before the division
    // below overwrites it.
    require(Digits(LibraryProduct(*Number(RandomDigits(size, 1), 1), *Number(RandomDigits(size, 2), 1))) ==
                GmpText(result, 16),
            "a base 16 product of " + std::to_string(size) + " digits");
    // Checks the other way of a product against the same GMP text, so that the two ways in the
    // second table are known to give equal digits.
    require(FromCells(ConversionProduct(ToCells(RandomDigits(size, 1)), ToCells(RandomDigits(size, 2)))) == product,
            "a product of " + std::to_string(size) + " digits by conversion");
    // The divisor cannot be zero, since the first digit RandomDigits makes is never 0. A dividend
    // of 2000 digits by a divisor of 1000 leaves 1000 or 1001 digits.
    mpz_tdiv_q(result, n, a);
    require(Digits(LibraryQuotient(*Number(RandomDigits(2 * size, 3)), *Number(RandomDigits(size, 1)))) ==
                GmpText(result),
            "a quotient of " + std::to_string(2 * size) + " by " + std::to_string(size) + " digits");
    // The same two values as base 16 cells; the quotient is the same integer, so only GMP's output
    // base changes.
    require(Digits(LibraryQuotient(*Number(RandomDigits(2 * size, 3), 1), *Number(RandomDigits(size, 1), 1))) ==
                GmpText(result, 16),
            "a base 16 quotient of " + std::to_string(2 * size) + " by " + std::to_string(size) + " digits");
    mpz_clears(a, b, n, result, nullptr);
  }
  // One integer serves the four large results in turn; each GMP call overwrites the value before,
  // so each comparison must stand directly after its own call.
  mpz_t power;
  mpz_init(power);
  mpz_ui_pow_ui(power, 2, kPowerExponent);
  require(Digits(LibraryPower()) == GmpText(power), "2 ^ 1000000");
  mpz_fac_ui(power, kFactorial);
  require(Digits(LibraryFactorial()) == GmpText(power), "100000!");
  mpz_fac_ui(power, kBuiltinFactorial);
  require(Digits(BuiltinFactorial()) == GmpText(power), "factorial(1000000)");
  mpz_bin_uiui(power, kBinomialItems, kBinomialTaken);
  require(Digits(BuiltinBinomial()) == GmpText(power), "countcombin(2147483647, 20000)");
  mpz_clear(power);
  // Reached only when every comparison above has passed, because `require` does not return after a
  // difference.
  std::printf("Digits checked equal: every operation against GMP.\n\n");
}

// ---- The library -----------------------------------------------------------------------------

void BM_LibraryMul(benchmark::State& state, int32_t baseCode) {
  // The operands are made before the loop, so reading their digits is not timed. What is timed is
  // the whole library call from digit cells to digit cells, with the release of the result.
  const auto a = Number(RandomDigits(state.range(0), 1), baseCode);
  const auto b = Number(RandomDigits(state.range(0), 2), baseCode);
  for (auto _ : state) benchmark::DoNotOptimize(LibraryProduct(*a, *b).get());
}

void BM_LibraryDiv(benchmark::State& state, int32_t baseCode) {
  // The dividend has twice the digits of the divisor: the argument 1000 divides 2000 digits by
  // 1000. Seeds 3 and 1 are those CheckDigits has compared with GMP.
  const auto n = Number(RandomDigits(2 * state.range(0), 3), baseCode);
  const auto d = Number(RandomDigits(state.range(0), 1), baseCode);
  for (auto _ : state) benchmark::DoNotOptimize(LibraryQuotient(*n, *d).get());
}

void BM_LibraryPower(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LibraryPower().get());
}

void BM_LibraryFactorial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LibraryFactorial().get());
}

// The capture label and the argument become parts of the run's name, here
// "BM_LibraryMul/Dec/1000", and PrintTable puts the same name together from strings; a changed
// label leaves "-" in the table. The process's CPU time is measured because the default counts the
// calling thread alone and would miss the work of helper threads.
BENCHMARK_CAPTURE(BM_LibraryMul, Dec, orbenta::kDigitCapacity10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_LibraryMul, Hex, orbenta::kDigitCapacity16)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_LibraryDiv, Dec, orbenta::kDigitCapacity10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_LibraryDiv, Hex, orbenta::kDigitCapacity16)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_BuiltinFactorial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuiltinFactorial().get());
}

void BM_BuiltinBinomial(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuiltinBinomial().get());
}

// Runs without an argument are looked up by their bare function name plus the ending that Seconds
// adds.
BENCHMARK(BM_LibraryPower)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BuiltinFactorial)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BuiltinBinomial)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryFactorial)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// ---- GMP and MPFR ------------------------------------------------------------------------------

// GMP alone on the operands of the product (a × b) or the quotient (n / a).
void RunGmp(benchmark::State& state, bool divide) {
  const long size = state.range(0);
  mpz_t left, right, result;
  // The same counts and seeds as the library's runs, so both sides work on equal values: seeds 3
  // and 1 for a quotient, 1 and 2 for a product. Reading the decimal texts happens before the loop
  // and is not part of GMP's time, while the library's time includes its conversions.
  mpz_init_set_str(left, (divide ? RandomDigits(2 * size, 3) : RandomDigits(size, 1)).c_str(), 10);
  mpz_init_set_str(right, RandomDigits(size, divide ? 1 : 2).c_str(), 10);
  mpz_init(result);
  for (auto _ : state) {
    if (divide) {
      mpz_tdiv_q(result, left, right);
    } else {
      mpz_mul(result, left, right);
    }
    // Naming the limb pointer as used keeps the compiler from dropping a result that nothing else
    // reads.
    benchmark::DoNotOptimize(result->_mp_d);
  }
  mpz_clears(left, right, result, nullptr);
}

void BM_GmpMul(benchmark::State& state) { RunGmp(state, false); }
void BM_GmpDiv(benchmark::State& state) { RunGmp(state, true); }

void BM_GmpPowerText(benchmark::State& state) {
  mpz_t power;
  mpz_init(power);
  for (auto _ : state) {
    // Both the power and its conversion to decimal text are timed, since the library's result
    // comes as decimal digits too; the copy made in TakeGmpText counts as well.
    mpz_ui_pow_ui(power, 2, kPowerExponent);
    benchmark::DoNotOptimize(GmpText(power).data());
  }
  mpz_clear(power);
}

void BM_GmpFactorialText(benchmark::State& state) {
  mpz_t product;
  mpz_init(product);
  for (auto _ : state) {
    // As with the power, the decimal text is part of the measured work, to match a library result
    // that is made of decimal cells.
    mpz_fac_ui(product, kFactorial);
    benchmark::DoNotOptimize(GmpText(product).data());
  }
  mpz_clear(product);
}

// GMP's factorial and binomial with their decimal texts: what the built-ins
// are measured against (the built-ins give digit cells, not a text).
void BM_GmpBuiltinFactorialText(benchmark::State& state) {
  mpz_t product;
  mpz_init(product);
  for (auto _ : state) {
    // `product` is reused between iterations, so after the first one GMP can work in the space it
    // already has.
    mpz_fac_ui(product, kBuiltinFactorial);
    benchmark::DoNotOptimize(GmpText(product).data());
  }
  mpz_clear(product);
}

void BM_GmpBinomialText(benchmark::State& state) {
  mpz_t count;
  mpz_init(count);
  for (auto _ : state) {
    // The arguments are those of BuiltinBinomial, whose digits CheckDigits has compared with this
    // same GMP call.
    mpz_bin_uiui(count, kBinomialItems, kBinomialTaken);
    benchmark::DoNotOptimize(GmpText(count).data());
  }
  mpz_clear(count);
}

BENCHMARK(BM_GmpBuiltinFactorialText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GmpBinomialText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GmpMul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GmpDiv)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GmpPowerText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GmpFactorialText)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

#ifdef ORBENTA_HAVE_MPFR

// The same digits as binary floating point numbers of as many bits.
void RunMpfr(benchmark::State& state, bool divide) {
  const long size = state.range(0);
  // The factor is the binary logarithm of 10, the bits one decimal digit carries. For 1000 digits
  // the product 3321.9 is cut to 3321, and the 1 added makes 3322 bits, enough for every value of
  // that many digits.
  const mpfr_prec_t bits = static_cast<mpfr_prec_t>(static_cast<double>(size) * 3.3219280948873622) + 1;
  mpfr_t a, b, result;
  // A dividend has twice the digits and so gets twice the bits: 6644 for 2000 digits. The null
  // pointer ends the variable argument list.
  mpfr_inits2(divide ? 2 * bits : bits, a, nullptr);
  mpfr_init2(b, bits);
  // The product of two numbers of `bits` bits fits in 2 * `bits`, so the multiplication is exact;
  // the quotient is kept to the precision of the divisor.
  mpfr_init2(result, divide ? bits : 2 * bits);
  // Counts and seeds follow RunGmp: seed 3 with twice the size for a dividend, otherwise seed 1,
  // and for the right operand seed 1 or 2.
  mpfr_set_str(a, RandomDigits(divide ? 2 * size : size, divide ? 3 : 1).c_str(), 10, MPFR_RNDZ);
  mpfr_set_str(b, RandomDigits(size, divide ? 1 : 2).c_str(), 10, MPFR_RNDZ);
  for (auto _ : state) {
    if (divide) {
      mpfr_div(result, a, b, MPFR_RNDZ);
    } else {
      mpfr_mul(result, a, b, MPFR_RNDZ);
    }
    benchmark::DoNotOptimize(result->_mpfr_d);
  }
  mpfr_clears(a, b, result, nullptr);
}

void BM_MpfrMul(benchmark::State& state) { RunMpfr(state, false); }
void BM_MpfrDiv(benchmark::State& state) { RunMpfr(state, true); }

BENCHMARK(BM_MpfrMul)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MpfrDiv)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

#endif

// ---- The two ways of a decimal product ---------------------------------------------------------

void BM_ProductKronecker(benchmark::State& state) {
  const DigitArray a = ToCells(RandomDigits(state.range(0), 1));
  const DigitArray b = ToCells(RandomDigits(state.range(0), 2));
  for (auto _ : state) {
    // DigitProduct takes and gives digit cells, as ConversionProduct does, so the two runs compare
    // like with like. The cells of the operands are made once, outside the loop.
    benchmark::DoNotOptimize(orbenta::funclib_detail::DigitProduct(a, b, orbenta::kDigitCapacity10).data());
  }
}

void BM_ProductConversion(benchmark::State& state) {
  const DigitArray a = ToCells(RandomDigits(state.range(0), 1));
  const DigitArray b = ToCells(RandomDigits(state.range(0), 2));
  // Both factors are converted again in every iteration, because the radix conversion is the cost
  // this run is meant to show.
  for (auto _ : state) benchmark::DoNotOptimize(ConversionProduct(a, b).data());
}

// The quotient by conversion: radix conversion both ways around GMP's division.
void BM_QuotientConversion(benchmark::State& state) {
  const DigitArray n = ToCells(RandomDigits(2 * state.range(0), 3));
  const DigitArray d = ToCells(RandomDigits(state.range(0), 1));
  for (auto _ : state) {
    // A new array for every iteration: AppendDigits adds to what is there, so a shared one would
    // grow from quotient to quotient.
    DigitArray out;
    kernel::AppendDigits(kernel::Quotient(kernel::NaturalFromDigits(std::span<const ExtDigit>(n), 10),
                                          kernel::NaturalFromDigits(std::span<const ExtDigit>(d), 10)),
                         10, out);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_ProductKronecker)->Arg(20)->Arg(200)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ProductConversion)->Arg(20)->Arg(200)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuotientConversion)->Arg(20)->Arg(200)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// ---- The table -------------------------------------------------------------------------------------

// Every run measures the process's CPU time, which its name carries.
double Seconds(const orbenta::bench::RatioReporter& reporter, const std::string& name) {
  // The benchmark library ends the name of a run that measures process CPU time with this part, so
  // "BM_GmpMul/1000" is kept as "BM_GmpMul/1000/process_time". A run registered without
  // MeasureProcessCPUTime would not be found and would read as 0.
  return reporter.Seconds(name + "/process_time");
}

std::string Ratio(const orbenta::bench::RatioReporter& reporter, const std::string& ours, const std::string& theirs,
                  double times = 1.0) {
  // Works on the names without their ending and keeps two decimals, where the reporter's own Ratio
  // rounds to a whole number: 3 ms against 2 ms gives "1.50". A run that was filtered out has the
  // time 0, and the test below turns it into "-" before anything is divided by it.
  const double mine = Seconds(reporter, ours) * times;
  const double yardstick = Seconds(reporter, theirs);
  if (mine <= 0 || yardstick <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", mine / yardstick);
  return text;
}

std::string Millis(const orbenta::bench::RatioReporter& reporter, const std::string& name, double times = 1.0) {
  // `times` scales the figure before printing: a run of 0.0025 seconds prints "2.500", and with a
  // factor of 3 "7.500". A run that did not take place stays 0 and prints "-".
  const double seconds = Seconds(reporter, name) * times;
  if (seconds <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
  return text;
}

// How long the library takes to give up a long operation once the run is
// stopped, in milliseconds: the operation runs on a thread of its own, the
// stop comes after `delay`. `returned` is the wall time until the operation
// returns, `ended` until no helper thread computes for it any more (a helper
// that a stop abandons computes on to the end of its kernel call; the kernel
// process is ended at once). Negative when it finished before the stop.
struct StopFigures {
  double returned = -1.0;
  double ended = -1.0;
};

template <typename Operation>
StopFigures StopLatency(Operation operation, std::chrono::milliseconds delay) {
  // Waits, for at most a minute, until helper calls of an earlier case have ended; otherwise they
  // would be counted in the `ended` time of this one.
  orbenta::kernel::WaitForHelperCalls(std::chrono::minutes(1));
  // The control lives on this stack frame and is installed by address, so it has to be taken out
  // again before the function returns.
  orbenta::RunControl run;
  orbenta::InstallRunControl(&run);
  std::atomic<bool> done{false};
  // A plain variable written by the worker: it is read only after the join, which makes the write
  // visible here. `done` is atomic because it is read while the worker may still run.
  std::chrono::steady_clock::time_point returned;
  std::thread worker([&] {
    operation();
    returned = std::chrono::steady_clock::now();
    done = true;
  });
  std::this_thread::sleep_for(delay);
  // The clock is read before the stop is given, so the latency includes the stop call itself.
  const auto stopped = std::chrono::steady_clock::now();
  // Read before Stop(), so that an operation which returns because of the stop is not taken for
  // one that had already finished.
  const bool finishedFirst = done;
  run.Stop();
  worker.join();
  while (orbenta::kernel::RunningHelperCalls() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  // The loop above looks every 200 microseconds, so `ended` can be late by about that much.
  const auto ended = std::chrono::steady_clock::now();
  orbenta::InstallRunControl(nullptr);
  // The empty braces give the default figures of -1, which PrintStopLatencies reads as finished
  // before the stop. Otherwise, with a stop at 50 ms and a return at 53 ms, `returned` is 3.
  if (finishedFirst) return {};
  return {std::chrono::duration<double, std::milli>(returned - stopped).count(),
          std::chrono::duration<double, std::milli>(ended - stopped).count()};
}

void PrintStopLatencies() {
  const std::string digits = RandomDigits(3'000'000, 5);
  const auto a = Number(digits);
  const auto b = Number(RandomDigits(3'000'000, 6));
  // Just below the size from which tasks go to the kernel process.
  const uint64_t below = orbenta::funclib_detail::KernelProcessMinDigits() - 1;
  // The digits of each pair together stay within `below`. With 999 the factors have 499 digits
  // each, 998 in all, and the dividend and divisor below have 666 and 333, 999 in all.
  const auto productHalf = Number(RandomDigits(static_cast<long>(below / 2), 7));
  const auto productOther = Number(RandomDigits(static_cast<long>(below / 2), 8));
  const auto dividend = Number(RandomDigits(static_cast<long>(below * 2 / 3), 9));
  const auto divisor = Number(RandomDigits(static_cast<long>(below / 3), 10));
  // The operations are lambdas of different types, and std::function lets them share one array.
  // Those that capture by reference use the operands above, which live until this function ends.
  struct Case {
    const char* label;
    std::function<void()> operation;
    std::chrono::milliseconds delay;
  };
  using std::chrono::milliseconds;
  const Case cases[] = {
      // The first two while the operands are still written for the kernel process.
      {"product of two 3 000 000-digit numbers", [&] { LibraryProduct(*a, *b); }, milliseconds(5)},
      {"product of two 3 000 000-digit numbers", [&] { LibraryProduct(*a, *b); }, milliseconds(20)},
      {"product of two 3 000 000-digit numbers", [&] { LibraryProduct(*a, *b); }, milliseconds(50)},
      {"quotient of 3 000 000 by 1 500 000 digits",
       [&] { LibraryQuotient(*a, *Number(digits.substr(0, 1'500'000))); }, milliseconds(50)},
      {"2 000 000!", [] { orbenta::ExtFactorial(Library(), *Number("2000000")); }, milliseconds(50)},
      {"product just below the kernel process", [&] { LibraryProduct(*productHalf, *productOther); }, milliseconds(2)},
      {"quotient just below the kernel process", [&] { LibraryQuotient(*dividend, *divisor); }, milliseconds(5)},
  };
  std::printf("\nA stop in the middle of a long operation (wall time from the stop until the operation returns, "
              "and until nothing computes for it):\n");
  for (const Case& c : cases) {
    // The cases run one after another, each with its own run control, so a stop given in one does
    // not carry over to the next.
    const StopFigures figures = StopLatency(c.operation, c.delay);
    if (figures.returned < 0) {
      std::printf("  %-44s finished before the stop (%lld ms)\n", c.label, static_cast<long long>(c.delay.count()));
    } else {
      std::printf("  %-44s stop after %3lld ms: returned %8.1f ms, ended %8.1f ms\n", c.label,
                  static_cast<long long>(c.delay.count()), figures.returned, figures.ended);
    }
  }
}

// Wall time of one call in milliseconds, the best of three.
template <typename Operation>
double BestWallMillis(Operation operation) {
  // Larger than any real time, so the first call always replaces it.
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    // The least of the three times is kept, since other work on the machine can only lengthen a
    // run. Operands built inside `operation` are part of the time.
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The integer power with the worker options off and on, on both arithmetics: the
// kernels compute an exact power on one thread whatever the options say.
void PrintThreadOptions() {
  // The options belong to the process-wide application context, so what is set here acts on every
  // later library call until it is changed again.
  orbenta::XFuncLib& library = Library();
  orbenta::ProgramOptions& options = orbenta::App().options;
  options.ProgramMemorySizeIndex64 = 34;  // no memory question
  orbenta::WorkerThreadOptions threads;
  threads.usingThreads = true;
  threads.allThreadsCount = 8;
  // The pool of 8 threads is started once for all rows; the settings below only switch its use on
  // and off through `IsStepThreads`.
  library.threads.StartThreads(threads);
  options.UsingThreads = true;
  // The 4 in the labels of the settings is this value; the two have to be changed together.
  options.StepThreads = 4;
  struct Setting {
    const char* label;
    bool workers;
    int32_t method;
  };
  const Setting settings[] = {{"workers off", false, 0}, {"4 workers, method 0", true, 0}, {"4 workers, method 1", true, 1}};
  std::printf("\nThe worker thread options on the integer power, wall time in ms (best of three):\n");
  std::printf("%-22s %-22s %14s %14s\n", "power", "setting", "kernels", "digit loops");
  for (const Setting& setting : settings) {
    options.IsStepThreads = setting.workers;
    options.ExponentThreadMethodType = setting.method;
    // This power is measured on the kernels alone, so the column for the digit loops prints "-".
    const double time = BestWallMillis([&] { library.Exponent(Number("7").get(), Number("500000").get()); });
    std::printf("%-22s %-22s %14.2f %14s\n", "7^500000", setting.label, time, "-");
  }
  // base^exponent under every setting, on the kernels and on the digit loops.
  auto printRows = [&](const std::string& base, const char* exponent, const std::string& label) {
    // For each setting the power is timed twice, first on the kernels and then on the digit loops,
    // and both times share one row.
    for (const Setting& setting : settings) {
      options.IsStepThreads = setting.workers;
      options.ExponentThreadMethodType = setting.method;
      // The operands are rebuilt in every call. Fraction reads a base with or without a point, so
      // the same lambda serves 7 and 1.5.
      auto power = [&] { library.Exponent(Fraction(base).get(), Number(exponent).get()); };
      double times[2];
      for (bool kernels : {true, false}) {
        // The choice of arithmetic is tied to this object's scope: it covers the timing in the
        // next line and ends with the loop body, before the other arithmetic is chosen.
        const orbenta::funclib_detail::ScopedOnKernels arithmetic(library, kernels);
        times[kernels ? 0 : 1] = BestWallMillis(power);
      }
      std::printf("%-22s %-22s %14.2f %14.2f\n", label.c_str(), setting.label, times[0], times[1]);
    }
  };
  for (const char* exponent : {"5000", "20000"}) printRows("7", exponent, std::string("7^") + exponent);
  // A base with fraction digits whose products are cut: the power stays on
  // the methods of the digit loops (their products on the kernels or not).
  options.DelMoreExist = 1;
  // The 50 in the row labels below is this value, written there by hand.
  options.DelMoreMuch = 50;
  options.DelMoreStep = 50;
  for (const char* exponent : {"30", "3000", "30000"}) {
    printRows("1.5", exponent, std::string("1.5^") + exponent + ", cut to 50");
  }
  // The cut and the workers are switched off again before the threads are stopped, so no option
  // still asks for workers once they are gone.
  options.DelMoreExist = 0;
  options.IsStepThreads = false;
  library.threads.StopThreads();
}

void PrintTable(const orbenta::bench::RatioReporter& reporter) {
  std::printf("\nThe library's operations on decimal extreme numbers (conversions included) against GMP and MPFR\n");
  std::printf("on binary integers, CPU time per operation; the last column: the same values as base 16 numbers.\n");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "operation", "orbenta ms", "GMP ms", "MPFR ms", "orb/GMP",
              "orb/MPFR", "hex/GMP");
  // "Mul" or "Div" is built into the names of the runs: with 1000 they are
  // "BM_LibraryMul/Dec/1000", "BM_LibraryMul/Hex/1000", "BM_GmpMul/1000" and "BM_MpfrMul/1000". In
  // a build without MPFR the last is never registered, and its columns show "-".
  for (const char* op : {"Mul", "Div"}) {
    for (long size : kSizes) {
      const std::string arg = "/" + std::to_string(size);
      const std::string ours = std::string("BM_Library") + op + "/Dec" + arg;
      const std::string hex = std::string("BM_Library") + op + "/Hex" + arg;
      const std::string gmp = std::string("BM_Gmp") + op + arg;
      const std::string mpfr = std::string("BM_Mpfr") + op + arg;
      // For a quotient the size in the label is that of the divisor; the dividend has twice as
      // many digits.
      const std::string label = std::string(op[0] == 'M' ? "product " : "quotient ") + std::to_string(size) + " digits";
      // The last column sets the base 16 run against the same GMP run as the decimal one, since
      // GMP works on the same binary integers in both cases.
      std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", label.c_str(), Millis(reporter, ours).c_str(),
                  Millis(reporter, gmp).c_str(), Millis(reporter, mpfr).c_str(), Ratio(reporter, ours, gmp).c_str(),
                  Ratio(reporter, ours, mpfr).c_str(), Ratio(reporter, hex, gmp).c_str());
    }
  }
  // The dashes are fixed text: this row and the three after it have no MPFR run and no base 16
  // run.
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "2^1000000 with digits", Millis(reporter, "BM_LibraryPower").c_str(),
              Millis(reporter, "BM_GmpPowerText").c_str(), "-",
              Ratio(reporter, "BM_LibraryPower", "BM_GmpPowerText").c_str(), "-", "-");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "100000! with digits",
              Millis(reporter, "BM_LibraryFactorial").c_str(), Millis(reporter, "BM_GmpFactorialText").c_str(), "-",
              Ratio(reporter, "BM_LibraryFactorial", "BM_GmpFactorialText").c_str(), "-", "-");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "factorial(1000000)", Millis(reporter, "BM_BuiltinFactorial").c_str(),
              Millis(reporter, "BM_GmpBuiltinFactorialText").c_str(), "-",
              Ratio(reporter, "BM_BuiltinFactorial", "BM_GmpBuiltinFactorialText").c_str(), "-", "-");
  std::printf("%-24s %10s %10s %10s %9s %9s %10s\n", "countcombin(2^31-1, 2e4)", Millis(reporter, "BM_BuiltinBinomial").c_str(),
              Millis(reporter, "BM_GmpBinomialText").c_str(), "-",
              Ratio(reporter, "BM_BuiltinBinomial", "BM_GmpBinomialText").c_str(), "-", "-");

  std::printf("\nDecimal digit cells, product of two numbers of n digits by each way, and the quotient of 2n by n\n");
  std::printf("digits by radix conversion; a Newton division costs at least three decimal products (reciprocal,\n");
  std::printf("quotient, check), shown as the last column:\n");
  std::printf("%-10s %13s %13s %9s %13s %13s\n", "n digits", "Kronecker ms", "convert ms", "conv/Kron", "quotient ms",
              "3 Kron ms");
  // The last column is not a run of its own but three times the Kronecker time of the row, to be
  // read against the measured quotient beside it.
  for (long size : kDigitSizes) {
    const std::string arg = "/" + std::to_string(size);
    std::printf("%-10ld %13s %13s %9s %13s %13s\n", size, Millis(reporter, "BM_ProductKronecker" + arg).c_str(),
                Millis(reporter, "BM_ProductConversion" + arg).c_str(),
                Ratio(reporter, "BM_ProductConversion" + arg, "BM_ProductKronecker" + arg).c_str(),
                Millis(reporter, "BM_QuotientConversion" + arg).c_str(), Millis(reporter, "BM_ProductKronecker" + arg, 3.0).c_str());
  }
}

// What the arguments ask for beside the table.
bool printStops = false;
// Kept outside main because RunAndPrintTable takes a plain function pointer whose only parameter
// is the reporter, so PrintTables has no other way to learn of the flags.
bool printThreads = false;

void PrintTables(const orbenta::bench::RatioReporter& reporter) {
  PrintTable(reporter);
  if (printStops) PrintStopLatencies();
  // Comes last because it changes the program's options and the library's threads, which would
  // otherwise act on the stop latencies.
  if (printThreads) PrintThreadOptions();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  // The program's own flags have to be taken out before the benchmark library reads the arguments;
  // left in, they would be reported as unknown and the program would return 1.
  printStops = orbenta::bench::TakeFlag(arguments, "--stops");
  printThreads = orbenta::bench::TakeFlag(arguments, "--threads");
  // Also sets the threshold of the CPU throttle, so it comes before the library does any work.
  if (!orbenta::bench::InitializeBenchmarks(arguments)) return 1;
  Library();
  // Runs whatever benchmarks the arguments choose, so no time is printed for an operation whose
  // digits are wrong.
  CheckDigits();
  return orbenta::bench::RunAndPrintTable(PrintTables);
}
