// Statements that assign long extreme numbers: the value a call or an
// operator made moves into its variable instead of being copied on its way
// (the evaluation's value, the assignment's value, the store), and every
// variable keeps its own digits.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>

#include "extnum/ext_number.h"
#include "extnum/ext_number_operation.h"
#include "number/number_record.h"
#include "runtime/cx_allocator.h"
#include "script/expr/compile/function_calls.h"
#include "script/interp/interp_test_support.h"
#include "script/interp/script_function_caller.h"
#include "settings/app_context.h"
#include "support/scoped_option.h"

namespace orbenta {
namespace {

// 3000! from Python's math.factorial: its length, first digits, digit sum,
// and trailing zeros.
constexpr size_t kDigits3000 = 9131;
constexpr const char* kHead3000 = "414935960343785408555686709308";
constexpr int kDigitSum3000 = 37602;
constexpr size_t kTrailingZeros3000 = 748;

class ExtremeAssignments : public test::InterpreterTest {
 protected:
  ExtremeAssignments() : previousCaller_(FunctionCallerInstance()) { InstallFunctionDispatcher(); }
  ~ExtremeAssignments() override { SetFunctionCaller(previousCaller_); }

  void Run(const std::string& text) {
    script_.EndRun();
    ASSERT_TRUE(script_.Open(text)) << text;
    ASSERT_TRUE(script_.Start(nullptr)) << text;
  }

  // The whole digits of a global holding an extreme whole number; empty for
  // any other value.
  std::string Digits(const char* name) {
    const std::unique_ptr<XVariable> value = script_.globals.GetValueCopy(name);
    if (!value || value->kind != kValueNumber || !value->number || value->number->kind != __xnExtNumber ||
        !value->number->xtNumber) {
      return {};
    }
    return library_.numberOps->ToText(value->number->xtNumber.get(), true);
  }

  static void ExpectFactorial3000(const std::string& digits) {
    ASSERT_EQ(digits.size(), kDigits3000);
    EXPECT_EQ(digits.substr(0, 30), kHead3000);
    EXPECT_EQ(std::accumulate(digits.begin(), digits.end(), 0, [](int sum, char d) { return sum + (d - '0'); }),
              kDigitSum3000);
    EXPECT_EQ(digits.size() - 1 - digits.find_last_not_of('0'), kTrailingZeros3000);
  }

 private:
  FunctionCaller* previousCaller_;
  test::ScopedOption<bool> extreme_{App().options.EnableExtNumber, true};
};

// The bytes of the number model's records a run allocates: a value that
// moves costs nothing, each copy of 3000! one result's cells. Before, the
// assignment, its store and the statement's value each copied it.
TEST_F(ExtremeAssignments, AnAssignedExtremeNumberIsNotCopiedOnItsWay) {
  struct Case {
    const char* statements;
    double results;  // the result-sized blocks the run needs: what it computes, what it copies
  };
  const Case cases[] = {
      {"x = factorial(toextnumber(3000));", 1},
      {"x = (factorial(toextnumber(3000)));", 1},
      {"x = 0; x = factorial(toextnumber(3000));", 1},
      {"y = factorial(toextnumber(3000)); x = y;", 2},  // y's value is copied out of its variable
      {"y = factorial(toextnumber(3000)); x = (y);", 2},
  };
  const auto resultBytes = static_cast<double>(kDigits3000 * sizeof(ExtDigit));
  Run("x = factorial(toextnumber(3000));");  // the first run makes the library's tables
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    const AllocationStatistics before = CXAllocator::Statistics();
    Run(c.statements);
    const AllocationStatistics after = CXAllocator::Statistics();
    EXPECT_LT(static_cast<double>(after.bytes - before.bytes), (c.results + 0.5) * resultBytes);
    ExpectFactorial3000(Digits("x"));
  }
}

// A statement whose assignment's value is read gives that value on, and the
// variables that took the value or a copy of it change alone.
TEST_F(ExtremeAssignments, EachVariableKeepsItsOwnDigits) {
  Run("y = factorial(toextnumber(3000)); z = (x = y); w = (v = factorial(toextnumber(3000))) + 0;"
      " u = y; u = u + 0;");
  for (const char* name : {"x", "y", "z", "v", "w", "u"}) {
    SCOPED_TRACE(name);
    ExpectFactorial3000(Digits(name));
  }
  Run("y = factorial(toextnumber(3000)); z = (x = y); v = (w = y);"
      " x = x + 1; z = z * 2; v = 0; w = w / 1000;");
  ExpectFactorial3000(Digits("y"));
  const std::string x = Digits("x");
  ASSERT_EQ(x.size(), kDigits3000);
  EXPECT_EQ(x.substr(0, 30), kHead3000);
  EXPECT_EQ(x.back(), '1');
  EXPECT_EQ(Digits("z").substr(0, 30), "829871920687570817111373418617");
  EXPECT_EQ(Global("v"), "0");
  EXPECT_EQ(Digits("w").size(), kDigits3000 - 3);
}

}  // namespace
}  // namespace orbenta
