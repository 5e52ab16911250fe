// Elements of an array read and stored by a kept compiled form go to the
// array the lookup order finds now, whatever the form kept of an earlier
// run: the same changes of the tables leave the same variables on the
// compiled evaluation as in the reference evaluation.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "script/expr/evaluation_test_support.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/variable_array.h"
#include "script/values/variable_table.h"
#include "support/reference_evaluation.h"

namespace orbenta::test {
namespace {

class ElementSlots : public EvaluationTest {
 protected:
  ~ElementSlots() override {
    SetScriptLibraryInstance(&script_);
  }

  // The variable as the main program (or `scope`) sees it: an array's
  // elements one by one, in row-major order.
  std::string Seen(const char* name, ScriptFunction* scope = nullptr) {
    EquationItem expression;
    expression.scope = scope;
    const std::unique_ptr<VariableItem> item = FindVariable(expression, name);
    if (item == nullptr || item->kind != kItemArray || !item->array) return ResultText(item.get());
    std::string text = "[";
    for (int64_t i = 0; i < item->array->Count(); ++i) {
      const std::unique_ptr<VariableItem> element = item->array->GetElementAt(i);
      text += (i > 0 ? " " : "") + (element ? ResultText(element.get()) : std::string("-"));
    }
    return text + "]";
  }

  // A run in the mode on empty tables of the installed script and of `more`.
  void StartRun(test::Evaluation mode, std::initializer_list<ScriptLibrary*> more = {}) {
    test::UseEvaluation(mode);
    SetScriptLibraryInstance(&script_);
    script_.globals.Clear();
    script_.priorityVariables.Clear();
    for (ScriptLibrary* script : more) {
      script->globals.Clear();
      script->priorityVariables.Clear();
    }
    ApplicationErrorReporter().ClearErrorRecords();
  }

