// Graph records and the guarded graph list of a graph window.

#include "script/builtins/graph_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../expr/expr_test_support.h"
#include "extnum/ext_number.h"

namespace orbenta::test {
namespace {

// Exercises the nearest-point search and the copying of graph records, then the list that owns
// such records. Small builders make points on the line y = 2x and records told apart by their
// colour alone. The search tests compare pointers, so they show which of several equal points was
// chosen. The list tests read the colours back in visiting order, so one comparison covers both
// what was removed and whether the rest kept their order.
std::unique_ptr<GraphPoint> PointAt(double x) {
  auto point = std::make_unique<GraphPoint>();
  point->x = std::make_unique<XNumber>();
  *point->x = x;
  point->y = std::make_unique<XNumber>();
  *point->y = 2.0 * x;
  return point;
}

// A record whose kept points lie at the given x values, in that order.
GraphRecord RecordWithPoints(const std::vector<double>& xs) {
  GraphRecord record;
  for (const double x : xs) {
    record.points.push_back(PointAt(x));
    // The size is read after the push, so the first point gets index 0 and index always equals the
    // position in the list.
    record.points.back()->index = static_cast<int32_t>(record.points.size()) - 1;
  }
  return record;
}

std::unique_ptr<GraphRecord> Graph(uint32_t colour, bool scriptCreated) {
  auto record = std::make_unique<GraphRecord>();
  record->colour = colour;
  record->scriptCreated = scriptCreated ? 1 : 0;
  return record;
}

// The colour serves as the identity of a record here, which is why the list tests give each graph
// a different one.
std::vector<uint32_t> Colours(const LockedGraphList& list) {
  std::vector<uint32_t> colours;
  list.VisitGraphs([&](const GraphRecord& record) { colours.push_back(record.colour); });
  return colours;
}

TEST(GraphRecords, TheNearestPointOnEachSideAndWhoWinsATie) {
  // Points at 1, 2, 2, 5 (positions 0 to 3).
  const GraphRecord record = RecordWithPoints({1.0, 2.0, 2.0, 5.0});
  struct Case {
    double x;
    int32_t relation;
    int expected;  // position in the list; -1 for none
  };
  // Two tie rules meet in this table. When x itself is in the list, the relations that allow
  // equality take the last such point: x 2 gives position 2. At a distance above zero the first
  // point wins: from 3 both points at 2 are 1 away, and position 1 is expected.
  const Case cases[] = {
      {2.0, kNearestAtOrBelow, 2},  // the second point at 2: the last among equals
      {2.0, kNearestBelow, 0},
      {2.0, kNearestAbove, 3},
      {2.0, kNearestAtOrAbove, 2},
      {6.0, kNearestAtOrAbove, -1},
      {0.5, kNearestAtOrBelow, -1},
      {0.5, kNearestAbove, 0},
      {1.5, kNearestAbove, 1},  // strictly nearer only: the first point at 2
      {3.0, kNearestBelow, 1},
      {9.0, kNearestAtOrBelow, 3},
      {2.0, 2, -1},  // no such relation
      {2.0, 5, -1},
  };
  for (const Case& c : cases) {
    XNumber x;
    x = c.x;
    const GraphPoint* found = record.FindNearestPoint(x, c.relation);
    const GraphPoint* expected = c.expected < 0 ? nullptr : record.points[static_cast<size_t>(c.expected)].get();
    EXPECT_EQ(found, expected) << "x " << c.x << ", relation " << c.relation;
  }
  XNumber x;
  x = 1.0;
  EXPECT_EQ(GraphRecord().FindNearestPoint(x, kNearestAtOrBelow), nullptr) << "no points";
}

// Records whose numbers and formulas need the library and the parser.
class GraphRecordsWithEngine : public ExpressionTest {};

TEST_F(GraphRecordsWithEngine, TheNearestPointComparesNumbersOfEveryKindExactly) {
  GraphRecord record = RecordWithPoints({1.0, 3.0});
  // This x exceeds 2 by 1e-29, far less than a double can show near 2. Rounded to a double it
  // would equal 2 and win the at-or-below search, where the point at 1 is expected.
  auto extreme = std::make_unique<GraphPoint>();
  extreme->x = std::make_unique<XNumber>();
  *extreme->x = "2.00000000000000000000000000001";
  ASSERT_EQ(extreme->x->kind, __xnExtNumber);
  record.points.push_back(std::move(extreme));
  XNumber two;
  two = 2;
  EXPECT_EQ(record.FindNearestPoint(two, kNearestAtOrBelow), record.points[0].get());
  EXPECT_EQ(record.FindNearestPoint(two, kNearestAbove), record.points[2].get());
}

TEST_F(GraphRecordsWithEngine, ACopyHasItsOwnFormulaAndNoPoints) {
  GraphRecord source = RecordWithPoints({1.0, 2.0});
  source.equation = std::make_unique<EquationItem>();
  source.equation->SetEquation("x * 2 + 1");
  source.active = 1;
  source.colour = 0xFF0000;
  source.variable = "t";
  source.reserved = 0;
  source.scriptCreated = 1;
  source.pixelPoints.push_back(PixelPoint{1.0F, 2.0F});

  GraphRecord copy;
  // The target starts with a point of its own, so the empty list checked below shows that copying
  // clears old points as well as leaving out those of the source.
  copy.points.push_back(PointAt(9.0));
  copy.CopyFrom(source);
  ASSERT_NE(copy.equation, nullptr);
  // Different addresses with equal text and equal element trees prove a deep copy: changing one
  // formula cannot reach the other.
  EXPECT_NE(copy.equation.get(), source.equation.get());
  EXPECT_EQ(copy.equation->text, source.equation->text);
  EXPECT_EQ(Shape(copy.equation->elements.get()), Shape(source.equation->elements.get()));
  EXPECT_EQ(copy.active, 1);
  EXPECT_EQ(copy.colour, 0xFF0000u);
  EXPECT_EQ(copy.variable, "t");
  EXPECT_EQ(copy.scriptCreated, 1) << "the copy keeps who made the graph";
  EXPECT_TRUE(copy.points.empty());
  EXPECT_TRUE(copy.pixelPoints.empty());
  EXPECT_EQ(source.points.size(), 2u) << "the source keeps its points";
}

TEST(GraphLists, RemovingScriptGraphsKeepsTheOthersInOrder) {
  LockedGraphList list;
  for (const auto& [colour, script] : {std::pair{1u, true}, std::pair{2u, false}, std::pair{3u, true},
                                       std::pair{4u, false}, std::pair{5u, false}}) {
    list.AppendGraph(Graph(colour, script));
  }
  EXPECT_EQ(list.RemoveScriptGraphs(), 2u);
  EXPECT_EQ(Colours(list), (std::vector<uint32_t>{2, 4, 5}));
}

TEST(GraphLists, ARemovalUpToAMarkLeavesTheGraphsAddedLater) {
  LockedGraphList list;
  EXPECT_EQ(list.LastAdded(), 0u);
  list.AppendGraph(Graph(1, true));
  list.AppendGraph(Graph(2, false));
  // The mark is the number of the latest record added, counted from 1, with 0 for a list that
  // never had one. Graph 1 falls under the mark and goes; graph 3 is also made by a script but
  // came later, so it stays.
  const uint64_t mark = list.LastAdded();
  EXPECT_EQ(mark, 2u);
  list.AppendGraph(Graph(3, true));
  EXPECT_EQ(list.RemoveScriptGraphs(mark), 1u);
  EXPECT_EQ(Colours(list), (std::vector<uint32_t>{2, 3}));
}

TEST(GraphLists, ASnapshotKeepsItsRecordsWhileTheListIsReplaced) {
  LockedGraphList list;
  list.AppendGraph(Graph(1, false));
  list.AppendGraph(Graph(2, true));
  // The snapshot shares ownership of the records, so a drawing in progress can go on using them
  // after the list has dropped them.
  const std::vector<std::shared_ptr<GraphRecord>> drawing = list.Snapshot();
  std::vector<std::unique_ptr<GraphRecord>> edited;
  edited.push_back(Graph(7, false));
  list.ReplaceGraphs(std::move(edited));
  EXPECT_EQ(Colours(list), std::vector<uint32_t>{7});
  ASSERT_EQ(drawing.size(), 2u);
  EXPECT_EQ(drawing[0]->colour, 1u);
  EXPECT_EQ(drawing[1]->colour, 2u);
  EXPECT_EQ(drawing[1].use_count(), 1) << "the list let go of it";
  // The count runs on through a replacement instead of starting again, so a mark taken earlier
  // cannot cover the new records.
  EXPECT_GT(list.LastAdded(), 2u) << "replaced records count as added";
}

}  // namespace
}  // namespace orbenta::test
