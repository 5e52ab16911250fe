#pragma once

// Type and value errors of the value operators and the expressions: an
// operator met a pair of operands it has no case for, or a value that cannot
// be used where it stands. They go to the script-error reporter as
// calculation errors at the running line, worded in the current language
// ("messages"/"errmsg"); nothing is reported while the run is being stopped.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orbenta {

// The kinds of operand an error names; each has its "errmsg" text ("a text",
// "a matrix"), in the form the operator error's sentence needs.
enum class OperandKind : unsigned {
  kNumber = 24,
  kValueWithoutNumber = 25,
  kText = 26,
  kFormula = 27,
  kMatrix = 28,
  kPoint = 29,
  kFile = 30,
  kTabulation = 31,
  kWindowOrMessage = 32,
  kEmptyOperand = 33,
  kArray = 34,
  kEmptyFormula = 35,
  kUnknown = 36,
};

// Value errors by their "errmsg" text; "%1", "%2", ... stand for the subjects.
enum class ValueError : unsigned {
  kDeterminantNotSquare = 37,
  kPermanentNotSquare = 38,
  kMinorOutsideMatrix = 39,
  kMatrixPowerRefused = 40,      // %1 the operator
  kMatrixShapesRefused = 41,     // %1 the operator
  kIndexOutsideArray = 42,       // %1 the index, %2 the array
  kIndexOutsideMatrix = 43,      // %1 the matrix
  kArrayTooLarge = 44,           // %1 the array
  kDimensionsDiffer = 45,        // %1 the array, %2 its dimensions, %3 those of the index
  kAssignmentToNoVariable = 46,  // %1 the target
  kNestedTooDeeply = 47,
  kIndexBeyondRange = 48,        // %1 the index
  kTextBeyondMemory = 63,        // %1 the bytes
  kArrayBeyondMemory = 70,       // %1 the array, %2 its element count
};

// "operator - does not apply to a text and a number"
void ReportOperatorTypeError(std::string_view symbol, OperandKind left, OperandKind right);
// "operator ++ does not apply to a text"
void ReportOperatorTypeError(std::string_view symbol, OperandKind operand);
// The text of `error` with its subjects in place of "%1", "%2", ...
void ReportValueError(ValueError error, std::initializer_list<std::string_view> subjects = {});

// Whether a text of `bytes` bytes may be made: false, with the refusal and
// the size reported and the run stopped (the statement that grows a text in
// a loop would otherwise run until the memory fails), when the memory cannot
// hold it.
bool TextFits(uint64_t bytes);
// The refusal of TextFits, for a text whose allocation failed.
void RefuseText(uint64_t bytes);

}  // namespace orbenta
