// The long operations on the number kernels against the same operations on
// the digit loops: random operands through both arithmetics must give the same
// record (digits, sign, exponent, base, precisions), the same warnings and
// errors, and leave the run stopped or not alike. Every case has a fixed
// seed, printed with any failure. Operands too long for the digit loops are
// checked against the exact values instead.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "funclib/calculation_refused.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_differential_support.h"
#include "funclib/kernel_work.h"
#include "number/library_numbers.h"
#include "number/number_results.h"
#include "funclib/operation_frame.h"
#include "funclib/power_test_support.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"
#include "number/number_record.h"
#include "number/routines/divisors_and_means.h"
#include "number/routines/factorials.h"
#include "platform/thread_id.h"
#include "support/recording_message_boxes.h"
#include "support/scoped_option.h"

namespace orbenta::test {
namespace {

using funclib_detail::ScopedOnKernels;
using kernel::Natural;

// Everything a number record says: its digits, sign and exponent, its base
// and its own precisions.
std::string Record(const ExtNumber* number) {
  // A null result gets a text of its own, so an operation that answers nothing on one arithmetic
  // only shows up as a difference in the outcome instead of ending the test run.
  if (number == nullptr) return "null";
  std::ostringstream text;
  // Two records count as alike when these texts are equal. A field of the record that is missing
  // here could differ between the arithmetics without any test failing.
  text << Layout(*number) << " base " << number->DigitCapacity << " precisions " << number->divPrecision << "/"
       << number->rootPrecision << "/" << number->logPrecision << " fixed " << number->fixedDigits;
  // The word is written even when the list of codes is empty, so a record with an empty source
  // still differs from one with no source at all.
  if (number->source) {
    text << " source";
    for (int32_t code : number->source->codes) text << " " << code;
  }
  return text.str();
}

std::string Record(const XNumber& number) {
  std::ostringstream text;
  // The kind leads the text, so the same value held as an int and as a double does not compare
  // equal: a routine must also pick the same representation on both arithmetics.
  text << "kind " << number.kind << ": ";
  switch (number.kind) {
    case __xnIntNumber:
      text << static_cast<long long>(number.IntegerValue()) << " width " << number.intType;
      break;
    case __xnDoubleNumber:
      // Seventeen significant digits tell any two different finite doubles apart. With the
      // stream's default of six, 0.1 + 0.2 and 0.3 would both print as 0.3 and a difference in the
      // last bits would pass.
      text.precision(17);
      text << number.fNumber;
      break;
    case __xnExtNumber:
      text << Record(number.xtNumber.get());
      break;
    default:
      text << "other";
      break;
  }
  return text.str();
}

// What one arithmetic made of one operation.
struct Outcome {
  // Stays empty when the operation throws, because the assignment in RunOn is then never reached.
  std::string result;
  // One text per warning, in the order they were reported; the order takes part in the comparison.
  std::vector<std::string> records;
  bool stopped = false;
  std::string error;

  // The defaulted comparison takes in every member, so a member added later is compared without
  // further work, but it must also be printed below to be visible in a failure.
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << outcome.result << (outcome.stopped ? " (stopped)" : "");
  if (!outcome.error.empty()) out << " error: " << outcome.error;
  for (const std::string& record : outcome.records) out << "\n    record: " << record;
  return out;
}

// Runs one operation under each arithmetic and compares the two outcomes. The operation is called
// twice, so it must build its own operands or leave shared ones unchanged, and every random choice
// has to be made before it, not inside it.
class KernelsAgainstDigitLoops : public ArithmeticTest {
 protected:
  // Runs `operation` on one arithmetic; it answers the record's text.
  Outcome RunOn(bool kernels, const std::function<std::string()>& operation) {
    // Holds the choice of arithmetic for the length of this call, so the operation, and whatever
    // it calls, runs under the one asked for.
    const ScopedOnKernels arithmetic(kernels);
    Outcome outcome;
    try {
      // An exception is part of the outcome: if both arithmetics throw with the same message and
      // the same warnings, they are alike. Only exceptions derived from std::exception are turned
      // into text; others leave this method.
      outcome.result = operation();
    } catch (const std::exception& error) {
      outcome.error = error.what();
    }
    for (const SeenRecord& seen : Warnings()) {
      outcome.records.push_back(std::to_string(seen.type) + " " + seen.text + " line " + std::to_string(seen.line) +
                                " " + seen.number + " value " + std::to_string(seen.value));
    }
    // The flag is read before it is cleared. Without the clearing, a stop raised by the first run
    // would still be set when the second one starts and would spoil the comparison.
    outcome.stopped = script_.stop != 0;
    script_.stop = 0;
    return outcome;
  }

