#include "script/values/variable_table.h"
#include "script/values/list_elements.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script/values/frame_owner.h"
#include "script/values/machine_number.h"
#include "script/values/name_ids.h"
#include "script/values/values_test_support.h"
#include "script/values/variable_array.h"
#include "support/recording_message_boxes.h"

namespace orbenta::test {
namespace {

class VariableTables : public ValuesTest {};

// What a table shows without reading its records: its names, and the number
// of each of `names` as PeekNumber reads it.
std::vector<std::string> NumbersOutline(VariableTable& table, const std::vector<std::string>& names) {
  std::vector<std::string> seen = table.Names();
  for (const std::string& name : names) {
    VariableTable::NumberEntry entry;
    const VariableTable::Access access = table.PeekNumber(InternName(name), name, entry);
    seen.push_back(name + " " + std::to_string(static_cast<int>(access)) + " " +
                   std::to_string(entry.number.AsDouble()) + " at " + std::to_string(entry.tokenPosition));
  }
  return seen;
}

TEST_F(VariableTables, LookupsInAnEmptyTableGiveNone) {
  VariableTable table;
  EXPECT_EQ(table.Find("x"), nullptr);
  EXPECT_EQ(table.GetValueCopy("x"), nullptr);
  EXPECT_THROW(table.Find(nullptr), std::bad_alloc);
}

TEST_F(VariableTables, NamesAreCaseSensitive) {
  VariableTable table;
  table.AddValue("x", IntValue(1).get());
  EXPECT_NE(table.Find("x"), nullptr);
  EXPECT_EQ(table.Find("X"), nullptr);
}

TEST_F(VariableTables, TheFirstEntryOfADuplicateNameWins) {
  VariableTable table;
  table.AddItem("x", ValueItem(TextValue("first")).get());
  table.AddItem("x", ValueItem(TextValue("second")).get());
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.Find("x")->value->text, "first");

  table.SetItem("x", ValueItem(TextValue("set")).get(), nullptr);
  table.SetValue("x", TextValue("value").get());
  EXPECT_EQ(table.Find("x")->value->text, "value");
  // The second entry was never touched.
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find("x"), nullptr);
}

TEST_F(VariableTables, SwapExchangesTheEntries) {
  VariableTable a;
  VariableTable b;
  a.AddValue("x", TextValue("in a").get());
  b.AddValue("y", TextValue("in b").get());
  b.AddValue("z", TextValue("also in b").get());
  a.Swap(b);
  EXPECT_EQ(a.Count(), 2u);
  EXPECT_EQ(a.Find("y")->value->text, "in b");
  EXPECT_EQ(b.Find("x")->value->text, "in a");
  EXPECT_EQ(b.Find("y"), nullptr);
  a.Swap(a);
  EXPECT_EQ(a.Count(), 2u);
}

TEST_F(VariableTables, LookupsReturnIndependentCopies) {
  VariableTable table;
  table.AddValue("x", TextValue("stored").get());
  std::unique_ptr<VariableItem> found = table.Find("x");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "x");
  found->value->text = "changed";
  found.reset();
  std::unique_ptr<XVariable> value = table.GetValueCopy("x");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text, "stored");
  value->text = "changed again";
  EXPECT_EQ(table.Find("x")->value->text, "stored");
}

TEST_F(VariableTables, AValueCopyIsNamedAfterTheLookedUpName) {
  VariableTable table;
  table.AddValue("x", IntValue(4).get());  // the stored value itself has no name
  EXPECT_EQ(table.GetValueCopy("x")->name, "x");
  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  arrayItem.array = std::make_unique<VariableArray>();
  table.AddItem("a", &arrayItem);
  EXPECT_EQ(table.GetValueCopy("a"), nullptr);  // an array entry has no value to copy
}

TEST_F(VariableTables, SetItemWithTheEntrysOwnNameAsAliasKeepsTheName) {
  VariableTable table;
  table.AddItem("n", nullptr);
  std::unique_ptr<VariableItem> parameter = table.Find("n");
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->kind, kItemValue);
  EXPECT_FALSE(parameter->HasValue());

  auto argument = ValueItem(IntValue(9), "argument");
  argument->value->name = "argument";
  table.SetItem("n", argument.get(), "n");
  std::unique_ptr<VariableItem> bound = table.Find("n");
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->name, "n");
  EXPECT_EQ(bound->value->name, "n");
  EXPECT_EQ(TextOf(*bound->value), "9");
}

TEST_F(VariableTables, SetItemWithoutAliasTakesTheItemsNameAndKind) {
  VariableTable table;
  table.AddValue("a", IntValue(1).get());
  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  arrayItem.array = std::make_unique<VariableArray>();
  arrayItem.name = "renamed";
  table.SetItem("a", &arrayItem, nullptr);
  EXPECT_EQ(table.Find("a"), nullptr);
  std::unique_ptr<VariableItem> entry = table.Find("renamed");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, kItemArray);
}

TEST_F(VariableTables, SetValueNeverAddsAndKeepsTheEntryKind) {
  VariableTable table;
  table.SetValue("missing", IntValue(1).get());
  EXPECT_EQ(table.Count(), 0u);

  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  arrayItem.array = std::make_unique<VariableArray>();
  table.AddItem("a", &arrayItem);
  table.SetValue("a", TextValue("v").get());
  std::unique_ptr<VariableItem> entry = table.Find("a");
  EXPECT_EQ(entry->kind, kItemArray);
  EXPECT_EQ(table.GetValueCopy("a")->text, "v");
  EXPECT_THROW(table.SetValue("a", nullptr), std::bad_alloc);
  EXPECT_THROW(table.SetItem("a", nullptr, nullptr), std::bad_alloc);
}

TEST_F(VariableTables, AddItemNamesTheEntryWhateverTheItemIsCalled) {
  VariableTable table;
  table.AddItem("y", ValueItem(IntValue(2), "other").get());
  EXPECT_NE(table.Find("y"), nullptr);
  EXPECT_EQ(table.Find("other"), nullptr);
}

TEST_F(VariableTables, AFailedLookupShowsItsOwnTextAndGivesNone) {
  ScopedRecordingMessageBoxes boxes;
  ScopedTextFormulas formulas;
  VariableTable table;
  VariableItem formula;
  formula.kind = kItemFormula;
  formula.formula = formulas.Formula("x");
  table.AddItem("f", &formula);
  SetFormulaAlgebra(nullptr);  // copying the formula out now fails
  EXPECT_EQ(table.Find("f"), nullptr);
  SetFormulaAlgebra(&formulas.algebra);
  const auto shown = boxes->Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Orbenta Error");
  EXPECT_EQ(shown[0].text, FormulaAlgebraMissing().what());
  EXPECT_EQ(shown[0].icon, platform::MessageIcon::Error);
  EXPECT_NE(table.Find("f"), nullptr);  // the entry is intact
}

