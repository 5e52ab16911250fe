#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "number/number_record.h"
#include "runtime/memory_sizes.h"
#include "runtime/run_control.h"
#include "script/expr/expr_test_support.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/machine_number.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {
namespace {

struct TreeCase {
  std::string text;
  std::string shape;
};

class Parser : public ExpressionTest {};

TEST_F(Parser, BuildsFlatLevelsOfOperandsAndOperators) {
  const TreeCase flat[] = {
      {"x = a + 2 * b", "V(x) O(1) V(a) O(10) L(2) O(12) V(b)"},
      {"-5 * x", "L(-5) O(12) V(x)"},
      {"-x", "V(-x)"},
      {"+x", "V(x)"},
      {"a % b ^ c", "V(a) O(14) V(b) O(15) V(c)"},
      {"a >= b && c != d", "V(a) O(7) V(b) O(28) V(c) O(9) V(d)"},
      {"s = \"a b\"", "V(s) O(1) L(a b)"},
      {"t = \"say \\\"hi\\\"\\n\"", "V(t) O(1) L(say \"hi\"\n)"},
      {"a & b | c", "V(a) O(26) V(b) O(27) V(c)"},
      {"x ^= 3", "V(x) O(25) L(3)"},
      {"i = 0, j = 1", "V(i) O(1) L(0) O(2) V(j) O(1) L(1)"},
      {"&f = x ^ 2", "O(26) V(f) O(1) V(x) O(15) L(2)"},
      {"", ""},
  };
  for (const TreeCase& c : flat) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.returned, 1) << c.text;
    EXPECT_EQ(parsed.item->error, 0) << c.text;
    EXPECT_EQ(parsed.shape(), c.shape) << c.text;
  }
}

TEST_F(Parser, OperatorsWrittenAfterAnOperatorStayOnItsElementAsPrefixesOfTheRightOperand) {
  const TreeCase cases[] = {
      {"x = -5", "V(x) O(1,11) L(5)"},
      {"a * -b", "V(a) O(12,11) V(b)"},
      {"a && !b", "V(a) O(28,8) V(b)"},
      {"a - -b", "V(a) O(11,11) V(b)"},
      {"a * +b", "V(a) O(12,10) V(b)"},
      {"x = !-y", "V(x) O(1,8,11) V(y)"},
      {"!a", "O(8) V(a)"},
      {"!!a", "O(8,8) V(a)"},
  };
  for (const TreeCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.returned, 1) << c.text;
    EXPECT_EQ(parsed.item->error, 0) << c.text;
    EXPECT_EQ(parsed.shape(), c.shape) << c.text;
  }
  const Parsed negated = Parse("a * -b");
  const EquationElement* multiply = negated.item->elements->At(1);
  ASSERT_NE(multiply, nullptr);
  EXPECT_EQ(multiply->GetOperatorCode(), kOperatorMultiply);
  EXPECT_EQ(multiply->GetPriority(), 19);
  ASSERT_EQ(multiply->TrailingCodes().size(), 1u);
  EXPECT_EQ(multiply->TrailingCodes()[0], kOperatorSubtract);
}

TEST_F(Parser, IncrementAndDecrementStandInElementsOfTheirOwn) {
  const TreeCase cases[] = {
      {"x++", "V(x) O(19)"},
      {"x --", "V(x) O(20)"},
      {"++x", "O(19) V(x)"},
      {"x++ + 1", "V(x) O(19) O(10) L(1)"},
      {"a+++b", "V(a) O(19) O(10) V(b)"},
      {"a = ++b", "V(a) O(1) O(19) V(b)"},
      {"a + --b", "V(a) O(10) O(20) V(b)"},
  };
  for (const TreeCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.item->error, 0) << c.text;
    EXPECT_EQ(parsed.shape(), c.shape) << c.text;
  }
}

