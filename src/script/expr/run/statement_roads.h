#pragma once

// The roads of a loop of statements (the executor's compiled body) to a
// statement's and a condition's evaluation. The loop looks at the stop and
// turns the throttle before each statement, and at the stack's room once;
// a statement whose whole list is a machine program that calls no user
// function then runs it without those looks of its own. Any other
// statement, and every statement while the trace log is written, takes
// CalcStatement's and CalcCondition's road.

#include <memory>

namespace orbenta {

class EquationItem;
class XVariable;
struct HeldResult;

// Whether the stack, from the caller's frame, leaves the room the machine
// programs need; asked once by a loop that runs at one depth.
bool StatementRoadsFit();

// EquationItem::CalcStatement, as the loop runs it.
void RunLoopStatement(EquationItem& statement);
// EquationItem::CalcCondition, as the loop runs it.
bool LoopConditionHolds(EquationItem& condition);
// EquationItem::CalcResult of a function's `return`, as the loop runs it: a
// machine number its program computes is handed back to `held` straight.
std::unique_ptr<XVariable> LoopReturnValue(EquationItem& value, HeldResult* held);

}  // namespace orbenta