// One thread at a time owns the frames: a second claim leaves its thread
// taking the locks, and a claim after the owner let go takes them over.
TEST_F(VariableTables, OneThreadOwnsTheFramesAtATime) {
  const auto claimsOnAnotherThread = [] {
    bool owns = false;
    std::thread([&] {
      const OwnFrames claim;
      owns = OwnsFrames();
    }).join();
    return owns;
  };
  {
    const OwnFrames owner;
    ASSERT_TRUE(OwnsFrames());
    {
      const OwnFrames nested;
      EXPECT_TRUE(OwnsFrames());
    }
    EXPECT_TRUE(OwnsFrames());
    EXPECT_FALSE(claimsOnAnotherThread());
  }
  EXPECT_FALSE(OwnsFrames());
  EXPECT_TRUE(claimsOnAnotherThread());
}

TEST_F(VariableTables, ReadersMayLookUpWhileTheScriptThreadAdds) {
  // Once with the script thread taking the tables' locks, once with it
  // owning the frames and taking none while no reader looks.
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "locked");
    std::optional<OwnFrames> owner;
    if (owned) owner.emplace();
    ASSERT_EQ(OwnsFrames(), owned);
    VariableTable table;
    table.AddValue("x", TextValue("stable").get());
    constexpr int kAdded = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
      while (!done.load()) {
        std::unique_ptr<VariableItem> found = table.Find("x");
        if (!found || !found->value || found->value->text != "stable") ++wrong;
        table.GetValueCopy("v1999");
      }
    });
    for (int i = 0; i < kAdded; ++i) {
      const std::string name = "v" + std::to_string(i);
      table.AddValue(name.c_str(), IntValue(i).get());
      if (i % 100 == 0) table.SetValue("x", TextValue("stable").get());
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(table.Count(), static_cast<size_t>(kAdded) + 1);
    EXPECT_EQ(TextOf(*table.GetValueCopy("v1999")), "1999");
  }
}

// The plotting thread reads a number while the script thread changes it by
// every path (a pending store, a copy that settles it, a new value for the
// records): each read sees one whole value, never an older one than it saw
// before.
TEST_F(VariableTables, ReadersOfANumberSeeEachValueWholeWhileTheScriptThreadChangesIt) {
  // Once with the script thread taking the tables' locks, once with it
  // owning the frames and taking none while no reader looks.
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "locked");
    std::optional<OwnFrames> owner;
    if (owned) owner.emplace();
    ASSERT_EQ(OwnsFrames(), owned);
    const std::string name = "counted";
    const NameId id = InternName(name);
    VariableTable table;
    table.AddValue(name.c_str(), IntValue(0).get());
    constexpr int32_t kRounds = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
      int64_t last = 0;
      while (!done.load()) {
        VariableTable::NumberEntry entry;
        if (table.PeekNumber(id, name, entry) != VariableTable::Access::kDone ||
            entry.tokenPosition != entry.number.integer % 7 || entry.number.integer < last) {
          ++wrong;
        }
        last = entry.number.integer;
        ++reads;
      }
    });
    for (int32_t i = 1; i <= kRounds; ++i) {
      if (i % 3 == 0) {
        auto value = IntValue(i);
        value->tokenPosition = i % 7;
        table.SetValue(name.c_str(), value.get());
      } else {
        table.StoreNumber(id, name, MachineNumber::Int(i), i % 7, VariableTable::StoreMode::kOverNumber);
        if (i % 3 == 1) table.Find(name.c_str());
      }
    }
    while (reads.load() < 3) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    VariableTable::NumberEntry entry;
    ASSERT_EQ(table.PeekNumber(id, name, entry), VariableTable::Access::kDone);
    EXPECT_EQ(entry.number.integer, kRounds);
  }
}

// The script thread changes two numbers in one window of its own, as a
// program run takes its variables where their slots keep them, without the
// lock, the position or the stop looked at for each: a reader sees both as
// they were before a window or both as after it, never one changed alone.
TEST_F(VariableTables, ReadersSeeTheNumbersOneWindowChangesTogether) {
  const OwnFrames owner;
  ASSERT_TRUE(OwnsFrames());
  const std::string a = "a";
  const std::string b = "b";
  const NameId aId = InternName(a);
  const NameId bId = InternName(b);
  VariableTable table;
  table.AddValue("w", IntValue(0).get());
  table.AddValue(a.c_str(), IntValue(0).get());
  table.AddValue(b.c_str(), IntValue(0).get());
  // Pending stores, which the window changes where they stand.
  for (const auto& [id, name] : {std::pair{aId, &a}, std::pair{bId, &b}}) {
    ASSERT_EQ(table.StoreNumber(id, *name, MachineNumber::Int(0), 0, VariableTable::StoreMode::kOverNumber),
              VariableTable::Access::kDone);
  }
  const std::size_t aAt = table.PositionOf(aId);
  const std::size_t bAt = table.PositionOf(bId);
  ASSERT_EQ(aAt, 1u);
  ASSERT_EQ(bAt, 2u);
  constexpr int32_t kRounds = 2000;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    while (!done.load()) {
      const FrameLook look;
      VariableTable::NumberEntry first;
      VariableTable::NumberEntry second;
      if (table.PeekNumber(aId, a, first) != VariableTable::Access::kDone ||
          table.PeekNumber(bId, b, second) != VariableTable::Access::kDone ||
          second.number.integer != -first.number.integer || first.tokenPosition != first.number.integer % 5) {
        ++wrong;
      }
      ++reads;
    }
  });
  int32_t windows = 0;
  for (int32_t i = 1; i <= kRounds; ++i) {
    uint32_t depth = 0;
    // A round the reader shuts out is taken again.
    while (!OwnerStep::Open(depth)) std::this_thread::yield();
    ++windows;
    MachineNumber stepped;
    int32_t tokenPosition = 0;
    const bool changed = table.OwnedStorePendingAt(aAt, MachineNumber::Int(i), i % 5) &&
                         table.OwnedStepPendingAt(bAt, -1, stepped, tokenPosition);
    OwnerStep::Close(depth);
    ASSERT_TRUE(changed);
    ASSERT_EQ(stepped.integer, -i);
    if (i % 500 == 0) {
      while (reads.load() < i / 500) std::this_thread::yield();
    }
  }
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(windows, kRounds);
  VariableTable::NumberEntry entry;
  ASSERT_EQ(table.PeekNumber(bId, b, entry), VariableTable::Access::kDone);
  EXPECT_EQ(entry.number.integer, -kRounds);
}

