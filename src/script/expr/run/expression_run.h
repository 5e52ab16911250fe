#pragma once

// The run stage's work on an expression (syntax/equation_item.h): its
// evaluation as a value, a statement, a condition or a function's `return`
// (evaluation.cpp), the values of operands and arguments and the calls met
// (operand_values.cpp), and the variables its scope sees (variable_lookup.cpp).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orbenta {

struct CompiledList;
struct CompiledOperand;
class EquationElement;
class EquationElementList;
class EquationItem;
struct HeldResult;
struct MachineNumber;
class VariableItem;
class XNumber;
class XVariable;

// ---- Evaluation by priority (evaluation.cpp)

// Evaluates the element list; the expression is never changed, except that
// an evaluation error sets `error`. Returns the value, a formula item when
// the expression cannot be computed, or null (no value, or an error that
// has been shown or recorded).
std::unique_ptr<VariableItem> CalcEquation(EquationItem& expression);
// How a statement, condition or returned value is evaluated: on its own,
// or as a loop of statements evaluates one its program does not run alone
// (no program, one that calls user functions, the trace log written): the
// loop has looked at the stop and the stack's room and turned the
// throttle. `program` is then the whole program the loop found (null:
// looked for); with kLoopSlow, the machine numbers could not take one of
// its steps, and the program runs again going on in place at once.
enum class EvaluationRun : uint8_t { kAlone, kLoop, kLoopSlow };

// CalcEquation for a statement whose value nobody keeps; with `shown`, for
// the trace log's line of the statement: the value is read, and `shown`
// takes its text (left as it is where the statement has none).
template <EvaluationRun kRun = EvaluationRun::kAlone>
void CalcStatement(EquationItem& statement, std::string* shown = nullptr, const CompiledList* program = nullptr);
// CalcEquation for a condition: whether the value is a number other than 0
// (a text, a reference or no value is false).
template <EvaluationRun kRun = EvaluationRun::kAlone>
bool CalcCondition(EquationItem& condition, const CompiledList* program = nullptr);
// The value of a function's `return`: a new record holding the value's
// (empty when there is none); or, when `held` is given and the value is a
// machine number, null with `held` set, no record made. In a loop (not
// kLoopSlow), a machine number the value's program computes, or a lone
// operand's, is handed back straight; `program` as for CalcStatement.
template <EvaluationRun kRun = EvaluationRun::kAlone>
std::unique_ptr<XVariable> CalcResult(EquationItem& expression, HeldResult* held,
                                      const CompiledList* program = nullptr);

// ---- Operand values and variable lookup (operand_values.cpp, variable_lookup.cpp)

// The value of one operand element as a new item, or null. `unknown` is set
// only for a variable that lookup does not find.
// `compiled` is the operand as its list's compiled form knows it, when it does.
std::unique_ptr<VariableItem> GetEquationElementItemValue(EquationItem& expression, EquationElement* element,
                                                          bool* unknown, const CompiledOperand* compiled = nullptr);
// A new copy of the named variable as the expression's scope sees it
// (priority variables, the scope's locals, its parameters, the globals),
// a new item for pi, e or a colour constant, or null.
std::unique_ptr<VariableItem> FindVariable(const EquationItem& expression, std::string_view name);
// The same lookup giving a copy of the value.
std::unique_ptr<XVariable> FindVariableValue(const EquationItem& expression, std::string_view name);
// Stores a copy of the item under the name: into the table that holds the
// name, else as a new variable of the current table (the scope's locals, or
// the globals outside functions). An empty name is refused with
// std::invalid_argument.
void SetVariable(const EquationItem& expression, std::string_view name, VariableItem& item);
// SetVariable of an item that is used up: an extreme number of its value
// moves into the variable instead of being copied.
void SetVariableTaking(const EquationItem& expression, std::string_view name, VariableItem& item);
void SetVariableValue(const EquationItem& expression, std::string_view name, XVariable& value);
// The value of an argument block (a call's argument, an index).
std::unique_ptr<VariableItem> EvalArgument(EquationItem& expression, const EquationElement& argument);
// A copy of an argument's number; zero when its value is not a number.
std::unique_ptr<XNumber> EvalArgumentNumber(EquationItem& expression, const EquationElement& argument);
// EvalArgument, giving the value without an item when it is a machine
// number (MachineNumber, with the token position of the value it came
// from); otherwise false and the item EvalArgument gives in `item`.
// `roomFound` as for EvaluateList (operator_application.h). `arguments`,
// where the caller has it, is the compiled form of the call's argument
// list, in which the argument stands at `index`.
bool EvalArgumentMachine(EquationItem& expression, const EquationElement& argument, MachineNumber& number,
                         int32_t& tokenPosition, std::unique_ptr<VariableItem>& item, bool* roomFound = nullptr,
                         const CompiledList* arguments = nullptr, size_t index = 0);
// Hands a call element of the expression to the installed dispatcher
// (compile/function_calls.h).
std::unique_ptr<VariableItem> DispatchCall(EquationItem& expression, EquationElement& call);
// The same through FunctionCaller::CallFunctionHeld.
bool DispatchCallHeld(EquationItem& expression, EquationElement& call, HeldResult& held,
                      std::unique_ptr<VariableItem>& item, const CompiledList* arguments = nullptr);

}  // namespace orbenta
