// Numbers made by the kernels keep their integer digits in binary until they
// are read: the digits then written, copies, comparisons, writes and readers
// on several threads.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"
#include "number/routines/whole_numbers.h"

namespace orbenta::test {
namespace {

using funclib_detail::DigitsOfNatural;
using funclib_detail::kKernelFormMinDigits;
using funclib_detail::PendingIntegerNumber;
using funclib_detail::ScopedOnKernels;
using kernel::Natural;

DigitArray CellsOf(const ExtNumber& number) {
  return DigitArray(number.Left().begin(), number.Left().begin() + static_cast<std::ptrdiff_t>(number.LeftL()));
}

std::unique_ptr<ExtNumber> FromCells(const DigitArray& cells, int32_t baseCode) {
  auto number = std::make_unique<ExtNumber>();
  number->SetParts(cells, {}, 1, baseCode);
  return number;
}

class PendingDigits : public ArithmeticTest {};

TEST_F(PendingDigits, ProductsAndQuotientsOfWholeNumbersAreWrittenWhenRead) {
  const ScopedOnKernels arithmetic(library_, true);
  const ExtNumberOperation& ops = *library_.numberOps;
  // 700! ends in zeros, which the decimal product trims and moves by their scale.
  const Natural a = kernel::Factorial(700);
  const Natural b = kernel::Power(Natural(3), 600);
  for (int32_t baseCode : {kDigitCapacity10, kDigitCapacity16, kDigitCapacity256, kDigitCapacity65536}) {
    SCOPED_TRACE(baseCode);
    // Numbers of cells alone, as a script's literals are.
    const auto x = FromCells(DigitsOfNatural(a, baseCode), baseCode);
    const auto y = FromCells(DigitsOfNatural(b, baseCode), baseCode);
    ASSERT_FALSE(x->KeptForm());
    const DigitArray product = DigitsOfNatural(kernel::Multiply(a, b), baseCode);
    // A decimal pair read for the first time is multiplied from its cells;
    // read again, or in other bases, from its binary forms.
    const auto first = library_.Multiplication(x.get(), y.get(), OpFlagNone);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->CellsPending(), baseCode != kDigitCapacity10);
    const auto again = library_.Multiplication(x.get(), y.get(), OpFlagNone);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->CellsPending());
    EXPECT_EQ(again->sign, 1);
    EXPECT_EQ(again->rightL, 0u);

    // What needs no digit leaves them pending: signs, zero tests, the normal
    // form, copies and comparisons with shorter numbers.
    EXPECT_FALSE(ops.IsZero(again.get()));
    EXPECT_EQ(ops.Compare(again.get(), &library_.ExtOne()), kExtGreater);
    EXPECT_EQ(ops.Compare(&library_.ExtMinusOne(), again.get()), kExtLess);
    EXPECT_TRUE(DelNulls(again.get()));
    const ExtNumber copy(*again);
    EXPECT_TRUE(copy.CellsPending());
    EXPECT_EQ(copy.KeptForm(), again->KeptForm());
    const auto negated = ops.NegatedCopy(again.get());
    EXPECT_TRUE(negated->CellsPending());
    EXPECT_EQ(negated->sign, -1);
    EXPECT_EQ(ops.Compare(negated.get(), &library_.ExtZero()), kExtLess);
    // Two pending numbers compare by their values.
    const auto square = library_.Multiplication(again.get(), again.get(), OpFlagNone);
    ASSERT_TRUE(square && square->CellsPending());
    EXPECT_EQ(ops.Compare(square.get(), again.get()), kExtGreater);
    EXPECT_EQ(ops.Compare(again.get(), &copy), kExtEqual);
    EXPECT_TRUE(again->CellsPending());

    // A chain reads the forms: the quotient is pending too, and exact.
    const auto quotient = library_.Divide(again.get(), y.get(), 0, OpFlagNone, kDivideIntegerQuotient);
    ASSERT_TRUE(quotient);
    EXPECT_TRUE(quotient->CellsPending());
    ExtNumber changed(*quotient);
    EXPECT_EQ(ops.Compare(quotient.get(), x.get()), kExtEqual);
    EXPECT_EQ(CellsOf(*quotient), CellsOf(*x));
    EXPECT_EQ(CellsOf(*square), DigitsOfNatural(kernel::Multiply(kernel::Multiply(a, b), kernel::Multiply(a, b)),
                                                 baseCode));

    // Read: the digits are the product's, and the copy's are its own.
    EXPECT_EQ(CellsOf(*again), product);
    EXPECT_EQ(CellsOf(*first), product);
    EXPECT_EQ(CellsOf(copy), product);
    EXPECT_FALSE(again->CellsPending());
    EXPECT_EQ(again->KeptForm(), copy.KeptForm());

