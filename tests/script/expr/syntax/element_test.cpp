#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "number/number_record.h"
#include "script/expr/expr_test_support.h"
#include "script/expr/syntax/literal_values.h"
#include "script/expr/syntax/operator_codes.h"
#include "script/values/variable_item.h"
#include "script/values/xvariable.h"

namespace orbenta::test {
namespace {

std::unique_ptr<EquationElement> OperatorElement(std::initializer_list<int32_t> codes) {
  auto element = std::make_unique<EquationElement>();
  element->kind = kElementOperator;
  element->codes = codes;
  return element;
}

TEST(EquationElement, ANewElementIsAnEmptyLiteral) {
  const EquationElement element;
  EXPECT_EQ(element.kind, kElementLiteral);
  EXPECT_EQ(element.value, nullptr);
  EXPECT_EQ(element.items, nullptr);
  EXPECT_EQ(element.indexes, nullptr);
  EXPECT_EQ(element.result, nullptr);
  EXPECT_TRUE(element.codes.empty());
  EXPECT_TRUE(element.name.empty());
  EXPECT_EQ(element.consumed + element.hasResult + element.keep + element.copyMark + element.negate, 0);
  EXPECT_EQ(element.GetOperatorCode(), 0);
  EXPECT_EQ(element.GetPriority(), 0);
  EXPECT_EQ(element.GetOperatorClass(), kOperatorClassOther);
  EXPECT_EQ(element.ToText(), "");
}

TEST(EquationElement, CodeAndPriorityComeFromTheFirstCodeOfTheRightElement) {
  // a * -b: the operator is "*", the minus belongs to b.
  const auto multiply = OperatorElement({kOperatorMultiply, kOperatorSubtract});
  EXPECT_EQ(multiply->GetOperatorCode(), kOperatorMultiply);
  EXPECT_EQ(multiply->GetPriority(), 19);
  EXPECT_EQ(multiply->GetOperatorClass(), kOperatorClassCommutative);

  // A consumed element has neither.
  auto consumed = OperatorElement({kOperatorPower});
  consumed->consumed = 1;
  EXPECT_EQ(consumed->GetOperatorCode(), 0);
  EXPECT_EQ(consumed->GetPriority(), 0);
  EXPECT_EQ(consumed->GetOperatorClass(), kOperatorClassOther);

  // The priority looks at the result element first, the code at the element's own codes first.
  auto withResult = OperatorElement({kOperatorMultiply});
  withResult->result = OperatorElement({kOperatorAdd});
  EXPECT_EQ(withResult->GetOperatorCode(), kOperatorMultiply);
  EXPECT_EQ(withResult->GetPriority(), 15);
  EXPECT_EQ(withResult->GetOperatorClass(), kOperatorClassCommutative);

  EquationElement operand;
  operand.kind = kElementVariable;
  operand.result = OperatorElement({kOperatorLess});
  EXPECT_EQ(operand.GetOperatorCode(), kOperatorLess);
  EXPECT_EQ(operand.GetPriority(), 10);
  EXPECT_EQ(operand.GetOperatorClass(), kOperatorClassOther);  // not an operator element
}

TEST(EquationElement, OperatorClassesOfTheStructuralComparison) {
  const struct {
    int32_t code;
    int32_t operatorClass;
  } cases[] = {{kOperatorLess, 1},     {kOperatorGreater, 1}, {kOperatorLessOrEqual, 1}, {kOperatorGreaterOrEqual, 1},
               {kOperatorAdd, 2},      {kOperatorMultiply, 2}, {kOperatorSubtract, 0},   {kOperatorEqual, 0},
               {kOperatorAssign, 0},   {kOperatorPower, 0}};
  for (const auto& c : cases) EXPECT_EQ(OperatorElement({c.code})->GetOperatorClass(), c.operatorClass) << c.code;
}

class ElementTree : public ExpressionTest {
 protected:
  std::unique_ptr<EquationElementList> ListOf(std::string_view text) {
    Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.item->error, 0) << text;
    return std::move(parsed.item->elements);
  }
};

TEST_F(ElementTree, ACopyIsDeepAndLeavesTheEvaluationFlagsBehind) {
  DefineUserFunction("f");
  std::unique_ptr<EquationElementList> source = ListOf("-x + f(a[1][2], {3, \"s\"}) * -2");
  for (const auto& element : *source->items) {
    element->consumed = 1;
    element->hasResult = 1;
    element->keep = 1;
  }
  source->At(0)->result = OperatorElement({kOperatorAdd});
  source->lead = 7;
  source->name = "list";
  source->multi = 1;

  EquationElementList copy(*source);
  EXPECT_EQ(copy.ToText(), source->ToText());
  // Only the bracket scan marks lists multi; copies are not marked.
  EXPECT_EQ(copy.At(2)->items->multi, 0);
  EXPECT_EQ(copy.lead, 7);
  EXPECT_EQ(copy.name, "list");
  EXPECT_EQ(copy.multi, 0);
  ASSERT_EQ(copy.Size(), source->Size());
  for (size_t i = 0; i < copy.Size(); ++i) {
    const EquationElement* original = source->At(i);
    const EquationElement* duplicate = copy.At(i);
    EXPECT_NE(original, duplicate);
    EXPECT_EQ(duplicate->consumed + duplicate->hasResult + duplicate->keep, 0) << i;
    EXPECT_EQ(duplicate->codes, original->codes) << i;
    if (original->items) {
      EXPECT_NE(duplicate->items.get(), original->items.get());
    }
    if (original->value) {
      EXPECT_NE(duplicate->value.get(), original->value.get());
    }
  }
  EXPECT_EQ(copy.At(0)->negate, 1);
  ASSERT_NE(copy.At(0)->result, nullptr);
  EXPECT_NE(copy.At(0)->result.get(), source->At(0)->result.get());
  EXPECT_EQ(copy.At(0)->result->codes, std::vector<int32_t>{kOperatorAdd});

  // Changing or destroying the source leaves the copy whole.
  const std::string text = copy.ToText();
  source.reset();
  EXPECT_EQ(copy.ToText(), text);
}

TEST_F(ElementTree, CopyingAnElementTakesTheCodesOnceAndTheLiteralValueAsItsOwn) {
  std::unique_ptr<EquationElementList> list = ListOf("a * -b");
  EquationElement copy;
  copy = *list->At(1);
  copy = *list->At(1);
  EXPECT_EQ(copy.codes, (std::vector<int32_t>{kOperatorMultiply, kOperatorSubtract}));

  std::unique_ptr<EquationElementList> literal = ListOf("42");
  EquationElement number(*literal->At(0));
  ASSERT_TRUE(number.value && number.value->value && number.value->value->number);
  EXPECT_NE(number.value.get(), literal->At(0)->value.get());
  EXPECT_EQ(LiteralText(*number.value), "42");
}

TEST_F(ElementTree, ANumberLiteralKeptAsItsNumberGivesTheRecordTheParseMakes) {
  for (const char* text : {"0", "7", "123456789", "2.5", "0.1", "3.1415926", "1.0", "0.0"}) {
    std::unique_ptr<EquationElementList> list = ListOf(text);
    const EquationElement& literal = *list->At(0);
    const EquationElement copy(literal);
    const std::unique_ptr<VariableItem> parsed = MakeNumberLiteral(text, false);
    for (const EquationElement* element : {&literal, &copy}) {
      const VariableItem* record = element->value.get();
      ASSERT_TRUE(record != nullptr && record->value && record->value->number) << text;
      EXPECT_EQ(record->value->kind, kValueNumber) << text;
      EXPECT_FALSE(record->name || record->value->name) << text;
      const XNumber& number = *record->value->number;
      const XNumber& expected = *parsed->value->number;
      EXPECT_EQ(number.kind, expected.kind) << text;
      EXPECT_EQ(number.intType, expected.intType) << text;
      EXPECT_EQ(number.iNumber, expected.iNumber) << text;
      EXPECT_EQ(std::bit_cast<uint64_t>(number.fNumber), std::bit_cast<uint64_t>(expected.fNumber)) << text;
      EXPECT_EQ(LiteralText(*record), LiteralText(*parsed)) << text;
      // The record made is kept: every reader gets the same one.
      EXPECT_EQ(element->value.get(), record) << text;
    }
  }
}

TEST_F(ElementTree, CopyMarksAreRestoredAfterTheCopy) {
  std::unique_ptr<EquationElementList> list = ListOf("sin((x))");
  EquationElement* call = list->At(0);
  call->copyMark = 1;
  list->copyMark = 1;
  EquationElementList copy(*list);
  EXPECT_EQ(call->copyMark, 1);
  EXPECT_EQ(call->items->copyMark, 0);
  EXPECT_EQ(call->items->At(0)->copyMark, 0);
  EXPECT_EQ(copy.At(0)->copyMark, 0);
  EXPECT_EQ(copy.copyMark, 0);
}

TEST_F(ElementTree, TextsOfTrees) {
  DefineUserFunction("f");
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"a - b * 2", "a-b*2"},
      {"f(a, b)", "f((a), (b))"},
      {"{1, 2}", "((1)(2))"},
      {"x == \"abc\"", "x==abc"},
      {"y = sin(x) * 2", "y=sin((x))*2"},
      {"(x + 1)", "((x+1))"},
      {"f()", "f()"},
      {"a[i + 1][2] = 0", "a[i+1][2]=0"},
      {"x = -5", "x=-5"},
      {"-x * 2", "-x*2"},
      {"a - -b", "a- -b"},
      {"a + +b", "a+ +b"},
      {"a && !b", "a&&!b"},
      {"x++ + 1", "x++ +1"},
      {"-(a + 1)", "-((a+1))"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.text)->ToText(), c.written) << c.text;
}

