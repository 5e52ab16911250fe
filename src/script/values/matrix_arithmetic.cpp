// Arithmetic on arrays: element-wise sum and difference, product with a
// value, matrix product, power and transpose, and the determinant family.

#include <stdexcept>
#include <utility>
#include <vector>

#include "number/number_record.h"
#include "number/routines/permanent.h"
#include "runtime/run_control.h"
#include "script/values/number_steps.h"
#include "script/values/operator_codes.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta {

using namespace values_detail;

namespace {

constexpr int32_t kMatrixDimensions = 2;

// The value an element computes with: a copy of its value, or the int 0
// for an absent element, one without a value and a number value without a
// number.
std::unique_ptr<XVariable> OperandAt(const VariableArray& array, int64_t offset) {
  // The operand is a private copy because the value operators get it as a changeable left side;
  // the array's own element stays as it is whatever they keep in it.
  auto operand = std::make_unique<XVariable>();
  XVariable unboxed;
  XVariable* value = array.ValueAt(offset, unboxed);
  if (value != nullptr && !(value->kind == kValueNumber && !value->number)) {
    *operand = *value;
  } else {
    *operand = 0;
  }
  return operand;
}

// Stores a copy of the value as a value item at the offset.
void StoreValue(VariableArray& array, int64_t offset, XVariable& value) {
  VariableItem item;
  item.value = std::make_unique<XVariable>();
  *item.value = value;
  array.SetElementAt(item, offset);
}

bool IsMatrix(const VariableArray& array) { return array.Dimensions() == kMatrixDimensions; }
// Rows and Columns read the sizes without a check, so a caller must have seen IsMatrix answer true
// first.
int32_t Rows(const VariableArray& array) { return array.Sizes()[0]; }
int32_t Columns(const VariableArray& array) { return array.Sizes()[1]; }

// Throws when SetSizes refuses the sizes, such as 50000 x 50000, whose 2500000000 elements exceed
// an int32 count. Sizes taken from two different matrices need this check, as their product may be
// far larger than either operand.
std::unique_ptr<VariableArray> MatrixOfSize(int32_t rows, int32_t columns) {
  auto matrix = std::make_unique<VariableArray>();
  const int32_t sizes[] = {rows, columns};
  if (!matrix->SetSizes(sizes)) throw std::length_error("a matrix product has more elements than fit an int32 count");
  return matrix;
}

// ---- Determinant and permanent -------------------------------------------------------

// The numbers of a square matrix, as private copies, so that the operators
// may keep their answers in them.
class NumberGrid {
 public:
  // A skip index of -1 leaves nothing out. Needs a square matrix and either both indexes or
  // neither, since size_ drops by one for the row alone and next would otherwise not match the
  // room in numbers_. Without row 1 and column 0, a 3 x 3 matrix gives the elements at offsets 1,
  // 2, 7 and 8.
  NumberGrid(const VariableArray& array, int32_t skipRow, int32_t skipColumn) {
    const int32_t rows = Rows(array);
    const int32_t columns = Columns(array);
    size_ = rows - (skipRow >= 0 ? 1 : 0);
    numbers_ = std::vector<XNumber>(static_cast<size_t>(size_) * static_cast<size_t>(size_));
    size_t next = 0;
    XVariable unboxed;
    for (int32_t i = 0; i < rows; ++i) {
      if (i == skipRow) continue;
      for (int32_t j = 0; j < columns; ++j) {
        if (j == skipColumn) continue;
        const XVariable* value = array.ValueAt(int64_t{i} * columns + j, unboxed);
        if (value != nullptr && value->kind == kValueNumber && value->number) {
          CopyNumber(numbers_[next], *value->number);
        }
        // Steps on for an element without a number too: its cell stays as constructed, and the
        // later ones keep their places.
        ++next;
      }
    }
  }