TEST_F(Parser, BuildsCallsBlocksBracedListsAndIndexedNames) {
  DefineUserFunction("f");
  const TreeCase cases[] = {
      {"sin(x + 1)", "C(sin)*[B[V(x) O(10) L(1)]]"},
      {"f(a, b)", "C(f)*[B[V(a)] B[V(b)]]"},
      {"f()", "C(f)*[]"},
      {"f(-x)", "C(f)*[B[V(-x)]]"},
      {"f(a, -2)", "C(f)*[B[V(a)] B[L(-2)]]"},
      {"(a + b) * c", "B[B[V(a) O(10) V(b)]] O(12) V(c)"},
      {"f(2 * (x + 1) + 3)", "C(f)*[B[L(2) O(12) B[B[V(x) O(10) L(1)]] O(10) L(3)]]"},
      {"{1, 2, 3}", "B*[B[L(1)] B[L(2)] B[L(3)]]"},
      {"{}", "B*[]"},
      {"a[i + 1]", "I(a)[B[V(i) O(10) L(1)]]"},
      {"a[1, 2]", "I(a)[B[L(1) O(2) L(2)]]"},
      {"a[1][2]", "I(a)[B[L(1)] B[L(2)]]"},
      {"a[i][j][k] = 0", "I(a)[B[V(i)] B[V(j)] B[V(k)]] O(1) L(0)"},
      {"f(a[1][2], b)", "C(f)*[B[I(a)[B[L(1)] B[L(2)]]] B[V(b)]]"},
      {"f(a,,b)", "C(f)*[B[V(a)] B[] B[V(b)]]"},
      {"f(a,)", "C(f)*[B[V(a)] B[]]"},
      {"x = f(g(1), {2, 3})", "V(x) O(1) C(f)*[B[C(g)*[B[L(1)]]] B[B*[B[L(2)] B[L(3)]]]]"},
      {"-(5) + 2", "-B[B[L(5)]] O(10) L(2)"},
      {"-{1} + 2", "-B*[B[L(1)]] O(10) L(2)"},
  };
  DefineUserFunction("g");
  for (const TreeCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.returned, 1) << c.text;
    EXPECT_EQ(parsed.item->error, 0) << c.text;
    EXPECT_EQ(parsed.shape(), c.shape) << c.text;
  }
  const Parsed negatedCall = Parse("-sin(x)");
  ASSERT_EQ(negatedCall.item->elements->Size(), 1u);
  EXPECT_EQ(negatedCall.item->elements->At(0)->kind, kElementCall);
  EXPECT_EQ(negatedCall.item->elements->At(0)->negate, 1);
}

TEST_F(Parser, BracesAndCallsMarkTheirListsButGroupsDoNot) {
  const Parsed group = Parse("(a + b) * c");
  EXPECT_EQ(group.item->elements->At(0)->items->multi, 0);
  const Parsed call = Parse("sin(x)");
  EXPECT_EQ(call.item->elements->At(0)->items->multi, 1);
  EXPECT_EQ(call.item->elements->At(0)->items->name, "sin");
  EXPECT_EQ(call.item->elements->At(0)->name, "sin");
}

TEST_F(Parser, NumberLiteralsOfMoreThanNineCharactersAreExtremeNumbers) {
  struct LiteralCase {
    std::string text;
    int32_t kind;
  };
  const LiteralCase cases[] = {
      {"123456789", __xnIntNumber},        {"1234567890", __xnExtNumber}, {"3.1415926", __xnDoubleNumber},
      {"3.14159265", __xnExtNumber},       {"2.5", __xnDoubleNumber},     {"0", __xnIntNumber},
      {std::string(300, '9'), __xnExtNumber},
  };
  for (const LiteralCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    ASSERT_EQ(parsed.item->elements->Size(), 1u) << c.text;
    const EquationElement* literal = parsed.item->elements->At(0);
    ASSERT_TRUE(literal->value && literal->value->value && literal->value->value->number) << c.text;
    EXPECT_EQ(literal->value->value->kind, kValueNumber) << c.text;
    EXPECT_EQ(literal->value->value->number->kind, c.kind) << c.text;
  }
}

