#include "script/values/variable_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "number/number_test_support.h"
#include "platform/memory_status.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"
#include "script/values/values_test_support.h"

namespace orbenta::test {
namespace {

using Texts = std::vector<std::string>;

class Arrays : public ValuesTest {};

std::string ElementText(const VariableArray& array, std::vector<int32_t> tuple) {
  const std::unique_ptr<VariableItem> item = array.GetElement(tuple);
  return item->value ? TextOf(*item->value) : "<none>";
}

TEST_F(Arrays, ANewArrayIsEmpty) {
  VariableArray array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Dimensions(), 0);
  EXPECT_EQ(array.Largest(), 0);
  EXPECT_TRUE(array.Sizes().empty());
  // One index is already more than the zero dimensions of a new array, and the read still gives an
  // item without a value.
  EXPECT_EQ(ElementText(array, {0}), "<none>");
}

TEST_F(Arrays, OffsetsAreRowMajorAndReadsTestOnlyTheOffset) {
  auto array = IntMatrix(2, 3, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(array->Count(), 6);
  EXPECT_EQ(array->Largest(), 3);
  const int32_t last[] = {1, 2};
  // The row length is 3, so (1, 2) lies at 1 * 3 + 2 = 5.
  EXPECT_EQ(array->LinearOffset(last), 5);
  const int32_t single[] = {4};
  // A tuple shorter than the shape is folded the same way, so a single index acts as a plain
  // offset. IsValidIndex is stricter and refuses such a tuple.
  EXPECT_EQ(array->LinearOffset(single), 4);
  EXPECT_EQ(ElementText(*array, {0, 3}), "3");  // (0, 3) is not an index but reads (1, 0)
  // (2, 0) gives offset 2 * 3 + 0 = 6, the first one past the six elements.
  EXPECT_EQ(ElementText(*array, {2, 0}), "<none>");
  EXPECT_EQ(ElementText(*array, {0, 0, 0}), "<none>");  // more indexes than dimensions
  const int32_t sizes[] = {4, 5, 6};
  const int32_t tuple[] = {1, 2, 3};
  // Each index is multiplied by the sizes after its own: 30 is 5 * 6. The first size, 4, does not
  // enter, and the sum is 45.
  EXPECT_EQ(VariableArray::RowMajorOffset(tuple, sizes), 1 * 30 + 2 * 6 + 3);
  // With M = 2^31 - 1 the offset is M * M + M = M * 2^31, about 4.6e18. That is below the 64-bit
  // limit of about 9.2e18 but far outside 32 bits.
  const int32_t huge[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  const int32_t hugeSizes[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  EXPECT_GT(VariableArray::RowMajorOffset(huge, hugeSizes), 0);  // no overflow in 64 bits
}

TEST_F(Arrays, ValidIndexesHaveOneIndexPerDimensionInsideItsSize) {
  // A number is read at a tuple only where the tuple is valid, from the
  // element at its row-major offset.
  auto array = IntMatrix(2, 3, {0, 1, 2, 3, 4, 5});
  struct Case {
    std::vector<int32_t> tuple;
    bool valid;
  };
  // (0, 3) and (-1, 0) matter here because the offset alone would not do: 0 * 3 + 3 = 3 lies
  // inside the array, yet the index 3 is outside its own dimension of size 3.
  const Case cases[] = {{{0, 0}, true}, {{1, 2}, true},  {{0, 2}, true},     {{1, 0}, true}, {{0, 3}, false},
                        {{-1, 0}, false}, {{2, 0}, false}, {{1}, false}, {{0, 0, 0}, false}, {{}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tuple));
    EXPECT_EQ(array->IsValidIndex(c.tuple), c.valid);
    // The three outputs start with values that a good read must replace: no element is -1, the
    // expected token is 0 and the numbers are unnamed.
    MachineNumber number = MachineNumber::Int(-1);
    int32_t token = -1;
    bool named = true;
    ASSERT_EQ(array->MachineAt(c.tuple, number, token, named), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(number.kind, __xnIntNumber);
    EXPECT_EQ(number.integer, c.tuple[0] * 3 + c.tuple[1]);
    EXPECT_EQ(token, 0);
    EXPECT_FALSE(named);
  }
}

// SetSizes leaves each element at its offset, so its tuple may change. ChangeSize with true moves
// elements so that their tuples stay, which changes offsets whenever a row length changes.
TEST_F(Arrays, SetSizesKeepsOffsetsWhileChangeSizeKeepsTuples) {
  auto bySetSizes = IntMatrix(2, 2, {1, 2, 3, 4});
  const int32_t bigger[] = {3, 3};
  ASSERT_TRUE(bySetSizes->SetSizes(bigger));
  EXPECT_EQ(ElementTexts(*bySetSizes), (Texts{"1", "2", "3", "4", "<none>", "<none>", "<none>", "<none>", "<none>"}));
  // The old (1, 0) had offset 1 * 2 + 0 = 2, and with rows of 3 offset 2 is (0, 2).
  EXPECT_EQ(ElementText(*bySetSizes, {0, 2}), "3");  // the old (1, 0)
  EXPECT_EQ(ElementText(*bySetSizes, {1, 0}), "4");  // the old (1, 1)

  auto byChangeSize = IntMatrix(2, 2, {1, 2, 3, 4});
  byChangeSize->ChangeSize(bigger, true);
  EXPECT_EQ(byChangeSize->Count(), 9);
  // Here (1, 0) moves from offset 2 to 1 * 3 + 0 = 3, and (1, 1) from 3 to 4. The gap at offset 2
  // is the new tuple (0, 2).
  EXPECT_EQ(ElementTexts(*byChangeSize), (Texts{"1", "2", "<none>", "3", "4", "<none>", "<none>", "<none>", "<none>"}));
  EXPECT_EQ(ElementText(*byChangeSize, {1, 0}), "3");

  const int32_t smaller[] = {2, 2};
  // Shrinking moves them back from offsets 3 and 4 to 2 and 3, so the order of the moves matters
  // in both directions.
  byChangeSize->ChangeSize(smaller, true);
  EXPECT_EQ(ElementTexts(*byChangeSize), (Texts{"1", "2", "3", "4"}));
  // With false every element is dropped, even those whose tuples fit the new shape.
  byChangeSize->ChangeSize(bigger, false);
  EXPECT_EQ(byChangeSize->Count(), 9);
  EXPECT_EQ(ElementTexts(*byChangeSize), Texts(9, "<none>"));
}

TEST_F(Arrays, ChangeSizeOfTheFirstDimensionKeepsEveryTupleInsideBothShapes) {
  // Rows added or taken away at the end: the kept elements keep their tuples.
  auto matrix = IntMatrix(2, 2, {1, 2, 3, 4});
  const int32_t taller[] = {4, 2};
  // The row length stays 2, so no offset changes and the new rows are simply absent elements at
  // the end.
  matrix->ChangeSize(taller, true);
  EXPECT_EQ(matrix->Count(), 8);
  EXPECT_EQ(matrix->Sizes(), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(matrix->Largest(), 4);
  EXPECT_EQ(ElementTexts(*matrix), (Texts{"1", "2", "3", "4", "<none>", "<none>", "<none>", "<none>"}));
  const int32_t shorter[] = {1, 2};
  matrix->ChangeSize(shorter, true);
  EXPECT_EQ(ElementTexts(*matrix), (Texts{"1", "2"}));
  EXPECT_EQ(matrix->Largest(), 2);
  auto vector = std::make_unique<VariableArray>();
  ASSERT_TRUE(vector->CreateUniform(1, 1));
  vector->SetElementAt(*ValueItem(IntValue(7)), 0);
  // Growing one by one takes the vector through 999 reshapes, and the element at 0 has to survive
  // each of them.
  for (int32_t size = 2; size <= 1000; ++size) {
    const int32_t grown[] = {size};
    vector->ChangeSize(grown, true);
  }
  EXPECT_EQ(vector->Count(), 1000);
  EXPECT_EQ(ElementText(*vector, {0}), "7");
  EXPECT_EQ(ElementText(*vector, {999}), "<none>");
}

TEST_F(Arrays, ElementsDroppedByAShrinkAreAbsentWhenTheArrayGrowsAgain) {
  // Shrunk by ChangeSize, grown again by ChangeSize or by a store beyond
  // the end; named and unnamed numbers, a copy sharing the numbers, an array
  // grown past its room.
  const std::string name = "v";
  // Six elements and 5000 give a small table and a large one, so that leftovers of the shrink are
  // looked for in both.
  for (const int32_t count : {6, 5000}) {
    for (const bool byStore : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << " elements, grown by " << (byStore ? "a store" : "ChangeSize"));
      VariableArray array;
      const int32_t full[] = {count};
      ASSERT_TRUE(array.SetSizes(full));
      // Even offsets get a name, offset 2 among them. It is the first element the shrink drops, so
      // it later shows whether a stale name comes back.
      for (int32_t i = 0; i < count; ++i) array.SetNumberAt(i, MachineNumber::Int(i + 1), i % 2 == 0 ? &name : nullptr, 0);
      VariableArray copy;
      copy.Assign(array);
      const int32_t shrunk[] = {2};
      array.ChangeSize(shrunk, true);
      // A store at count + 1 needs size count + 2, the same size the ChangeSize branch asks for,
      // so both ways share one expectation.
      const int32_t last[] = {count + 1};
      if (byStore) {
        EXPECT_TRUE(array.SetNumberHolding(last, MachineNumber::Int(-1), nullptr, 0));
      } else {
        const int32_t grown[] = {count + 2};
        array.ChangeSize(grown, true);
      }
      ASSERT_EQ(array.Count(), count + 2);
      Texts expected(static_cast<size_t>(count + 2), "<none>");
      expected[0] = "1";
      expected[1] = "2";
      if (byStore) expected[static_cast<size_t>(count + 1)] = "-1";
      EXPECT_EQ(ElementTexts(array), expected);
      for (int64_t i = 2; i < count; ++i) EXPECT_FALSE(array.HasElement(i)) << i;
      const std::unique_ptr<VariableItem> dropped = array.GetElement(std::vector<int32_t>{2});
      EXPECT_FALSE(dropped->name.has_value());
      // The shrink and the regrowth must leave the shared numbers and names as the copy sees them:
      // its last element still reads count and its element 2 is still named.
      EXPECT_EQ(copy.Count(), count);
      EXPECT_EQ(ElementText(copy, {count - 1}), std::to_string(count));
      EXPECT_EQ(copy.GetElement(std::vector<int32_t>{2})->name.value_or(""), "v");
    }
  }
}

TEST_F(Arrays, ChangeSizeAcrossDimensionCountsKeepsTheEmbeddedElements) {
  auto vector = std::make_unique<VariableArray>();
  ASSERT_TRUE(vector->CreateUniform(3, 1));
  for (int32_t i = 0; i < 3; ++i) vector->SetElementAt(*ValueItem(IntValue(i + 1)), i);
  const int32_t matrix[] = {3, 2};
  // Element i moves from offset i to i * 2, as an index missing from the old shape counts as 0.
  vector->ChangeSize(matrix, true);  // element i becomes (i, 0)
  EXPECT_EQ(ElementTexts(*vector), (Texts{"1", "<none>", "2", "<none>", "3", "<none>"}));
  const int32_t line[] = {2};
  // Only (0, 0) and (1, 0) have a counterpart in a line of two; the third row and the second
  // column are dropped.
  vector->ChangeSize(line, true);  // (i) comes from (i, 0)
  EXPECT_EQ(ElementTexts(*vector), (Texts{"1", "2"}));
}

TEST_F(Arrays, ShapesWithNegativeSizesOrTooManyElementsAreRefused) {
  auto array = IntMatrix(1, 2, {7, 8});
  const int32_t negative[] = {2, -1};
  // 65536 * 65536 is 2^32, more elements than a 32-bit count can hold.
  const int32_t tooMany[] = {65536, 65536};
  EXPECT_FALSE(array->SetSizes(negative));
  EXPECT_FALSE(array->SetSizes(tooMany));
  // SetSizes and CreateUniform report a refused shape by returning false, while ChangeSize throws.
  // In either case the old shape and elements must stay, which the checks below confirm after all
  // six refusals.
  EXPECT_THROW(array->ChangeSize(negative, true), std::length_error);
  EXPECT_THROW(array->ChangeSize(tooMany, false), std::length_error);
  // The size comes first and the dimension count second: 40 dimensions of size 2 would make 2^40
  // elements.
  EXPECT_FALSE(array->CreateUniform(2, 40));
  EXPECT_FALSE(array->CreateUniform(2, -1));
  EXPECT_EQ(array->Sizes(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ElementTexts(*array), (Texts{"7", "8"}));
  // A size of zero is a proper shape, not a refused one; the array then has no elements.
  const int32_t zero[] = {0, 5};
  EXPECT_TRUE(array->SetSizes(zero));
  EXPECT_EQ(array->Count(), 0);
}

TEST_F(Arrays, CreateUniformGivesEqualSizes) {
  VariableArray array;
  ASSERT_TRUE(array.CreateUniform(3, 2));
  EXPECT_EQ(array.Count(), 9);
  EXPECT_EQ(array.Largest(), 3);
  EXPECT_EQ(array.Sizes(), (std::vector<int32_t>{3, 3}));
}

TEST_F(Arrays, CompareSizesGivesTheDifferences) {
  auto array = IntMatrix(2, 2, {});
  std::vector<int32_t> differences;
  bool grows = false;
  const int32_t tall[] = {3, 1};
  // The differences are the given sizes minus the array's: 3 - 2 = 1 and 1 - 2 = -1. One growing
  // dimension is enough to set the flag. The result is false here, where both shapes have two
  // dimensions, and true below, where their numbers differ.
  EXPECT_FALSE(array->CompareSizes(tall, differences, grows));
  EXPECT_EQ(differences, (std::vector<int32_t>{1, -1}));
  EXPECT_TRUE(grows);
  grows = false;
  const int32_t wider[] = {2, 2, 4};
  // A dimension the array lacks counts as size 0, so the third difference is 4 - 0 = 4.
  EXPECT_TRUE(array->CompareSizes(wider, differences, grows));
  EXPECT_EQ(differences, (std::vector<int32_t>{0, 0, 4}));
  EXPECT_TRUE(grows);
  // The call only ever raises the flag in these cases, so a caller that wants a fresh answer
  // clears it first. Here the differences are 0 and -1, and the earlier true stays.
  grows = true;
  const int32_t same[] = {2, 1};
  EXPECT_FALSE(array->CompareSizes(same, differences, grows));
  EXPECT_TRUE(grows);  // never cleared here
}

TEST_F(Arrays, SizeQueries) {
  auto array = IntMatrix(2, 5, {});
  int32_t dims = 0;
  array->GetDimensionCount(dims);
  EXPECT_EQ(dims, 2);
  EXPECT_EQ(array->SumOfSizes(), 7);
  // The buffer has one entry more than the array has dimensions; the entry without a dimension
  // keeps its -1.
  std::vector<int32_t> sizes(3, -1);
  array->GetSizes(sizes);
  EXPECT_EQ(sizes, (std::vector<int32_t>{2, 5, -1}));

  VariableItem target;
  // The item starts as a plain value, so the call below has to turn it into an array item and not
  // just fill an array in.
  target.value = IntValue(1);
  array->SizesToItem(target, 2);
  EXPECT_EQ(target.kind, kItemArray);
  ASSERT_TRUE(target.HasArray());
  EXPECT_EQ(target.array->Dimensions(), 1);
  EXPECT_EQ(ElementTexts(*target.array), (Texts{"2", "5"}));
}

TEST_F(Arrays, ElementsAreStoredAndHandedOutAsCopies) {
  auto array = IntMatrix(1, 2, {});
  auto item = ValueItem(TextValue("in"), "e");
  const int32_t at[] = {0, 1};
  array->SetElement(*item, at);
  // The item is changed after the store and the read result after the read, which shows that
  // neither shares its value with the array.
  item->value->text = "changed";
  std::unique_ptr<VariableItem> read = array->GetElement(at);
  EXPECT_EQ(read->value->text, "in");
  EXPECT_EQ(read->name, "e");
  read->value->text = "changed too";
  EXPECT_EQ(ElementText(*array, {0, 1}), "in");

  const int32_t outside[] = {1, 1};
  array->SetElement(*item, outside);  // offset 3 is outside: nothing happens
  EXPECT_EQ(array->Count(), 2);
  array->SetElementAt(*item, -1);
  EXPECT_EQ(ElementTexts(*array), (Texts{"<none>", "in"}));

  // An element set from itself.
  VariableItem* stored = const_cast<VariableItem*>(array->RecordAt(1));
  ASSERT_NE(stored, nullptr);
  array->SetElementAt(*stored, 1);
  EXPECT_EQ(ElementText(*array, {0, 1}), "in");
}

TEST_F(Arrays, AssignMakesAnIndependentCopy) {
  // Three values for four places leave the last element absent, and the copy must keep it absent.
  auto source = IntMatrix(2, 2, {1, 2, 3});
  VariableArray copy;
  copy.Assign(*source);
  EXPECT_EQ(copy.Sizes(), source->Sizes());
  EXPECT_EQ(copy.Largest(), 2);
  EXPECT_EQ(ElementTexts(copy), (Texts{"1", "2", "3", "<none>"}));
  source->SetElementAt(*ValueItem(IntValue(9)), 0);
  EXPECT_EQ(ElementText(copy, {0, 0}), "1");
  // Source and target are the same object here, so the elements must not be released before they
  // have been read.
  copy.Assign(copy);
  EXPECT_EQ(ElementTexts(copy), (Texts{"1", "2", "3", "<none>"}));
}

// A copy of a million elements takes long; a stopping run gets the shape
// without making the elements.
TEST_F(Arrays, AssignMakesNoElementsWhileTheRunStops) {
  auto source = IntMatrix(100, 100, std::vector<int32_t>(10000, 7));
  VariableArray copy;
  // The stopped state covers just the Assign, as the reads and the second Assign below need a
  // running state.
  SetStopped(true);
  copy.Assign(*source);
  SetStopped(false);
  EXPECT_EQ(copy.Sizes(), source->Sizes());
  int64_t made = 0;
  // Asking HasElement for each offset counts real elements; the shape alone would not show whether
  // any were made.
  for (int64_t i = 0; i < copy.Count(); ++i) made += copy.HasElement(i);
  EXPECT_EQ(made, 0);
  // The same target can be assigned again once the run goes on, and it then receives all 10000
  // elements.
  copy.Assign(*source);
  EXPECT_EQ(ElementTexts(copy), Texts(10000, "7"));
}

TEST_F(Arrays, TransposeSwapsIndexes) {
  auto array = IntMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  std::unique_ptr<VariableArray> transposed = array->Transpose();
  EXPECT_EQ(transposed->Sizes(), (std::vector<int32_t>{3, 2}));
  // Element (0, 1), the 2 at offset 1, becomes (1, 0) at offset 1 * 2 + 0 = 2.
  EXPECT_EQ(ElementTexts(*transposed), (Texts{"1", "4", "2", "5", "3", "6"}));
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(ElementText(*transposed, {j, i}), ElementText(*array, {i, j}));
  }
  VariableArray line;
  ASSERT_TRUE(line.CreateUniform(3, 1));
  // Only a matrix has something to swap; one dimension gives an array without dimensions, not a
  // null pointer.
  EXPECT_EQ(line.Transpose()->Dimensions(), 0);
}

// Everything a reader can see of an item, nested arrays included.
std::string Describe(const VariableItem* item) {
  if (item == nullptr) return "absent";
  // A missing name prints as "-" and an empty one as nothing, so the two forms of array cannot
  // differ in this unnoticed.
  std::string text = "kind " + std::to_string(item->kind) + " name " + item->name.value_or("-");
  if (item->value) {
    const XVariable& value = *item->value;
    text += " value kind " + std::to_string(value.kind) + " [" + TextOf(value) + "] named " +
            value.name.value_or("-") + " token " + std::to_string(value.tokenPosition) + " mark " +
            std::to_string(value.noNumber) + " text " + value.text.value_or("-");
    if (value.number) {
      text += " number kind " + std::to_string(value.number->kind) + " width " + std::to_string(value.number->intType);
    }
  }
  if (item->kind == kItemArray && item->array) text += " array of " + std::to_string(item->array->Count());
  return text;
}

// Wraps a number in a value with no name set, so that a case can add a name or a token position of
// its own.
std::unique_ptr<XVariable> NumberValue(const MachineNumber& number) {
  auto value = std::make_unique<XVariable>();
  value->number = std::make_unique<XNumber>();
  number.Write(*value->number);
  return value;
}

// A one-dimensional array of `count` elements whose elements are items of
// their own (a text went in and was overwritten).
std::unique_ptr<VariableArray> BoxedArray(int32_t count) {
  auto array = std::make_unique<VariableArray>();
  EXPECT_TRUE(array->CreateUniform(count, 1));
  // A text cannot be kept as an unboxed number, so this store boxes the array. Taking a null item
  // then removes the element, but the array does not go back to the unboxed form.
  array->SetElementAt(*ValueItem(TextValue("box")), 0);
  array->TakeElement(nullptr, std::vector<int32_t>{0});
  EXPECT_TRUE(array->Boxed());
  return array;
}

TEST_F(Arrays, AnElementReadsAlikeWhetherTheArrayKeepsItUnboxedOrAsAnItem) {
  struct Case {
    const char* label;
    std::function<std::unique_ptr<VariableItem>()> make;
    // Tells whether the array stays unboxed after the item is stored in a run that is not stopped.
    bool staysUnboxed;
  };
  const auto named = [](std::unique_ptr<XVariable> value, const char* valueName, const char* itemName) {
    if (valueName != nullptr) value->name = valueName;
    return ValueItem(std::move(value), itemName);
  };
  // An empty value, a double and signed integers of both widths fit the unboxed form. One name can
  // be kept with them: the item's, with the value either unnamed or named the same. Different
  // names, a name on the value alone, a token position, a mark, a text, other number kinds, a
  // missing value and a nested array each need an item.
  const Case cases[] = {
      {"int", [] { return ValueItem(IntValue(7)); }, true},
      {"int max", [] { return ValueItem(IntValue(INT32_MAX)); }, true},
      {"int min", [] { return ValueItem(IntValue(INT32_MIN)); }, true},
      {"int64", [] { return ValueItem(NumberValue({__xnIntNumber, kIntTypeInt64, INT64_MIN, 0.0})); }, true},
      {"double", [] { return ValueItem(DoubleValue(2.5)); }, true},
      {"minus zero", [] { return ValueItem(DoubleValue(-0.0)); }, true},
      {"empty value", [] { return ValueItem(std::make_unique<XVariable>()); }, true},
      {"named after its variable", [&] { return named(IntValue(3), "s", "s"); }, true},
      {"item named, value not", [&] { return named(IntValue(3), nullptr, "e"); }, true},
      {"value named otherwise", [&] { return named(IntValue(3), "x", "y"); }, false},
      {"value named, item not", [&] { return named(IntValue(3), "x", nullptr); }, false},
      {"token position",
       [] {
         auto value = IntValue(4);
         value->tokenPosition = 2;
         return ValueItem(std::move(value));
       },
       false},
      {"marked",
       [] {
         auto value = IntValue(5);
         value->noNumber = 1;
         return ValueItem(std::move(value));
       },
       false},
      {"text", [] { return ValueItem(TextValue("t")); }, false},
      {"extreme", [] { return ValueItem(std::make_unique<XVariable>()); }, false},
      {"fraction", [] { return ValueItem(std::make_unique<XVariable>()); }, false},
      {"unsigned width", [] { return ValueItem(std::make_unique<XVariable>()); }, false},
      {"no value", [] { return std::make_unique<VariableItem>(); }, false},
      {"array item",
       [] {
         auto item = std::make_unique<VariableItem>();
         item->kind = kItemArray;
         item->array = std::make_unique<VariableArray>();
         item->array->CreateUniform(2, 1);
         return item;
       },
       false},
  };
  // Three cases start as an empty value and get their number here, found by label. The labels must
  // match the table: an unmatched case would stay an empty value, remain unboxed and fail its
  // expectation.
  const auto special = [](const std::string& label, VariableItem& item) {
    if (label == "extreme") item.value->number = std::make_unique<XNumber>(ExtremeOf("123456789012345678901234567890"));
    if (label == "fraction") item.value->number = std::make_unique<XNumber>(FractionOf(1, 1, 3, 1));
    if (label == "unsigned width") item.value->number = std::make_unique<XNumber>(IntegerOf(kIntTypeUInt, 9));
  };
  for (const bool stopped : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (stopped ? ", stored while the run stops" : ""));
      std::unique_ptr<VariableItem> item = c.make();
      special(c.label, *item);
      auto unboxed = std::make_unique<VariableArray>();
      ASSERT_TRUE(unboxed->CreateUniform(3, 1));
      // The named neighbour at offset 1 shows whether the store at 0 disturbs other elements,
      // above all when it boxes the array. Offset 2 stays absent in both arrays.
      unboxed->SetElementAt(*ValueItem(IntValue(1), "k"), 1);
      std::unique_ptr<VariableArray> boxed = BoxedArray(3);
      boxed->SetElementAt(*ValueItem(IntValue(1), "k"), 1);
      // Only the two stores run while stopped. The reads below make copies themselves and would
      // come back without content if the state were still set.
      SetStopped(stopped);
      unboxed->SetElementAt(*item, 0);
      boxed->SetElementAt(*item, 0);
      SetStopped(false);
      // While the run stops a copy takes nothing of a value: every value item goes in unboxed.
      const bool expectUnboxed = c.staysUnboxed || (stopped && item->kind == kItemValue && item->value);
      EXPECT_EQ(!unboxed->Boxed(), expectUnboxed);
      for (int64_t at = 0; at < 3; ++at) {
        EXPECT_EQ(Describe(unboxed->GetElementAt(at).get()), Describe(boxed->GetElementAt(at).get())) << at;
        XVariable scratch;
        int32_t kindSeen = -1;
        int32_t boxedKind = -1;
        // Both calls get the same scratch value, so the second may overwrite what the first
        // returned. For that reason only null against non-null and the kinds are compared.
        const XVariable* value = unboxed->ValueAt(at, scratch, &kindSeen);
        const XVariable* boxedValue = boxed->ValueAt(at, scratch, &boxedKind);
        EXPECT_EQ(value == nullptr, boxedValue == nullptr) << at;
        if (value != nullptr && boxedValue != nullptr) {
          EXPECT_EQ(kindSeen, boxedKind) << at;
        }
        MachineNumber number;
        MachineNumber boxedNumber;
        int32_t token = 0;
        int32_t boxedToken = 0;
        bool named = false;
        bool boxedNamed = false;
        const bool machine = unboxed->MachineAt(at, number, token, named);
        EXPECT_EQ(machine, boxed->MachineAt(at, boxedNumber, boxedToken, boxedNamed)) << at;
        // The outputs mean something only after a successful read, so they are compared only then.
        if (machine) {
          EXPECT_EQ(number.AsDouble(), boxedNumber.AsDouble()) << at;
          EXPECT_EQ(number.intType, boxedNumber.intType) << at;
          EXPECT_EQ(named, boxedNamed) << at;
          EXPECT_EQ(token, boxedToken) << at;
        }
      }
    }
  }
}

TEST_F(Arrays, AHeldNumberStoredReadsAsTheItemItsCopyWouldBe) {
  // SetNumberAt against TakeElement of the item a copy of the held number makes.
  struct Case {
    MachineNumber number;
    const char* name;
    int32_t token;
  };
  const Case cases[] = {{MachineNumber::Int(-5), nullptr, 0},
                        {{__xnDoubleNumber, kIntTypeInt, 0, 1.25}, "s", 0},
                        {{__xnIntNumber, kIntTypeInt64, int64_t{1} << 40, 0.0}, "big", 0},
                        {MachineNumber::Int(8), "t", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number.AsDouble()));
    // The held number's name goes on both the item and its value, which is how a named number
    // reads back from the array.
    auto made = ValueItem(NumberValue(c.number), c.name);
    made->value->tokenPosition = c.token;
    if (c.name != nullptr) made->value->name = c.name;
    for (const bool startBoxed : {false, true}) {
      std::unique_ptr<VariableArray> array = startBoxed ? BoxedArray(2) : std::make_unique<VariableArray>();
      if (!startBoxed) {
        ASSERT_TRUE(array->CreateUniform(2, 1));
      }
      // Offset 1 is filled first, so the store under test replaces an element instead of filling
      // an empty place.
      array->SetElementAt(*ValueItem(IntValue(0)), 1);
      const std::string name = c.name != nullptr ? c.name : "";
      array->SetNumberAt(1, c.number, c.name != nullptr ? &name : nullptr, c.token);
      std::unique_ptr<VariableArray> taken = BoxedArray(2);
      auto copy = std::make_unique<VariableItem>();
      copy->Copy(*made);
      taken->TakeElement(std::move(copy), std::vector<int32_t>{1});
      EXPECT_EQ(Describe(array->GetElementAt(1).get()), Describe(taken->GetElementAt(1).get()));
      // A token position other than 0 has no place in the unboxed form, so the case with token 3
      // boxes the array even when it did not start boxed.
      EXPECT_EQ(array->Boxed(), startBoxed || c.token != 0);
      array->SetNumberAt(2, c.number, nullptr, 0);  // outside: nothing
      // Offset 0 was never set in the unboxed array and was taken out in the boxed one; neither
      // the store at 1 nor the one outside may create it.
      EXPECT_FALSE(array->HasElement(0));
    }
  }
}

TEST_F(Arrays, ANumberSetAtATupleGrowsTheArrayToHoldItOrChangesNothing) {
  // A 2 x 3 array of 0..5, unboxed and boxed (its element (0, 0) a text).
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    std::vector<int32_t> tuple;
    bool set;
    std::vector<int32_t> sizes;
    Texts elements;  // row-major, after the store
  };
  const std::string o = "<none>";
  // Each size becomes the larger of the old size and index + 1. For (2, 4) that gives 3 x 5, with
  // the 9 at offset 2 * 5 + 4 = 14 and the old second row moved from offset 3 to 5. Refused are
  // tuples with a wrong number of indexes or a negative one, an index of kMax, which would need
  // size 2^31, and (65536, 65536), whose 65537 * 65537 elements are too many.
  const Case cases[] = {
      {{1, 2}, true, {2, 3}, {"0", "1", "2", "3", "4", "9"}},
      {{0, 0}, true, {2, 3}, {"9", "1", "2", "3", "4", "5"}},
      {{2, 1}, true, {3, 3}, {"0", "1", "2", "3", "4", "5", o, "9", o}},
      {{3, 0}, true, {4, 3}, {"0", "1", "2", "3", "4", "5", o, o, o, "9", o, o}},
      {{0, 3}, true, {2, 4}, {"0", "1", "2", "9", "3", "4", "5", o}},
      {{2, 4}, true, {3, 5}, {"0", "1", "2", o, o, "3", "4", "5", o, o, o, o, o, o, "9"}},
      {{1}, false, {2, 3}, {}},
      {{1, 2, 0}, false, {2, 3}, {}},
      {{0, -1}, false, {2, 3}, {}},
      {{-1, 5}, false, {2, 3}, {}},
      {{kMax, 0}, false, {2, 3}, {}},
      {{0, kMax}, false, {2, 3}, {}},
      {{65536, 65536}, false, {2, 3}, {}},
  };
  // Named and unnamed numbers; an unnamed one over an element that had a
  // name takes the name away. A copy made before the store keeps its elements.
  for (const bool boxed : {false, true}) {
    for (const bool named : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boxed " << boxed << " named " << named << " tuple "
                                        << testing::PrintToString(c.tuple));
        auto array = IntMatrix(2, 3, {0, 1, 2, 3, 4, 5});
        if (boxed) array->SetElementAt(*ValueItem(TextValue("t")), 0);
        const std::string name = "v";
        // Offset 5 is (1, 2), the tuple of the first case, so the unnamed store there has a name
        // to remove.
        if (!named) array->SetNumberAt(5, MachineNumber::Int(5), &name, 0);
        VariableArray copy;
        copy.Assign(*array);
        const Texts before = ElementTexts(*array);
        Texts expected = c.set ? c.elements : before;
        // The table lists the unboxed contents. In a boxed array offset 0 holds the text, unless
        // the store went to (0, 0) and replaced it. Refused cases already have the text in what
        // was read before the store.
        if (boxed && c.set && !(c.tuple[0] == 0 && c.tuple[1] == 0)) expected[0] = "t";
        EXPECT_EQ(array->SetNumberHolding(c.tuple, MachineNumber::Int(9), named ? &name : nullptr, 0), c.set);
        EXPECT_EQ(array->Sizes(), c.sizes);
        EXPECT_EQ(array->Count(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(ElementTexts(*array), expected);
        // Neither a store nor the growth it causes may change the form the array is kept in.
        EXPECT_EQ(array->Boxed(), boxed);
        EXPECT_EQ(ElementTexts(copy), before);
        if (c.set) {
          const std::unique_ptr<VariableItem> element = array->GetElement(c.tuple);
          EXPECT_EQ(element->name.value_or(""), named ? "v" : "");
          EXPECT_EQ(element->value->name.value_or(""), named ? "v" : "");
        }
      }
    }
  }
}