  int32_t Size() const { return size_; }
  // The pointers lead into numbers_, so the grid must outlive their use.
  std::vector<XNumber*> Cells() {
    std::vector<XNumber*> cells;
    cells.reserve(numbers_.size());
    for (XNumber& number : numbers_) cells.push_back(&number);
    return cells;
  }

 private:
  int32_t size_ = 0;
  std::vector<XNumber> numbers_;
};

// The expansion of an n x n matrix along its first column: the determinant
// with alternating signs, the permanent (of at most 2 x 2) without. The cells keep the answers
// of the products they are the left operand of.
std::unique_ptr<XNumber> Expand(const std::vector<XNumber*>& cells, int32_t n, bool alternating) {
  // The cells are the matrix row by row, n * n of them. A size of 0, left when a 1 x 1 matrix
  // loses its row and column, gives the number as constructed.
  auto total = std::make_unique<XNumber>();
  if (n <= 0) return total;
  if (n == 1) {
    CopyNumber(*total, *cells[0]);
    return total;
  }
  const int32_t combine = alternating ? kOperatorSubtractAssign : kOperatorAddAssign;
  if (n == 2) {
    // For the rows 1 2 and 3 4 the determinant is 1 * 4 - 2 * 3 = -2, the permanent 4 + 6 = 10.
    // Each product is owned by its left cell, so it is copied or combined at once.
    CopyNumber(*total, *NumberArithmetic(kOperatorMultiply, *cells[0], *cells[3]));
    NumberCompound(combine, *total, *NumberArithmetic(kOperatorMultiply, *cells[1], *cells[2]));
    return total;
  }
  // One buffer of pointers serves every row, refilled before each recursive call; the numbers
  // themselves are shared with the caller's cells, not copied.
  std::vector<XNumber*> minor(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1));
  for (int32_t i = 0; i < n; ++i) {
    // The work grows with the factorial of n: a 10 x 10 matrix comes down to 1814400 expansions of
    // 2 x 2. A stop leaves the total partly summed.
    if (RunStopRequested()) break;
    size_t next = 0;
    for (int32_t r = 0; r < n; ++r) {
      if (r == i) continue;
      for (int32_t c = 1; c < n; ++c) minor[next++] = cells[static_cast<size_t>(r * n + c)];
    }
    const std::unique_ptr<XNumber> sub = Expand(minor, n - 1, alternating);
    XNumber* term = NumberArithmetic(kOperatorMultiply, *cells[static_cast<size_t>(i * n)], *sub);
    // For a determinant the rows 0, 2, 4 add and 1, 3, 5 subtract.
    NumberCompound(!alternating || i % 2 == 0 ? kOperatorAddAssign : kOperatorSubtractAssign, *total, *term);
  }
  return total;
}

}  // namespace

// ---- Element-wise operations --------------------------------------------------------

std::unique_ptr<VariableArray> VariableArray::Elementwise(const VariableArray& other, int32_t code) const {
  auto answer = std::make_unique<VariableArray>();
  // Arrays that are not both matrices of equal sizes give an empty-handed answer, an array as
  // constructed, with no error reported.
  if (!IsMatrix(*this) || !IsMatrix(other) || Sizes() != other.Sizes()) return answer;
  answer->SetSizes(Sizes());
  for (int64_t offset = 0; offset < Count(); ++offset) {
    const std::unique_ptr<XVariable> left = OperandAt(*this, offset);
    const std::unique_ptr<XVariable> right = OperandAt(other, offset);
    // The operator's answer is copied into the array while left and right still live; both go at
    // the end of the pass.
    StoreValue(*answer, offset, *left->ApplyValueOperator(code, *right));
  }
  return answer;
}

std::unique_ptr<VariableArray> VariableArray::ElementwiseSum(const VariableArray& other) const {
  return Elementwise(other, kOperatorAdd);
}

std::unique_ptr<VariableArray> VariableArray::ElementwiseDifference(const VariableArray& other) const {
  return Elementwise(other, kOperatorSubtract);
}

