/*
 * Checks the exception that carries an arithmetic failure: the code and two operands go in at
 * construction, and BuildMessage joins them with the optional extra text into one line. what()
 * keeps giving the bare text passed in, so callers see the details only through BuildMessage.
 */
#include "runtime/orbcoverflow_error.h"

#include <gtest/gtest.h>

namespace orbenta {
namespace {

TEST(OverflowError, MessageNamesTheOperationAndItsOperands) {
  struct Case {
    int32_t operation;
    int32_t a;
    int32_t b;
    const char* extra;
    const char* message;
  };
  // The sign of the code picks the inverse operation: 1 is addition and -1 subtraction, 2
  // multiplication and -2 division. Code 0 has no name, which leaves an empty place before the
  // second comma.
  const Case cases[] = {
      {2, 3, 5, nullptr, "overflow, calc error: multypling, numbers:  3 , 5"},
      {1, -1, 2, "", "overflow, calc error: addition, numbers:  -1 , 2"},
      {-1, 7, 8, " (in sum)", "overflow, calc error: subtraction, numbers:  7 , 8 (in sum)"},
      {-2, 9, 0, nullptr, "overflow, calc error: division or module, numbers:  9 , 0"},
      {0, 1, 2, nullptr, "overflow, calc error: , numbers:  1 , 2"},
  };
  for (const Case& c : cases) {
    const orbcoverflow_error error("overflow", c.operation, c.a, c.b, c.extra);
    EXPECT_EQ(error.BuildMessage(), c.message);
    EXPECT_STREQ(error.what(), "overflow");
  }
}

TEST(OverflowError, IsAStandardOverflowErrorAndKeepsItsExtraText) {
  std::string extra = "temporary text";
  try {
    const orbcoverflow_error error("text", 2, 1, 1, extra.c_str());
    extra.assign(100, 'x');  // the exception keeps its own copy
    // Throwing copies the local object, so the extra text has to survive that copy as well as the
    // change to its source.
    throw error;
  } catch (const std::overflow_error& caught) {
    const auto& error = dynamic_cast<const orbcoverflow_error&>(caught);
    EXPECT_EQ(error.extra(), "temporary text");
    EXPECT_EQ(error.operation(), 2);
  }
}

TEST(OverflowError, MessageIsCutAtItsMaximumLength) {
  const std::string extra(1000, 'e');
  const orbcoverflow_error error("what", 2, 3, 5, extra.c_str());
  const std::string message = error.BuildMessage();
  EXPECT_EQ(message.size(), orbcoverflow_error::kMaxMessageLength);
  // The fixed part takes 45 characters, so the 46th is the first 'e': the cut shortens the extra
  // text, not the operands.
  EXPECT_EQ(message.substr(0, 46), "what, calc error: multypling, numbers:  3 , 5e");
}

}  // namespace
}  // namespace orbenta
