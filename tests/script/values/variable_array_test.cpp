#include "script/values/variable_array.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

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
  EXPECT_EQ(ElementText(array, {0}), "<none>");
}

TEST_F(Arrays, OffsetsAreRowMajorAndReadsTestOnlyTheOffset) {
  auto array = IntMatrix(2, 3, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(array->Count(), 6);
  EXPECT_EQ(array->Largest(), 3);
  const int32_t last[] = {1, 2};
  EXPECT_EQ(array->LinearOffset(last), 5);
  const int32_t single[] = {4};
  EXPECT_EQ(array->LinearOffset(single), 4);
  EXPECT_EQ(ElementText(*array, {0, 3}), "3");  // (0, 3) is not an index but reads (1, 0)
  EXPECT_EQ(ElementText(*array, {2, 0}), "<none>");
  EXPECT_EQ(ElementText(*array, {0, 0, 0}), "<none>");  // more indexes than dimensions
  const int32_t sizes[] = {4, 5, 6};
  const int32_t tuple[] = {1, 2, 3};
  EXPECT_EQ(VariableArray::RowMajorOffset(tuple, sizes), 1 * 30 + 2 * 6 + 3);
  const int32_t huge[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  const int32_t hugeSizes[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  EXPECT_GT(VariableArray::RowMajorOffset(huge, hugeSizes), 0);  // no overflow in 64 bits
}

TEST_F(Arrays, ValidIndexesHaveOneIndexPerDimensionInsideItsSize) {
  auto array = IntMatrix(2, 3, {});
  struct Case {
    std::vector<int32_t> tuple;
    bool valid;
  };
  const Case cases[] = {{{0, 0}, true}, {{1, 2}, true}, {{0, 3}, false}, {{-1, 0}, false},
                        {{1}, false},   {{0, 0, 0}, false}};
  for (const Case& c : cases) EXPECT_EQ(array->IsValidIndex(c.tuple), c.valid);
}

TEST_F(Arrays, SetSizesKeepsOffsetsWhileChangeSizeKeepsTuples) {
  auto bySetSizes = IntMatrix(2, 2, {1, 2, 3, 4});
  const int32_t bigger[] = {3, 3};
  ASSERT_TRUE(bySetSizes->SetSizes(bigger));
  EXPECT_EQ(ElementTexts(*bySetSizes), (Texts{"1", "2", "3", "4", "<none>", "<none>", "<none>", "<none>", "<none>"}));
  EXPECT_EQ(ElementText(*bySetSizes, {0, 2}), "3");  // the old (1, 0)
  EXPECT_EQ(ElementText(*bySetSizes, {1, 0}), "4");  // the old (1, 1)

  auto byChangeSize = IntMatrix(2, 2, {1, 2, 3, 4});
  byChangeSize->ChangeSize(bigger, true);
  EXPECT_EQ(byChangeSize->Count(), 9);
  EXPECT_EQ(ElementTexts(*byChangeSize), (Texts{"1", "2", "<none>", "3", "4", "<none>", "<none>", "<none>", "<none>"}));
  EXPECT_EQ(ElementText(*byChangeSize, {1, 0}), "3");

  const int32_t smaller[] = {2, 2};
  byChangeSize->ChangeSize(smaller, true);
  EXPECT_EQ(ElementTexts(*byChangeSize), (Texts{"1", "2", "3", "4"}));
  byChangeSize->ChangeSize(bigger, false);
  EXPECT_EQ(byChangeSize->Count(), 9);
  EXPECT_EQ(ElementTexts(*byChangeSize), Texts(9, "<none>"));
}

TEST_F(Arrays, ChangeSizeOfTheFirstDimensionKeepsEveryTupleInsideBothShapes) {
  // Rows added or taken away at the end: the kept elements keep their tuples.
  auto matrix = IntMatrix(2, 2, {1, 2, 3, 4});
  const int32_t taller[] = {4, 2};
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
  for (int32_t size = 2; size <= 1000; ++size) {
    const int32_t grown[] = {size};
    vector->ChangeSize(grown, true);
  }
  EXPECT_EQ(vector->Count(), 1000);
  EXPECT_EQ(ElementText(*vector, {0}), "7");
  EXPECT_EQ(ElementText(*vector, {999}), "<none>");
}

TEST_F(Arrays, ChangeSizeAcrossDimensionCountsKeepsTheEmbeddedElements) {
  auto vector = std::make_unique<VariableArray>();
  ASSERT_TRUE(vector->CreateUniform(3, 1));
  for (int32_t i = 0; i < 3; ++i) vector->SetElementAt(*ValueItem(IntValue(i + 1)), i);
  const int32_t matrix[] = {3, 2};
  vector->ChangeSize(matrix, true);  // element i becomes (i, 0)
  EXPECT_EQ(ElementTexts(*vector), (Texts{"1", "<none>", "2", "<none>", "3", "<none>"}));
  const int32_t line[] = {2};
  vector->ChangeSize(line, true);  // (i) comes from (i, 0)
  EXPECT_EQ(ElementTexts(*vector), (Texts{"1", "2"}));
}

TEST_F(Arrays, ShapesWithNegativeSizesOrTooManyElementsAreRefused) {
  auto array = IntMatrix(1, 2, {7, 8});
  const int32_t negative[] = {2, -1};
  const int32_t tooMany[] = {65536, 65536};
  EXPECT_FALSE(array->SetSizes(negative));
  EXPECT_FALSE(array->SetSizes(tooMany));
  EXPECT_THROW(array->ChangeSize(negative, true), std::length_error);
  EXPECT_THROW(array->ChangeSize(tooMany, false), std::length_error);
  EXPECT_FALSE(array->CreateUniform(2, 40));
  EXPECT_FALSE(array->CreateUniform(2, -1));
  EXPECT_EQ(array->Sizes(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(ElementTexts(*array), (Texts{"7", "8"}));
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
  EXPECT_FALSE(array->CompareSizes(tall, differences, grows));
  EXPECT_EQ(differences, (std::vector<int32_t>{1, -1}));
  EXPECT_TRUE(grows);
  grows = false;
  const int32_t wider[] = {2, 2, 4};
  EXPECT_TRUE(array->CompareSizes(wider, differences, grows));
  EXPECT_EQ(differences, (std::vector<int32_t>{0, 0, 4}));
  EXPECT_TRUE(grows);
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
  std::vector<int32_t> sizes(3, -1);
  array->GetSizes(sizes);
  EXPECT_EQ(sizes, (std::vector<int32_t>{2, 5, -1}));

  VariableItem target;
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
  VariableItem* stored = const_cast<VariableItem*>(array->ElementAt(1));
  array->SetElementAt(*stored, 1);
  EXPECT_EQ(ElementText(*array, {0, 1}), "in");
}

TEST_F(Arrays, AssignMakesAnIndependentCopy) {
  auto source = IntMatrix(2, 2, {1, 2, 3});
  VariableArray copy;
  copy.Assign(*source);
  EXPECT_EQ(copy.Sizes(), source->Sizes());
  EXPECT_EQ(copy.Largest(), 2);
  EXPECT_EQ(ElementTexts(copy), (Texts{"1", "2", "3", "<none>"}));
  source->SetElementAt(*ValueItem(IntValue(9)), 0);
  EXPECT_EQ(ElementText(copy, {0, 0}), "1");
  copy.Assign(copy);
  EXPECT_EQ(ElementTexts(copy), (Texts{"1", "2", "3", "<none>"}));
}

// A copy of a million elements takes long; a stopping run gets the shape
// without making the elements.
TEST_F(Arrays, AssignMakesNoElementsWhileTheRunStops) {
  auto source = IntMatrix(100, 100, std::vector<int32_t>(10000, 7));
  VariableArray copy;
  SetStopped(true);
  copy.Assign(*source);
  SetStopped(false);
  EXPECT_EQ(copy.Sizes(), source->Sizes());
  int64_t made = 0;
  for (int64_t i = 0; i < copy.Count(); ++i) made += copy.ElementAt(i) != nullptr;
  EXPECT_EQ(made, 0);
  copy.Assign(*source);
  EXPECT_EQ(ElementTexts(copy), Texts(10000, "7"));
}

TEST_F(Arrays, TransposeSwapsIndexes) {
  auto array = IntMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  std::unique_ptr<VariableArray> transposed = array->Transpose();
  EXPECT_EQ(transposed->Sizes(), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(ElementTexts(*transposed), (Texts{"1", "4", "2", "5", "3", "6"}));
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(ElementText(*transposed, {j, i}), ElementText(*array, {i, j}));
  }
  VariableArray line;
  ASSERT_TRUE(line.CreateUniform(3, 1));
  EXPECT_EQ(line.Transpose()->Dimensions(), 0);
}

}  // namespace
}  // namespace orbenta::test
