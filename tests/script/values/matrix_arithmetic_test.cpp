/*
 * Checks determinants, permanents, minors, element-wise arithmetic, products and powers of
 * matrices. A Cell yields both the XNumber stored in the matrix and the exact Rational given to
 * ExactDeterminant or ExactPermanent, so the two results come from separate calculations. Products
 * and powers are compared, as element texts, with a plain int64 product. The last tests go through
 * the value operators, where an operation without a case reports an error and its answer holds no
 * matrix. The matrices and the reference routines share one flat order, row * columns + column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "script/values/values_test_support.h"

namespace orbenta::test {
namespace {

using Texts = std::vector<std::string>;

// Adds nothing to ValuesTest; it only gives these tests a suite name of their own.
class Matrices : public ValuesTest {};

// ---- An exact reference: rationals and Gaussian elimination ------------------------------

struct Rational {
  // The 128-bit parts give the cross products in the operators room to grow before Of reduces
  // them. Nothing checks for overflow, so new cases should keep their cells small.
  __int128 numerator = 0;
  __int128 denominator = 1;

  // Euclid's algorithm on absolute values: for -6 and 4 the pairs run (6, 4), (4, 2), (2, 0) and
  // the result is 2. With a zero numerator it returns the denominator, so every zero reduces to
  // 0/1.
  static __int128 Gcd(__int128 a, __int128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
      const __int128 r = a % b;
      a = b;
      b = r;
    }
    return a;
  }
  // Brings a fraction to one form, with the sign in the numerator and no common factor: Of(6, -4)
  // becomes -6/4 and then -3/2. The denominator must not be zero.
  static Rational Of(__int128 n, __int128 d) {
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const __int128 g = Gcd(n, d);
    return g > 1 ? Rational{n / g, d / g} : Rational{n, d};
  }
  Rational operator+(const Rational& o) const {
    return Of(numerator * o.denominator + o.numerator * denominator, denominator * o.denominator);
  }
  Rational operator-(const Rational& o) const {
    return Of(numerator * o.denominator - o.numerator * denominator, denominator * o.denominator);
  }
  Rational operator*(const Rational& o) const { return Of(numerator * o.numerator, denominator * o.denominator); }
  // Multiplies by the reciprocal, so the divisor must not be zero; a negative divisor leaves its
  // sign in the denominator until Of moves it up. ExactDeterminant divides only by a pivot it has
  // found to be non-zero.
  Rational operator/(const Rational& o) const { return Of(numerator * o.denominator, denominator * o.numerator); }
  bool IsZero() const { return numerator == 0; }
  double ToDouble() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

// The determinant by elimination with exact fractions, a different method
// from the expansion under test.
Rational ExactDeterminant(std::vector<Rational> m, int n) {
  // The result is gathered as the product of the pivots, starting from 1. The matrix is taken by
  // value because the elimination overwrites it.
  Rational det = Rational::Of(1, 1);
  for (int column = 0; column < n; ++column) {
    int pivot = column;
    while (pivot < n && m[pivot * n + column].IsZero()) ++pivot;
    // No non-zero element is left in this column at or below the diagonal, so the determinant is
    // zero and there is nothing to divide by.
    if (pivot == n) return Rational::Of(0, 1);
    if (pivot != column) {
      // Exchanging two rows flips the sign of the determinant, which the factor -1 records. Any
      // non-zero pivot will do, since exact fractions lose nothing to a small one.
      for (int k = 0; k < n; ++k) std::swap(m[pivot * n + k], m[column * n + k]);
      det = det * Rational::Of(-1, 1);
    }
    det = det * m[column * n + column];
    for (int row = column + 1; row < n; ++row) {
      // The factor is stored before the row is changed, because the first pass of the inner loop
      // turns m[row * n + column] into zero.
      const Rational factor = m[row * n + column] / m[column * n + column];
      for (int k = column; k < n; ++k) m[row * n + k] = m[row * n + k] - factor * m[column * n + k];
    }
  }
  return det;
}

// The permanent as the sum over all permutations.
Rational ExactPermanent(const std::vector<Rational>& m, int n) {
  std::vector<int> order(static_cast<size_t>(n));
  // next_permutation visits every order only if it starts from the ascending one; it returns false
  // after the last. For {1, 2, 3, 4} the two orders give 1 * 4 + 2 * 3 = 10.
  std::iota(order.begin(), order.end(), 0);
  Rational sum = Rational::Of(0, 1);
  do {
    Rational product = Rational::Of(1, 1);
    for (int i = 0; i < n; ++i) product = product * m[i * n + order[static_cast<size_t>(i)]];
    sum = sum + product;
  } while (std::next_permutation(order.begin(), order.end()));
  return sum;
}

// A matrix cell: an int, a double or an exact fraction (whole, numerator, denominator, sign).
struct Cell {
  // The kind decides which fields count: whole for an int, real for a double, and whole,
  // numerator, denominator and sign for a fraction.
  enum Kind { kInt, kDouble, kFraction } kind;
  int32_t whole = 0;
  double real = 0.0;
  int32_t numerator = 0;
  int32_t denominator = 1;
  int32_t sign = 1;

  Rational Exact() const {
    switch (kind) {
      case kInt: return Rational::Of(whole, 1);
      case kDouble: {
        // Dyadic test values: exact as a fraction over 2^20.
        const auto scaled = static_cast<__int128>(real * 1048576.0);
        // For 0.125 the scaled value is 131072, and 131072/1048576 reduces to 1/8. A value with
        // bits below 2^-20 would be cut off here and no longer match the matrix.
        return Rational::Of(scaled, 1048576);
      }
      // The sign covers the whole mixed number, not just one part: F(1, 1, 2) gives (1 * 2 + 1)/2
      // = 3/2 and F(0, 2, 7, -1) gives -2/7.
      default: return Rational::Of(sign * (int64_t{whole} * denominator + numerator), denominator);
    }
  }
  XNumber Number() const {
    switch (kind) {
      case kInt: return IntegerOf(kIntTypeInt, whole);
      case kDouble: return DoubleOf(real);
      default: return FractionOf(whole, numerator, denominator, sign);
    }
  }
};

Cell I(int32_t v) { return Cell{Cell::kInt, v}; }
Cell D(double v) { return Cell{Cell::kDouble, 0, v}; }
Cell F(int32_t whole, int32_t numerator, int32_t denominator, int32_t sign = 1) {
  return Cell{Cell::kFraction, whole, 0.0, numerator, denominator, sign};
}

// Cell i goes to flat position i, the same order in which the exact routines read their vector, so
// both sides see the same matrix. The callers pass n * n cells.
std::shared_ptr<VariableArray> MatrixOf(int n, const std::vector<Cell>& cells) {
  auto matrix = std::make_shared<VariableArray>();
  const int32_t sizes[] = {n, n};
  EXPECT_TRUE(matrix->SetSizes(sizes));
  for (size_t i = 0; i < cells.size(); ++i) {
    VariableItem item;
    item.value = std::make_unique<XVariable>();
    item.value->number = std::make_unique<XNumber>(cells[i].Number());
    matrix->SetElementAt(item, static_cast<int64_t>(i));
  }
  return matrix;
}

std::vector<Rational> ExactCells(const std::vector<Cell>& cells) {
  std::vector<Rational> exact;
  for (const Cell& cell : cells) exact.push_back(cell.Exact());
  return exact;
}

double ValueOf(const XNumber& number) {
  double value = 0.0;
  number.ToDouble(value);
  return value;
}

// ---- Determinant, permanent, minor ---------------------------------------------------------

TEST_F(Matrices, TheSmallCasesOfTheDeterminantFamily) {
  auto twoByTwo = IntMatrix(2, 2, {1, 2, 3, 4});
  // 1 * 4 - 2 * 3 = -2; the permanent below adds the same two products instead and gives 10.
  EXPECT_EQ(ValueOf(*twoByTwo->Determinant()), -2.0);
  EXPECT_EQ(ValueOf(*twoByTwo->Permanent()), 10.0);
  auto threeByThree = IntMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 10});
  // The index names the row and column to strike out, not the corner of the part that is kept.
  const int32_t topLeft[] = {0, 0};
  EXPECT_EQ(ValueOf(*threeByThree->MinorDeterminant(topLeft)), 2.0);  // 5 * 10 - 6 * 8
  auto identity = IntMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_EQ(ValueOf(*identity->Determinant()), 1.0);
}

TEST_F(Matrices, DeterminantsMatchExactFractions) {
  struct Case {
    const char* name;
    int n;
    std::vector<Cell> cells;
  };
  // In the singular case the second row is twice the first. Elimination swaps rows twice and then
  // finds no pivot in the last column, so the exact determinant is 0, while the permanent of the
  // same cells is not.
  const Case cases[] = {
      {"3x3 ints", 3, {I(2), I(-1), I(0), I(4), I(3), I(-5), I(1), I(7), I(6)}},
      {"4x4 ints", 4, {I(3), I(1), I(4), I(1), I(5), I(9), I(2), I(6), I(5), I(3), I(5), I(8), I(9), I(7), I(9), I(3)}},
      {"4x4 singular", 4, {I(1), I(2), I(3), I(4), I(2), I(4), I(6), I(8), I(0), I(1), I(0), I(1), I(7), I(0), I(2), I(5)}},
      {"3x3 doubles", 3, {D(0.5), D(1.25), D(-2), D(3), D(-0.75), D(4.5), D(1.5), D(2), D(-1)}},
      {"4x4 mixed", 4, {I(2), D(0.25), I(-3), I(1), D(-1.5), I(4), I(0), D(2.75), I(5), I(-2), D(0.125), I(3),
                        I(1), I(1), I(-1), D(-0.5)}},
      {"3x3 fractions", 3, {F(0, 1, 3), F(1, 1, 2), I(2), F(0, 2, 7, -1), I(1), F(0, 3, 4), I(3), F(2, 1, 5), F(0, 1, 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto matrix = MatrixOf(c.n, c.cells);
    const std::vector<Rational> exact = ExactCells(c.cells);
    const std::unique_ptr<XNumber> determinant = matrix->Determinant();
    ASSERT_NE(determinant, nullptr);
    // Allows a few units in the last place, because the matrix may round at each step while the
    // reference rounds only when it becomes a double.
    EXPECT_DOUBLE_EQ(ValueOf(*determinant), ExactDeterminant(exact, c.n).ToDouble());
    const std::unique_ptr<XNumber> permanent = matrix->Permanent();
    ASSERT_NE(permanent, nullptr);
    EXPECT_DOUBLE_EQ(ValueOf(*permanent), ExactPermanent(exact, c.n).ToDouble());
  }
}

TEST_F(Matrices, MinorsMatchExactFractions) {
  const std::vector<Cell> cells = {I(3), I(1), I(4), I(1), I(5), I(9), I(2), I(6),
                                   I(5), I(3), I(5), I(8), I(9), I(7), I(9), I(3)};
  const auto matrix = MatrixOf(4, cells);
  const std::vector<Rational> exact = ExactCells(cells);
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 4; ++column) {
      std::vector<Rational> minor;
      for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
          // Skipping one row and one column keeps the other nine cells in row order, which is what
          // ExactDeterminant expects for n = 3.
          if (i != row && j != column) minor.push_back(exact[static_cast<size_t>(i * 4 + j)]);
        }
      }
      const int32_t index[] = {row, column};
      // The expected value is the plain determinant of the remaining cells, without the
      // alternating sign of a cofactor. The cells are small ints, so the comparison can be exact.
      EXPECT_EQ(ValueOf(*matrix->MinorDeterminant(index)), ExactDeterminant(minor, 3).ToDouble());
    }
  }
}

TEST_F(Matrices, TheDeterminantOfAOneByOneMatrixIsItsElement) {
  auto single = IntMatrix(1, 1, {-7});
  EXPECT_EQ(ValueOf(*single->Determinant()), -7.0);
  EXPECT_EQ(ValueOf(*single->Permanent()), -7.0);
}

TEST_F(Matrices, AbsentElementsCountAsZero) {
  auto single = IntMatrix(1, 1, {});
  EXPECT_EQ(ValueOf(*single->Determinant()), 0.0);
  auto sparse = IntMatrix(3, 3, {2, 0, 0, 0, 3});  // the last four are absent
  EXPECT_EQ(ValueOf(*sparse->Determinant()), 0.0);
  // Position 8 is row 2, column 2. With it the diagonal is 2, 3, 5 and everything else counts as
  // zero, so the determinant becomes 30.
  sparse->SetElementAt(*ValueItem(IntValue(5)), 8);
  EXPECT_EQ(ValueOf(*sparse->Determinant()), 30.0);
}

TEST_F(Matrices, NonSquareMatricesAreRefused) {
  auto wide = IntMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(wide->Determinant(), nullptr);
  EXPECT_EQ(wide->Permanent(), nullptr);
  // Both refusals return null and report a text, in the order of the calls.
  EXPECT_EQ(ReportedErrors(), (Texts{"determinant of a matrix that is not square",
                                     "permanent of a matrix that is not square"}));
  auto square = IntMatrix(2, 2, {1, 2, 3, 4});
  // Row 2 lies outside a 2x2 matrix, whose indices run from 0 to 1; the answer is null, not zero.
  const int32_t outside[] = {2, 0};
  EXPECT_EQ(square->MinorDeterminant(outside), nullptr);
}

TEST_F(Matrices, ArraysThatAreNotMatricesHaveDeterminantZero) {
  // An array that does not have two dimensions gives a number holding zero, unlike the null that a
  // non-square matrix gives, so callers must tell these two outcomes apart.
  VariableArray fresh;
  EXPECT_EQ(ValueOf(*fresh.Determinant()), 0.0);
  VariableArray line;
  ASSERT_TRUE(line.CreateUniform(3, 1));
  EXPECT_EQ(ValueOf(*line.Determinant()), 0.0);
  EXPECT_EQ(ValueOf(*line.Permanent()), 0.0);
  const int32_t index[] = {0, 0};
  EXPECT_EQ(ValueOf(*line.MinorDeterminant(index)), 0.0);
}

// ---- Element-wise operations and products ---------------------------------------------------

TEST_F(Matrices, EqualShapesAddElementByElement) {
  auto words = std::make_shared<VariableArray>();
  // The words form a 1x2 matrix because element-wise sums take matrices only; a one-dimensional
  // array is refused even when both shapes agree.
  const int32_t sizes[] = {1, 2};
  ASSERT_TRUE(words->SetSizes(sizes));
  words->SetElementAt(*ValueItem(TextValue("a")), 0);
  words->SetElementAt(*ValueItem(TextValue("b")), 1);
  std::unique_ptr<VariableArray> sum = words->ElementwiseSum(*words);  // texts join
  EXPECT_EQ(sum->Sizes(), words->Sizes());
  EXPECT_EQ(ElementTexts(*sum), (Texts{"aa", "bb"}));

  auto a = IntMatrix(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(ElementTexts(*a->ElementwiseSum(*a)), (Texts{"2", "4", "6", "8"}));
  EXPECT_EQ(ElementTexts(*a->ElementwiseDifference(*a)), (Texts{"0", "0", "0", "0"}));
  // The fourth element is left absent and counts as zero in the difference, so the last result is
  // 0 - 4 = -4.
  auto b = IntMatrix(2, 2, {10, 20, 30});
  EXPECT_EQ(ElementTexts(*b->ElementwiseDifference(*a)), (Texts{"9", "18", "27", "-4"}));
}

TEST_F(Matrices, UnequalShapesAreNotAdded) {
  auto a = IntMatrix(2, 2, {1, 2, 3, 4});
  auto b = IntMatrix(3, 3, {});
  // A refusal here is an array without dimensions, not a null pointer, so the caller has to look
  // at Dimensions().
  EXPECT_EQ(a->ElementwiseSum(*b)->Dimensions(), 0);
  EXPECT_EQ(b->ElementwiseDifference(*a)->Dimensions(), 0);
  VariableArray line;
  ASSERT_TRUE(line.CreateUniform(4, 1));
  EXPECT_EQ(line.ElementwiseSum(line)->Dimensions(), 0);
}

TEST_F(Matrices, TimesValueMultipliesEveryElement) {
  VariableArray line;
  // One dimension of three elements is enough here: scaling by a value has no need of a matrix,
  // unlike the element-wise sum.
  ASSERT_TRUE(line.CreateUniform(3, 1));
  for (int32_t i = 0; i < 3; ++i) line.SetElementAt(*ValueItem(IntValue(i + 1)), i);
  auto three = IntValue(3);
  EXPECT_EQ(ElementTexts(*line.TimesValue(*three)), (Texts{"3", "6", "9"}));
}

// The product by the definition, in int64.
std::vector<int64_t> Product(const std::vector<int64_t>& a, const std::vector<int64_t>& b, int rows, int inner,
                             int columns) {
  // The cells must start at zero since the loops add to them. The vector a holds rows * inner
  // numbers and b holds inner * columns.
  std::vector<int64_t> c(static_cast<size_t>(rows * columns), 0);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      for (int k = 0; k < inner; ++k) c[i * columns + j] += a[i * inner + k] * b[k * columns + j];
    }
  }
  return c;
}

Texts TextsOf(const std::vector<int64_t>& numbers) {
  Texts texts;
  for (const int64_t n : numbers) texts.push_back(std::to_string(n));
  return texts;
}

TEST_F(Matrices, TheProductWithTheTransposeIsABt) {
  const std::vector<int32_t> a = {1, 2, 3, 4, 5, 6};
  const std::vector<int32_t> b = {7, -8, 9, 0, 1, -2};
  auto left = IntMatrix(2, 3, a);
  auto right = IntMatrix(2, 3, b);
  std::unique_ptr<VariableArray> product = left->ProductWithTranspose(*right);
  EXPECT_EQ(product->Sizes(), (std::vector<int32_t>{2, 2}));
  // B transposed: column j of Bt is row j of B.
  const std::vector<int64_t> bt = {7, 0, -8, 1, 9, -2};
  // The first element is row 0 of A with row 0 of B: 1 * 7 + 2 * -8 + 3 * 9 = 18. Two 2x3 matrices
  // thus give a 2x2 result.
  EXPECT_EQ(ElementTexts(*product), TextsOf(Product({1, 2, 3, 4, 5, 6}, bt, 2, 3, 2)));
  EXPECT_EQ(left->Multiply(*right)->Dimensions(), 0);  // 2x3 times 2x3 has no product
}

TEST_F(Matrices, APowerIsTheRepeatedMatrixProduct) {
  const std::vector<int64_t> a = {1, 1, 0, 2, 0, 1, -1, 3, 1};
  auto matrix = IntMatrix(3, 3, {1, 1, 0, 2, 0, 1, -1, 3, 1});
  // Begins as the identity, which is the expected zeroth power. It is multiplied by the matrix
  // after each comparison, so round n compares against exactly n factors.
  std::vector<int64_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int32_t n = 0; n <= 6; ++n) {
    SCOPED_TRACE(n);
    auto exponent = IntValue(n);
    EXPECT_EQ(ElementTexts(*matrix->Power(*exponent)), TextsOf(expected));
    expected = Product(expected, a, 3, 3, 3);
  }
  // A negative exponent is refused with an array without dimensions, as is a base that is not
  // square.
  auto negative = IntValue(-1);
  EXPECT_EQ(matrix->Power(*negative)->Dimensions(), 0);
  EXPECT_EQ(IntMatrix(2, 3, {})->Power(*IntValue(2))->Dimensions(), 0);
}

// ---- The value operators on matrices ----------------------------------------------------------

TEST_F(Matrices, MatrixValuesAddMultiplyAndDivide) {
  auto a = MatrixValue(IntMatrix(2, 2, {1, 2, 3, 4}));
  auto b = MatrixValue(IntMatrix(2, 2, {0, 1, 1, 0}));
  auto two = IntValue(2);
  struct Case {
    int32_t code;
    XVariable* right;
    Texts elements;
  };
  // Multiplying by b swaps the columns of a, giving 2, 1, 4, 3. The square of a is 1 + 6, 2 + 8, 3
  // + 12, 6 + 16, that is 7, 10, 15, 22.
  const Case cases[] = {
      {kOperatorAdd, a.get(), {"2", "4", "6", "8"}},
      {kOperatorSubtract, a.get(), {"0", "0", "0", "0"}},
      {kOperatorMultiply, two.get(), {"2", "4", "6", "8"}},
      {kOperatorMultiply, b.get(), {"2", "1", "4", "3"}},
      {kOperatorDivide, b.get(), {"2", "1", "4", "3"}},  // A times B transposed; B is symmetric
      {kOperatorPower, two.get(), {"7", "10", "15", "22"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(OperatorSymbol(c.code));
    XVariable* answer = a->ApplyValueOperator(c.code, *c.right);
    ASSERT_TRUE(answer->IsMatrix());
    // The result must be a matrix of its own: the same a is the left operand of every case, so
    // writing into it would spoil the cases that follow.
    EXPECT_NE(answer->Matrix(), a->Matrix());
    EXPECT_EQ(ElementTexts(*answer->Matrix()), c.elements);
  }
  EXPECT_TRUE(ReportedErrors().empty());
}

TEST_F(Matrices, MatrixResultsAreReleasedWithTheirLastValue) {
  auto words = std::make_shared<VariableArray>();
  const int32_t sizes[] = {1, 1};
  ASSERT_TRUE(words->SetSizes(sizes));
  words->SetElementAt(*ValueItem(TextValue("w")), 0);
  auto a = MatrixValue(words);
  // The weak pointer watches the sum without keeping it alive. The sum outlasts this statement but
  // is gone once a is reset, so an operator's answer must not be used after its operand has been
  // released.
  std::weak_ptr<VariableArray> sum = (*a + *a)->Matrix();
  ASSERT_FALSE(sum.expired());
  EXPECT_EQ(ElementTexts(*sum.lock()), (Texts{"ww"}));
  a.reset();
  EXPECT_TRUE(sum.expired());
}

TEST_F(Matrices, MatrixOperatorsWithoutACaseReportTypeErrors) {
  auto a = MatrixValue(IntMatrix(2, 2, {1, 2, 3, 4}));
  auto b = MatrixValue(IntMatrix(3, 3, {}));
  auto text = TextValue("x");
  auto number = IntValue(2);
  // A refused operation still returns a value that can be inspected; it holds neither a matrix nor
  // a number.
  XVariable* answer = *a ^ *text;
  EXPECT_FALSE(answer->IsMatrix());
  EXPECT_EQ(answer->number, nullptr);
  answer = *a + *b;
  EXPECT_FALSE(answer->IsMatrix());
  // Order matters: a matrix times a number is a case, as tested above, but a number times a matrix
  // is not.
  answer = *number * *a;
  EXPECT_FALSE(answer->IsMatrix());
  EXPECT_EQ(ReportedErrors(), (Texts{"operator ^ does not apply to a matrix and a text",
                                     "operator + does not apply to matrices of these shapes",
                                     "operator * does not apply to a number and a matrix"}));
}

}  // namespace
}  // namespace orbenta::test
