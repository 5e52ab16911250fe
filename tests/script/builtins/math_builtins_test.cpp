// Branches of the mathematical built-ins through the dispatcher: trigonometric
// and hyperbolic names, rounding, lists, matrices, value tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "fake_call.h"
#include "script/builtins/math_builtins.h"
#include "script/values/variable_array.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {
namespace {

// Runs the mathematical built-ins by name through the dispatcher and checks the value, its text
// form and the lines they report. The fixture registers the function names and the constants pi
// and e first, then wraps each call in a fake call whose reports it keeps for the test to read.
// Arguments are makers that build a new item when evaluated, so matrices are passed as shared
// references and a built-in can change the test's own matrix. Determinants, permanents and minors
// are compared with sums over permutations in exact integers.
constexpr const char* kPi = "3.1415926535897932384626433832795028841971";
constexpr const char* kE = "2.7182818284590452353602874713526624977572";

// An argument that refers to a matrix (each evaluation a new value sharing it).
ArgumentMaker MatrixArg(std::shared_ptr<VariableArray> matrix) {
  // The lambda holds its own shared pointer, so the matrix lives as long as the maker, even when
  // the caller passed a temporary.
  return [matrix] {
    auto item = std::make_unique<VariableItem>();
    item->value = std::make_unique<XVariable>();
    item->value->SetReference(kRefMatrix, matrix);
    return item;
  };
}

ArgumentMaker ArrayArg() {
  return [] {
    auto item = std::make_unique<VariableItem>();
    // An array item is marked by its kind and carries the array directly, whereas a matrix is a
    // reference inside an ordinary value. The tests of ismatrix and isarray rest on this
    // difference.
    item->kind = kItemArray;
    item->array = std::make_unique<VariableArray>();
    return item;
  };
}

std::unique_ptr<VariableItem> IntItem(int64_t value) {
  auto item = std::make_unique<VariableItem>();
  item->value = std::make_unique<XVariable>();
  item->value->number = NumberFrom(std::to_string(value));
  return item;
}

// A square matrix of the given rows.
std::shared_ptr<VariableArray> MatrixOfRows(const std::vector<std::vector<int64_t>>& rows) {
  auto matrix = std::make_shared<VariableArray>();
  const int32_t n = static_cast<int32_t>(rows.size());
  // The column count comes from the first row, so there must be at least one row and the others
  // must be no shorter.
  const std::array<int32_t, 2> sizes = {n, static_cast<int32_t>(rows[0].size())};
  EXPECT_TRUE(matrix->SetSizes(sizes));
  for (int32_t r = 0; r < sizes[0]; ++r) {
    for (int32_t c = 0; c < sizes[1]; ++c) {
      const std::array<int32_t, 2> at = {r, c};
      matrix->SetElement(*IntItem(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]), at);
    }
  }
  return matrix;
}

// Reference: the sum over all permutations (Leibniz), exact in integers;
// with `signs` false the permanent.
int64_t PermutationSum(const std::vector<std::vector<int64_t>>& m, bool signs) {
  std::vector<size_t> p(m.size());
  // next_permutation visits every order only when it starts from the sorted one, and it returns
  // false once it wraps round to it.
  std::iota(p.begin(), p.end(), 0);
  int64_t total = 0;
  do {
    int64_t term = 1;
    for (size_t i = 0; i < p.size(); ++i) term *= m[i][p[i]];
    int inversions = 0;
    for (size_t i = 0; i < p.size(); ++i)
      for (size_t j = i + 1; j < p.size(); ++j) inversions += p[i] > p[j];
    // An odd number of inversions makes the term negative in a determinant. For {{2, -3}, {5, 11}}
    // the identity gives 22 and the swap, with one inversion, gives -15: the determinant is 22 +
    // 15 = 37, the permanent 22 - 15 = 7.
    total += (signs && inversions % 2 == 1) ? -term : term;
  } while (std::next_permutation(p.begin(), p.end()));
  return total;
}

// Leaves out one row and one column, which turns the determinant of the rest into the reference
// for a minor. The original rows stay unchanged.
std::vector<std::vector<int64_t>> Without(const std::vector<std::vector<int64_t>>& m, size_t row, size_t column) {
  std::vector<std::vector<int64_t>> out;
  for (size_t r = 0; r < m.size(); ++r) {
    if (r == row) continue;
    std::vector<int64_t> line;
    for (size_t c = 0; c < m[r].size(); ++c) {
      if (c != column) line.push_back(m[r][c]);
    }
    out.push_back(line);
  }
  return out;
}

class MathBuiltinsTest : public OperationTest {
 protected:
  MathBuiltinsTest() {
    library_.tables.RegisterFunctionNames();
    library_.SetConstantFromText(LibraryConstants::kPi, kPi);
    library_.SetConstantFromText(LibraryConstants::kE, kE);
  }