  // The digit loops run first and serve as the reference. The description is built by the caller
  // before either run, so it shows the operands as they went in.
  void ExpectSameOnBoth(const std::function<std::string()>& operation, const std::string& what) {
    const Outcome loops = RunOn(false, operation);
    const Outcome kernels = RunOn(true, operation);
    EXPECT_EQ(loops, kernels) << what << "\n  digit loops: " << loops << "\n  kernels:     " << kernels;
  }

  // A fresh copy for each run keeps changes to an operand's cells or fields from reaching the
  // other run. Used as a temporary, it lives until the full expression ends, which covers the
  // whole library call.
  static std::unique_ptr<ExtNumber> Copy(const ExtNumber& number) { return std::make_unique<ExtNumber>(number); }

  // Random operand pairs (with exponents now and then) in every base: longer
  // ones and more rounds in bases 10 and 16. `body` takes the pair, the round
  // and the random source.
  template <typename Body>
  static void ForRandomPairs(uint64_t seed, uint64_t longDigits, uint64_t shortDigits, int longRounds, int shortRounds,
                             Body body) {
    for (int32_t baseCode : kBaseCodes) {
      // Each base has its own generator, seeded with the test's seed plus the base code, so
      // changing the number of rounds in one base leaves the operands of the others as they were.
      RandomOperands random(seed + static_cast<uint64_t>(baseCode), baseCode);
      OperandShape shape;
      // This compares base codes, not bases. Codes up to that of base 16 get the long operands; in
      // the larger bases a single cell holds more, and the operands are kept short.
      shape.maxDigits = baseCode <= kDigitCapacity16 ? longDigits : shortDigits;
      shape.exponent = true;
      const int rounds = baseCode <= kDigitCapacity16 ? longRounds : shortRounds;
      for (int round = 0; round < rounds; ++round) {
        const auto a = random.Next(shape);
        const auto b = random.Next(shape);
        // The body draws from the same generator, so its own draws shift the operands of later
        // rounds. Adding or removing one draw changes every following case of that base.
        body(*a, *b, round, random);
      }
    }
  }

  PowerOptions powerOptions_;
};

TEST_F(KernelsAgainstDigitLoops, ProductsAreAlike) {
  ForRandomPairs(28'700, 300, 40, 150, 40, [&](const ExtNumber& a, const ExtNumber& b, int round, RandomOperands& random) {
    // Cuts and their warnings: off, or to a few digits.
    App().options.DelMoreExist = static_cast<int32_t>(random.Below(2));
    // Gives 0, 4 or 8, so the cut length is varied independently of the switch above it.
    App().options.DelMoreMuch = static_cast<int32_t>(random.Below(3) * 4);
    // About one product in four is made with the flag against cutting. The draw stands outside the
    // lambda because the lambda runs twice and would otherwise pass different flags to the two
    // arithmetics.
    const int32_t flags = random.Below(4) == 0 ? OpFlagNoCut : OpFlagNone;
    ExpectSameOnBoth(
        [&] { return Record(library_.Multiplication(Copy(a).get(), Copy(b).get(), flags).get()); },
        "round " + std::to_string(round) + ": " + Layout(a) + " * " + Layout(b) + " cut " +
            std::to_string(App().options.DelMoreExist.get()) + "/" + std::to_string(App().options.DelMoreMuch.get()));
  });
}

TEST_F(KernelsAgainstDigitLoops, QuotientsAndRemaindersOfEveryModeAreAlike) {
  App().options.DivExact = 25;
  // Now and then the divisor is zero: the division by zero.
  ForRandomPairs(28'710, 120, 20, 120, 30, [&](const ExtNumber& a, ExtNumber b, int round, RandomOperands& random) {
    const auto mode = static_cast<int32_t>(random.Below(4));
    const auto precision = static_cast<int32_t>(random.Below(40));
    // The divisor arrives by value here, so a precision of its own, from 0 to 29, can be set on
    // it. The copies made inside the operation carry it into both runs.
    if (random.Below(6) == 0) b.divPrecision = static_cast<int32_t>(random.Below(30));
    ExpectSameOnBoth(
        [&] {
          auto quotient = library_.Divide(Copy(a).get(), Copy(b).get(), precision, 0, mode);
          std::string text = Record(quotient.get());
          // The remainder is held by the library, not returned with the quotient, so it has to be
          // read inside the operation, before the next division can replace it.
          if (mode == kDivideKeepRemainder) text += " rest " + Record(library_.lastRemainder().get());
          return text;
        },
        "round " + std::to_string(round) + ": " + Layout(a) + " / " + Layout(b) + " mode " + std::to_string(mode) +
            " precision " + std::to_string(precision));
  });
  // Quotients that come out exact, and the remainder of Mod.
  for (const auto& [a, b] : {std::pair{"144", "12"}, {"1", "8"}, {"22.5", "0.05"}, {"1000000", "1000"}, {"7", "7"}}) {
    // Ten digits are more than these quotients need: 144 / 12 is 12 and 1 / 8 is 0.125. The
    // division therefore comes to a zero rest before the precision is used up.
    ExpectSameOnBoth([&] { return Record(library_.Divide(Num(a).get(), Num(b).get(), 10, 0, 0).get()); },
                          std::string(a) + " / " + b);
    ExpectSameOnBoth([&] { return Record(library_.Mod(Num(a).get(), Num(b).get(), 0).get()); },
                          std::string(a) + " mod " + b);
  }
}

