// Variables of a kept compiled form are read and stored where their last
// lookup found them, and found again wherever a change of the tables could
// make another entry the one the lookup order finds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "script/expr/evaluation_test_support.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/run/loop_statements.h"
#include "script/expr/run/machine_program.h"
#include "script/expr/run/variable_slots.h"
#include "script/expr/syntax/equation_item.h"
#include "script/values/frame_owner.h"
#include "script/values/variable_table.h"
#include "support/reference_evaluation.h"

namespace orbenta::test {
namespace {

class VariableSlots : public EvaluationTest {
 protected:
  ~VariableSlots() override { SetScriptLibraryInstance(&script_); }

  // The tables a case starts from and changes.
  struct Tables {
    ScriptLibrary& script;
    ScriptFunction& f;
    ScriptFunction& g;
    EquationItem& statement;
  };

  static void Empty(ScriptFunction& function) {
    function.locals.Clear();
    function.params.Clear();
  }

 private:
  const test::ScopedEvaluation compiled_{test::Evaluation::kCompiled};
};

TEST_F(VariableSlots, AKeptPlaceIsLeftWheneverTheLookupWouldFindAnotherEntry) {
  ScriptFunction& f = *Function("f");
  ScriptFunction& g = *Function("g");
  ScriptLibrary other;
  VariableTable held;
  struct Case {
    const char* name;
    bool inF;  // the statement runs in f's scope, else in the main program's
    std::function<void(Tables&)> start;
    std::function<void(Tables&)> change;
    const char* y;  // y after the statement runs again
  };
  const auto global = [](Tables& t, const char* name, int32_t number) {
    t.script.globals.AddItem(name, IntItem(number).get());
  };
  // f's parameter x bound to a number where its name stands, as a call binds
  // it; then in the frame of the next depth, as a recursive call binds it, the
  // statement running there.
  const auto call = [](Tables& t, int32_t number) {
    const VariableTable::NumberBinding x{"x", InternName("x"), MachineNumber::Int(number), 0};
    t.f.params.AddItem("x", nullptr);
    ASSERT_TRUE(t.f.params.BindNumbersInPlace({&x, 1}));
  };
  const auto recursiveCall = [](Tables& t, int32_t number) {
    const VariableTable::NumberBinding x{"x", InternName("x"), MachineNumber::Int(number), 0};
    FunctionScope& frame = t.f.FrameAt(1);
    frame.params.Clear();
    frame.params.AddItem("x", nullptr);
    ASSERT_TRUE(frame.params.BindNumbersInPlace({&x, 1}));
    t.statement.scope = &frame;
  };
  const Case cases[] = {
      {"a local made after the first runs hides the global", true,
       [&](Tables& t) { global(t, "x", 1); },
       [](Tables& t) { t.f.locals.AddItem("x", IntItem(10).get()); }, "11"},
      {"a priority variable exchanged into its table hides the global", false,
       [&](Tables& t) {
         global(t, "x", 1);
         held.AddItem("x", IntItem(20).get());
       },
       [&](Tables& t) { t.script.priorityVariables.Swap(held); }, "21"},
      {"a function's locals set aside by a call given back", true,
       [&](Tables& t) {
         global(t, "x", 1);
         held.AddItem("x", IntItem(40).get());
       },
       [&](Tables& t) { t.f.locals.SwapWithOwn(held); }, "41"},
      {"the priority variable that hid the global cleared", false,
       [&](Tables& t) {
         global(t, "x", 1);
         t.script.priorityVariables.AddItem("x", IntItem(20).get());
       },
       [](Tables& t) { t.script.priorityVariables.Clear(); }, "2"},
      {"the globals cleared and made again in another order", false,
       [&](Tables& t) { global(t, "x", 1); },
       [&](Tables& t) {
         t.script.globals.Clear();
         global(t, "y", 0);
         global(t, "w", 3);
         global(t, "x", 7);
       },
       "8"},
      {"the statement run from another function's scope", true,
       [&](Tables& t) {
         global(t, "x", 1);
         t.f.locals.AddItem("x", IntItem(10).get());
         t.g.locals.AddItem("x", IntItem(30).get());
       },
       [](Tables& t) { t.statement.scope = &t.g; }, "31"},
      // An array plus a number is an error: y keeps what it holds.
      {"an array made of the number", false,
       [&](Tables& t) { global(t, "x", 1); },
       [](Tables& t) {
         auto element = std::make_unique<EquationItem>();
         element->SetEquation("x[1] = 5");
         CalcEquation(*element);
         t.script.globals.SetItem("y", IntItem(100).get(), "y");
       },
       "100"},
      {"a recursive call's number bound in the frame of its depth", true, [&](Tables& t) { call(t, 1); },
       [&](Tables& t) { recursiveCall(t, 50); }, "51"},
      {"the caller's number read again after the recursive call", true,
       [&](Tables& t) {
         call(t, 50);
         recursiveCall(t, 1);
       },
       [](Tables& t) { t.statement.scope = &t.f; }, "51"},
      {"the statement evaluated from another function's scope in between", true,
       [&](Tables& t) {
         global(t, "x", 1);
         t.f.locals.AddItem("x", IntItem(10).get());
         t.g.locals.AddItem("x", IntItem(30).get());
       },
       [](Tables& t) {
         t.statement.scope = &t.g;
         CalcEquation(t.statement);
         t.statement.scope = &t.f;
       },
       "11"},
      {"a local made at another position of the same table", true,
       [&](Tables& t) {
         global(t, "x", 1);
         t.f.locals.AddItem("w", IntItem(5).get());
       },
       [](Tables& t) { t.f.locals.AddItem("x", IntItem(70).get()); }, "71"},
      {"another script's names installed", false,
       [&](Tables& t) { global(t, "x", 1); },
       [&](Tables&) {
         other.globals.AddItem("w", IntItem(0).get());
         other.globals.AddItem("y", IntItem(0).get());
         other.globals.AddItem("x", IntItem(60).get());
         SetScriptLibraryInstance(&other);
       },
       "61"},
  };
  // Each case once evaluated, once run as the body loop runs a standing
  // statement on the thread that owns the tables, where a run takes its
  // variables at the places its slots keep while they hold.
  for (const bool standing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(standing ? "standing" : "evaluated");
      std::optional<OwnFrames> owner;
      if (standing) owner.emplace();
      ASSERT_EQ(OwnsFrames(), standing);
      SetScriptLibraryInstance(&script_);
      for (ScriptLibrary* script : {&script_, &other}) {
        script->globals.Clear();
        script->priorityVariables.Clear();
      }
      Empty(f);
      Empty(g);
      held.Clear();
      script_.globals.AddItem("y", IntItem(0).get());
      const std::unique_ptr<EquationItem> statement = FrozenStatement("y = x + 1", c.inF ? &f : nullptr);
      Tables tables{script_, f, g, *statement};
      c.start(tables);
      // The second evaluation keeps the form, whose program finds the
      // variables and keeps where they are; the third reads them there.
      for (int run = 0; run < 2; ++run) CalcEquation(*statement);
      const auto run = [&] {
        if (!standing) {
          CalcEquation(*statement);
          return;
        }
        const CompiledList* program = WholeProgram(*statement);
        ASSERT_NE(program, nullptr);
        RunStandingStatement(*statement, *program);
      };
      // A standing run notes its slots at its second run, and takes its
      // variables where they are kept from the third on.
      run();
      run();
      const uint64_t programs = MachineListsRun();
      const uint64_t windows = KeptWindow::Opened();
      run();
      EXPECT_EQ(MachineListsRun(), programs + 1) << "the statement runs its program";
      if (standing) {
        EXPECT_EQ(KeptWindow::Opened(), windows + 1) << "at the places its slots keep";
      }
      c.change(tables);
      run();
      EXPECT_EQ(Variable("y"), c.y);
      // Once more where the new places are kept.
      run();
      EXPECT_EQ(Variable("y"), c.y);
      SetScriptLibraryInstance(&script_);
    }
  }
}

}  // namespace
}  // namespace orbenta::test