std::unique_ptr<VariableArray> VariableArray::TimesValue(XVariable& value) const {
  // Unlike the element-wise operations this takes arrays of any number of dimensions. The element
  // is the left operand and the value the right one, which matters where the operands' kinds make
  // the order count.
  auto answer = std::make_unique<VariableArray>();
  answer->SetSizes(Sizes());
  for (int64_t offset = 0; offset < Count(); ++offset) {
    VariableItem item;
    // The whole item is copied first so that what it holds besides value and kind carries over;
    // those two are then replaced by the product.
    if (const std::unique_ptr<VariableItem> element = GetElementAt(offset)) item.Copy(*element);
    const std::unique_ptr<XVariable> operand = OperandAt(*this, offset);
    item.value = std::make_unique<XVariable>();
    *item.value = *operand->ApplyValueOperator(kOperatorMultiply, value);
    item.kind = kItemValue;
    answer->SetElementAt(item, offset);
  }
  return answer;
}

// ---- Matrix product, power, transpose ---------------------------------------------------

std::unique_ptr<VariableArray> VariableArray::Multiply(const VariableArray& other) const {
  // Each answer element sums over k the products of row i here and column j of other. A 2 x 2
  // matrix with rows 1 2 and 3 4 times the column 5 6 gives 1 * 5 + 2 * 6 = 17 and 3 * 5 + 4 * 6 =
  // 39.
  if (!IsMatrix(*this) || !IsMatrix(other) || Columns(*this) != Rows(other)) {
    return std::make_unique<VariableArray>();
  }
  const int32_t rows = Rows(*this);
  const int32_t inner = Columns(*this);
  const int32_t columns = Columns(other);
  auto answer = MatrixOfSize(rows, columns);
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      XVariable sum;
      sum = 0;
      for (int32_t k = 0; k < inner; ++k) {
        const std::unique_ptr<XVariable> a = OperandAt(*this, int64_t{i} * inner + k);
        const std::unique_ptr<XVariable> b = OperandAt(other, int64_t{k} * columns + j);
        XVariable* product = a->ApplyValueOperator(kOperatorMultiply, *b);
        // The first product replaces the starting 0 instead of being added to it, so the sum
        // begins with the product's own kind of value.
        if (k == 0) {
          sum = *product;
        } else {
          XVariable* next = sum.ApplyValueOperator(kOperatorAdd, *product);
          sum = *next;
        }
      }
      StoreValue(*answer, int64_t{i} * columns + j, sum);
    }
  }
  return answer;
}

std::unique_ptr<VariableArray> VariableArray::Power(XVariable& exponent) const {
  // The exponent's fraction is cut toward zero, so 2.9 squares the matrix and 0.5 gives the
  // identity.
  if (!IsMatrix(*this) || Rows(*this) != Columns(*this) || exponent.kind != kValueNumber || !exponent.number) {
    return std::make_unique<VariableArray>();
  }
  // An exponent beyond the int range gives no matrix, as a negative one.
  const int32_t n = exponent.number->ToFittingInt().value_or(-1);
  if (n < 0) return std::make_unique<VariableArray>();
  const int32_t size = Rows(*this);

  // The identity, then square-and-multiply: the same product as n - 1
  // multiplications in a row, in about 2 log2(n) of them.
  auto answer = MatrixOfSize(size, size);
  // The identity stands as the answer for exponent 0 alone; the lowest set bit of any other
  // exponent overwrites it.
  for (int32_t i = 0; i < size; ++i) {
    for (int32_t j = 0; j < size; ++j) {
      XVariable unit;
      unit = i == j ? 1 : 0;
      StoreValue(*answer, int64_t{i} * size + j, unit);
    }
  }
  auto base = std::make_unique<VariableArray>();
  base->Assign(*this);
  bool first = true;
  // For exponent 5, binary 101, the answer becomes M, base goes to M^2 and M^4, and the last pass
  // gives M * M^4. A stop returns the product reached so far.
  for (uint32_t bits = static_cast<uint32_t>(n); bits != 0 && !RunStopRequested(); bits >>= 1) {
    if ((bits & 1U) != 0) {
      if (first) {
        answer->Assign(*base);
        first = false;
      } else {
        answer = answer->Multiply(*base);
      }
    }
    // Squaring after the top bit would cost a full product that nothing reads.
    if (bits > 1) base = base->Multiply(*base);
  }
  return answer;
}