    // A write drops the form: the next operation reads the new digits.
    ASSERT_TRUE(changed.CellsPending());
    changed.MutableLeft()[0] = changed.Left()[0].value == 1 ? 2 : 1;
    EXPECT_FALSE(changed.CellsPending());
    EXPECT_EQ(changed.KeptForm(), nullptr);
    const auto changedProduct = library_.Multiplication(&changed, y.get(), OpFlagNone);
    ASSERT_TRUE(changedProduct);
    EXPECT_NE(ops.Compare(changedProduct.get(), again.get()), kExtEqual);
    EXPECT_EQ(CellsOf(*quotient), CellsOf(*x));
  }
}

TEST_F(PendingDigits, ShortResultsAreWrittenAtOnce) {
  for (const uint64_t value : {0ull, 1ull, 12345678901234567890ull}) {
    const auto number = PendingIntegerNumber(Natural(value), kDigitCapacity10);
    EXPECT_FALSE(number->CellsPending());
    EXPECT_EQ(number->sign, value == 0 ? 0 : 1);
    EXPECT_EQ(CellsOf(*number), DigitsOfNatural(Natural(value), kDigitCapacity10));
  }
}

TEST_F(PendingDigits, LongWholeAnswersOfBuiltInsKeepTheirForm) {
  // factorial and the counts of combinatorics answer from a kernel value: a
  // long one is not written to cells before anything reads it.
  const Natural value = kernel::Factorial(5000);
  const auto answer = routines::WholeNumberOf(value, true);
  ASSERT_EQ(answer->kind, __xnExtNumber);
  EXPECT_TRUE(answer->xtNumber->CellsPending());
  EXPECT_EQ(CellsOf(*answer->xtNumber), DigitsOfNatural(value, kDigitCapacity10));
  const auto small = routines::WholeNumberOf(Natural(720), true);
  ASSERT_EQ(small->kind, __xnExtNumber);
  EXPECT_FALSE(small->xtNumber->CellsPending());
  EXPECT_EQ(CellsOf(*small->xtNumber), (DigitArray{7, 2, 0}));
}