TEST_F(Arrays, ANumberSetInAListFilledIndexByIndexGrowsItOnlyAsFarAsTheIndex) {
  // A list of 0..9 filled index by index (its table has room beyond its
  // size), or shrunk to 0..3 after that; a store inside, at the end, inside
  // the room and beyond it. The elements between the old end and the index
  // stay absent, those the shrink dropped too; a copy made before the store
  // keeps its elements; a named number carries its name, known by its id or not.
  const std::string o = "<none>";
  struct Case {
    int32_t index;
    bool shrunk;
    Texts elements;  // after the store
  };
  // The empty list for index 40 is filled in below, since it would need 41 entries.
  const Case cases[] = {
      {3, false, {"0", "1", "2", "9", "4", "5", "6", "7", "8", "9"}},
      {10, false, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "9"}},
      {13, false, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", o, o, o, "9"}},
      {40, false, {}},
      {-1, false, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {1, true, {"0", "9", "2", "3"}},
      {7, true, {"0", "1", "2", "3", o, o, o, "9"}},
  };
  const std::string name = "v";
  const NameId nameId = InternName(name);
  for (const Case& c : cases) {
    for (const int naming : {0, 1, 2}) {  // unnamed, named, named with the id known
      SCOPED_TRACE(testing::Message() << "index " << c.index << (c.shrunk ? " shrunk" : "") << " naming " << naming);
      VariableArray array;
      const int32_t one[] = {1};
      ASSERT_TRUE(array.SetSizes(one));
      // Each store from 1 on lies one past the end and grows the list by one, from size 1 up to
      // 10.
      for (int32_t i = 0; i < 10; ++i) {
        const int32_t at[] = {i};
        ASSERT_TRUE(array.SetNumberHolding(at, MachineNumber::Int(i), nullptr, 0));
      }
      if (c.shrunk) {
        const int32_t four[] = {4};
        array.ChangeSize(four, true);
      }
      VariableArray copy;
      copy.Assign(array);
      const Texts before = ElementTexts(array);
      Texts expected = c.elements;
      if (c.index == 40) {
        expected = before;
        expected.resize(41, o);
        expected[40] = "9";
      }
      const int32_t at[] = {c.index};
      // The id is an addition to the name, not a replacement: naming 1 passes kNoNameId, naming 2
      // the interned id, and the results must be the same. The store fails only for the negative
      // index.
      EXPECT_EQ(array.SetNumberHolding(at, MachineNumber::Int(9), naming != 0 ? &name : nullptr, 0,
                                       naming == 2 ? nameId : kNoNameId),
                c.index >= 0);
      EXPECT_EQ(ElementTexts(array), expected);
      EXPECT_EQ(array.Count(), static_cast<int32_t>(expected.size()));
      EXPECT_EQ(array.Sizes(), std::vector<int32_t>{array.Count()});
      EXPECT_EQ(array.Largest(), array.Count());
      EXPECT_FALSE(array.Boxed());
      EXPECT_EQ(ElementTexts(copy), before);
      // A read at an index gives the number set there, and nothing beyond
      // the size (where the table has room) or for an absent element.
      for (int32_t i = -1; i < array.Count() + 3; ++i) {
        // The indexes run from -1 to two past the first one outside, so a number left in the spare
        // room would be noticed.
        const int32_t at[] = {i};
        MachineNumber number;
        int32_t token = -1;
        bool isNamed = false;
        const bool read = array.MachineAt(at, number, token, isNamed);
        const bool set = i >= 0 && i < array.Count() && expected[static_cast<size_t>(i)] != o;
        ASSERT_EQ(read, set) << i;
        if (read) {
          EXPECT_EQ(std::to_string(number.integer), expected[static_cast<size_t>(i)]) << i;
          // The list was filled with unnamed numbers, so only the index just stored may report a
          // name.
          EXPECT_EQ(isNamed, naming != 0 && i == c.index) << i;
        }
      }
      if (c.index >= 0) {
        const std::unique_ptr<VariableItem> element = array.GetElement(std::vector<int32_t>{c.index});
        EXPECT_EQ(element->name.value_or(""), naming != 0 ? "v" : "");
        EXPECT_EQ(element->value->name.value_or(""), naming != 0 ? "v" : "");
        // The store grew only this array: the next store inside its room is its own.
        const int32_t next[] = {c.index + 1};
        ASSERT_TRUE(array.SetNumberHolding(next, MachineNumber::Int(8), nullptr, 0));
        EXPECT_EQ(ElementTexts(copy), before);
      }
    }
  }
}

TEST_F(Arrays, CopiesShareTheirNumbersUntilOneOfThemChanges) {
  auto source = std::make_unique<VariableArray>();
  ASSERT_TRUE(source->CreateUniform(4, 1));
  for (int32_t i = 0; i < 4; ++i) source->SetNumberAt(i, MachineNumber::Int(i * 10), nullptr, 0);
  VariableArray first;
  VariableArray second;
  first.Assign(*source);
  // The second copy is made from the first, so three arrays share the same numbers. Each is then
  // changed in another way: one by a store, one by growing, and the source by boxing.
  second.Assign(first);
  first.SetNumberAt(0, MachineNumber::Int(-1), nullptr, 0);
  const int32_t grown[] = {6};
  second.ChangeSize(grown, true);
  second.SetElementAt(*ValueItem(IntValue(50)), 5);
  source->SetElementAt(*ValueItem(TextValue("t")), 3);  // boxes the source alone
  EXPECT_EQ(ElementTexts(*source), (Texts{"0", "10", "20", "t"}));
  EXPECT_EQ(ElementTexts(first), (Texts{"-1", "10", "20", "30"}));
  EXPECT_EQ(ElementTexts(second), (Texts{"0", "10", "20", "30", "<none>", "50"}));
  EXPECT_TRUE(source->Boxed());
  EXPECT_FALSE(first.Boxed());
  EXPECT_FALSE(second.Boxed());
  // A boxed array's copy is boxed and independent too.
  VariableArray third;
  third.Assign(*source);
  source->SetElementAt(*ValueItem(IntValue(7)), 0);
  EXPECT_EQ(ElementTexts(third), (Texts{"0", "10", "20", "t"}));
}

TEST_F(Arrays, AStoreFarBeyondTheEndTakesMemoryOnlyForWhatItStores) {
  // 20 million entries would take some 180 MB as numbers and 160 MB more as items; the
  // entries between the old end and the store are never touched.
  constexpr int32_t kFar = 20'000'000;
  // 24 MiB, well below what filling the whole table would take, yet with slack for whatever else
  // the process allocates meanwhile.
  constexpr uint64_t kBound = uint64_t{24} << 20;
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "a text" : "a number");
    VariableArray array;
    const int32_t first[] = {3};
    ASSERT_TRUE(array.SetSizes(first));
    array.SetNumberAt(1, MachineNumber::Int(5), nullptr, 0);
    const uint64_t before = platform::ResidentBytes();
    const int32_t far[] = {kFar};
    if (text) {
      // SetElement does nothing outside the array, so the text path has to grow it first;
      // SetNumberHolding grows and stores in one call.
      ASSERT_TRUE(array.GrowToHold(far));
      array.SetElement(*ValueItem(TextValue("far")), far);
      EXPECT_TRUE(array.Boxed());
    } else {
      ASSERT_TRUE(array.SetNumberHolding(far, MachineNumber::Int(7), nullptr, 0));
    }
    const uint64_t after = platform::ResidentBytes();
    // The bound is added to the earlier figure instead of subtracting the two, as an unsigned
    // difference would wrap if resident memory had fallen.
    EXPECT_LT(after, before + kBound) << before << " -> " << after << " bytes resident";
    EXPECT_EQ(array.Count(), kFar + 1);
    EXPECT_EQ(ElementText(array, {1}), "5");
    EXPECT_EQ(ElementText(array, {kFar}), text ? "far" : "7");
    // Offsets 0 and 2 lie in the old shape but were not set, 3 is the first one past it, and kFar
    // - 1 is the last before the store.
    for (const int32_t absent : {0, 2, 3, 4096, kFar / 2, kFar - 1}) {
      EXPECT_FALSE(array.HasElement(absent)) << absent;
      EXPECT_EQ(ElementText(array, {absent}), "<none>") << absent;
    }
    // Shrunk and grown again, the entries between are absent.
    const int32_t shrunk[] = {2};
    array.ChangeSize(shrunk, true);
    // Here kFar is used as the size, so kFar - 1 is the last element.
    array.ChangeSize(far, true);
    EXPECT_EQ(ElementText(array, {1}), "5");
    EXPECT_EQ(ElementText(array, {kFar - 1}), "<none>");
  }
}