  std::unique_ptr<VariableItem> Call(const std::string& name, std::vector<ArgumentMaker> arguments) {
    FakeCall call(name, std::move(arguments));
    auto item = dispatcher_.Call(call);
    // The call object ends with this method, so its reports are copied out. Each call overwrites
    // them: a check of reports_ speaks for the latest call alone.
    reports_ = call.reports;
    return item;
  }
  std::string CallText(const std::string& name, std::vector<ArgumentMaker> arguments) {
    const auto item = Call(name, std::move(arguments));
    return ResultText(library_, item.get());
  }
  double CallValue(const std::string& name, std::vector<ArgumentMaker> arguments) {
    const auto item = Call(name, std::move(arguments));
    EXPECT_TRUE(item && item->value && item->value->number) << name;
    // Starting from NaN keeps a missing number from passing as 0 in a comparison.
    double value = std::nan("");
    if (item && item->value && item->value->number) item->value->number->ToDouble(value);
    return value;
  }

  TestDispatcher dispatcher_;
  ScopedRecordingMessageBoxes boxes_;
  std::vector<int32_t> reports_;
};

TEST_F(MathBuiltinsTest, TrigonometricAndHyperbolicNames) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* name;
    const char* x;
    // Inverse functions can differ in the branch they return, so these values also fix the range:
    // arcsec(-1) is pi, arccosec(-1) is -pi/2 and arccotan(0) is pi/2.
    double expected;
  } cases[] = {
      {"sin", "0", 0},          {"cos", "0", 1},           {"tan", "1", std::tan(1.0)},
      {"cotan", "1", 1 / std::tan(1.0)}, {"sec", "1", 1 / std::cos(1.0)}, {"cosec", "1", 1 / std::sin(1.0)},
      {"arcsin", "0.5", pi / 6}, {"arccos", "0.5", pi / 3}, {"arctan", "1", pi / 4},
      {"arccotan", "0", pi / 2}, {"arcsec", "-1", pi},     {"arccosec", "-1", -pi / 2},
      {"sinh", "0", 0},         {"cosh", "0", 1},          {"tanh", "0", 0},
      {"sech", "0", 1},         {"arcsinh", "1", 0.881373587019543}, {"arccosh", "1", 0},
      {"arctanh", "0", 0},      {"arcsech", "1", 0},       {"arccosech", "2", 0.481211825059603},
      {"cotanh", "1", 1.31303528549933}, {"cosech", "1", 0.850918128239322}, {"arccotanh", "3", 0.346573590279973},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + c.x + ")");
    // The tolerance is absolute, which suits this table because its values are either 0 or of the
    // order of 1.
    EXPECT_NEAR(CallValue(c.name, {Arg(c.x)}), c.expected, 1e-13);
  }
  // CallValue also expects a number to be present, so outside the domain the built-in must return
  // a value that is NaN, not an empty item.
  EXPECT_TRUE(std::isnan(CallValue("arcsin", {Arg("2")})));
  EXPECT_TRUE(std::isnan(CallValue("arctanh", {Arg("2")}))) << "outside (-1, 1): no value, not 0";
  EXPECT_TRUE(std::isnan(CallValue("arccosh", {Arg("0.5")})));
  // A string is silently not computed; a wrong count is reported.
  EXPECT_EQ(CallText("sin", {Text("x")}), "empty");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(CallText("sinh", {Arg("1"), Arg("2")}), "empty");
  EXPECT_EQ(reports_, std::vector<int32_t>{0});
}

TEST_F(MathBuiltinsTest, RoundAndLists) {
  // Halves go away from zero: 2.5 becomes 3 and -0.5 becomes -1. The case 2.675 to two digits
  // needs decimal care, because the nearest double lies slightly below 2.675 and would round to
  // 2.67.
  EXPECT_EQ(CallText("round", {Arg("2.5"), Arg("0")}), "3");
  EXPECT_EQ(CallText("round", {Arg("2.5"), Arg("3")}), "2.5");
  EXPECT_EQ(CallText("round", {Arg("-0.5"), Arg("0")}), "-1");
  EXPECT_EQ(CallText("round", {Arg("7"), Arg("2")}), "7");
  EXPECT_EQ(CallText("round", {Arg("2.675"), Arg("2.9")}), "2.68") << "n is truncated toward zero";
  EXPECT_EQ(CallText("round", {Text("2.5"), Arg("1")}), "empty");
  EXPECT_EQ(CallText("summall", {}), "0");
  EXPECT_EQ(CallText("summall", {Arg("1"), Arg("2"), Arg("3")}), "6");
  EXPECT_EQ(CallText("summall", {Arg("1"), Arg("2.5"), Arg("123456789012")}), "123456789015.5");
  EXPECT_EQ(CallText("multiall", {Arg("2"), Arg("3"), Arg("4")}), "24");
  // With no arguments the product is 0, like the sum, and not the 1 of an empty product.
  EXPECT_EQ(CallText("multiall", {}), "0");
  // The result is the median of a triangle, drawn to the third side: half the root of 2·9 + 2·16 -
  // 25 = 25, which is 2.5. It is not the middle value of a list, which would be 4.
  EXPECT_EQ(CallText("median", {Arg("3"), Arg("4"), Arg("5")}), "2.5");
  EXPECT_TRUE(reports_.empty());
  // A text among the numbers, and a median without three sides: report line, no value.
  EXPECT_EQ(CallText("summall", {Arg("1"), Text("a")}), "empty");
  EXPECT_EQ(reports_, std::vector<int32_t>{0});
  EXPECT_EQ(CallText("median", {Arg("3"), Arg("4")}), "empty");
  EXPECT_EQ(reports_, std::vector<int32_t>{0});
}

