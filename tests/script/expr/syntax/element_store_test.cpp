// Packed element trees: a frozen statement keeps its elements in one block,
// built back into the same tree, and never changed by its evaluations.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "runtime/run_control.h"
#include "script/expr/evaluation_test_support.h"
#include "script/expr/run/expression_run.h"
#include "script/expr/syntax/element_store.h"

namespace orbenta::test {
namespace {

// Everything a parsed tree holds, written out.
void Dump(const EquationElementList* list, std::string& out);

void DumpElement(const EquationElement& element, std::string& out) {
  out += "[k" + std::to_string(element.kind) + " n'" + element.name + "' -" + std::to_string(element.negate);
  for (const int32_t code : element.codes) out += " c" + std::to_string(code);
  MachineNumber number;
  int32_t token = 0;
  if (element.value.Machine(number, token)) {
    out += " m" + std::to_string(number.kind) + "/" + std::to_string(number.intType) + "/" +
           std::to_string(number.integer) + "/" + std::to_string(number.real) + "@" + std::to_string(token);
  } else if (element.value) {
    out += " record";
  }
  if (element.items) {
    out += " items";
    Dump(element.items.get(), out);
  }
  if (element.indexes) {
    out += " indexes{";
    for (const auto& index : *element.indexes) DumpElement(*index, out);
    out += "}";
  }
  out += "]";
}

void Dump(const EquationElementList* list, std::string& out) {
  if (list == nullptr) {
    out += "(none)";
    return;
  }
  out += "(lead" + std::to_string(list->lead) + " name'" + list->name + "' multi" + std::to_string(list->multi);
  if (list->items) {
    out += " seq";
    for (const auto& element : *list->items) DumpElement(*element, out);
  }
  out += ")";
}

std::string Dumped(const EquationElementList* list) {
  std::string out;
  Dump(list, out);
  return out;
}

class PackedTree : public EvaluationTest {};

TEST_F(PackedTree, AFrozenStatementIsBuiltBackAsItWasParsed) {
  const struct {
    const char* text;
    bool packs;
  } kCases[] = {
      {"x = x + 17", true},
      {"y = -x * -3 + 2.5 - 4", true},
      {"z = 4000000000", false},  // past the int range but not the int64 one: a record
      {"a[i + 1][2] = (b, c) * sin(x)", true},
      {"s = {1, 2, {3, -4}}", true},
      {"k++ + --k && !(k >= 2)", true},
      {"-(x - 1) ^ 2 % 3", true},
      {"t = \"text\" + x", false},  // a text literal keeps its record
      {"123456789012345678901234567890 + 1", false},  // an extreme number's record
  };
  for (const auto& c : kCases) {
    Parsed reference = Parse(c.text);
    Parsed frozen = Parse(c.text);
    const std::string parsed = Dumped(reference.item->elements.get());
    frozen.item->Freeze();
    EXPECT_EQ(frozen.item->elements.Packed(), c.packs) << c.text;
    EXPECT_EQ(frozen.item->elements.Built() == nullptr, c.packs) << c.text;
    EXPECT_EQ(Dumped(frozen.item->elements.BuildOnce().get()), c.packs ? parsed : "(none)") << c.text;
    EXPECT_EQ(frozen.item->elements.Built() == nullptr, c.packs) << c.text;
    EXPECT_EQ(Dumped(frozen.item->elements.get()), parsed) << c.text;
    // A copy of the packed statement is the copy of its parsed tree.
    Parsed copied = Parse(c.text);
    copied.item->Freeze();
    EquationItem copy(*copied.item);
    EXPECT_EQ(Dumped(copy.elements.get()), Dumped(EquationItem(*reference.item).elements.get())) << c.text;
  }
}

TEST_F(PackedTree, EvaluationsLeaveTheFrozenStatementAsItWas) {
  // The first evaluation reads a tree built for it alone; the second builds
  // the statement's own and keeps it with its compiled form.
  Run("k = 2");
  Parsed statement = Parse("k = k + 2 * (k - 1)");
  const std::string parsed = Dumped(statement.item->elements.get());
  statement.item->Freeze();
  ASSERT_TRUE(statement.item->elements.Packed());
  const char* kValues[] = {"4", "10", "28"};
  for (const char* value : kValues) {
    EXPECT_EQ(ResultText(CalcEquation(*statement.item).get()), value);
    EXPECT_EQ(Dumped(statement.item->elements.BuildOnce().get()), parsed);
  }
  // The built tree reads as parsed (its literals may have made their records by now).
  ASSERT_NE(statement.item->elements.Built(), nullptr);
  EXPECT_EQ(statement.item->elements.Built()->ToText(), "k=k+2*((k-1))");
  EXPECT_EQ(Variable("k"), "28");

  Run("n = 5");
  Parsed counting = Parse("n = n * 3 - 1");
  counting.item->Freeze();
  CalcStatement(*counting.item);
  EXPECT_EQ(counting.item->elements.Built(), nullptr);
  EXPECT_EQ(Variable("n"), "14");
  CalcStatement(*counting.item);
  EXPECT_NE(counting.item->elements.Built(), nullptr);
  CalcStatement(*counting.item);
  EXPECT_EQ(Variable("n"), "122");
  EXPECT_EQ(counting.item->elements->ToText(), "n=n*3-1");
}

// A stop ends the build of the first evaluation's tree: the evaluation gets
// no list, and the block stays for the next one.
TEST_F(PackedTree, AStopEndsTheBuildOfTheFirstEvaluationsTree) {
  Parsed statement = Parse("k = k + 2 * (k - 1)");
  const std::string parsed = Dumped(statement.item->elements.get());
  statement.item->Freeze();
  {
    const std::atomic<bool> stop{true};
    const ScopedThreadStop stopped(stop);
    std::unique_ptr<EquationElementList> once;
    EXPECT_EQ(statement.item->ListToEvaluate(once), nullptr);
    EXPECT_EQ(once, nullptr);
  }
  EXPECT_TRUE(statement.item->elements.Packed());
  EXPECT_EQ(statement.item->elements.Built(), nullptr);
  EXPECT_EQ(Dumped(statement.item->elements.BuildOnce().get()), parsed);
  Run("k = 2");
  EXPECT_EQ(ResultText(CalcEquation(*statement.item).get()), "4");
}

// A script's statement read as a statement packs a flat statement as it is
// parsed: the same block, errors and text as its tree frozen, and no tree.
TEST_F(PackedTree, AFlatStatementIsPackedAsItIsParsed) {
  const struct {
    const char* text;
    bool flat;  // packed without a tree
  } kCases[] = {
      {"x = x + 17", true},
      {"y = -x * -3 + 2.5 - 4", true},
      {"- y + 1", true},
      {"+ y + 1", true},
      {"k++ + --k && !k >= 2", true},
      {"k += 2; ", false},       // a token that spells nothing
      {"x = x - - - 3", true},
      {"x = 5 - - - - - 3", false},  // more signs than a flat element keeps
      {"a = b = c == d != 1 || 0", true},
      {"x = 123456789 / 0.125", true},
      {"x = 1234567890", false},  // past nine digits: a record
      {"z = 4000000000", false},
      {"x = y ^ 2", false},       // a power
      {"x ^= 2", false},
      {"x = (y)", false},         // a bracket
      {"x = y)", false},
      {"t = \"text\"", false},
      {"&f = x * 2", true},
      {"x = = 1", false},         // errors: the tree's parse reports them
      {"x y", false},
      {"x = 1 +", false},
      {"-", false},
      {"x = !", false},
      {"x++ y", false},
      {"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Parsed reference = Parse(c.text);
    reference.item->Freeze();
    EquationItem statement;
    const int returned = statement.SetStatement(c.text);
    EXPECT_EQ(returned, reference.returned);
    EXPECT_EQ(statement.error, reference.item->error);
    EXPECT_EQ(statement.parsed, reference.item->parsed);
    EXPECT_EQ(statement.text, reference.item->text);
    EXPECT_EQ(statement.elements.Built() == nullptr, c.flat);
    statement.Freeze();
    EXPECT_EQ(statement.elements.Packed(), reference.item->elements.Packed());
    EXPECT_EQ(Dumped(statement.elements.BuildOnce().get()), Dumped(reference.item->elements.BuildOnce().get()));
    EXPECT_EQ(Dumped(statement.elements.get()), Dumped(reference.item->elements.get()));
  }
}

}  // namespace
}  // namespace orbenta::test
