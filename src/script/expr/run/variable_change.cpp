// The lines of the trace log of a variable's change (variable_change.h).

#include "script/expr/run/variable_change.h"

#include "runtime/trace_log.h"
#include "script/expr/run/expression_trace.h"

namespace orbenta {

void TraceVariableChange(const OperatorRow* row, const MachineNumber& current, const MachineNumber& operand) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  trace.Write("EquationItem: CalcFunc(..) : calc expression");
  // ChangeMachineVariable passes a row only for a compound assignment: x += 2 with x at 5 traces
  // the step with 5 and 2, the value before the change.
  if (row != nullptr) TraceNumberStep(*row, current, operand);
  // ChangeMachineVariable has already stored the value by now, so a refused store leaves none of
  // these lines.
  for (const char* line : {"EquationItem: CalcFunc(..) : calc values", "EquationItem: CalcFunc(..) : set variable numvar",
                           "EquationItem: CalcFunc(..) : set variable numvar end",
                           "EquationItem: CalcFunc(..) : finish"}) {
    trace.Write(line);
  }
}

namespace {

// The lines of an operand's fetch, its kind's between them.
void TraceFetch(const char* kind, const char* kindEnd) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  for (const char* line : {"EquationItem: GetEquationElementItemValue : init", kind, kindEnd,
                           "EquationItem: GetEquationElementItemValue : full"}) {
    trace.Write(line);
  }
}

}  // namespace

// ChangeMachineVariable calls this when it steps a variable in place: fetch and change are one
// there, so these lines follow the step but must precede TraceVariableChange's.
void TraceVariableFetch() {
  TraceFetch("EquationItem: GetEquationElementItemValue : variable",
             "EquationItem: GetEquationElementItemValue : variable fin");
}

void TraceLiteralFetch() {
  // Only the two middle lines differ from a variable's fetch.
  TraceFetch("EquationItem: GetEquationElementItemValue : number",
             "EquationItem: GetEquationElementItemValue : number fin");
}

}  // namespace orbenta