TEST_F(KernelsAgainstDigitLoops, IntegerPowersAreAlikeOnEveryMethod) {
  ScopedRecordingMessageBoxes boxes;
  for (int32_t baseCode : {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256}) {
    RandomOperands random(28'720 + static_cast<uint64_t>(baseCode), baseCode);
    OperandShape shape;
    shape.maxDigits = baseCode <= kDigitCapacity16 ? 12 : 4;
    shape.exponent = true;
    for (int round = 0; round < 80; ++round) {
      const auto b = random.Next(shape);
      // Either 0 to 44, or, in about one round in five, that value less 60. The second kind runs
      // from -60 to -16 and so is always negative.
      const int64_t e = static_cast<int64_t>(random.Below(45)) - (random.Below(5) == 0 ? 60 : 0);
      const auto exponent = ops().FromInt64(e, baseCode);
      App().options.DelMoreExist = static_cast<int32_t>(random.Below(2));
      // Both lengths run from 2 to 11, short enough for many of the powers to exceed them, so
      // cutting along the way is exercised and not only cutting of the end result.
      App().options.DelMoreMuch = static_cast<int32_t>(2 + random.Below(10));
      App().options.DelMoreStep = static_cast<int32_t>(2 + random.Below(10));
      App().options.DivExact = 20;
      App().options.QuickDegree = random.Below(2) == 0;
      const std::string what = "round " + std::to_string(round) + ": " + Layout(*b) + " ^ " + std::to_string(e) +
                               (App().options.QuickDegree ? " squaring" : " steps") + " cut " +
                               std::to_string(App().options.DelMoreExist.get());
      // Exponent chooses its method from the options, whereas the two calls further down name
      // their method directly. Both methods are thus compared in every round with a non-negative
      // exponent, whichever way QuickDegree fell.
      ExpectSameOnBoth([&] { return Record(library_.Exponent(Copy(*b).get(), Copy(*exponent).get()).get()); },
                            what + " (power)");
      // Negative exponents are compared through Exponent only; the direct methods get zero and
      // positive ones.
      if (e < 0) continue;
      const int32_t flags = random.Below(3) == 0 ? OpFlagNoCut : OpFlagNone;
      ExpectSameOnBoth(
          [&] { return Record(library_.StepExponent(Copy(*b).get(), Copy(*exponent).get(), flags).get()); },
          what + " (steps)");
      ExpectSameOnBoth([&] { return Record(library_.QuickExponent(Copy(*b).get(), Copy(*exponent).get()).get()); },
                            what + " (squaring)");
    }
  }
  // The base-100 digit method for large exponents.
  App().options.QuickCalc = true;
  App().options.QuickCalcDegree = true;
  // The switch still holds what the last random round drew. Setting it here keeps the cases below
  // independent of that draw.
  App().options.DelMoreExist = 0;
  for (const char* base : {"3", "12.5", "-7"}) {
    // Odd and even exponents are both present, so the negative base must give a negative power for
    // 123 and 2023 and a positive one for 1000.
    for (const char* e : {"123", "1000", "2023"}) {
      ExpectSameOnBoth([&] { return Record(library_.Exponent(Num(base).get(), Num(e).get()).get()); },
                            std::string(base) + " ^ " + e + " by base-100 digits");
    }
  }
}

TEST_F(KernelsAgainstDigitLoops, GcdsAreAlike) {
  RandomOperands random(28'730, kDigitCapacity10);
  OperandShape integers;
  integers.maxDigits = 60;
  integers.fractions = false;
  for (int round = 0; round < 60; ++round) {
    const auto common = random.Next(integers);
    // Both operands are multiples of the same random factor, so their greatest common divisor is
    // normally larger than 1; two unrelated random integers would often share nothing.
    auto a = library_.Multiplication(common.get(), random.Next(integers).get(), 0);
    auto b = library_.Multiplication(common.get(), random.Next(integers).get(), 0);
    // Now and then one divides the other, or they are equal.
    if (round % 5 == 1) b = library_.Multiplication(a.get(), random.Next(integers).get(), 0);
    // Must follow the line above, and the precision below must follow this one. In round 17 both
    // conditions hold (17 % 5 is 2, 17 % 7 is 3): the operands then have equal digits, but only
    // the first has a precision of its own.
    if (round % 5 == 2) a = Copy(*b);
    if (round % 7 == 3) a->divPrecision = 12;
    ExpectSameOnBoth([&] { return Record(library_.ExtGcd(a.get(), b.get()).get()); },
                          "round " + std::to_string(round) + ": gcd(" + Layout(*a) + ", " + Layout(*b) + ")");
    XNumber x;
    XNumber y;
    x = *a;
    y = *b;
    // The same pair goes in again as general numbers, so the way through the routine is compared
    // as well as the library's own method.
    ExpectSameOnBoth([&] { return Record(*routines::Gcd(x, y)); },
                          "round " + std::to_string(round) + ": nod(" + Layout(*a) + ", " + Layout(*b) + ")");
  }
}

TEST_F(KernelsAgainstDigitLoops, LeastCommonMultiplesAreAlike) {
  // The lists include a single item, a negative one, equal ones, two primes (997 and 991, with the
  // multiple 988027) and a run with many shared factors (2 to 10, with the multiple 2520).
  const std::vector<std::vector<double>> lists = {
      {4, 6}, {3, 5, 7}, {5}, {-4, 6}, {12, 18, 30}, {1, 1}, {997, 991}, {64, 48.0, 36}, {2, 3, 4, 5, 6, 7, 8, 9, 10}};
  for (const auto& values : lists) {
    NumberList list;
    std::string what = "noc(";
    for (double value : values) {
      list.push_back(std::make_unique<XNumber>());
      // Every value listed is whole, so the length decides: lists of three go in as doubles, such
      // as {12, 18, 30}, and the others as ints, such as {4, 6}.
      if (value == static_cast<int32_t>(value) && values.size() != 3) {
        *list.back() = *NewIntNumber(static_cast<int32_t>(value));
      } else {
        *list.back() = value;
      }
      what += std::to_string(value) + " ";
    }
    ExpectSameOnBoth([&] { return Record(*routines::Lcm(library_, list)); }, what + ")");
  }
  // An extreme item.
  NumberList list;
  list.push_back(NewIntNumber(6));
  list.push_back(std::make_unique<XNumber>());
  *list.back() = *Num("10");
  // An int and an extreme number in one list: the routine has to bring mixed kinds together on
  // both arithmetics alike.
  ExpectSameOnBoth([&] { return Record(*routines::Lcm(library_, list)); }, "noc(6, extreme 10)");
}

TEST_F(KernelsAgainstDigitLoops, RadixDigitsAreAlike) {
  RandomOperands random(28'740, kDigitCapacity10);
  OperandShape integers;
  integers.maxDigits = 80;
  // The operands are decimal, so 100 and 1000 are powers of their own base while 2 and 7 are not;
  // 65537 is one more than 16 bits can hold.
  for (uint64_t radix : {2, 7, 100, 1000, 65537}) {
    for (int round = 0; round < 10; ++round) {
      const auto number = random.Next(integers);
      const auto r = ops().FromUInt64(radix, kDigitCapacity10);
      ExpectSameOnBoth(
          [&] {
            // Declared inside the operation so that each run starts with an empty list and digits
            // of the first run cannot show up in the second.
            std::vector<std::unique_ptr<ExtNumber>> digits;
            std::string text = Record(library_.ToRadixDigits(number.get(), r.get(), digits).get()) + ":";
            for (const auto& digit : digits) text += " " + Record(digit.get());
            return text;
          },
          Layout(*number) + " in radix " + std::to_string(radix));
    }
  }
}

TEST_F(KernelsAgainstDigitLoops, FactorialsAndCountsAreAlike) {
  ProgramOptions& options = App().options;
  // Sets the option to the value it already has: the point is that the loop below changes it and
  // the old value comes back when the test ends.
  const ScopedOption<int32_t> keptOverflow{options.overflowIntIndex, options.overflowIntIndex.get()};
  const ScopedOption<bool> extremeOn{options.EnableExtNumber, true};
  App().options.DivExact = 30;
  auto number = [](int32_t value) { return NewIntNumber(value); };
  for (int32_t overflow : {0, 1}) {
    options.overflowIntIndex = overflow;
    // The arguments lie around the limits of the number types: 20! is the last factorial to fit a
    // signed 64-bit integer and 21! the first that does not, and 171! is the first beyond the
    // range of a double.
    for (int32_t n : {0, 1, 5, 20, 21, 25, 100, 171, 300}) {
      const std::string what = std::to_string(n) + " with overflow setting " + std::to_string(overflow);
      ExpectSameOnBoth([&] { return Record(*routines::Factorial(*number(n))); }, "factorial " + what);
      ExpectSameOnBoth([&] { return Record(*routines::DoubleFactorial(*number(n))); }, "double factorial " + what);
      ExpectSameOnBoth([&] { return Record(*routines::MultiFactorial(*number(n), *number(3))); },
                            "multifactorial " + what);
    }
  }
  // An extreme argument, and a fractional one.
  options.overflowIntIndex = 1;
  XNumber extreme;
  extreme = *Num("150");
  ExpectSameOnBoth([&] { return Record(*routines::Factorial(extreme)); }, "factorial of an extreme 150");
  ExpectSameOnBoth([&] { return Record(*routines::DoubleFactorial(extreme)); }, "double factorial of 150");
  XNumber fractional;
  fractional = 40.5;
  ExpectSameOnBoth([&] { return Record(*routines::Factorial(fractional)); }, "factorial of 40.5");
  for (const char* x : {"0", "1", "2", "3", "30", "200", "2.5"}) {
    ExpectSameOnBoth([&] { return Record(ExtFactorial(library_, *Num(x)).get()); }, std::string("ExtFactorial ") + x);
  }
}

// The counts of combinatorics are whole numbers: on the kernels they come at
// once and exact, without the factorials around them (the loops divide
// factorials, in doubles once an integer overflows). An int while they fit
// one, then an extreme number or a double as the overflow setting says.
TEST_F(KernelsAgainstDigitLoops, CountsAreExactWholeNumbers) {
  ProgramOptions& options = App().options;
  const ScopedOption<int32_t> keptOverflow{options.overflowIntIndex, options.overflowIntIndex.get()};
  const ScopedOption<bool> extremeOn{options.EnableExtNumber, true};
  // The expected counts are texts because the larger ones fit neither an integer type nor,
  // exactly, a double.
  struct Case {
    int32_t n;
    // The division is a whole-number one. For n = 5 the counts are 5 over 1 = 5, 5! / 3! = 20 and
    // 5! / (2! 3!) = 10.
    const char* combinations;  // n over n / 3
    const char* arrangements;  // n! / (n - n / 2)!
    const char* multinomial;   // n! / ((n / 2)! (n - n / 2)!)
  };
  // From Python's math.comb and math.perm.
  const Case cases[] = {
      {0, "1", "1", "1"},
      {1, "1", "1", "1"},
      {5, "5", "20", "10"},
      {20, "38760", "670442572800", "184756"},
      {25, "1081575", "2490952020480000", "5200300"},
      {100, "294692427022540894366527900",
       "3068518756254966037202730459529469739228459721684688959447786986982158958772355072000000000000",
       "100891344545564193334812497256"},
      {171, "12039059761216294940321619222324879408784636200",
       "512243853654046399580106383426653144979412497976039293698494733707210908990477818624851811448616078250451494"
       "97987809947118176497579789268397378006154156703744000000000000000000000",
       "181833483199708825951389268525434474441650682172920"},
  };
  auto number = [](int32_t value) { return NewIntNumber(value); };
  const auto expect = [this](const XNumber& count, const std::string& exact, const std::string& what) {
    // The conversion may round the long values. It only selects the branch and sets the tolerance;
    // the extreme branch compares the full text.
    const long double value = std::stold(exact);
    // The largest 32-bit int is the boundary. 184756 is expected as an int under either overflow
    // setting, while 670442572800 follows the setting.
    if (value <= 2147483647.0L) {
      EXPECT_EQ(Record(count), "kind 0: " + exact + " width 0") << what;
    } else if (App().options.overflowIntIndex == 1) {
      // A failed assertion leaves only this lambda, which is enough to keep the next line from
      // reading an extreme number that is not there; the remaining cases still run.
      ASSERT_EQ(count.kind, __xnExtNumber) << what;
      EXPECT_EQ(ops().ToText(count.xtNumber.get(), true), exact) << what;
    } else {
      ASSERT_EQ(count.kind, __xnDoubleNumber) << what;
      // The tolerance is relative, about four and a half times the spacing of doubles near 1, and
      // leaves room for a few roundings in the last place.
      EXPECT_NEAR(count.fNumber, static_cast<double>(value), static_cast<double>(value) * 1e-15) << what;
    }
  };
  for (int32_t overflow : {0, 1}) {
    options.overflowIntIndex = overflow;
    for (const Case& c : cases) {
      const std::string what = std::to_string(c.n) + " with overflow setting " + std::to_string(overflow);
      expect(*routines::CountCombinations(library_, *number(c.n), *number(c.n / 3)), c.combinations, "combinations " + what);
      expect(*routines::Arrangements(library_, *number(c.n), *number(c.n / 2)), c.arrangements, "arrangements " + what);
      NumberList parts;
      // The total goes first and the parts after it. Taking the second part as n - n / 2 keeps
      // their sum equal to n for odd n too: 5 gives 5, 2, 3.
      parts.push_back(number(c.n));
      parts.push_back(number(c.n / 2));
      parts.push_back(number(c.n - c.n / 2));
      expect(*routines::Multinomial(library_, parts), c.multinomial, "multinomial " + what);
    }
  }
  // An extreme argument gives an extreme count, as an operation on extreme numbers does.
  options.overflowIntIndex = 1;
  XNumber five;
  five = *Num("5");
  // The count, 10, would fit an int. It must still come out as an extreme number because one of
  // the arguments is one, even though the other is an int.
  const std::unique_ptr<XNumber> extreme = routines::CountCombinations(library_, five, *number(2));
  ASSERT_EQ(extreme->kind, __xnExtNumber);
  EXPECT_EQ(ops().ToText(extreme->xtNumber.get(), true), "10");
}

TEST_F(KernelsAgainstDigitLoops, TextsInOtherBasesAreAlike) {
  ProgramOptions& options = App().options;
  const ScopedOption<bool> keptExact{options.TransformAsOptionExact, options.TransformAsOptionExact.get()};
  const ScopedOption<int32_t> keptRight{options.DigitRightTransform, options.DigitRightTransform.get()};
  const ScopedOption<int32_t> keptDivExact{options.DivExact, options.DivExact.get()};
  RandomOperands random(28'750, kDigitCapacity10);
  OperandShape shape;
  shape.maxDigits = 90;
  for (int32_t baseCode : {kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536}) {
    // A second generator supplies numbers already held in the other base, for the direction from
    // number to text.
    RandomOperands other(28'760 + static_cast<uint64_t>(baseCode), baseCode);
    for (int round = 0; round < 30; ++round) {
      options.TransformAsOptionExact = random.Below(2) == 0;
      options.DigitRightTransform = static_cast<int32_t>(random.Below(30));
      options.DivExact = static_cast<int32_t>(random.Below(40));
      const auto decimal = random.Next(shape);
      // The text is made once, before the comparison, so both arithmetics parse the same
      // characters.
      const std::string text = ops().ToText(decimal.get());
      ExpectSameOnBoth([&] { return Record(ops().FromText(text, baseCode).get()); },
                            text + " into base code " + std::to_string(baseCode));
      const auto number = other.Next(shape);
      ExpectSameOnBoth([&] { return ops().ToText(number.get()); }, "the text of " + Layout(*number));
    }
  }
}

// ---- Operands beyond the digit loops' reach, against the exact values --------------------

class KernelsAgainstDigitLoopsLong : public KernelsAgainstDigitLoops {};

// Builds a positive decimal integer of exactly `digits` digits, which must be at least 1. It
// starts from a small random record and replaces its cells; since the cells are drawn below 10,
// the generator passed in has to be one for base 10.
std::unique_ptr<ExtNumber> RandomInteger(RandomOperands& random, uint64_t digits) {
  OperandShape shape;
  shape.maxDigits = 1;
  auto number = random.Next(shape);
  number->MutableLeft().resize(digits);
  for (auto& d : number->MutableLeft()) d = static_cast<int64_t>(random.Below(10));
  // The first cell is the most significant one. Drawing it from 1 to 9 rules out a leading zero,
  // so the number really has the length asked for.
  number->MutableLeft()[0] = 1 + static_cast<int64_t>(random.Below(9));
  // The digit count is stored apart from the cells and has to be set along with them. The
  // fraction, sign and exponent of the starting record are cleared next for the same reason: they
  // would change the value.
  number->SetLeftL(digits);
  number->right.clear();
  number->rightL = 0;
  number->sign = 1;
  number->mantissaType = __mantissaNone;
  return number;
}

TEST_F(KernelsAgainstDigitLoopsLong, LongOperandsGiveTheExactResults) {
  // Long enough for the kernels' helper thread; the digit loops would take minutes.
  RandomOperands random(28'770, kDigitCapacity10);
  const auto a = RandomInteger(random, 70'000);
  const auto b = RandomInteger(random, 65'000);
  b->right.assign(b->Left().end() - 100, b->Left().end());  // 100 fraction digits
  // The digits were copied to the fraction first, since shortening the cells discards them. The
  // stored count is not changed by the resize, so it still reads 65 000 here and becomes 64 900 on
  // the next line.
  b->MutableLeft().resize(b->LeftL() - 100);
  b->SetLeftL(b->LeftL() - 100);
  b->rightL = 100;
  const ExactValue x = ValueOf(*a);
  const ExactValue y = ValueOf(*b);
  // An exact value is an integer with a power of the base. The product multiplies the integers and
  // adds the powers, and both sides are brought to one normal form so that trailing zeros do not
  // matter.
  EXPECT_TRUE(ValueOf(*library_.Multiplication(a.get(), b.get(), 0)) ==
              Normalized(1, kernel::Multiply(x.digits, y.digits), x.scale + y.scale, 10));
  const auto square = library_.Multiplication(a.get(), a.get(), 0);
  EXPECT_TRUE(ValueOf(*square) == Normalized(1, kernel::Square(x.digits), 2 * x.scale, 10));
  // A quotient to 60 000 digits, and the remainder of a long division.
  const auto quotient = library_.Divide(square.get(), b.get(), 60'000, 0, 0);
  ASSERT_TRUE(quotient);
  const ExactValue q = ValueOf(*quotient);
  // With b equal to y.digits / 10^100, the quotient is the square times 10^100 / y.digits. Another
  // 60 000 places are added for the digits asked for, which makes 60 100, and the scale of -60 000
  // takes them back. Digits beyond that are dropped, not rounded.
  EXPECT_TRUE(q == Normalized(1, kernel::Quotient(kernel::MultiplyByBasePower(kernel::Square(x.digits), 10, 60'100), y.digits),
                              -60'000, 10));
  // The square of a is divisible by a, so the remainder is exactly zero, which the layout text
  // shows as "~".
  const auto remainder = library_.Mod(square.get(), a.get(), 0);
  EXPECT_EQ(Layout(remainder), "~");
  // 7^150000 and 40000!.
  const auto power = library_.Exponent(Num("7").get(), Num("150000").get());
  ASSERT_TRUE(power);
  // The power has about 126 800 digits and the factorial below about 166 700, so both results are
  // far longer than their operands.
  EXPECT_TRUE(ValueOf(*power) == Normalized(1, kernel::Power(Natural(7), 150'000), 0, 10));
  const auto factorial = ExtFactorial(library_, *Num("40000"));
  EXPECT_TRUE(ValueOf(*factorial) == Normalized(1, kernel::Factorial(40'000), 0, 10));
}

TEST_F(KernelsAgainstDigitLoops, KeptFormsAreReadOnlyWhileTheCellsAreTheirs) {
  // Golden quotients from Python's integers.
  const std::string x =
      "7921374528220421077805923158790964557044963943290999302321577435925268656705881107138552614416579506174663922806"
      "567520024149340294178465484286847256780350626592";
  const auto dividend = Num(x);
  const auto divisor = Num("3665296888591853404280643306560550285499218231589760258094974615254898");
  const auto quotient = library_.Divide(dividend.get(), divisor.get(), 0, 0, kDivideIntegerQuotient);
  ASSERT_TRUE(quotient);
  EXPECT_EQ(ToCompact(*quotient),
            "2161182236799290353607341335021703945903797542794347878586712184805216539579068616237445432");
  // The operands and the quotient keep their binary forms for the next operation.
  EXPECT_TRUE(dividend->KeptForm());
  EXPECT_TRUE(divisor->KeptForm());
  // An assertion rather than an expectation, because the chained division below is meant to start
  // from this form.
  ASSERT_TRUE(quotient->KeptForm());
  // The quotient in a chain, read from its form.
  const auto divisorOfQuotient = Num("98765432109876543210");
  EXPECT_EQ(ToCompact(*library_.Divide(quotient.get(), divisorOfQuotient.get(), 0, 0, kDivideIntegerQuotient)),
            "21881970145131093188919730570659868896590565206713008848814509169152793");
  // A copy shares the form; cells written in place, a shorter count or another
  // base leave it unread.
  const ExtNumber copy(*dividend);
  // Compares the pointers, not the contents: the copy refers to the same form and does not make
  // one of its own.
  EXPECT_EQ(copy.KeptForm(), dividend->KeptForm());
  // The cell held a 9. Digits from the 51st on change, so the expected quotient keeps its leading
  // digits and differs further down; an answer read from the old form would equal the first
  // quotient.
  dividend->MutableLeft()[50] = 0;
  EXPECT_EQ(ToCompact(*library_.Divide(dividend.get(), divisor.get(), 0, 0, kDivideIntegerQuotient)),
            "2161182236799290353607341335021703945903797542794323323959151147992395292054332676861194027");
  // Puts the old digit back so that the next case differs from the first by its count alone.
  dividend->MutableLeft()[50] = 9;
  // Only the count is shortened; the cells stay. The first 100 digits divided by the 70-digit
  // divisor give 31 digits, the same 31 that open the full quotient.
  dividend->SetLeftL(100);
  EXPECT_EQ(ToCompact(*library_.Divide(dividend.get(), divisor.get(), 0, 0, kDivideIntegerQuotient)),
            "2161182236799290353607341335021");
  dividend->SetLeftL(x.size());
  // The cells stay the same but are now read as hexadecimal digits, which is valid because each is
  // below 10. Both operands are switched so that they remain in one base.
  dividend->DigitCapacity = kDigitCapacity16;
  divisor->DigitCapacity = kDigitCapacity16;
  EXPECT_EQ(ToCompact(*library_.Divide(dividend.get(), divisor.get(), 0, 0, kDivideIntegerQuotient)),
            "23A12B2A5769B8E11AFE39B10089C081EC3DAFFE2455FD7B300857FBB4164B5C6DC2EB0714D446262360923D750");
}

// ---- Stops -------------------------------------------------------------------------------------

// Long kernel work runs on a helper: the operation shows the helper's steps
// on its frame, and a stop ends its wait at once, before the work is over.
TEST_F(KernelsAgainstDigitLoops, AStopEndsTheWaitForLongKernelWork) {
  RecordFramesOfThisThread(library_);
  // Taken here and not inside the watcher, where the call would answer the watcher's own id and
  // the frame of this thread would never be found.
  const uint32_t self = platform::CurrentThreadId();
  std::atomic<bool> ended{false};
  // Starts with a value, so finding it empty afterwards shows that the call itself answered
  // nothing.
  std::optional<int> answer = 0;
  std::thread watcher([&] {
    // The stop comes once the frame shows the work's first step.
    EXPECT_TRUE(WaitForTopFrame(library_, self, [](const RawStackFrame& frame) { return frame.progress == 1; }));
    script_.stop = 1;
  });
  {
    // The inner block ends the frame's life before the checks below, which expect no frame of this
    // thread to be left on the store.
    OperationFrame frame(library_.threads, kOperationMultiplication);
    // This length is what sends the work to the helper. The work ends only once it is abandoned,
    // so a call that waited for it to finish would never return.
    answer = funclib_detail::RunKernelWork(&library_, funclib_detail::kKernelHelperDigits,
                                           [&ended](funclib_detail::KernelSteps& steps) {
                                             // The watcher waits for this step before it stops the
                                             // run, so the stop is sure to arrive while the work
                                             // is under way.
                                             steps.Done(1);
                                             // Works until the operation no longer waits.
                                             while (!steps.Abandoned()) std::this_thread::yield();
                                             ended = true;
                                             return 7;
                                           });
  }
  watcher.join();
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(library_.threads.stackStore.RawDepth(self), 0);
  // The helper may still be running after the call has returned and it writes to a local variable
  // of this test, so the test must not end before the flag is set.
  EXPECT_TRUE(WaitUntil([&] { return ended.load(); }));
  script_.stop = 0;

  // Short work runs on the calling thread; an error of the work reaches the caller.
  EXPECT_EQ(funclib_detail::RunKernelWork(nullptr, 10, [](funclib_detail::KernelSteps&) { return 3; }), 3);
  // The length is that of helper work, so the exception has to be carried from the helper's thread
  // to the caller with its type intact.
  EXPECT_THROW(funclib_detail::RunKernelWork(nullptr, funclib_detail::kKernelHelperDigits,
                                             [](funclib_detail::KernelSteps&) -> int {
                                               throw std::length_error("too long");
                                             }),
               std::length_error);
}

// ---- Sizes beyond memory ----------------------------------------------------------------------

TEST_F(KernelsAgainstDigitLoops, FactorialsBeyondMemoryAreRefusedAtOnce) {
  ProgramOptions& options = App().options;
  const ScopedOption<int32_t> keptOverflow{options.overflowIntIndex, options.overflowIntIndex.get()};
  const ScopedOption<bool> extremeOn{options.EnableExtNumber, true};
  for (int32_t overflow : {0, 1}) {
    options.overflowIntIndex = overflow;
    // Both arithmetics must refuse: the limit is on the size of the result, not on the speed of
    // the method.
    for (bool kernels : {false, true}) {
      const ScopedOnKernels arithmetic(kernels);
      // The largest 32-bit int. Its factorial would have about 19 billion digits, so the refusal
      // has to come before any multiplying starts.
      EXPECT_THROW(routines::Factorial(*NewIntNumber(2'147'483'647)), CalculationRefused);
      EXPECT_THROW(routines::DoubleFactorial(*NewIntNumber(2'147'483'647)), CalculationRefused);
      XNumber huge;
      // A double far beyond the integer types, so the size check has to work on it without first
      // turning it into an int.
      huge = 1e300;
      EXPECT_THROW(routines::Factorial(huge), CalculationRefused);
    }
  }
  // Above the 32-bit range and passed as an extreme number, so the direct entry has to refuse on
  // its own, without the routines tested above.
  EXPECT_THROW(ExtFactorial(library_, *Num("3000000000")), CalculationRefused);
}

}  // namespace
}  // namespace orbenta::test