std::unique_ptr<VariableArray> VariableArray::Transpose() const {
  auto answer = std::make_unique<VariableArray>();
  if (!IsMatrix(*this)) return answer;
  const int32_t rows = Rows(*this);
  const int32_t columns = Columns(*this);
  const int32_t sizes[] = {columns, rows};
  answer->SetSizes(sizes);
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      // Whole items move, not just values, and an absent element is left unset. In a 2 x 3 matrix
      // row 0, column 2 goes from offset 2 to 2 * 2 + 0 = 4.
      if (const std::unique_ptr<VariableItem> element = GetElementAt(int64_t{i} * columns + j)) {
        answer->SetElementAt(*element, int64_t{j} * rows + i);
      }
    }
  }
  return answer;
}

std::unique_ptr<VariableArray> VariableArray::ProductWithTranspose(const VariableArray& other) const {
  // Both matrices need the same number of columns: 2 x 3 with 4 x 3 gives 2 x 4.
  return Multiply(*other.Transpose());
}

// ---- Determinant family ------------------------------------------------------------------

std::unique_ptr<XNumber> VariableArray::ExpansionWithout(int32_t row, int32_t column, bool alternating) const {
  if (!IsMatrix(*this)) return std::make_unique<XNumber>();
  // Null follows a reported error, while an array that is no matrix gives a plain number, so
  // callers must test for null.
  if (Rows(*this) != Columns(*this)) {
    ReportValueError(alternating ? ValueError::kDeterminantNotSquare : ValueError::kPermanentNotSquare);
    return nullptr;
  }
  NumberGrid grid(*this, row, column);
  return Expand(grid.Cells(), grid.Size(), alternating);
}

std::unique_ptr<XNumber> VariableArray::Expansion(bool alternating) const {
  return ExpansionWithout(-1, -1, alternating);
}

std::unique_ptr<XNumber> VariableArray::Determinant() const { return Expansion(true); }

std::unique_ptr<XNumber> VariableArray::Permanent() const {
  // The checks are made here as well because larger matrices go to the routine without passing
  // ExpansionWithout.
  if (!IsMatrix(*this)) return std::make_unique<XNumber>();
  if (Rows(*this) != Columns(*this)) {
    ReportValueError(ValueError::kPermanentNotSquare);
    return nullptr;
  }
  NumberGrid grid(*this, -1, -1);
  // Up to 2 x 2 the expansion is as short as the sum over subsets.
  if (grid.Size() <= 2) return Expand(grid.Cells(), grid.Size(), false);
  return routines::Permanent(grid.Cells(), grid.Size());
}

std::unique_ptr<XNumber> VariableArray::MinorDeterminant(std::span<const int32_t> index) const {
  if (!IsMatrix(*this)) return std::make_unique<XNumber>();
  // Indexes count from 0 and the length is tested before they are read; entries past the second
  // are ignored. The answer is the bare minor, without the sign its position would give a
  // cofactor.
  if (index.size() < 2 || index[0] < 0 || index[0] >= Rows(*this) || index[1] < 0 ||
      index[1] >= Columns(*this)) {
    ReportValueError(ValueError::kMinorOutsideMatrix);
    return nullptr;
  }
  return ExpansionWithout(index[0], index[1], true);
}

}  // namespace orbenta