// The plotting thread reads a function's parameters while the script thread
// calls it recursively, as calls bind now: each call binds its numbers where
// the names of the frame of its depth stand, stores into them, and gives them
// back at its end. Each read sees a whole number of one binding or store, and
// each caller finds its own numbers again after the deeper calls.
TEST_F(VariableTables, ReadersOfParametersSeeWholeNumbersWhileRecursiveCallsBindThemInTheirFrames) {
  // Once with the script thread taking the tables' locks, once with it
  // owning the frames and taking none while no reader looks.
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "locked");
    std::optional<OwnFrames> owner;
    if (owned) owner.emplace();
    ASSERT_EQ(OwnsFrames(), owned);
    const std::string names[] = {"a", "b"};
    constexpr size_t kDepth = 3;
    // The frames of the outermost call and of the deeper ones.
    VariableTable frames[kDepth + 1];
    for (VariableTable& frame : frames) {
      for (const std::string& name : names) frame.AddItem(name.c_str(), nullptr);
    }
    const auto bindingsOf = [&](int32_t k) {
      std::vector<VariableTable::NumberBinding> bindings;
      for (int32_t i = 0; i < 2; ++i) {
        bindings.push_back({names[i].c_str(), InternName(names[i]), MachineNumber::Int(k + i), (k + i) % 7});
      }
      return bindings;
    };
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
      while (!done.load()) {
        for (VariableTable& frame : frames) {
          if (frame.Names().size() != 2) ++wrong;
          for (const std::string& name : names) {
            VariableTable::NumberEntry entry;
            const VariableTable::Access access = frame.PeekNumber(InternName(name), name, entry);
            if (access == VariableTable::Access::kDone && entry.tokenPosition != entry.number.integer % 7) ++wrong;
            if (access == VariableTable::Access::kAbsent) ++wrong;
          }
        }
        ++reads;
      }
    });
    constexpr int32_t kRounds = 400;
    for (int32_t round = 0; round < kRounds; ++round) {
      const int32_t k = round * 10;
      for (size_t level = 0; level <= kDepth; ++level) {
        ASSERT_TRUE(frames[level].BindNumbersInPlace(bindingsOf(k + static_cast<int32_t>(level))));
        // The call stores into its second parameter as its body runs.
        const int32_t stored = k + 5 + static_cast<int32_t>(level);
        frames[level].StoreNumber(InternName("b"), "b", MachineNumber::Int(stored), stored % 7,
                                  VariableTable::StoreMode::kOverNumber);
      }
      for (size_t level = kDepth + 1; level-- > 0;) {
        VariableTable::NumberEntry entry;
        ASSERT_EQ(frames[level].PeekNumber(InternName("a"), "a", entry), VariableTable::Access::kDone);
        EXPECT_EQ(entry.number.integer, k + static_cast<int32_t>(level));
        ASSERT_TRUE(frames[level].UnbindNumbersInPlace(2));
      }
    }
    while (reads.load() < 3) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
  }
}

// The plotting thread reads a table while the script thread stores into an
// array of it: each read sees the array of one moment, never a half-changed
// one, whether its numbers are unboxed, shared with a copy, or items.
TEST_F(VariableTables, ReadersSeeWholeArraysWhileTheScriptThreadStoresElements) {
  constexpr int32_t kElements = 64;
  constexpr int32_t kRounds = 300;
  VariableTable table;
  VariableItem start;
  start.kind = kItemArray;
  start.array = std::make_unique<VariableArray>();
  ASSERT_TRUE(start.array->CreateUniform(kElements, 1));
  for (int32_t i = 0; i < kElements; ++i) start.array->SetNumberAt(i, MachineNumber::Int(0), nullptr, 0);
  table.AddItem("a", &start);
  const NameId id = InternName("a");
  const std::string name = "a";
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done.load()) {
      // A whole copy: every element of one round.
      const std::unique_ptr<VariableItem> copy = table.Find(id);
      std::set<std::string> seen;
      for (int32_t i = 0; i < kElements; ++i) seen.insert(TextOf(*copy->array->GetElementAt(i)->value));
      if (seen.size() != 1) ++torn;
      // Single elements, in place.
      std::unique_ptr<VariableItem> element;
      const int32_t at[] = {kElements - 1};
      if (table.CopyArrayElement(id, at, element) != VariableTable::Access::kDone || !element->value) ++torn;
      VariableTable::NumberEntry number;
      bool named = false;
      table.PeekElementNumber(id, at, number, named);
      ++reads;
    }
  });
  for (int32_t round = 1; round <= kRounds; ++round) {
    // The last rounds store texts: the array turns into items meanwhile.
    const bool text = round > kRounds - 20;
    table.ChangeArray(id, name, [&](VariableArray& array) {
      for (int32_t i = 0; i < kElements; ++i) {
        if (text) {
          array.SetElementAt(*ValueItem(TextValue(std::to_string(round))), i);
        } else {
          array.SetNumberAt(i, MachineNumber::Int(round), nullptr, 0);
        }
      }
      return true;
    });
    // A copy shares the numbers until the next round changes them.
    if (round % 50 == 0) table.Find(id);
  }
  while (reads.load() < 3) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(TextOf(*table.Find(id)->array->GetElementAt(0)->value), std::to_string(kRounds));
}

// The script thread reads and stores a list's elements in place while the
// plotting thread copies the list and reads its last element: each copy
// sees the list of one moment (the elements stored so far in this round,
// the others of the last), never older than it saw before, and a copy the
// script thread holds keeps its numbers while the list changes on.
TEST_F(VariableTables, ReadersSeeWholeListsWhileTheScriptThreadStoresItsElementsInPlace) {
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "locked");
    std::optional<OwnFrames> owner;
    if (owned) owner.emplace();
    ASSERT_EQ(OwnsFrames(), owned);
    constexpr int32_t kElements = 64;
    constexpr int32_t kRounds = 300;
    const std::string name = "list";
    const NameId id = InternName(name);
    VariableTable table;
    VariableItem start;
    start.kind = kItemArray;
    start.array = std::make_unique<VariableArray>();
    ASSERT_TRUE(start.array->CreateUniform(kElements, 1));
    for (int32_t i = 0; i < kElements; ++i) start.array->SetNumberAt(i, MachineNumber::Int(0), nullptr, 0);
    table.AddItem(name.c_str(), &start);
    const std::size_t position = table.PositionOf(id);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
      int64_t last = 0;
      while (!done.load()) {
        const std::unique_ptr<VariableItem> copy = table.Find(id);
        int64_t first = -1;
        int64_t previous = 0;
        for (int32_t i = 0; i < kElements; ++i) {
          MachineNumber number;
          int32_t token = 0;
          bool named = false;
          if (!copy->array->MachineAt(int64_t{i}, number, token, named)) {
            ++wrong;
            break;
          }
          if (i == 0) first = number.integer;
          // Stored from the first element on: a round's numbers, then the last round's.
          if ((i > 0 && number.integer > previous) || number.integer < first - 1) ++wrong;
          previous = number.integer;
        }
        if (first < last) ++wrong;
        last = first;
        VariableTable::NumberEntry entry;
        bool named = false;
        const int32_t at[] = {kElements - 1};
        if (table.PeekElementNumber(id, at, entry, named) != VariableTable::Access::kDone) ++wrong;
        ++reads;
      }
    });
    for (int32_t round = 1; round <= kRounds; ++round) {
      // A copy held for a while shares the numbers: the store in place
      // leaves them to the general store, which gives the list its own.
      std::unique_ptr<VariableItem> held;
      if (round % 50 == 0) held = table.Find(id);
      for (int32_t i = 0; i < kElements; ++i) {
        // Refused too while the reader's copy shares them.
        const bool inPlace =
            table.StoreListNumberAt(position, id, name, i, MachineNumber::Int(round), nullptr, kNoNameId);
        if (i == 0 && held != nullptr) {
          EXPECT_FALSE(inPlace) << "stored into numbers a copy shares";
        }
        if (!inPlace) {
          const int32_t at[] = {i};
          ASSERT_EQ(table.SetElementNumberAt(position, id, name, at, MachineNumber::Int(round), nullptr, 0, kNoNameId),
                    VariableTable::Access::kDone);
        }
        MachineNumber number;
        bool named = false;
        ASSERT_TRUE(table.PeekListNumberAt(position, id, i, number, named));
        EXPECT_EQ(number.integer, round);
      }
      if (held != nullptr) {
        MachineNumber number;
        int32_t token = 0;
        bool named = false;
        ASSERT_TRUE(held->array->MachineAt(int64_t{0}, number, token, named));
        EXPECT_EQ(number.integer, round - 1) << "the held copy keeps its numbers";
      }
    }
    while (reads.load() < 3) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // With no copy left every element is stored in place.
    for (int32_t i = 0; i < kElements; ++i) {
      EXPECT_TRUE(table.StoreListNumberAt(position, id, name, i, MachineNumber::Int(kRounds + 1), nullptr, kNoNameId));
    }
  }
}