TEST_F(MathBuiltinsTest, ListArgumentsAreEvaluatedOnce) {
  // The call is built here instead of through the fixture's helper because its evaluation counters
  // must be read afterwards. Evaluating an argument twice would repeat any side effect of its
  // expression.
  FakeCall call("summall", {Arg("1"), Arg("2")});
  dispatcher_.Call(call);
  EXPECT_EQ(call.evaluations, (std::vector<int>{1, 1}));
}

TEST_F(MathBuiltinsTest, MatrixLifeCycle) {
  const auto created = Call("creatematrix", {});
  ASSERT_TRUE(created && created->value);
  const std::shared_ptr<VariableArray> m = created->value->Matrix();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(CallText("ismatrix", {MatrixArg(m)}), "1");
  EXPECT_EQ(CallText("isarray", {MatrixArg(m)}), "0");
  // A matrix without a size yet has no size value to return, but its determinant is defined as 0.
  EXPECT_EQ(CallText("getmatrixsize", {MatrixArg(m)}), "empty");
  EXPECT_EQ(CallText("determinant", {MatrixArg(m)}), "0");

  // Sizes are truncated, so 2.9 gives 2 rows. The call returns an empty value; its effect shows in
  // the shared matrix, which the next call reads.
  EXPECT_EQ(CallText("setmatrixsize", {MatrixArg(m), Arg("2.9"), Arg("3")}), "empty");
  const auto size = Call("getmatrixsize", {MatrixArg(m)});
  ASSERT_TRUE(size && size->value);
  // The cast below does not check the type, so the reference kind has to be asserted first. In the
  // point, x holds the rows and y the columns.
  ASSERT_EQ(size->value->refKind, kRefPoint);
  const auto point = std::static_pointer_cast<ScriptPoint>(size->value->SharedReference(kRefPoint));
  EXPECT_EQ(point->x, 2);
  EXPECT_EQ(point->y, 3);

  // Shrinking 3 x 3 to 2 x 2 keeps the four elements in place.
  const std::vector<std::vector<int64_t>> rows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  auto square = MatrixOfRows(rows);
  CallText("setmatrixsize", {MatrixArg(square), Arg("2"), Arg("2")});
  // The corner that remains is {{1, 2}, {4, 5}}, with determinant -3. Elements moved by the resize
  // would give another number.
  EXPECT_EQ(CallText("determinant", {MatrixArg(square)}), std::to_string(1 * 5 - 2 * 4));

  // A negative size is refused with a message; the matrix keeps its shape.
  EXPECT_EQ(CallText("setmatrixsize", {MatrixArg(square), Arg("-1"), Arg("2")}), "null");
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("negative size"), std::string::npos);
  // Four elements are still the 2 x 2 shape from before the refused call.
  EXPECT_EQ(square->Count(), 4);

  // Wrong forms and counts: the empty number value, nothing reported.
  EXPECT_EQ(CallText("determinant", {Arg("5")}), "empty");
  EXPECT_EQ(CallText("determinant", {MatrixArg(square), Arg("1")}), "empty");
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(CallText("ismatrix", {ArrayArg()}), "0");
  EXPECT_EQ(CallText("isarray", {ArrayArg()}), "1");
  EXPECT_EQ(CallText("ismatrix", {Arg("1"), Arg("2")}), "empty");
  EXPECT_EQ(reports_, std::vector<int32_t>{0});
}