// A literal of decimal digits alone holds the number the reading of its text
// gives, with or without a sign folded in.
TEST_F(Parser, DigitLiteralsHoldTheNumberTheirTextReads) {
  const std::string texts[] = {"0", "7", "007", "42", "1000", "65536", "123456789", "999999999", "000000000",
                               "1234567890", "2147483647", "2147483648", "9999999999", "12.5", "1e3"};
  for (const std::string& text : texts) {
    for (const bool negate : {false, true}) {
      SCOPED_TRACE(text + (negate ? " negated" : ""));
      LiteralValue literal;
      SetNumberLiteral(literal, text, negate);
      const std::unique_ptr<VariableItem> read = MakeNumberLiteral(text, negate);
      MachineNumber expected;
      MachineNumber held;
      int32_t position = -1;
      if (!MachineNumber::Read(*read->value->number, expected)) {
        EXPECT_FALSE(literal.Machine(held, position));
        continue;
      }
      ASSERT_TRUE(literal.Machine(held, position));
      EXPECT_EQ(position, read->value->tokenPosition);
      EXPECT_EQ(held.kind, expected.kind);
      EXPECT_EQ(held.intType, expected.intType);
      EXPECT_EQ(held.integer, expected.integer);
      EXPECT_EQ(std::bit_cast<uint64_t>(held.real), std::bit_cast<uint64_t>(expected.real));
    }
  }
}

TEST_F(Parser, LongNamesAndLongStringsAreKeptWhole) {
  const std::string name(700, 'v');
  const std::string longText(500, 's');
  const Parsed parsed = Parse(name + " = \"" + longText + "\"");
  EXPECT_EQ(parsed.item->error, 0);
  EXPECT_EQ(parsed.shape(), "V(" + name + ") O(1) L(" + longText + ")");
}

struct ErrorCase {
  std::string text;
  int returned;
  int32_t error;
};

TEST_F(Parser, ReportsEachErrorWithItsCodeAndReturnValue) {
  DefineUserFunction("known");
  const ErrorCase cases[] = {
      {"foo(1)", 0, kEquationUnknownFunction},
      {"x = foo(1) + 2", 0, kEquationUnknownFunction},
      {"sin(foo(1))", 1, kEquationUnknownFunction},
      {"(a + b", 1, kEquationUnbalancedBrackets},
      {"sin(a", 1, kEquationUnbalancedBrackets},
      {"a[1", 1, kEquationUnbalancedBrackets},
      {"{1, 2", 1, kEquationUnbalancedBrackets},
      {"known((a)", 1, kEquationUnbalancedBrackets},
      {"known([a)]", 1, kEquationUnbalancedBrackets},
      {"a + b)", 1, kEquationUnbalancedBrackets},
      {"x %= 2", 1, kEquationSyntaxError},
      {"x # 2", 1, kEquationSyntaxError},
      {"x ? 1", 1, kEquationSyntaxError},
      {"1e5", 1, kEquationSyntaxError},
      {"1e-5", 1, kEquationSyntaxError},
      {"2 x", 1, kEquationSyntaxError},
      {"s = \"open", 1, kEquationSyntaxError},
      {"known(1) + bar(2)", 0, kEquationUnknownFunction},
      {"known(2 x)", 1, kEquationSyntaxError},
      {"x = 1", 1, kEquationNoError},
      {"known(1)", 1, kEquationNoError},
  };
  for (const ErrorCase& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.returned, c.returned) << c.text;
    EXPECT_EQ(parsed.item->error, c.error) << c.text;
  }
}

TEST_F(Parser, AStatementWhoseOperandsAndOperatorsDoNotAlternateIsASyntaxError) {
  DefineUserFunction("f");
  for (const char* text : {"sin(x) 2", "(a)(b)", "f(a)(b)", "\"s\" a", "{1} {2}", "a \"s\"", "x = 5 +",
                           "* a", "a !b", "a++b", "5--3", "a < = b", "a === b", "a = * b", "-", "x = -",
                           "f((a)(b))", "a + [1]", "[1]", "5[1]", "f(x)[1]", "(a)[1]", "a +", "a ++ b",
                           "x++ y", "& 2", "a & = b", "x y", "e steps++", "12 34", "x = a b + 1"}) {
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.item->error, kEquationSyntaxError) << text;
    EXPECT_EQ(parsed.returned, 1) << text;
  }
}

TEST_F(Parser, TheCallOfAnUnknownNameStopsTheParseWhereItStands) {
  const Parsed parsed = Parse("y = 1 + foo(2) + z");
  EXPECT_EQ(parsed.returned, 0);
  EXPECT_EQ(parsed.item->error, kEquationUnknownFunction);
  // The elements placed before the call stay; text and parsed mark are not taken over.
  EXPECT_EQ(parsed.shape(), "V(y) O(1) L(1) O(10)");
  EXPECT_EQ(parsed.item->text, "");
  EXPECT_EQ(parsed.item->parsed, 0);
}