// Short tables are walked, long ones indexed: the first, a middle and the
// last entry are found by the id of their name either way, an absent one not.
TEST_F(VariableTables, NumbersAreFoundByTheIdOfTheirNameInShortAndLongTables) {
  for (const int count : {1, 16, 17, 40}) {
    SCOPED_TRACE(count);
    VariableTable table;
    const auto nameOf = [](int i) { return "by_id_" + std::to_string(i); };
    for (int i = 0; i < count; ++i) table.AddAndSetNumber(nameOf(i).c_str(), MachineNumber::Int(i * 3), 0);
    for (const int i : {0, count / 2, count - 1}) {
      const std::string name = nameOf(i);
      VariableTable::NumberEntry entry;
      ASSERT_EQ(table.PeekNumber(InternName(name), name, entry), VariableTable::Access::kDone) << name;
      EXPECT_EQ(entry.number.integer, i * 3) << name;
    }
    const std::string absent = nameOf(count);
    VariableTable::NumberEntry entry;
    EXPECT_EQ(table.PeekNumber(InternName(absent), absent, entry), VariableTable::Access::kAbsent);
  }
}

// A number read from an entry's records is kept beside the entry for the
// next read. Every other path to the entry must let the next read see what
// it did: each case changes a table whose numbers were read and one whose
// numbers were not, and reads x from both.
TEST_F(VariableTables, ANumberReadFromTheRecordsFollowsEveryChangeOfTheEntry) {
  const std::string x = "x";
  const auto named = [](std::unique_ptr<XVariable> value, const char* name) {
    value->name = name;
    return value;
  };
  const auto positioned = [](std::unique_ptr<XVariable> value, int32_t tokenPosition) {
    value->tokenPosition = tokenPosition;
    return value;
  };
  struct Case {
    const char* path;
    std::function<void(VariableTable&)> change;
    const char* read;  // what PeekNumber gives for x afterwards
  };
  const std::vector<Case> cases = {
      {"a copy", [&](VariableTable& t) { t.Find(x.c_str()); }, "int 5 at 1 own"},
      {"a second entry of the name", [&](VariableTable& t) { t.AddValue("x", IntValue(6).get()); },
       "int 5 at 1 own"},
      {"SetItem of a number", [&](VariableTable& t) { t.SetItem("x", ValueItem(IntValue(7)).get(), "x"); },
       "int 7 at 0 own"},
      {"SetItem of a text", [&](VariableTable& t) { t.SetItem("x", ValueItem(TextValue("t")).get(), "x"); },
       "other"},
      {"SetItem of an array",
       [&](VariableTable& t) {
         VariableItem item;
         item.kind = kItemArray;
         item.array = std::make_unique<VariableArray>();
         t.SetItem("x", &item, "x");
       },
       "other"},
      {"SetItem renaming the entry",
       [&](VariableTable& t) { t.SetItem("x", ValueItem(IntValue(7), "y").get(), nullptr); }, "absent"},
      {"SetItem renaming an earlier entry to x",
       [&](VariableTable& t) { t.SetItem("w", ValueItem(IntValue(8), "x").get(), nullptr); }, "int 8 at 0 own"},
      {"SetValue of a double", [&](VariableTable& t) { t.SetValue("x", DoubleValue(2.5).get()); },
       "double 2.5 at 0 own"},
      {"SetValue of a value named otherwise", [&](VariableTable& t) { t.SetValue("x", named(IntValue(6), "v").get()); },
       "int 6 at 0 other"},
      {"SetValue at another token position",
       [&](VariableTable& t) { t.SetValue("x", positioned(IntValue(5), 4).get()); }, "int 5 at 4 own"},
      {"AddAndSetItem", [&](VariableTable& t) { t.AddAndSetItem("x", ValueItem(IntValue(9)).get()); },
       "int 9 at 0 own"},
      {"AddAndSetNumber", [&](VariableTable& t) { t.AddAndSetNumber("x", MachineNumber::Int(10), 2); },
       "int 10 at 2 own"},
      {"StoreNumber",
       [&](VariableTable& t) {
         t.StoreNumber(InternName(x), x, MachineNumber::Int(11), 3, VariableTable::StoreMode::kOverNumber);
       },
       "int 11 at 3 own"},
      {"StoreNumber, a copy, SetValue",
       [&](VariableTable& t) {
         t.StoreNumber(InternName(x), x, MachineNumber::Int(11), 3, VariableTable::StoreMode::kOverNumber);
         t.Find(x.c_str());
         t.SetValue("x", IntValue(12).get());
       },
       "int 12 at 0 own"},
      {"StepNumber",
       [&](VariableTable& t) {
         VariableTable::NumberEntry stepped;
         t.StepNumber(InternName(x), x, -1, stepped);
       },
       "int 4 at 1 own"},
      {"AppendText on a number", [&](VariableTable& t) { t.AppendText(InternName(x), x, "a"); }, "int 5 at 1 own"},
      {"Swap",
       [&](VariableTable& t) {
         VariableTable other;
         other.AddValue("x", IntValue(13).get());
         t.Swap(other);
       },
       "int 13 at 0 own"},
      {"Swap out, SetValue there, SwapWithOwn back",
       [&](VariableTable& t) {
         VariableTable aside;
         t.Swap(aside);
         aside.SetValue("x", IntValue(14).get());
         t.SwapWithOwn(aside);
       },
       "int 14 at 0 own"},
      {"Clear, the same names again",
       [&](VariableTable& t) {
         t.Clear();
         t.AddValue("w", IntValue(3).get());
         t.AddValue("x", IntValue(15).get());
       },
       "int 15 at 0 own"},
      {"given back, the same names bound",
       [&](VariableTable& t) {
         VariableTable::SpareEntries spares;
         t.GiveBackEntries(spares);
         const VariableTable::NumberBinding bindings[] = {{"w", InternName("w"), MachineNumber::Int(3), 0},
                                                          {"x", InternName("x"), MachineNumber::Int(16), 6}};
         t.BindNumbers(bindings, spares);
       },
       "int 16 at 6 own"},
  };
  const auto read = [&](VariableTable& table, const std::string& name) -> std::string {
    VariableTable::NumberEntry entry;
    switch (table.PeekNumber(InternName(name), name, entry)) {
      case VariableTable::Access::kAbsent:
        return "absent";
      case VariableTable::Access::kOther:
        return "other";
      case VariableTable::Access::kDone:
        break;
    }
    std::ostringstream text;
    if (entry.number.kind == __xnIntNumber) {
      text << "int " << entry.number.integer;
    } else {
      text << "double " << entry.number.real;
    }
    return text.str() + " at " + std::to_string(entry.tokenPosition) + (entry.ownName ? " own" : " other");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    VariableTable readBefore;
    VariableTable unread;
    for (VariableTable* table : {&readBefore, &unread}) {
      table->AddValue("w", IntValue(3).get());
      table->AddValue("x", positioned(IntValue(5), 1).get());
    }
    EXPECT_EQ(read(readBefore, "w"), "int 3 at 0 own");
    EXPECT_EQ(read(readBefore, x), "int 5 at 1 own");
    c.change(readBefore);
    c.change(unread);
    EXPECT_EQ(read(unread, x), c.read);
    EXPECT_EQ(read(readBefore, x), c.read);
    // And again, now from what the read kept.
    EXPECT_EQ(read(readBefore, x), c.read);
  }
}