TEST_F(PendingDigits, ThreadsReadingOnePendingNumberSeeTheSameDigits) {
  const Natural value = kernel::Factorial(5000);
  const DigitArray expected = DigitsOfNatural(value, kDigitCapacity10);
  for (int round = 0; round < 4; ++round) {
    const auto number = PendingIntegerNumber(value, kDigitCapacity10);
    ASSERT_TRUE(number->CellsPending());
    const ExtNumber& shared = *number;
    std::vector<DigitArray> seen(4);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < seen.size(); ++i) {
      readers.emplace_back([&shared, &seen, i] {
        // Half of them copy the number first, as the Variables view does.
        if (i % 2 == 0) {
          seen[i] = CellsOf(shared);
        } else {
          const ExtNumber copy(shared);
          seen[i] = CellsOf(copy);
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    for (const DigitArray& digits : seen) EXPECT_EQ(digits, expected);
    EXPECT_FALSE(number->CellsPending());
  }
}

TEST_F(PendingDigits, CopiesShareTheDigitsUntilOneIsChanged) {
  const ExtNumberOperation& ops = *library_.numberOps;
  const DigitArray digits = DigitsOfNatural(kernel::Factorial(3000), kDigitCapacity10);
  const auto original = FromCells(digits, kDigitCapacity10);
  auto copy = ops.Copy(original.get());
  const ExtNumber constructed(*original);
  ExtNumber assigned;
  assigned.Assign(original.get());
  // One array for all of them.
  EXPECT_EQ(copy->Left().data(), original->Left().data());
  EXPECT_EQ(constructed.Left().data(), original->Left().data());
  EXPECT_EQ(assigned.Left().data(), original->Left().data());

  // A change, in place or of the whole array, is the changed number's alone.
  copy->MutableLeft()[0] = 9;
  EXPECT_NE(copy->Left().data(), original->Left().data());
  EXPECT_EQ(copy->Left()[0].value, 9);
  assigned.ReplaceLeft(DigitArray{7, 7});
  EXPECT_EQ(CellsOf(assigned), (DigitArray{7, 7}));
  DelNulls(&assigned);
  ExtNumber stepped(constructed);
  ops.Increment(&stepped);
  EXPECT_EQ(CellsOf(*original), digits);
  EXPECT_EQ(CellsOf(constructed), digits);
  EXPECT_EQ(ops.Compare(&stepped, &constructed), kExtGreater);

  // A number that takes the digits of one about to go takes them whole; the
  // other keeps none.
  ExtNumber taker;
  taker.Assign(std::move(copy));
  EXPECT_EQ(taker.Left()[0].value, 9);
  EXPECT_EQ(taker.LeftL(), digits.size());
}

TEST_F(PendingDigits, CopiesChangedOnThreadsKeepTheirOwnDigits) {
  const DigitArray digits = DigitsOfNatural(kernel::Factorial(2000), kDigitCapacity10);
  // The same digits in both parts: copies share each.
  auto original = std::make_unique<ExtNumber>();
  original->SetParts(digits, digits, 1, kDigitCapacity10);
  const auto fractionOf = [](const ExtNumber& number) {
    const DigitArray& cells = number.right;
    return DigitArray(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(number.rightL));
  };
  std::vector<DigitArray> seen(4);
  std::vector<DigitArray> seenFraction(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&original, &seen, &seenFraction, &fractionOf, i] {
      ExtNumber copy(*original);
      // Half change their copy; each reads its own.
      if (i % 2 == 0) {
        copy.MutableLeft()[copy.LeftL() - 1] = static_cast<int64_t>(i);
        copy.right[copy.rightL - 1] = static_cast<int64_t>(i);
      }
      seen[i] = CellsOf(copy);
      seenFraction[i] = fractionOf(copy);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < seen.size(); ++i) {
    DigitArray expected = digits;
    if (i % 2 == 0) expected.back() = static_cast<int64_t>(i);
    EXPECT_EQ(seen[i], expected);
    EXPECT_EQ(seenFraction[i], expected);
  }
  EXPECT_EQ(CellsOf(*original), digits);
  EXPECT_EQ(fractionOf(*original), digits);
}

// The text of a long whole number is written straight from its digits, from
// its kernel form while they are pending, as the scaled copy would give it.
TEST_F(PendingDigits, WholeNumbersAreWrittenInExponentFormFromTheirDigitsOrForm) {
  struct Case {
    Natural value;
    int32_t sign;
    uint64_t fractionDigits;          // 0: all
    std::optional<std::string> text;  // none: another shape
  };
  // Beyond kKernelFormMinDigits digits a kernel result is pending.
  const Natural big = kernel::Power(Natural(10), 100);
  Natural bigPlusOne = big;
  mpz_add_ui(bigPlusOne.get(), bigPlusOne.get(), 1);
  Natural bigPlusTwelve = big;
  mpz_add_ui(bigPlusTwelve.get(), bigPlusTwelve.get(), 12);
  const std::vector<Case> cases = {
      {Natural(123456), 1, 0, "1.23456E+5"},
      {Natural(123456), -1, 0, "-1.23456E+5"},
      {Natural(123456), 1, 2, "1.23E+5"},
      {Natural(100000), 1, 0, "1E+5"},
      {Natural(1200300), 1, 0, "1.2003E+6"},
      // Trailing zeros go before the cut, not after it.
      {Natural(1200300), 1, 3, "1.200E+6"},
      {big, 1, 0, "1E+100"},
      {big, -1, 7, "-1E+100"},
      {bigPlusOne, 1, 5, "1.00000E+100"},
      {bigPlusOne, 1, 0, "1." + std::string(99, '0') + "1E+100"},
      {bigPlusTwelve, 1, 99, "1." + std::string(98, '0') + "1E+100"},
      {Natural(12345), 1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("none"));
    const auto fromCells = FromCells(DigitsOfNatural(c.value, kDigitCapacity10), kDigitCapacity10);
    fromCells->sign = c.sign;
    auto pending = PendingIntegerNumber(c.value, kDigitCapacity10);
    pending->sign = c.sign;
    for (const ExtNumber* number : {fromCells.get(), pending.get()}) {
      std::string text = "unchanged";
      uint64_t asked = 0;
      const bool written = ExponentTextOfWhole(*number, 5,
                                               [&](uint64_t count) {
                                                 asked = count;
                                                 return c.fractionDigits;
                                               },
                                               text);
      if (!c.text) {
        EXPECT_FALSE(written);
        EXPECT_EQ(text, "unchanged");
      } else {
        EXPECT_TRUE(written);
        EXPECT_EQ(text, *c.text);
        EXPECT_EQ(asked, DigitsOfNatural(c.value, kDigitCapacity10).size());
      }
    }
    // The text needs no cells.
    EXPECT_EQ(pending->CellsPending(), DigitsOfNatural(c.value, kDigitCapacity10).size() > kKernelFormMinDigits);
  }
  // Other shapes: a fraction, an exponent, another base.
  auto withFraction = std::make_unique<ExtNumber>();
  withFraction->SetParts(DigitsOfNatural(Natural(1234567), kDigitCapacity10), DigitArray{5}, 1, kDigitCapacity10);
  auto withExponent = FromCells(DigitsOfNatural(Natural(1234567), kDigitCapacity10), kDigitCapacity10);
  withExponent->mantissaType = __mantissaNormal;
  withExponent->mantissa = 3;
  const auto hex = PendingIntegerNumber(big, kDigitCapacity16);
  for (const ExtNumber* number : {withFraction.get(), withExponent.get(), hex.get()}) {
    std::string text;
    EXPECT_FALSE(ExponentTextOfWhole(*number, 5, [](uint64_t) { return uint64_t{0}; }, text));
  }
}

}  // namespace
}  // namespace orbenta::test