TEST_F(Arrays, AnElementOfAnotherKindTurnsEveryElementIntoAnItemOfItsOwn) {
  auto array = std::make_unique<VariableArray>();
  const int32_t sizes[] = {3, 4};
  ASSERT_TRUE(array->SetSizes(sizes));
  const std::string name = "v";
  // Even offsets get integers, with names at 0, 4 and 8. The double at 11 joins them without
  // boxing, and the other odd offsets stay absent.
  for (int32_t i = 0; i < 12; i += 2) array->SetNumberAt(i, MachineNumber::Int(i), i % 4 == 0 ? &name : nullptr, 0);
  array->SetElementAt(*ValueItem(DoubleValue(0.5)), 11);
  std::vector<std::string> before;
  for (int64_t i = 0; i < 12; ++i) before.push_back(Describe(array->GetElementAt(i).get()));
  EXPECT_FALSE(array->Boxed());
  // An unboxed array has no item to point to, so RecordAt gives null even though element 0 exists.
  EXPECT_EQ(array->RecordAt(0), nullptr);
  array->SetElementAt(*ValueItem(TextValue("word")), 1);
  ASSERT_TRUE(array->Boxed());
  for (int64_t i = 0; i < 12; ++i) {
    if (i == 1) continue;
    EXPECT_EQ(Describe(array->GetElementAt(i).get()), before[static_cast<size_t>(i)]) << i;
    // After boxing, items exist only for present elements; an absent one still gives null.
    EXPECT_EQ(array->RecordAt(i) != nullptr, array->HasElement(i)) << i;
  }
  EXPECT_EQ(TextOf(*array->GetElementAt(1)->value), "word");
  // The shape changes as it did before.
  const int32_t wider[] = {3, 5};
  array->ChangeSize(wider, true);
  // The 0.5 moves from offset 2 * 4 + 3 = 11 to 2 * 5 + 3 = 13 and keeps its tuple, as in an
  // unboxed array.
  EXPECT_EQ(ElementText(*array, {2, 3}), "0.5");
  EXPECT_EQ(ElementText(*array, {2, 4}), "<none>");
}

}  // namespace
}  // namespace orbenta::test