TEST_F(VariableTables, TablesOfTheSameNamesAndKindsInTheSameOrderShowOneShape) {
  // A function's parameters bound again at the next call show the shape
  // they showed before; another order, another name or another kind of item
  // shows another.
  const auto fill = [](VariableTable& table, const char* first, const char* second) {
    table.AddValue(first, IntValue(1).get());
    table.AddValue(second, TextValue("t").get());
  };
  VariableTable a;
  VariableTable b;
  VariableTable reversed;
  VariableTable renamed;
  EXPECT_EQ(a.Shape(), b.Shape());
  fill(a, "p", "q");
  fill(b, "p", "q");
  fill(reversed, "q", "p");
  fill(renamed, "p", "r");
  EXPECT_EQ(a.Shape(), b.Shape());
  EXPECT_NE(a.Shape(), reversed.Shape());
  EXPECT_NE(a.Shape(), renamed.Shape());
  // Values change nothing; an item of another kind does.
  const uint64_t filled = a.Shape();
  a.SetValue("p", TextValue("x").get());
  EXPECT_EQ(a.Shape(), filled);
  VariableItem arrayItem;
  arrayItem.kind = kItemArray;
  arrayItem.array = std::make_unique<VariableArray>();
  a.SetItem("p", &arrayItem, "p");
  EXPECT_NE(a.Shape(), filled);
  a.SetItem("p", ValueItem(IntValue(3)).get(), "p");
  EXPECT_EQ(a.Shape(), filled);
  // Exchanged and cleared tables carry their shapes along.
  VariableTable empty;
  a.Swap(empty);
  EXPECT_EQ(empty.Shape(), filled);
  EXPECT_EQ(a.Shape(), VariableTable().Shape());
  empty.Clear();
  EXPECT_EQ(empty.Shape(), VariableTable().Shape());
}

TEST_F(VariableTables, BindingAParameterInOneStepIsAddingAndSettingIt) {
  // As separate steps and as one, also when an earlier entry has the name
  // (the later SetItem reaches the first entry).
  for (const bool duplicate : {false, true}) {
    VariableTable stepwise;
    VariableTable atOnce;
    VariableTable byNumber;
    for (VariableTable* table : {&stepwise, &atOnce, &byNumber}) {
      if (duplicate) table->AddValue("n", TextValue("before").get());
    }
    auto argument = ValueItem(IntValue(9), "argument");
    argument->value->name = "argument";
    argument->value->tokenPosition = 2;
    stepwise.AddItem("n", nullptr);
    stepwise.SetItem("n", argument.get(), "n");
    atOnce.AddAndSetItem("n", argument.get());
    byNumber.AddAndSetNumber("n", MachineNumber::Int(9), 2);
    for (VariableTable* table : {&atOnce, &byNumber}) {
      EXPECT_EQ(table->Count(), stepwise.Count());
      EXPECT_EQ(table->Shape(), stepwise.Shape());
      const std::unique_ptr<VariableItem> expected = stepwise.Find("n");
      const std::unique_ptr<VariableItem> bound = table->Find("n");
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(bound->name, expected->name);
      EXPECT_EQ(bound->kind, expected->kind);
      EXPECT_EQ(bound->value->name, expected->value->name);
      EXPECT_EQ(bound->value->tokenPosition, expected->value->tokenPosition);
      EXPECT_EQ(TextOf(*bound->value), TextOf(*expected->value));
    }
  }
}

