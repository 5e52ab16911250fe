#pragma once

// Built-ins called from real script statements through the process's
// dispatcher. Report lines (print and error lines) and variable rows are
// recorded.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../expr/evaluation_test_support.h"
#include "runtime/variable_rows.h"
#include "script/expr/compile/function_calls.h"
#include "script/expr/run/expression_run.h"
#include "script/interp/script_function_caller.h"
#include "support/recording_report_output.h"

namespace orbenta::test {

class ScriptBuiltinTest : public EvaluationTest {
 protected:
  ScriptBuiltinTest() : rows_(std::make_shared<VariableRowTable>()), rowsScope_(rows_) {
    SetFunctionCaller(&dispatcher_);
  }

  // Runs the statements in order, each as a statement of line `line` (0-based).
  void RunAll(const std::vector<std::string>& statements, int32_t line = 0) {
    for (const std::string& statement : statements) {
      Parsed parsed = Parse(statement);
      ASSERT_EQ(parsed.item->error, 0) << statement;
      parsed.item->line = line;
      CalcEquation(*parsed.item);
    }
  }

  // The value text of one expression evaluated as a statement of line 0.
  std::string Eval(std::string_view text) { return RunText(text); }

  std::vector<std::string> Lines() const { return output_.Lines(); }

  ScriptFunctionCaller dispatcher_;
  ScopedRecordingReportOutput output_;
  std::shared_ptr<VariableRowTable> rows_;
  ScopedVariableRows rowsScope_;
};

}  // namespace orbenta::test
