#pragma once

// The operator table of the script language: one row per operator code says
// all the language knows of the operator: its spelling, its priority, its
// family, how it computes on two machine numbers and when it hands over to
// the number model instead, and which operator of the number model computes
// it. The parser, the reduction, the compiled statements, the value
// operators and the built-ins read it: an operator is added by adding a row.
//
// The machine steps give exactly what the number model's operator gives for
// machine numbers (integers of width int or __int64, doubles): the overflow
// pre-check of the number model is asked first, and a step answers false,
// leaving the pair to the number model, where that model's own paths decide
// (an overflow, a zero divisor, an inexact double quotient, an infinite power).

#include <cstdint>
#include <string_view>

namespace orbenta {

class XNumber;
struct MachineNumber;

enum class OperatorFamily : uint8_t {
  kNone,      // no operation: code 16 and the spellings ' and $
  kAssign,    // =
  kComma,     // , computes nothing
  kValue,     // arithmetic and bitwise: the answer is a value
  kTruth,     // comparisons and the logical and / or: the answer is 0 or 1
  kNot,       // ! takes the operand on its right
  kStep,      // ++ and -- take one operand, after them or before them
  kCompound,  // += -= *= /= ^= change the left operand
};

struct OperatorRow {
  std::string_view spelling;  // empty for code 16
  uint8_t priority = 0;       // the higher applies first; 0 for the codes without an operation
  OperatorFamily family = OperatorFamily::kNone;
  // A compound assignment's plain operator (kOperatorAddAssign: kOperatorAdd);
  // the code itself for every other row.
  int32_t plain = 0;
  // Value family: left op right on machine numbers, or false when the number
  // model decides. Null where the number model always decides (&, |).
  bool (*machine)(const MachineNumber& left, const MachineNumber& right, MachineNumber& out) = nullptr;
  // Truth family: the answer on machine numbers.
  bool (*machineTruth)(const MachineNumber& left, const MachineNumber& right) = nullptr;
  // Value family: the number model's operator; the answer is owned by the
  // left number (the bitwise ones answer in the left number itself).
  XNumber* (*number)(XNumber& left, XNumber& right) = nullptr;
  // Truth family: the number model's comparison or logical operator.
  bool (*numberTruth)(XNumber& left, XNumber& right) = nullptr;
  // Compound family: the number model's operator in place.
  void (*numberInPlace)(XNumber& left, XNumber& right) = nullptr;
};

// The row of a code; a row of family kNone, without spelling, for a code
// outside the table.
const OperatorRow& OperatorRowOf(int32_t code) noexcept;

// The number model's operator of a compound code in place: left op= right.
// Built-ins that sum, multiply or step numbers compute through it. A code of
// another family raises std::invalid_argument.
void ApplyNumberInPlace(int32_t code, XNumber& left, XNumber& right);

// The lines the number model writes to the trace log for the row's operator
// on two machine numbers, for a machine step that computed it: its operator
// runs on their records for its lines alone. Nothing while the log is off.
void TraceNumberStep(const OperatorRow& row, const MachineNumber& left, const MachineNumber& right);

}  // namespace orbenta