// Parameters bound again and again through one set of spare entries read as
// parameters bound into a new table: also when the entries come back whole
// from an earlier binding, when two bindings are out at once (a recursion,
// in a second table or in the same table with the first set aside),
// and after the entries were read, stored into or given another kind.
TEST_F(VariableTables, ParametersBoundFromSpareEntriesReadAsNewlyBoundOnes) {
  enum class Then { kNothing, kReadAll, kStoreNumber, kStep, kStoreText };
  struct Round {
    std::vector<std::string> names;
    Then then;
    bool nested;  // a second binding of the same names while this one is out
  };
  const std::vector<Round> rounds = {
      {{"a", "b"}, Then::kNothing, false},     {{"a", "b"}, Then::kNothing, false},
      {{"a", "b"}, Then::kReadAll, false},     {{"a", "b"}, Then::kStoreNumber, false},
      {{"a", "b"}, Then::kReadAll, false},     {{"a", "b"}, Then::kStep, false},
      {{"a", "b"}, Then::kReadAll, true},      {{"a", "b"}, Then::kNothing, true},
      {{"a", "b"}, Then::kReadAll, true},      {{"a", "b"}, Then::kStoreText, false},
      {{"a", "b"}, Then::kReadAll, false},     {{"b", "a"}, Then::kNothing, false},
      {{"b", "a"}, Then::kReadAll, false},     {{"a", "b", "c"}, Then::kReadAll, false},
      {{"a", "b"}, Then::kReadAll, false},     {{"x", "x"}, Then::kNothing, false},
      {{"x", "x"}, Then::kReadAll, false},     {{}, Then::kNothing, false},
  };
  // What a read of every entry shows, entry by entry.
  const auto readAll = [](VariableTable& table, const std::vector<std::string>& names) {
    std::vector<std::string> seen;
    for (const std::string& name : names) {
      const std::unique_ptr<VariableItem> entry = table.Find(name.c_str());
      if (!entry) {
        seen.push_back(name + ": none");
        continue;
      }
      std::string line = name + ": " + entry->name.value_or("-") + " kind " + std::to_string(entry->kind) + " alias " +
                         entry->alias.value_or("-");
      if (entry->value) {
        line += " value " + TextOf(*entry->value) + " named " + entry->value->name.value_or("-") + " ref " +
                entry->value->nameRef.value_or("-") + " at " + std::to_string(entry->value->tokenPosition);
      }
      seen.push_back(line);
    }
    return seen;
  };
  // What can be seen without reading the records.
  const auto outline = [](VariableTable& table, const std::vector<std::string>& names) {
    std::vector<std::string> seen = NumbersOutline(table, names);
    seen.push_back("shape " + std::to_string(table.Shape()));
    return seen;
  };
  VariableTable::SpareEntries spares;
  VariableTable outer;
  VariableTable inner;
  int32_t number = 0;
  for (size_t r = 0; r < rounds.size(); ++r) {
    const Round& round = rounds[r];
    SCOPED_TRACE("round " + std::to_string(r));
    std::vector<VariableTable::NumberBinding> bindings;
    VariableTable expected;
    VariableTable expectedInner;
    for (const std::string& name : round.names) {
      bindings.push_back({name.c_str(), InternName(name), MachineNumber::Int(++number), number % 5});
      expected.AddAndSetNumber(name.c_str(), bindings.back().number, bindings.back().tokenPosition);
    }
    outer.BindNumbers(bindings, spares);
    EXPECT_EQ(outline(outer, round.names), outline(expected, round.names));
    if (round.nested) {
      for (VariableTable::NumberBinding& binding : bindings) {
        binding.number = MachineNumber::Int(++number);
        expectedInner.AddAndSetNumber(binding.name, binding.number, binding.tokenPosition);
      }
      inner.BindNumbers(bindings, spares);
      EXPECT_EQ(outline(inner, round.names), outline(expectedInner, round.names));
      if (round.then == Then::kReadAll) {
        EXPECT_EQ(readAll(inner, round.names), readAll(expectedInner, round.names));
      }
      inner.GiveBackEntries(spares);
      // The same binding on the outer table itself, its entries set aside
      // meanwhile and back after it (a recursion).
      VariableTable aside;
      outer.BindNumbers(bindings, spares, &aside);
      EXPECT_EQ(outline(outer, round.names), outline(expectedInner, round.names));
      EXPECT_EQ(outline(aside, round.names), outline(expected, round.names));
      if (round.then == Then::kReadAll) {
        EXPECT_EQ(readAll(outer, round.names), readAll(expectedInner, round.names));
      }
      outer.GiveBackEntries(spares, &aside);
      EXPECT_TRUE(aside.Empty());
      EXPECT_EQ(aside.Shape(), VariableTable().Shape());
    }
    if (!round.names.empty()) {
      const std::string& first = round.names.front();
      const NameId id = InternName(first);
      VariableTable::NumberEntry stepped;
      switch (round.then) {
        case Then::kStoreNumber:
          for (VariableTable* table : {&outer, &expected}) {
            EXPECT_EQ(table->StoreNumber(id, first, MachineNumber::Int(-7), 4, VariableTable::StoreMode::kOverAnything),
                      VariableTable::Access::kDone);
          }
          break;
        case Then::kStep:
          for (VariableTable* table : {&outer, &expected}) {
            EXPECT_EQ(table->StepNumber(id, first, 1, stepped), VariableTable::Access::kDone);
          }
          break;
        case Then::kStoreText:
          for (VariableTable* table : {&outer, &expected}) {
            table->SetItem(first.c_str(), ValueItem(TextValue("text")).get(), first.c_str());
          }
          break;
        default:
          break;
      }
    }
    EXPECT_EQ(outline(outer, round.names), outline(expected, round.names));
    if (round.then == Then::kReadAll) {
      EXPECT_EQ(readAll(outer, round.names), readAll(expected, round.names));
    }
    outer.GiveBackEntries(spares);
    EXPECT_EQ(outer.Count(), 0u);
    EXPECT_TRUE(outer.Empty());
    EXPECT_EQ(outer.Shape(), VariableTable().Shape());
  }
  // An idle function's table holds its parameters' names without values: a
  // call sets them aside while it binds, and they are back after it.
  VariableTable declared;
  declared.AddItem("a", nullptr);
  declared.AddItem("b", nullptr);
  const uint64_t declaredShape = declared.Shape();
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    const std::vector<std::string> names = {"a", "b"};
    std::vector<VariableTable::NumberBinding> bindings;
    VariableTable expected;
    for (const std::string& name : names) {
      bindings.push_back({name.c_str(), InternName(name), MachineNumber::Int(++number), 0});
      expected.AddAndSetNumber(name.c_str(), bindings.back().number, 0);
    }
    VariableTable aside;
    declared.BindNumbers(bindings, spares, &aside);
    EXPECT_EQ(outline(declared, names), outline(expected, names));
    EXPECT_EQ(aside.Names(), names);
    declared.GiveBackEntries(spares, &aside);
    EXPECT_TRUE(aside.Empty());
    EXPECT_EQ(declared.Names(), names);
    EXPECT_EQ(declared.Shape(), declaredShape);
    for (const std::string& name : names) {
      const std::unique_ptr<VariableItem> entry = declared.Find(name.c_str());
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->value, nullptr) << name;
    }
  }
}

// What a call may do to its bound parameters a and b: only their numbers
// change (onlyNumbers), or their records too.
struct ParameterChange {
  const char* what;
  std::function<void(VariableTable&)> change;
  bool onlyNumbers;
};
std::vector<ParameterChange> ParameterChanges() {
  return {
      {"nothing", [](VariableTable&) {}, true},
      {"numbers read", [](VariableTable& t) {
         VariableTable::NumberEntry entry;
         t.PeekNumber(InternName("a"), "a", entry);
       }, true},
      {"a number stored", [](VariableTable& t) {
         t.StoreNumber(InternName("b"), "b", MachineNumber::Int(40), 3, VariableTable::StoreMode::kOverNumber);
       }, true},
      {"a step", [](VariableTable& t) {
         VariableTable::NumberEntry entry;
         t.StepNumber(InternName("a"), "a", 1, entry);
       }, true},
      {"records read", [](VariableTable& t) { t.Find("b"); }, false},
      {"records read, then a number stored", [](VariableTable& t) {
         t.Find("a");
         t.StoreNumber(InternName("a"), "a", MachineNumber::Int(41), 0, VariableTable::StoreMode::kOverNumber);
       }, false},
      {"a text set", [](VariableTable& t) { t.SetItem("a", ValueItem(TextValue("t")).get(), "a"); }, false},
      {"a value set", [](VariableTable& t) { t.SetValue("b", IntValue(7).get()); }, false},
      {"a name added", [](VariableTable& t) { t.AddItem("c", nullptr); }, false},
  };
}