TEST_F(Parser, UnbalancedBracketsLeaveTheGroupWithoutItemsAndParseOn) {
  const Parsed parsed = Parse("(a + b");
  EXPECT_EQ(parsed.shape(), "B![] V(a) O(10) V(b)");
  EXPECT_EQ(parsed.item->text, "(a + b");
  EXPECT_EQ(parsed.item->parsed, 1);
}

TEST_F(Parser, UserFunctionsOfTheScriptAndBuiltInNamesAreFunctionNames) {
  EquationItem item;
  EXPECT_TRUE(item.IsFunctionName("sin"));
  EXPECT_TRUE(item.IsFunctionName("pi"));
  EXPECT_FALSE(item.IsFunctionName("Sin"));
  EXPECT_FALSE(item.IsFunctionName("mine"));
  EXPECT_FALSE(item.IsFunctionName("showwindow"));
  DefineUserFunction("mine");
  EXPECT_TRUE(item.IsFunctionName("mine"));
  EXPECT_TRUE(EquationItem::IsBuiltinName("cos"));
  EXPECT_FALSE(EquationItem::IsBuiltinName("mine"));
  EXPECT_FALSE(EquationItem::IsLibraryFunction("1sin"));
  EXPECT_EQ(EquationItem::FindUserFunction("mine"), script_.FindFunction("mine"));
  EXPECT_NE(EquationItem::FindUserFunction("mine"), nullptr);
  const Parsed parsed = Parse("mine(1)");
  EXPECT_EQ(parsed.returned, 1);
  EXPECT_EQ(parsed.item->error, 0);
}

TEST_F(Parser, ReparsingWithItsOwnTextReplacesTheListAndKeepsAnEqualText) {
  const Parsed parsed = Parse("y = sin(x) * 2");
  EquationElementList* before = parsed.item->elements.get();
  EXPECT_EQ(parsed.item->SetEquation(parsed.item->text), 1);
  EXPECT_NE(parsed.item->elements.get(), before);
  EXPECT_EQ(parsed.item->text, "y = sin(x) * 2");
  EXPECT_EQ(parsed.shape(), "V(y) O(1) C(sin)*[B[V(x)]] O(12) L(2)");
  EXPECT_EQ(parsed.item->SetEquation(parsed.item->text.c_str()), 1);
  EXPECT_EQ(parsed.item->text, "y = sin(x) * 2");
}

TEST_F(Parser, ANullTextIsAnAllocationError) {
  EquationItem item;
  EXPECT_THROW(item.SetEquation(static_cast<const char*>(nullptr)), std::bad_alloc);
}

TEST_F(Parser, TheErrorOfAnEarlierParseIsNotCleared) {
  EquationItem item;
  item.SetEquation("1e5");
  EXPECT_EQ(item.error, kEquationSyntaxError);
  EXPECT_EQ(item.SetEquation("x = 1"), 1);
  EXPECT_EQ(item.error, kEquationSyntaxError);
  EXPECT_EQ(Shape(item.elements.get()), "V(x) O(1) L(1)");
}

// A stop while a text is parsed ends the parse, in the tokens of a short
// statement and in the characters of a long one: nothing is parsed, and the
// reading-stopped error stands.
TEST_F(Parser, AStopEndsTheParseWithTheReadingStoppedError) {
  const std::atomic<bool> stop{true};
  const ScopedThreadStop stopped(stop);
  std::string longSum = "x = 1";
  for (int i = 0; i < 10000; ++i) longSum += " + 1";
  for (const std::string& text : {std::string("x = 1 + 2"), longSum}) {
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.returned, 0);
    EXPECT_EQ(parsed.item->error, kEquationReadingStopped);
    EXPECT_EQ(parsed.shape(), "");
    EXPECT_EQ(parsed.item->parsed, 0);
  }
}

// ---- Bracket scan -------------------------------------------------------------------------------

