// The operators of the script language on values: arithmetic with text
// joins and the matrix step, comparisons, logical and bitwise operators,
// increment, decrement and the compound assignments.

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "number/number_record.h"
#include "runtime/trace_log.h"
#include "script/values/number_steps.h"
#include "script/values/operator_codes.h"
#include "script/values/type_errors.h"
#include "script/values/variable_array.h"
#include "script/values/xvariable.h"

namespace orbenta {

using namespace values_detail;

namespace {

// The text of a number, or nullopt while the run is being stopped.
std::optional<std::string> OperandNumberText(const XNumber& number) {
  std::string text;
  if (!number.GetValue(text)) return std::nullopt;
  return text;
}

// The truth of a number: non-zero (false while the run is being stopped).
bool NumberTruthAlone(XNumber& number) { return NumberTextTruth(kOperatorAnd, number, ""); }

// The left operand is named before the right one, so the report shows the pair in the order the
// script wrote it.
void ReportPair(int32_t code, const XVariable& left, const XVariable& right) {
  ReportOperatorTypeError(OperatorSymbol(code), DescribeValue(left), DescribeValue(right));
}

// a + b; none, with the refusal reported and the run stopped, when the memory
// cannot hold it.
std::optional<std::string> JoinTexts(std::string_view a, std::string_view b) {
  // The sum is made in 64 bits, so two long texts cannot wrap the total where size_t is narrower,
  // and TextFits sees the true length.
  const uint64_t bytes = uint64_t{a.size()} + b.size();
  if (!TextFits(bytes)) return std::nullopt;
  try {
    std::string joined;
    // The room for both parts is taken in one allocation, so the appends do not reallocate: texts
    // of 3 and 4 bytes reserve 7. A failure here lands in the handler below and ends as a refusal,
    // not as an exception for the operator.
    joined.reserve(bytes);
    joined.append(a).append(b);
    return joined;
  } catch (const std::bad_alloc&) {
    RefuseText(bytes);
    return std::nullopt;
  }
}

}  // namespace

// ---- Arithmetic and bitwise ------------------------------------------------------------

XVariable* XVariable::ApplyValueOperator(int32_t code, XVariable& right) {
  // The arithmetic codes are taken as one run from kOperatorAdd to kOperatorPower, so a new code
  // placed inside that run would go to Arithmetic. The bitwise codes are picked out first. Any
  // other code throws before the stored result is touched.
  if (code == kOperatorBitAnd || code == kOperatorBitOr) return Bitwise(code, right);
  if (code >= kOperatorAdd && code <= kOperatorPower) return Arithmetic(code, right);
  throw std::invalid_argument("not an arithmetic or bitwise operator code");
}

XVariable* XVariable::operator+(XVariable& right) { return Arithmetic(kOperatorAdd, right); }
XVariable* XVariable::operator-(XVariable& right) { return Arithmetic(kOperatorSubtract, right); }
XVariable* XVariable::operator/(XVariable& right) { return Arithmetic(kOperatorDivide, right); }
XVariable* XVariable::operator%(XVariable& right) { return Arithmetic(kOperatorRemainder, right); }
XVariable* XVariable::operator^(XVariable& right) { return Arithmetic(kOperatorPower, right); }
XVariable* XVariable::operator&(XVariable& right) { return Bitwise(kOperatorBitAnd, right); }
XVariable* XVariable::operator|(XVariable& right) { return Bitwise(kOperatorBitOr, right); }

// Works as the other arithmetic operators do, with a trace line on each side. An exception from
// Arithmetic leaves the start line without its finish line.
XVariable* XVariable::operator*(XVariable& right) {
  GlobalTraceLog().Write("XVariable: operator*(XVariable&) : start");
  XVariable* answer = Arithmetic(kOperatorMultiply, right);
  GlobalTraceLog().Write("XVariable: operator*(XVariable&) : finish");
  return answer;
}

// Tries the matrix pairs first, then pairs by the kind of the right operand, and builds the answer
// in a fresh value. Only a matrix on the left reaches MatrixStep, so matrix * 2 is computed while
// 2 * matrix finds no case and is reported. A matrix pair that the switch does not take, such as
// matrix + 2 or matrix % matrix, falls through to the same report.
XVariable* XVariable::Arithmetic(int32_t code, XVariable& right) {
  // The answer replaces the previous result only once it is made: the right
  // operand may be that previous result.
  if (IsMatrix()) {
    // Both tests are needed: a value that has become a text or a reference may still own the
    // number it held before, and a number value may have none.
    const bool rightNumber = right.kind == kValueNumber && right.number;
    const bool rightMatrix = right.IsMatrix();
    switch (code) {
      case kOperatorAdd:
      case kOperatorSubtract:
      case kOperatorDivide:
        if (rightMatrix) return MatrixStep(code, right);
        break;
      case kOperatorMultiply:
        if (rightMatrix || rightNumber) return MatrixStep(code, right);
        break;
      case kOperatorPower:
        if (rightNumber) return MatrixStep(code, right);
        break;
      default:
        break;
    }
  }
  auto answer = std::make_unique<XVariable>();
  bool applied = false;
  if (right.kind == kValueNumber) {
    if (kind == kValueNumber && number && right.number) {
      // A value without a number (what a refused operation left) is
      // reported below as the left one is.
      XNumber* computed = NumberArithmetic(code, *number, *right.number);
      // The computed number is copied into an XNumber of the answer's own, so the answer does not
      // depend on where NumberArithmetic keeps it.
      answer->number = std::make_unique<XNumber>();
      CopyNumber(*answer->number, *computed);
      applied = true;
    } else if (kind == kValueText && code == kOperatorAdd && right.number) {
      // The kind is set before the text is known. If the run is being stopped, the left text is
      // absent or the join is refused, the answer is a text value without text, and no type error
      // is reported because the pair itself is a legal one. Otherwise "a" + 5 gives "a5".
      answer->kind = kValueText;
      const std::optional<std::string> numberText = OperandNumberText(*right.number);
      if (text && numberText) {
        if (std::optional<std::string> joined = JoinTexts(*text, *numberText)) answer->text = std::move(*joined);
      }
      applied = true;
    }
  } else if (right.kind == kValueText) {
    if (code == kOperatorAdd) {
      // Thrown before the answer is stored, so the previous result stays in place.
      if (!right.text) throw std::bad_alloc();
      answer->kind = kValueText;
      applied = true;
      if (kind == kValueText) {
        if (text) {
          if (std::optional<std::string> joined = JoinTexts(*text, *right.text)) answer->text = std::move(*joined);
        }
      } else if (kind == kValueNumber) {
        if (!number) {
          // A left value without a number adds nothing to the join: the answer simply shares the
          // right text.
          answer->text = right.text;
        } else if (const std::optional<std::string> numberText = OperandNumberText(*number)) {
          if (std::optional<std::string> joined = JoinTexts(*numberText, *right.text)) answer->text = std::move(*joined);
        }
      } else {
        applied = false;  // a reference joins nothing: a text without text
      }
    }
  }
  result = std::move(answer);
  if (!applied) ReportPair(code, *this, right);
  return result.get();
}

// Computes a matrix answer for Arithmetic, which must have checked the pair: the left operand is a
// matrix, and so is the right one for add, subtract and divide, where it is dereferenced
// unchecked. The two shared pointers keep both arrays alive during the step.
XVariable* XVariable::MatrixStep(int32_t code, XVariable& right) {
  const std::shared_ptr<VariableArray> left = Matrix();
  const std::shared_ptr<VariableArray> other = right.Matrix();
  std::unique_ptr<VariableArray> computed;
  switch (code) {
    case kOperatorAdd: computed = left->ElementwiseSum(*other); break;
    case kOperatorSubtract: computed = left->ElementwiseDifference(*other); break;
    // The right matrix is null here exactly when the right operand is a number, since Arithmetic
    // lets no other kind through; the product then goes by that single value.
    case kOperatorMultiply: computed = other ? left->Multiply(*other) : left->TimesValue(right); break;
    case kOperatorDivide: computed = left->ProductWithTranspose(*other); break;
    case kOperatorPower: computed = left->Power(right); break;
    default: break;
  }
  auto answer = std::make_unique<XVariable>();
  // A null array and one without dimensions both count as a refusal, and the answer then stays a
  // number value without a number. The flag is settled before the move below, which empties the
  // pointer and would make a later test see a refusal.
  const bool refused = !computed || computed->Dimensions() == 0;
  if (!refused) answer->SetReference(kRefMatrix, std::shared_ptr<VariableArray>(std::move(computed)));
  result = std::move(answer);
  if (refused) {
    ReportValueError(code == kOperatorPower ? ValueError::kMatrixPowerRefused : ValueError::kMatrixShapesRefused,
                     {OperatorSymbol(code)});
  }
  return result.get();
}

// Takes two present numbers and nothing else; texts, matrices and values without a number get the
// empty answer and a type error. 6 & 3 gives 2 in a new value while the left operand still holds
// 6.
XVariable* XVariable::Bitwise(int32_t code, XVariable& right) {
  auto answer = std::make_unique<XVariable>();
  const bool applied = kind == kValueNumber && number && right.kind == kValueNumber && right.number;
  if (applied) {
    // The number operator works in place: it works on a copy, so that the
    // left operand keeps its value.
    XNumber scratch(*number);
    XNumber* computed = NumberArithmetic(code, scratch, *right.number);
    answer->number = std::make_unique<XNumber>();
    CopyNumber(*answer->number, *computed);
  }
  result = std::move(answer);
  if (!applied) ReportPair(code, *this, right);
  return result.get();
}

// ---- Comparisons and logical operators ------------------------------------------------

bool XVariable::ApplyTruthOperator(int32_t code, XVariable& right) {
  if (code == kOperatorAnd || code == kOperatorOr) return Logical(code, right);
  // Not-equal is tested by itself, beside the run of codes from equal to greater-or-equal; a code
  // added inside that run would be sent to Compare.
  if ((code >= kOperatorEqual && code <= kOperatorGreaterOrEqual) || code == kOperatorNotEqual) return Compare(code, right);
  throw std::invalid_argument("not a comparison or logical operator code");
}

// Two present numbers go to NumberTruth; the checks before it settle the other pairs. References
// are treated like texts here: even two references to the same object are not equal. A missing
// number gives false for != too, and sets the mark on the left operand.
bool XVariable::Compare(int32_t code, XVariable& right) {
  // Texts are never compared: every comparison with one is false, != true.
  const bool differs = code == kOperatorNotEqual;
  if (right.kind != kValueNumber || kind != kValueNumber) return differs;
  if (!number) {
    if (code != kOperatorLess) {
      noNumber = 1;
      return false;
    }
    // Only < gives a left value without a number a zero, and the left operand keeps it: an unset i
    // in i < 10 becomes 0 and the answer is true.
    EnsureNumber();
  }
  if (!right.number) {
    // A value without a number (what a refused operation left) compares
    // to nothing.
    noNumber = 1;
    return false;
  }
  return NumberTruth(code, *number, *right.number);
}

bool XVariable::operator>(XVariable& right) { return Compare(kOperatorGreater, right); }
bool XVariable::operator<(XVariable& right) { return Compare(kOperatorLess, right); }
bool XVariable::operator>=(XVariable& right) { return Compare(kOperatorGreaterOrEqual, right); }
bool XVariable::operator<=(XVariable& right) { return Compare(kOperatorLessOrEqual, right); }
bool XVariable::operator==(XVariable& right) { return Compare(kOperatorEqual, right); }
bool XVariable::operator!=(XVariable& right) { return Compare(kOperatorNotEqual, right); }

bool XVariable::operator!=(int32_t value) {
  if (kind != kValueNumber) return false;
  // A condition on a value without a number counts as not met, and the mark records that the
  // number was missing.
  if (!number) {
    noNumber = 1;
    return false;
  }
  return NumberNotEqualInt(*number, value);
}

// Decides by the kinds, left operand first. A reference on either side answers true for both
// operators before the other operand is looked at. After that, a left number value without a
// number answers false for both and gets the mark.
bool XVariable::Logical(int32_t code, XVariable& right) {
  const bool isAnd = code == kOperatorAnd;
  if (kind == kValueReference || right.kind == kValueReference) return true;
  if (kind == kValueNumber) {
    if (!number) {
      noNumber = 1;
      return false;
    }
    if (right.kind == kValueNumber) {
      // A missing right number counts as false: with 5 on the left, && gives false and || gives
      // true.
      if (!right.number) return isAnd ? false : NumberTruthAlone(*number);
      return NumberTruth(code, *number, *right.number);
    }
    if (right.kind == kValueText) {
      if (!right.text) throw std::bad_alloc();
      return NumberTextTruth(code, *number, right.text->c_str());
    }
    return false;
  }
  if (kind == kValueText) {
    // An absent text travels on as a null pointer, which the cases below tell apart from a text
    // that is present but empty.
    const char* leftText = text ? text->c_str() : nullptr;
    if (right.kind == kValueNumber) {
      if (!right.number) return isAnd ? false : leftText != nullptr;
      // The number goes first in this call although it stands on the right in the script.
      return NumberTextTruth(code, *right.number, leftText);
    }
    if (right.kind == kValueText) {
      if (!right.text) throw std::bad_alloc();
      // Texts count by being present, not by their content. The right one is known to be present
      // here, so || is true and && depends on the left one alone.
      return isAnd ? leftText != nullptr : true;
    }
  }
  return false;
}

bool XVariable::operator&&(XVariable& right) { return Logical(kOperatorAnd, right); }
bool XVariable::operator||(XVariable& right) { return Logical(kOperatorOr, right); }

// A missing number answers false and sets the mark, so neither the value nor its negation holds in
// a condition. References answer false, in line with their counting as true in Logical.
bool XVariable::operator!() {
  switch (kind) {
    case kValueNumber:
      if (!number) {
        noNumber = 1;
        return false;
      }
      return NumberIsZero(*number);
    case kValueText:
      if (!text) throw std::bad_alloc();
      return text->empty();
    default:
      return false;
  }
}

// ---- In place ------------------------------------------------------------------------------

XVariable& XVariable::operator++() {
  // The step changes the owned number in place. A value without a number is reported and not
  // started from zero.
  if (kind == kValueNumber && number) {
    XNumber::Step(*number, 1);
  } else {
    ReportOperatorTypeError(OperatorSymbol(kOperatorIncrement), DescribeValue(*this));
  }
  return *this;
}

XVariable& XVariable::operator--() {
  if (kind == kValueNumber && number) {
    XNumber::Step(*number, -1);
  } else {
    ReportOperatorTypeError(OperatorSymbol(kOperatorDecrement), DescribeValue(*this));
  }
  return *this;
}

XVariable& XVariable::ApplyCompound(int32_t code, XVariable& right) {
  if (!IsCompoundOperator(code)) throw std::invalid_argument("not a compound assignment code");
  return Compound(code, right);
}

// Changes the left operand itself. Numbers are combined in place, and += also joins texts; every
// other pair is reported and leaves the left operand as it was.
XVariable& XVariable::Compound(int32_t code, XVariable& right) {
  if (right.kind == kValueNumber && right.number) {
    if (kind == kValueNumber && number) {
      NumberCompound(code, *number, *right.number);
      return *this;
    }
    if (kind == kValueText && code == kOperatorAddAssign) {
      if (const std::optional<std::string> numberText = OperandNumberText(*right.number)) {
        if (text) {
          // Mutable gives this value a text of its own before the change, so copies that shared
          // the text keep theirs.
          text.Mutable() += *numberText;
        } else {
          text = *numberText;
        }
      }
      return *this;
    }
  } else if (right.kind == kValueText && code == kOperatorAddAssign) {
    if (!right.text) throw std::bad_alloc();
    return *this += right.text->c_str();
  }
  ReportPair(code, *this, right);
  return *this;
}

XVariable& XVariable::operator+=(XVariable& right) { return Compound(kOperatorAddAssign, right); }
XVariable& XVariable::operator-=(XVariable& right) { return Compound(kOperatorSubtractAssign, right); }
XVariable& XVariable::operator*=(XVariable& right) { return Compound(kOperatorMultiplyAssign, right); }
XVariable& XVariable::operator/=(XVariable& right) { return Compound(kOperatorDivideAssign, right); }
XVariable& XVariable::operator^=(XVariable& right) { return Compound(kOperatorPowerAssign, right); }

XVariable& XVariable::operator+=(const char* addition) {
  if (addition == nullptr) throw std::bad_alloc();
  if (kind == kValueNumber) {
    // A value without a number joins as zero here, unlike in operator+, where it adds nothing.
    EnsureNumber();
    const std::optional<std::string> numberText = OperandNumberText(*number);
    if (!numberText) return *this;  // stopped: nothing to join
    text = *numberText + addition;
    // The number goes only after its text has been joined. The early return above comes before
    // this and before the change of kind, so a stopped run leaves a number value.
    number.reset();
  } else if (kind == kValueText) {
    if (text) {
      text.Mutable() += addition;
    } else {
      text = addition;
    }
  } else {
    ReportOperatorTypeError(OperatorSymbol(kOperatorAddAssign), DescribeValue(*this), OperandKind::kText);
    // The value turns into a text below, and a text left from an earlier kind would otherwise show
    // up again as its content.
    text.reset();
  }
  kind = kValueText;
  return *this;
}

}  // namespace orbenta