// Bindings of the parameters a and b to first and first + 1.
std::vector<VariableTable::NumberBinding> ParameterBindings(int32_t first) {
  static const std::string names[] = {"a", "b"};
  std::vector<VariableTable::NumberBinding> bindings;
  for (size_t i = 0; i < 2; ++i) {
    bindings.push_back({names[i].c_str(), InternName(names[i]), MachineNumber::Int(first + static_cast<int32_t>(i)),
                        static_cast<int32_t>(i) + 1});
  }
  return bindings;
}

// Applies the change to a table whose parameters a and b were bound in place
// and to a table bound to the same numbers by BindNumbers: both read alike.
void ExpectChangedAsNewlyBound(VariableTable& table, const std::vector<VariableTable::NumberBinding>& bindings,
                               const ParameterChange& c, VariableTable::SpareEntries& spares) {
  const std::vector<std::string> names = {"a", "b"};
  VariableTable expected;
  expected.BindNumbers(bindings, spares);
  c.change(table);
  c.change(expected);
  EXPECT_EQ(NumbersOutline(table, names), NumbersOutline(expected, names));
  expected.GiveBackEntries(spares);
}

// An idle function's parameters (entries with only their names) take a
// call's numbers where they stand and read as parameters bound into a new
// table; at the call's end they hold only their names again when nothing but
// their numbers changed, and are left alone otherwise. A table of any other
// shape is not bound in place. Each is bound by its bindings and by their
// names' ids and numbers apart.
TEST_F(VariableTables, IdleParametersBoundWhereTheyStandReadAsNewlyBoundOnes) {
  const std::vector<std::string> names = {"a", "b"};
  const auto bindingsOf = ParameterBindings;
  const auto bindInPlace = [](VariableTable& table, std::span<const VariableTable::NumberBinding> bindings,
                              bool apart) {
    if (!apart) return table.BindNumbersInPlace(bindings);
    std::vector<NameId> ids;
    for (const VariableTable::NumberBinding& binding : bindings) ids.push_back(binding.id);
    return table.BindNumbersInPlace(std::span<const NameId>(ids), bindings);
  };
  // Every entry as a copy shows it, and the table's names.
  const auto seen = [&](VariableTable& table) {
    std::vector<std::string> lines = table.Names();
    for (const std::string& name : names) {
      const std::unique_ptr<VariableItem> entry = table.Find(name.c_str());
      std::string line = name + ":";
      if (entry != nullptr) {
        line += " kind " + std::to_string(entry->kind) + (entry->array ? " array" : "");
        if (entry->value) {
          line += " value " + TextOf(*entry->value) + " named " + entry->value->name.value_or("-") + " at " +
                  std::to_string(entry->value->tokenPosition);
        }
      }
      lines.push_back(line);
    }
    return lines;
  };
  // The same without reading the records.
  const auto outline = [&](VariableTable& table) { return NumbersOutline(table, names); };
  VariableTable::SpareEntries spares;
  int32_t first = 0;
  for (const bool apart : {false, true}) {
    for (const ParameterChange& c : ParameterChanges()) {
      SCOPED_TRACE(std::string(c.what) + (apart ? ", ids and numbers apart" : ""));
      VariableTable idle;
      for (const std::string& name : names) idle.AddItem(name.c_str(), nullptr);
      const uint64_t idleShape = idle.Shape();
      const std::vector<std::string> idleSeen = seen(idle);
      const std::vector<VariableTable::NumberBinding> bindings = bindingsOf(first += 10);
      ASSERT_TRUE(bindInPlace(idle, bindings, apart));
      ExpectChangedAsNewlyBound(idle, bindings, c, spares);
      const std::vector<std::string> before = outline(idle);
      EXPECT_EQ(idle.UnbindNumbersInPlace(names.size()), c.onlyNumbers);
      if (c.onlyNumbers) {
        EXPECT_EQ(seen(idle), idleSeen);
        EXPECT_EQ(idle.Shape(), idleShape);
        // Bound again in place, as at the next call.
        EXPECT_TRUE(bindInPlace(idle, bindings, apart));
        EXPECT_TRUE(idle.UnbindNumbersInPlace(names.size()));
      } else {
        EXPECT_EQ(outline(idle), before) << "nothing changes where the entries are not given back in place";
      }
    }
  }
  // Tables that are no idle parameters of these names.
  struct Refused {
    const char* what;
    std::function<void(VariableTable&)> fill;
  };
  const Refused refused[] = {
      {"empty", [](VariableTable&) {}},
      {"one name", [](VariableTable& t) { t.AddItem("a", nullptr); }},
      {"three names", [](VariableTable& t) {
         for (const char* name : {"a", "b", "c"}) t.AddItem(name, nullptr);
       }},
      {"the names in another order", [](VariableTable& t) {
         for (const char* name : {"b", "a"}) t.AddItem(name, nullptr);
       }},
      {"a value", [](VariableTable& t) {
         t.AddItem("a", nullptr);
         t.AddValue("b", IntValue(1).get());
       }},
      {"bound", [&](VariableTable& t) { t.BindNumbers(bindingsOf(90), spares); }},
      {"bound in place", [&](VariableTable& t) {
         for (const std::string& name : names) t.AddItem(name.c_str(), nullptr);
         t.BindNumbersInPlace(bindingsOf(80));
       }},
      // Left idle by a call's end, then changed before the next call.
      {"idle again, then given a text", [&](VariableTable& t) {
         for (const std::string& name : names) t.AddItem(name.c_str(), nullptr);
         t.BindNumbersInPlace(bindingsOf(70));
         t.UnbindNumbersInPlace(names.size());
         t.SetValue("b", TextValue("text").get());
       }},
      {"idle again, then set from an item", [&](VariableTable& t) {
         for (const std::string& name : names) t.AddItem(name.c_str(), nullptr);
         t.BindNumbersInPlace(bindingsOf(60));
         t.UnbindNumbersInPlace(names.size());
         t.SetItem("a", ValueItem(TextValue("text"), "a").get(), "a");
       }},
      {"idle again, then a number stored", [&](VariableTable& t) {
         for (const std::string& name : names) t.AddItem(name.c_str(), nullptr);
         t.BindNumbersInPlace(bindingsOf(50));
         t.UnbindNumbersInPlace(names.size());
         t.StoreNumber(InternName("a"), "a", MachineNumber::Int(3), 0, VariableTable::StoreMode::kOverAnything);
       }},
      {"idle again, then a name added", [&](VariableTable& t) {
         for (const std::string& name : names) t.AddItem(name.c_str(), nullptr);
         t.BindNumbersInPlace(bindingsOf(40));
         t.UnbindNumbersInPlace(names.size());
         t.AddItem("c", nullptr);
       }},
  };
  for (const bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "ids and numbers apart" : "bindings");
    {
      SCOPED_TRACE("one name twice");
      VariableTable table;
      table.AddItem("x", nullptr);
      table.AddItem("x", nullptr);
      const VariableTable::NumberBinding twice[] = {{"x", InternName("x"), MachineNumber::Int(1), 0},
                                                    {"x", InternName("x"), MachineNumber::Int(2), 0}};
      EXPECT_FALSE(bindInPlace(table, twice, apart));
      EXPECT_EQ(table.Find("x")->value, nullptr);
    }
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.what);
      VariableTable table;
      r.fill(table);
      const std::vector<std::string> before = outline(table);
      const uint64_t shape = table.Shape();
      EXPECT_FALSE(bindInPlace(table, bindingsOf(first += 10), apart));
      EXPECT_EQ(outline(table), before);
      EXPECT_EQ(table.Shape(), shape);
    }
  }
}

