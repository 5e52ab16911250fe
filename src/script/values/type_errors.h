#pragma once

// Type errors of the value operators: an operator met a pair of operands it
// has no case for. They go to the script-error reporter as calculation errors
// at the running line; nothing is reported while the run is being stopped.

#include <string_view>

namespace orbenta {

// "operator - does not apply to a text and a number"
void ReportOperatorTypeError(std::string_view symbol, std::string_view left, std::string_view right);
// "operator ++ does not apply to a text"
void ReportOperatorTypeError(std::string_view symbol, std::string_view operand);
// Any other text, as it stands ("determinant of a matrix that is not square").
void ReportValueError(std::string_view text);

}  // namespace orbenta