TEST_F(MathBuiltinsTest, DeterminantPermanentAndMinorsAgainstExactSums) {
  const std::vector<std::vector<std::vector<int64_t>>> matrices = {
      {{7}},
      {{2, -3}, {5, 11}},
      {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}},
      {{3, -1, 4, 1}, {5, 9, -2, 6}, {5, 3, 5, -8}, {9, 7, 9, 3}},
      {{2, 0, 1, 3, -1}, {1, 4, -2, 0, 5}, {3, 1, 1, 2, 2}, {-1, 2, 0, 6, 1}, {4, -3, 2, 1, 7}},
  };
  for (const auto& rows : matrices) {
    SCOPED_TRACE(rows.size());
    auto m = MatrixOfRows(rows);
    EXPECT_EQ(CallText("determinant", {MatrixArg(m)}), std::to_string(PermutationSum(rows, true)));
    EXPECT_EQ(CallText("perm", {MatrixArg(m)}), std::to_string(PermutationSum(rows, false)));
    // Removing a row and a column from a 1 x 1 matrix leaves nothing to build a reference matrix
    // from.
    if (rows.size() < 2) continue;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows.size(); ++c) {
        // Row and column are counted from 0, and the expected value is the plain determinant of
        // the remaining cells, without the alternating sign of a cofactor.
        EXPECT_EQ(CallText("minor", {MatrixArg(m), Arg(std::to_string(r)), Arg(std::to_string(c))}),
                  std::to_string(PermutationSum(Without(rows, r, c), true)))
            << r << "," << c;
      }
    }
  }
}

// The expansion takes n! steps: these ran for minutes before the sum over
// column subsets. The references are the permanents by a sum over rows
// and column masks in exact integers (Python).
TEST_F(MathBuiltinsTest, PermanentsOfLargerMatrices) {
  // With every cell 1, each of the 12! permutations adds exactly 1, so the permanent counts them.
  const std::vector<std::vector<int64_t>> ones(12, std::vector<int64_t>(12, 1));
  EXPECT_EQ(CallText("perm", {MatrixArg(MatrixOfRows(ones))}), "479001600");  // 12!
  // Cells -1, 0 and 1 in a fixed pattern, so that terms cancel.
  std::vector<std::vector<int64_t>> signs(13, std::vector<int64_t>(13));
  for (int64_t r = 0; r < 13; ++r) {
    for (int64_t c = 0; c < 13; ++c) {
      // The remainder gives -2 to 2, and the next line turns both outer values into 0. For r = 1
      // and c = 1 the sum is 8, the remainder 3 and the cell 1; for r = 0 and c = 0 it is -2,
      // stored as 0.
      const int64_t cell = (4 * r + 3 * c + r * c) % 5 - 2;
      signs[static_cast<size_t>(r)][static_cast<size_t>(c)] = cell == -1 || cell == 0 || cell == 1 ? cell : 0;
    }
  }
  EXPECT_EQ(CallText("perm", {MatrixArg(MatrixOfRows(signs))}), "-199584");
}

TEST_F(MathBuiltinsTest, ValueTests) {
  EXPECT_EQ(CallText("abs", {Arg("-3")}), "3");
  EXPECT_EQ(CallText("abs", {Arg("2.5")}), "2.5");
  // This magnitude lies beyond the signed 64-bit range and has more digits than a double keeps, so
  // the exact text shows that neither was used on the way.
  EXPECT_EQ(CallText("abs", {Arg("-12345678901234567890")}), "12345678901234567890");
  EXPECT_EQ(CallText("abs", {Text("x")}), "empty");
  EXPECT_EQ(CallText("equal", {Arg("2"), Arg("2.5")}), "0");
  // The answer has three values: 1 for equal, 0 when the first number is smaller and 2 when it is
  // larger.
  EXPECT_EQ(CallText("equal", {Arg("10"), Arg("2")}), "2");
  EXPECT_EQ(CallText("equal", {Arg("7"), Arg("7")}), "1");
  EXPECT_EQ(CallText("equal", {Arg("1.23456"), Arg("1.23499"), Arg("3")}), "1");
  EXPECT_EQ(CallText("equal", {Arg("1.23456"), Arg("1.23499"), Arg("4")}), "0");
  // The third argument limits the comparison to that many decimals. Cutting -1.25 toward zero
  // would leave -1.2 on both sides and answer 1; the expected 0 rules that out.
  EXPECT_EQ(CallText("equal", {Arg("-1.25"), Arg("-1.2"), Arg("1")}), "0");
  EXPECT_EQ(CallText("equal", {Arg("7"), Text("7")}), "empty");
  EXPECT_EQ(CallText("equal", {Arg("7")}), "empty");
  EXPECT_EQ(CallText("isset", {Arg("7")}), "1");
  EXPECT_EQ(CallText("isset", {Empty()}), "0");
  // An empty string counts as set, while an empty argument or none at all does not.
  EXPECT_EQ(CallText("isset", {Text("")}), "1");
  EXPECT_EQ(CallText("isset", {}), "0");
  EXPECT_EQ(CallText("isset", {ArrayArg()}), "1");
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace orbenta::test