// A recursive call binds its parameters in the frame of its depth, whose
// names stand idle there: whatever the deeper call does to its parameters, the
// caller's read as they were bound, and at the deeper call's end its frame
// holds only its names again (given back in place, or its names made again),
// so that the next call at that depth binds in place.
TEST_F(VariableTables, ARecursionsParametersBoundInAFrameOfTheirOwnLeaveTheCallersAsTheyWere) {
  const std::vector<std::string> names = {"a", "b"};
  const auto outline = [&](VariableTable& table) { return NumbersOutline(table, names); };
  const auto idle = [&](VariableTable& table) {
    for (const std::string& name : names) table.AddItem(name.c_str(), nullptr);
  };
  VariableTable::SpareEntries spares;
  int32_t first = 0;
  for (const ParameterChange& c : ParameterChanges()) {
    SCOPED_TRACE(c.what);
    const std::vector<VariableTable::NumberBinding> callers = ParameterBindings(first += 10);
    const std::vector<VariableTable::NumberBinding> inner = ParameterBindings(first += 10);
    VariableTable caller;
    VariableTable deeper;
    idle(caller);
    idle(deeper);
    ASSERT_TRUE(caller.BindNumbersInPlace(callers));
    const std::vector<std::string> callersSeen = outline(caller);
    const uint64_t callersShape = caller.Shape();
    ASSERT_TRUE(deeper.BindNumbersInPlace(inner));
    ExpectChangedAsNewlyBound(deeper, inner, c, spares);
    EXPECT_EQ(outline(caller), callersSeen);
    // The deeper call's end, as a call ends.
    if (!deeper.UnbindNumbersInPlace(names.size())) {
      EXPECT_FALSE(c.onlyNumbers);
      VariableTable idleNames;
      idle(idleNames);
      deeper.GiveBackEntries(spares, &idleNames);
    } else {
      EXPECT_TRUE(c.onlyNumbers);
    }
    EXPECT_EQ(deeper.Names(), names);
    EXPECT_EQ(outline(caller), callersSeen);
    EXPECT_EQ(caller.Shape(), callersShape);
    EXPECT_TRUE(deeper.BindNumbersInPlace(ParameterBindings(first += 10))) << "the next call at that depth";
    EXPECT_TRUE(caller.UnbindNumbersInPlace(names.size()));
  }
}

// A thread that reads tables the script thread owns leaves them as they are:
// a number stored beside an entry, or bound there by a call, is read into the
// reader's copy and stays beside the entry, so the call still ends by giving
// its entries back in place. Every copy reads as the owner's own copy of the
// same entry reads.
TEST_F(VariableTables, ReadersOfAnotherThreadsTablesLeaveThemAsTheyAre) {
  const OwnFrames owner;
  ASSERT_TRUE(OwnsFrames());
  const auto shown = [](const std::unique_ptr<VariableItem>& item) {
    if (item == nullptr) return std::string("<none>");
    std::string text = std::to_string(item->kind) + " " + item->name.value_or("-") + " " + item->alias.value_or("-");
    if (item->value) {
      text += " [" + TextOf(*item->value) + " at " + std::to_string(item->value->tokenPosition) + " named " +
              item->value->name.value_or("-") + " " + item->value->nameRef.value_or("-") + "]";
    }
    return text;
  };
  const auto shownValue = [](const std::unique_ptr<XVariable>& value) {
    if (value == nullptr) return std::string("<none>");
    return TextOf(*value) + " at " + std::to_string(value->tokenPosition) + " named " + value->name.value_or("-");
  };
  // What a thread sees of the entries a and b.
  const auto seen = [&](VariableTable& table) {
    std::vector<std::string> lines;
    for (const char* name : {"a", "b"}) {
      int32_t kind = -1;
      lines.push_back(std::string(name) + ": " + shown(table.Find(name)) + " / " + shown(table.Find(InternName(name))) +
                      " / " + shownValue(table.GetValueCopy(name)) + " / " + std::to_string(table.Contains(name)) +
                      std::to_string(table.KindOf(name, kind)) + std::to_string(kind));
    }
    return lines;
  };
  struct Case {
    const char* what;
    std::function<void(VariableTable&)> fill;  // on the owner's thread
    bool boundInPlace;  // a call's parameters, given back in place at its end
  };
  const auto store = [](VariableTable& t, const char* name, int32_t number) {
    ASSERT_EQ(t.StoreNumber(InternName(name), name, MachineNumber::Int(number), 3, VariableTable::StoreMode::kOverAnything),
              VariableTable::Access::kDone);
  };
  const Case cases[] = {
      {"a call's parameters bound and stored into", [&](VariableTable& t) {
         for (const char* name : {"a", "b"}) t.AddItem(name, nullptr);
         ASSERT_TRUE(t.BindNumbersInPlace(ParameterBindings(10)));
         store(t, "b", 12);
       }, true},
      {"numbers stored over a text and over a number", [&](VariableTable& t) {
         t.AddValue("a", TextValue("text").get());
         t.AddValue("b", IntValue(5).get());
         store(t, "a", 20);
         store(t, "b", 21);
       }, false},
      {"numbers read from the records", [&](VariableTable& t) {
         t.AddValue("a", IntValue(30).get());
         t.AddItem("b", ValueItem(IntValue(31), "c").get());
         VariableTable::NumberEntry entry;
         t.PeekNumber(InternName("a"), "a", entry);
         t.PeekNumber(InternName("b"), "b", entry);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VariableTable table;
    VariableTable twin;
    c.fill(table);
    c.fill(twin);
    std::vector<std::string> read;
    std::thread reader([&] {
      ASSERT_FALSE(OwnsFrames());
      read = seen(table);
      read = seen(table);  // again, after the first reads
    });
    reader.join();
    EXPECT_EQ(read, seen(twin)) << "as the owner reads the same entries";
    if (c.boundInPlace) {
      EXPECT_TRUE(table.UnbindNumbersInPlace(2)) << "the reader settled a number";
    }
  }
}

}  // namespace
}  // namespace orbenta::test
