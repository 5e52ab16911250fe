// The lines of the trace log of a variable's change (variable_change.h).

#include "script/expr/run/variable_change.h"

#include "runtime/trace_log.h"
#include "script/expr/run/expression_trace.h"

namespace orbenta {

void TraceVariableChange(const OperatorRow* row, const MachineNumber& current, const MachineNumber& operand) {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  trace.Write("EquationItem: CalcFunc(..) : calc expression");
  if (row != nullptr) TraceNumberStep(*row, current, operand);
  for (const char* line : {"EquationItem: CalcFunc(..) : calc values", "EquationItem: CalcFunc(..) : set variable numvar",
                           "EquationItem: CalcFunc(..) : set variable numvar end",
                           "EquationItem: CalcFunc(..) : finish"}) {
    trace.Write(line);
  }
}

void TraceVariableFetch() {
  TraceLog& trace = expr_detail::ExpressionTraceLog();
  for (const char* line :
       {"EquationItem: GetEquationElementItemValue : init", "EquationItem: GetEquationElementItemValue : variable",
        "EquationItem: GetEquationElementItemValue : variable fin", "EquationItem: GetEquationElementItemValue : full"}) {
    trace.Write(line);
  }
}

}  // namespace orbenta