TEST_F(Parser, TheBracketScanCountsItemsAndEndsAtTheMatchingBracket) {
  struct ScanCase {
    std::string text;
    int32_t kind;
    size_t open;
    int32_t count;
    size_t closing;
    size_t blocks;
  };
  const ScanCase cases[] = {
      {"f()", kBracketParentheses, 1, 1, 2, 0},
      {"f(a, b)", kBracketParentheses, 1, 2, 5, 2},
      {"f((a, b), c) + 1", kBracketParentheses, 1, 2, 9, 2},
      {"a[1, 2]", kBracketSquare, 1, 1, 5, 1},
      {"a[]", kBracketSquare, 1, 1, 2, 0},
      {"{1, a[2, 3], (4, 5)}", kBracketBraces, 0, 3, 15, 3},
  };
  for (const ScanCase& c : cases) {
    TokenList tokens;
    EquationItem::Tokenize(c.text, tokens);
    EquationItem item;
    int32_t count = -1;
    size_t position = c.open;
    const char* open = c.kind == kBracketParentheses ? "(" : c.kind == kBracketSquare ? "[" : "{";
    const char* close = c.kind == kBracketParentheses ? ")" : c.kind == kBracketSquare ? "]" : "}";
    std::unique_ptr<ElementSequence> blocks = item.SplitArguments(open, close, tokens, c.kind, count, position, 0);
    ASSERT_NE(blocks, nullptr) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(position, c.closing) << c.text;
    EXPECT_EQ(blocks->size(), c.blocks) << c.text;
    EXPECT_EQ(item.error, 0) << c.text;
  }
}

TEST_F(Parser, TheBracketScanStopsAtItsLimit) {
  TokenList tokens;
  EquationItem::Tokenize("f(a, b)", tokens);
  EquationItem item;
  int32_t count = -1;
  size_t position = 1;
  EXPECT_EQ(item.SplitArguments("(", ")", tokens, kBracketParentheses, count, position, 3), nullptr);
  EXPECT_EQ(item.error, kEquationUnbalancedBrackets);
  EXPECT_EQ(count, 1);
}

TEST_F(Parser, BracketTokenTests) {
  EXPECT_TRUE(EquationItem::IsBracketToken(kBracketParentheses, "(", true));
  EXPECT_TRUE(EquationItem::IsBracketToken(kBracketSquare, "]", false));
  EXPECT_FALSE(EquationItem::IsBracketToken(kBracketBraces, "}", true));
  EXPECT_FALSE(EquationItem::IsBracketToken(3, "(", true));
  for (const char* token : {"(", ")", "[", "]", "{", "}"}) EXPECT_TRUE(EquationItem::IsAnyBracketToken(token));
  EXPECT_FALSE(EquationItem::IsAnyBracketToken("<"));
}

TEST_F(Parser, ARangeBecomesOneBlock) {
  TokenList tokens;
  EquationItem::Tokenize("- x * 2", tokens);
  EquationItem item;
  std::unique_ptr<EquationElement> block = item.ParseRange(tokens, 0, 2);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ShapeOf(*block), "B[V(-x) O(12)]");
  std::unique_ptr<EquationElement> empty = item.ParseRange(tokens, 2, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ShapeOf(*empty), "B[]");
  TokenList unknown;
  EquationItem::Tokenize("nothing(1)", unknown);
  EXPECT_EQ(item.ParseRange(unknown, 0, 3), nullptr);
  EXPECT_EQ(item.error, kEquationUnknownFunction);
}

// ---- Power check --------------------------------------------------------------------------------

// The program's own language file as both the current and the default language.
class PowerCheck : public ExpressionTest {
 protected:
  static constexpr int32_t kIndex512KiB = 0;
  static constexpr int32_t kIndex64GiB = 34;

  PowerCheck() {
    auto language = std::make_unique<CLanguageItem>();
    EXPECT_EQ(language->Load(std::filesystem::current_path() / "Data" / "Languages" / "english.xml"), 1);
    std::swap(App().language, language);
    previousLanguage_ = std::move(language);
    std::swap(App().defaultLanguage, previousDefault_);
  }
  ~PowerCheck() override {
    std::swap(App().language, previousLanguage_);
    std::swap(App().defaultLanguage, previousDefault_);
  }

 private:
  std::unique_ptr<CLanguageItem> previousLanguage_;
  std::unique_ptr<CLanguageItem> previousDefault_;
};

