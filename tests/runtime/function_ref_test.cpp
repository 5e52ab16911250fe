#include "runtime/function_ref.h"

#include <gtest/gtest.h>

#include <string>

namespace orbenta {
namespace {

int Twice(int value) { return 2 * value; }

// Calls `change` twice: a copy of the callable would lose the first call's effect.
int CallTwice(FunctionRef<int(int)> change) { return change(1) + change(10); }

TEST(FunctionRef, CallsTheCallerObjectItselfNotACopy) {
  int calls = 0;
  int total = 0;
  auto count = [&calls, &total](int value) mutable {
    ++calls;
    total += value;
    return total;
  };
  EXPECT_EQ(CallTwice(count), 1 + 11);
  EXPECT_EQ(calls, 2);

  // A stateful callable object keeps its own state between the calls.
  struct Accumulator {
    int sum = 0;
    int operator()(int value) { return sum += value; }
  } accumulator;
  EXPECT_EQ(CallTwice(accumulator), 1 + 11);
  EXPECT_EQ(accumulator.sum, 11);
}

TEST(FunctionRef, TakesFunctionsConstCallablesAndReferenceArguments) {
  EXPECT_EQ(CallTwice(&Twice), 2 + 20);
  const auto plusOne = [](int value) { return value + 1; };
  EXPECT_EQ(CallTwice(plusOne), 2 + 11);

  std::string text = "a";
  const auto appendB = [](std::string& target) { target += "b"; };
  const FunctionRef<void(std::string&)> append = appendB;
  append(text);
  append(text);
  EXPECT_EQ(text, "abb");
}

}  // namespace
}  // namespace orbenta