TEST_F(ElementTree, TextsOfFlatExpressionsParseBackToTheSameTree) {
  for (const char* text : {"x = -5", "a - -b", "a * -b + !c", "x++ + 1", "-x ^ 2 % y", "a[i][j] = b[1, 2]",
                           "i = 0, j = ++k"}) {
    std::unique_ptr<EquationElementList> list = ListOf(text);
    std::unique_ptr<EquationElementList> again = ListOf(list->ToText());
    EXPECT_EQ(Shape(again.get()), Shape(list.get())) << text << " -> " << list->ToText();
  }
}

TEST_F(ElementTree, ElementsCompareByKindAndContents) {
  DefineUserFunction("f");
  DefineUserFunction("g");
  const auto first = [this](std::string_view text) { return std::move(*ListOf(text)->items->front()); };
  const struct {
    std::string a;
    std::string b;
    bool equal;
  } cases[] = {
      {"x", "x", true},         {"x", "y", false},          {"f(a)", "f(a)", true}, {"f(a)", "g(a)", false},
      {"f(a)", "f(b)", false},  {"(a+b)", "(a+b)", true},   {"(a+b)", "(a-b)", false}, {"(a)", "(a, b)", false},
      {"a[i]", "a[i]", false},  {"x", "\"x\"", false},
  };
  for (const auto& c : cases) {
    EquationElement a = first(c.a);
    EquationElement b = first(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(*OperatorElement({kOperatorAdd, kOperatorSubtract}) == *OperatorElement({kOperatorAdd}));
  EXPECT_FALSE(*OperatorElement({kOperatorAdd}) == *OperatorElement({kOperatorSubtract}));
  EquationElement unnamed;
  unnamed.kind = kElementVariable;
  EXPECT_FALSE(unnamed == unnamed);
  EXPECT_TRUE(*ListOf("a + b") == *ListOf("a + b"));
  EXPECT_FALSE(*ListOf("a + b") == *ListOf("a + b + c"));
  EXPECT_FALSE(EquationElementList() == EquationElementList());
}

TEST_F(ElementTree, QueriesCoverTheSubListsOfCallsAndBlocks) {
  DefineUserFunction("f");
  struct QueryCase {
    std::string text;
    bool literal, call, calc, variable, assign, power;
  };
  const QueryCase cases[] = {
      {"x = y", false, false, false, true, true, false},
      {"f((2))", true, true, false, false, false, false},
      {"(f(x ^ 2))", true, true, false, true, false, true},
      {"t = calcvalues(f, 0)", true, true, true, true, true, false},
      {"calcfunc(1)", true, true, true, false, false, false},
      {"f({a = 1})", true, true, false, true, true, false},
      {"a[x = 1]", false, false, false, false, false, false},  // index lists are not walked
      {"\"s\"", true, false, false, false, false, false},
  };
  for (const QueryCase& c : cases) {
    std::unique_ptr<EquationElementList> list = ListOf(c.text);
    EXPECT_EQ(list->HasLiteral(), c.literal) << c.text;
    EXPECT_EQ(list->HasCall(), c.call) << c.text;
    EXPECT_EQ(list->UsesCalcFunctions(), c.calc) << c.text;
    EXPECT_EQ(list->HasVariable(), c.variable) << c.text;
    EXPECT_EQ(list->HasOperator(kOperatorAssign), c.assign) << c.text;
    EXPECT_EQ(list->HasOperator(kOperatorPower), c.power) << c.text;
  }
  // A call without a name of its own goes by its argument list's name.
  std::unique_ptr<EquationElementList> renamed = ListOf("calcvalues(1)");
  renamed->At(0)->name.clear();
  EXPECT_TRUE(renamed->UsesCalcFunctions());
  renamed->At(0)->items->name = "other";
  EXPECT_FALSE(renamed->UsesCalcFunctions());
}

TEST_F(ElementTree, SizeMeasuresOfCallArguments) {
  DefineUserFunction("f");
  // The argument list of f({1, 2, 3}) holds one block, which holds the braced list.
  std::unique_ptr<EquationElementList> braced = ListOf("f({1, 2, 3})");
  const EquationElementList* arguments = braced->At(0)->items.get();
  EXPECT_EQ(arguments->GetFirstSubListSize(), 1);
  EXPECT_EQ(arguments->GetFirstSubList(), arguments->At(0)->items.get());
  EXPECT_EQ(arguments->At(0)->items->GetFirstSubListSize(), 3);

  const struct {
    std::string text;
    int32_t size;
  } cases[] = {
      {"x + 1", 0},          {"f(a)", 1},           {"f(a, b)", 0},        {"f((a, b, c))", 1},
      {"f(f((a, b, c)))", 1}, {"(f((a, b)))", 1},     {"f({1, 2, 3})", 1},   {"x = f(a) + f((b))", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.text)->GetCallListSize(), c.size) << c.text;

  EquationElementList empty;
  EXPECT_EQ(empty.GetFirstSubListSize(), -1);
  EXPECT_EQ(empty.GetFirstSubList(), nullptr);
  EXPECT_EQ(ListOf("x")->GetFirstSubListSize(), -1);
}

TEST_F(ElementTree, CountTokensCountsTheTokensOfTheSourceText) {
  DefineUserFunction("f");
  const struct {
    std::string text;
    int32_t tokens;
  } cases[] = {
      {"x = -5", 4},     {"f()", 3},           {"f(a, b)", 6},   {"{1, 2, 3}", 7},
      {"(a + b) * c", 7}, {"a[1][2]", 7},       {"-x", 2},        {"sin(x + 1) ^ 2", 8},
      {"\"s\"", 1},      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOf(c.text)->CountTokens(0), c.tokens) << c.text;
}

}  // namespace
}  // namespace orbenta::test