TEST_F(PowerCheck, RefusesALiteralPowerOfAnExtremeBaseThatWouldExhaustMemory) {
  App().options.ProgramMemorySizeIndex64 = kIndex64GiB;
  ASSERT_EQ(MemorySizeByIndex(kIndex64GiB) / 16900, 4066241u);
  const std::string text = "x = 12345678901234567890 ^ 100000000";
  const Parsed parsed = Parse(text);
  EXPECT_EQ(parsed.returned, 0);
  EXPECT_EQ(parsed.item->error, kEquationPowerTooLarge);
  EXPECT_EQ(parsed.item->text, text);
  EXPECT_EQ(parsed.item->parsed, 0);
  // The list is complete.
  ASSERT_EQ(parsed.item->elements->Size(), 5u);
  EXPECT_EQ(parsed.item->elements->At(4)->kind, kElementLiteral);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(boxes[0].buttons, platform::MessageButtons::Ok);
  // The language text with the expression in place of "%".
  EXPECT_NE(boxes[0].text.find(text), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.find('%'), std::string::npos) << boxes[0].text;
}

TEST_F(PowerCheck, ComparesDigitsTimesExponentWithTheMemorySizeOver16900) {
  struct PowerCase {
    std::string text;
    int32_t memoryIndex;
    bool refused;
  };
  const PowerCase cases[] = {
      // 512 KiB: the limit is 31. A ten-digit base is an extreme number.
      {"1234567890 ^ 3", kIndex512KiB, false},
      {"1234567890 ^ 4", kIndex512KiB, true},
      {"1234567890 ^= 4", kIndex512KiB, true},
      // An extreme exponent with an int base counts the base's characters.
      {"-2 ^ 12345678901", kIndex512KiB, true},
      {"2 ^ 100000000", kIndex64GiB, false},   // no extreme number: not checked
      {"2 ^ 100000000", kIndex512KiB, false},
      {"1.000000001 ^ 406624", kIndex64GiB, false},  // 10 digits x 406624 = 4066240
      {"1.000000001 ^ 406625", kIndex64GiB, true},
      {"(1234567890) ^ 100", kIndex512KiB, false},   // inside brackets: not checked
      {"f(1234567890 ^ 100)", kIndex512KiB, false},
      {"1234567890 ^ -100", kIndex512KiB, false},    // a negative exponent shrinks the result
      {"1234567890 ^ - -100", kIndex512KiB, true},
      {"1234567890 ^ !100", kIndex512KiB, false},
  };
  DefineUserFunction("f");
  for (const PowerCase& c : cases) {
    App().options.ProgramMemorySizeIndex64 = c.memoryIndex;
    boxes_->Clear();
    const Parsed parsed = Parse(c.text);
    EXPECT_EQ(parsed.item->error, c.refused ? kEquationPowerTooLarge : 0) << c.text;
    EXPECT_EQ(parsed.returned, c.refused ? 0 : 1) << c.text;
    EXPECT_EQ(boxes_->Boxes().size(), c.refused ? 1u : 0u) << c.text;
  }
}

TEST_F(PowerCheck, AProductBeyondThe32BitRangeIsRefusedNotWrapped) {
  App().options.ProgramMemorySizeIndex64 = kIndex64GiB;
  // 16 digits x 268435456 is 2^32: a 32-bit product wraps to 0 and would pass.
  const Parsed wrapsToZero = Parse("1234567890123456 ^ 268435456");
  EXPECT_EQ(wrapsToZero.item->error, kEquationPowerTooLarge);
  EXPECT_EQ(wrapsToZero.returned, 0);
  const Parsed large = Parse("12345678901234567890 ^ 2147483647");
  EXPECT_EQ(large.item->error, kEquationPowerTooLarge);
  // A negative exponent gives a small result whatever its size.
  const Parsed negative = Parse("12345678901234567890 ^ -2147483647");
  EXPECT_EQ(negative.item->error, 0);
}

TEST_F(PowerCheck, TheWarningGoesThroughTheMessageBoxHookFromAnyThread) {
  App().options.ProgramMemorySizeIndex64 = kIndex512KiB;
  int32_t error = -1;
  std::thread parser([&] {
    EquationItem item;
    item.SetEquation("1234567890 ^ 4");
    error = item.error;
  });
  parser.join();
  EXPECT_EQ(error, kEquationPowerTooLarge);
  EXPECT_EQ(boxes_->Boxes().size(), 1u);
}

}  // namespace
}  // namespace orbenta::test