 private:
  // The evaluation in use before the test comes back at its end.
  const test::ScopedEvaluation evaluation_{test::CurrentEvaluation()};
};

TEST_F(ElementSlots, AKeptArrayIsLeftWheneverTheLookupFindsAnotherEntryOrTheEntryHoldsNoArray) {
  ScriptFunction& f = *Function("f");
  ScriptLibrary other;
  struct Case {
    const char* name;
    bool inF;  // the statements run in f's scope, else in the main program's
    std::function<void()> change;
  };
  // Runs statements in the main program of the installed script.
  const auto run = [&](std::initializer_list<const char*> statements) {
    for (const char* statement : statements) Run(statement);
  };
  const auto fill = [&] { run({"i = 1", "j = 2", "y = 0", "a[0] = 10", "a[1] = 20", "a[2] = 30"}); };
  const Case cases[] = {
      {"the array cleared and made again in another order", false,
       [&] {
         script_.globals.Clear();
         run({"w = 0", "y = 5", "j = 0", "i = 2", "a[0] = 40", "a[1] = 50", "a[2] = 60", "a[3] = 70"});
       }},
      {"the globals made again with another array where the array stood", false,
       [&] {
         script_.globals.Clear();
         run({"i = 1", "j = 2", "y = 0", "c[0] = 1", "c[1] = 2", "c[2] = 3", "a[0] = 7", "a[1] = 8"});
       }},
      {"the array replaced by a number", false, [&] { run({"a = 5"}); }},
      {"the array replaced by a text", false, [&] { run({"a = \"abc\""}); }},
      {"the array replaced by an array of two dimensions", false,
       [&] { run({"b[1, 2] = 3", "b[2, 2] = 4", "a = b"}); }},
      {"the array replaced by a shorter copy of another", false, [&] { run({"c[0] = 80", "a = c"}); }},
      {"a local array made after the first runs hides the global", true,
       [&] {
         run({"c[0] = 90", "c[1] = 91", "c[2] = 95", "c[3] = 96"});
         f.locals.AddItem("a", FindVariable(EquationItem(), "c").get());
       }},
      {"a local number made after the first runs hides the global array", true,
       [&] { f.locals.AddItem("a", IntItem(3).get()); }},
      {"another script's names installed", false,
       [&] {
         SetScriptLibraryInstance(&other);
         run({"y = 1", "j = 1", "i = 0", "a[0] = 61", "a[1] = 62"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen[2];
    for (const test::Evaluation mode : {test::Evaluation::kReference, test::Evaluation::kCompiled}) {
      StartRun(mode, {&other});
      f.locals.Clear();
      f.params.Clear();
      fill();
      ScriptFunction* scope = c.inF ? &f : nullptr;
      const std::unique_ptr<EquationItem> read = FrozenStatement("y = a[i] + 1", scope);
      const std::unique_ptr<EquationItem> store = FrozenStatement("a[j] = y", scope);
      // The second run keeps the forms, whose programs find the array and
      // keep where it is; the third reads and stores it there.
      for (int pass = 0; pass < 3; ++pass) {
        CalcEquation(*read);
        CalcEquation(*store);
      }
      if (mode == test::Evaluation::kCompiled) {
        const uint64_t programs = MachineListsRun();
        CalcEquation(*read);
        CalcEquation(*store);
        ASSERT_EQ(MachineListsRun(), programs + 2) << "the statements run their programs";
      } else {
        CalcEquation(*read);
        CalcEquation(*store);
      }
      c.change();
      for (int pass = 0; pass < 2; ++pass) {
        CalcEquation(*read);
        CalcEquation(*store);
      }
      std::vector<std::string>& texts = seen[mode == test::Evaluation::kCompiled ? 1 : 0];
      for (const char* name : {"y", "a", "b", "c"}) texts.push_back(Seen(name, scope));
      texts.push_back(Seen("a"));  // the global, where the scope's hides it
      for (const std::string& error : ErrorTexts()) texts.push_back(error);
    }
    EXPECT_EQ(seen[1], seen[0]);
  }
}

// Element reads and stores of kept forms, run three times each, leave the
// same variables and errors on the compiled evaluation as on the reference
// evaluation, whatever the array holds and wherever the index points.
TEST_F(ElementSlots, ElementReadsAndStoresOfKeptFormsMatchTheReference) {
  struct Case {
    const char* name;
    std::vector<const char*> setup;   // plain statements of the main program
    std::vector<const char*> kept;    // frozen statements, run in turn three times
  };
  const Case cases[] = {
      {"a list read and stored inside its size",
       {"a[0] = 1", "a[1] = 2", "a[2] = 3", "i = 1", "j = 2", "v = 7"},
       {"y = a[i] + a[0]", "a[j] = v", "a[i] = 9", "a[2] = y"}},
      {"a list read past its end and grown by a store far out",
       {"a[0] = 1", "i = 5", "j = 6"},
       {"y = a[i]", "a[j] = 4", "a[40000] = 5", "a[i] = a[j] + 1"}},
      {"negative indexes", {"a[0] = 1", "i = -1", "j = -2", "y = 0"}, {"y = a[i]", "a[j] = 3"}},
      {"a copy that shares the list's elements",
       {"a[0] = 1", "a[1] = 2", "b = a", "i = 1", "j = 0"},
       {"a[j] = 5", "y = b[i] + a[j]", "b[i] = y"}},
      {"a list holding a text", {"a[0] = \"x\"", "a[1] = 2", "i = 1", "j = 2"}, {"y = a[i]", "a[j] = y", "y = a[0]"}},
      {"a list holding an extreme number",
       {"a[0] = 123456789012345678901234567890", "a[1] = 2", "i = 0", "j = 1"},
       {"y = a[i]", "a[j] = y", "y = a[j] + 1"}},
      {"a list holding a fraction", {"a[0] = 1/3", "a[1] = 2", "i = 0", "j = 1"}, {"y = a[i] + 1", "a[j] = y"}},
      {"an array of two dimensions indexed once", {"a[1, 1] = 3", "i = 1", "j = 0"}, {"y = a[i]", "a[j] = 4"}},
      {"an array of arrays", {"b[0] = 5", "b[1] = 6", "a[0] = 1", "a[1] = b", "i = 1", "j = 0"},
       {"y = a[i]", "a[j] = 8", "y = a[j]"}},
      {"a variable holding a number", {"a = 5", "i = 0", "j = 1"}, {"y = a[i]", "a[j] = 2"}},
      {"an element holding a variable's number, named by it",
       {"a[0] = 1", "v = 4", "i = 0", "j = 1"},
       {"a[j] = v", "y = a[j] + a[i]", "w = a[j]"}},
      {"indexes that are no whole numbers or lie beyond the int range",
       {"a[0] = 1", "a[1] = 2", "i = 1.5", "j = 3000000000", "k = 1.0"},
       {"y = a[i]", "a[j] = 3", "a[k] = 6", "z = a[k]"}},
      {"an index holding a text", {"a[0] = 1", "a[1] = 2", "i = \"1\"", "j = 1"}, {"y = a[i]", "a[i] = 3", "a[j] = y"}},
      {"elements of doubles and large integers",
       {"a[0] = 0.5", "a[1] = 2147483647", "i = 0", "j = 1"},
       {"y = a[i] + a[j]", "a[j] = a[j] + 1", "a[i] = a[i] * 10.0 ^ 400", "z = a[j]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen[2];
    for (const test::Evaluation mode : {test::Evaluation::kReference, test::Evaluation::kCompiled}) {
      StartRun(mode);
      for (const char* statement : c.setup) Run(statement);
      std::vector<std::unique_ptr<EquationItem>> kept;
      for (const char* statement : c.kept) kept.push_back(FrozenStatement(statement, nullptr));
      std::vector<std::string>& texts = seen[mode == test::Evaluation::kCompiled ? 1 : 0];
      for (int pass = 0; pass < 3; ++pass) {
        for (const std::unique_ptr<EquationItem>& statement : kept) CalcEquation(*statement);
        for (const char* name : {"y", "z", "w", "a", "b"}) texts.push_back(Seen(name));
      }
      for (const std::string& error : ErrorTexts()) texts.push_back(error);
    }
    EXPECT_EQ(seen[1], seen[0]);
  }
}

}  // namespace
}  // namespace orbenta::test
