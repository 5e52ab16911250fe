// Numbers made by the kernels keep their integer digits in binary until they
// are read: the digits then written, copies, comparisons, writes and readers
// on several threads.

#include <gtest/gtest.h>

#include <span>
#include <thread>
#include <vector>

#include "extnum/ext_number_operation.h"
#include "extnum/normal_form.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_road.h"
#include "kernel/division.h"
#include "kernel/factorial.h"
#include "kernel/multiplication.h"
#include "kernel/power.h"

namespace orbenta::test {
namespace {

using funclib_detail::DigitsOfNatural;
using funclib_detail::PendingIntegerNumber;
using funclib_detail::ScopedKernelRoad;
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
  const ScopedKernelRoad road(library_, true);
  const ExtNumberOperation& ops = *library_.numberOps;
  // 700! ends in zeros, which the decimal road trims and moves by their scale.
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

}  // namespace
}  // namespace orbenta::test
