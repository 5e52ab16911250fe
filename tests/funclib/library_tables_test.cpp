// The library's tables: the name slots, the unit factors against exact ratios
// of the size rows, and the simple-number list read from its data file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "funclib/funclib_test_support.h"
#include "funclib/prime_table.h"
#include "number/routines/units.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

namespace fs = std::filesystem;

struct FactorCase {
  int32_t table;
  int32_t from;
  int32_t to;
  double factor;
};

// The included text supplies the array's initialisers, so its rows must follow the field order of
// FactorCase: table, from, to, factor.
const FactorCase kFactorCases[] = {
#include "funclib/unit_factor_cases.inc"
};

// The primes below 1 000 000, one per line, `replaced` by `by`.
std::string PrimesTable(uint64_t replaced, const std::string& by) {
  std::string text;
  // The match is on the decimal text, so a `replaced` that is no prime below the limit, such as 0,
  // leaves the table whole. The number of lines stays the same either way, which lets the tests
  // name the line at fault.
  for (const std::string& prime : PrimesBelow(1000000)) text += (prime == std::to_string(replaced) ? by : prime) + "\n";
  return text;
}

// Gives each test a program folder of its own with an empty Data/simplenums in it. Inside this
// namespace the fixture hides the library's class of the same name, hence the spelling
// orbenta::LibraryTables in the tests.
class LibraryTables : public ArithmeticTest {
 protected:
  LibraryTables()
      : previousFolder_(App().programFolder), previousSimpleNumbers_(App().options.simplenum) {
    // The initialiser list has already saved the old folder and option by now; saving them after
    // this assignment would restore the temporary path.
    App().programFolder = folder_.path();
    fs::create_directories(folder_.path() / "Data" / "simplenums");
    library_.tables.InitTables();
  }
  // The body runs before the members are destroyed, so the application stops pointing at the
  // temporary folder before folder_ goes.
  ~LibraryTables() override {
    App().programFolder = previousFolder_;
    App().options.simplenum = previousSimpleNumbers_;
  }

  // Binary mode keeps \r\n, lone \r and NUL bytes exactly as given. The stream is a temporary, so
  // the file is flushed and closed at the end of the statement, before a test loads it.
  void WriteSimpleNumbers(const std::string& name, const std::string& text) {
    std::ofstream(folder_.path() / "Data" / "simplenums" / name, std::ios::binary) << text;
    App().options.simplenum = name;
  }

  double Convert(const char* value, int32_t table, int32_t from, int32_t to) {
    const std::unique_ptr<XNumber> number = NumberFrom(value);
    const std::unique_ptr<XNumber> converted = routines::ConvertUnits(number.get(), table, from, to);
    EXPECT_TRUE(converted);
    // NaN stays when no number comes back. It compares unequal to everything and lies near
    // nothing, so the caller's own check fails too instead of passing on a stray 0.
    double result = std::nan("");
    if (converted) converted->ToDouble(result);
    return result;
  }

  static std::unique_ptr<XNumber> NumberFrom(const char* text) {
    auto number = std::make_unique<XNumber>();
    XNumber::AssignNumber(number.get(), text, kArgText, false);
    return number;
  }

  TempDir folder_;
  ScopedRecordingMessageBoxes boxes_;

 private:
  fs::path previousFolder_;
  std::string previousSimpleNumbers_;
};

TEST_F(LibraryTables, NameSlots) {
  const std::vector<std::pair<int, const char*>> filled = {
      {1, "log"},     {2, "ln"},          {3, "exp"},      {4, "min"},      {5, "max"},     {6, "mid"},
      {7, "mod"},     {8, "factorial"},   {9, "factorialdbl"}, {10, "gstep"}, {11, "unit"},   {12, "multinom"},
      {13, "countcombin"}, {14, "arphn"}, {15, "geomn"},   {17, "arphsum"}, {18, "geosum"}, {19, "arphd"},
      {20, "geod"},   {21, "pi"},         {22, "e"},       {23, "rad"},     {24, "gmid"},   {25, "noc"},
      {26, "nod"},    {27, "perest"},
  };
  EXPECT_EQ(library_.tables.functionNameSlots[0], nullptr);
  EXPECT_EQ(library_.tables.functionNameSlots[16], nullptr);
  // EXPECT_STREQ compares the characters, not the pointers, and also fails cleanly on a null slot.
  for (const auto& [slot, text] : filled) EXPECT_STREQ(library_.tables.functionNameSlots[slot], text) << slot;
}

TEST_F(LibraryTables, UnitFactorsAreTheRatiosOfTheSizes) {
  // The index is the table number, so tables 0 to 7 exist and the two counts asked for below lie
  // just outside that range.
  const std::vector<int32_t> units = {6, 7, 9, 9, 3, 3, 2, 2};
  for (size_t t = 0; t < units.size(); ++t) EXPECT_EQ(orbenta::LibraryTables::UnitCount(static_cast<int32_t>(t)), units[t]);
  EXPECT_EQ(orbenta::LibraryTables::UnitCount(-1), 0);
  EXPECT_EQ(orbenta::LibraryTables::UnitCount(8), 0);
  for (const FactorCase& c : kFactorCases) {
    SCOPED_TRACE(std::to_string(c.table) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
    const double factor = orbenta::LibraryTables::UnitFactor(c.table, c.from, c.to);
    // The tolerance is relative, a little under two double epsilons: about 1.6e-14 for a factor
    // near 39.37. A fixed tolerance would be too loose for the small factors and too tight for the
    // large ones.
    EXPECT_NEAR(factor, c.factor, std::fabs(c.factor) * 4e-16);
  }
}

TEST_F(LibraryTables, ConvertUnits) {
  struct Case {
    const char* value;
    int32_t table;
    int32_t from;
    int32_t to;
    // Expected values are for the whole amount, not for one unit: 2.5 at 1000 to one gives 2500.
    // The point row is 72 points to an inch times 36 inches to a yard, 2592.
    double expected;
  } cases[] = {
      {"1", 1, 0, 3, 39.3700787401575},  // inches in a metre
      {"1", 1, 6, 5, 1.0 / 2592},        // a point in yards
      {"1", 2, 8, 7, 4},                 // quarts in a gallon
      {"1", 0, 0, 1, 0.001},
      {"2.5", 0, 1, 0, 2500},
      {"1", 0, 0, 2, 6.85220500053478e-05},
      {"1", 0, 0, 3, 0.00220462291469134},
      {"1", 0, 0, 4, 0.0352739718003627},
      {"1", 0, 0, 5, 6.25e-05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in table " + std::to_string(c.table));
    EXPECT_NEAR(Convert(c.value, c.table, c.from, c.to), c.expected, std::fabs(c.expected) * 1e-9);
  }
  // To the digits the figures carry.
  EXPECT_NEAR(Convert("1", 1, 0, 3), 39.3700787401575, 1e-13);
  // Tables and units the library does not have give 0.
  EXPECT_EQ(Convert("1", 8, 0, 1), 0.0);
  EXPECT_EQ(Convert("1", -1, 0, 1), 0.0);
  // Table 6 has two units, 0 and 1, so unit 2 is the first one past its end.
  EXPECT_EQ(Convert("1", 6, 0, 2), 0.0);
  EXPECT_EQ(Convert("1", 1, -1, 0), 0.0);
  // A missing number is an exception, unlike an unknown table or unit, which quietly gives 0.
  EXPECT_THROW(routines::ConvertUnits(nullptr, 1, 0, 3), std::bad_alloc);
}

TEST_F(LibraryTables, SimpleNumbersOnePerLine) {
  const std::vector<std::string> expected = {"2", "3", "5"};
  // The texts cover \r\n, \n, a lone \r between 2 and 3, blank lines at the start and in the
  // middle, and a last line without an ending. The same object loads all four, so a load that
  // appended to the old list would fail on the second.
  for (const char* text : {"2\r\n3\r\n5\r\n", "2\n3\n5\n", "2\n\n3\r\n\r\n5", "\r\n2\r3\n\n5"}) {
    SCOPED_TRACE(text);
    WriteSimpleNumbers("primes.txt", text);
    ASSERT_TRUE(library_.tables.LoadSimpleNumbers());
    EXPECT_EQ(library_.tables.simpleNumbers, expected);
  }
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(library_.tables.HasSimpleNumberFile());
}

// A damaged table is reported with the line at fault, and the primes below 1 000 000 are computed
// instead; the start-up goes on.
TEST_F(LibraryTables, ADamagedPrimeTableIsReportedAndComputedInstead) {
  struct Case {
    // A std::string rather than a plain pointer, because one row holds a NUL byte and needs its
    // explicit length of 7 to keep the text after it.
    std::string text;
    const char* fault;
  };
  const Case cases[] = {
      {" 7 \nx", "line 1 is not a whole number of at most 20 digits"},
      {"2\n3\n\n-5\n", "line 4 is not a whole number"},
      {"2\r\n3\r\n4\r\n", "line 3 is not a prime"},
      {"2\n5\n3\n", "line 3 is not greater than the line before"},
      {"2\n3\n99999999999999999999999\n", "line 3 is not a whole number"},
      {"\r\n\r\n", "it holds no primes"},
      {std::string("2\n3\0\n5\n", 7), "line 2 is not a whole number"},
      {"1\n2\n", "line 1 is not a prime"},
      {"2\n9\n7\n", "line 2 is not a prime"},
      {"2\n1000003\n1000036000099\n", "line 3 is not a prime"},
      {PrimesTable(999979, "999981"), "line 78497 is not a prime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    WriteSimpleNumbers("primes.txt", c.text);
    boxes_->Clear();
    // A damaged table still counts as a successful load, since the computed primes take its place.
    EXPECT_TRUE(library_.tables.LoadSimpleNumbers());
    ASSERT_EQ(library_.tables.simpleNumbers.size(), 78498u);
    EXPECT_EQ(library_.tables.simpleNumbers.front(), "2");
    EXPECT_EQ(library_.tables.simpleNumbers.back(), "999983");
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the sentence. The fault may be a prefix of the full reason.
    EXPECT_EQ(boxes[0].text.rfind("The prime table Data/simplenums/primes.txt is damaged (" + std::string(c.fault), 0),
              0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("; the primes below 1000000 are computed instead.\r\nТаблица простых чисел"),
              std::string::npos);
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
  }
  // Primes beyond 32 bits are checked as well.
  WriteSimpleNumbers("big.txt", "18446744073709551557\n");
  boxes_->Clear();
  EXPECT_TRUE(library_.tables.LoadSimpleNumbers());
  // This is the largest prime below 2^64. The list is accepted although it holds one number and
  // does not start at 2: a table need not be complete.
  EXPECT_EQ(library_.tables.simpleNumbers, std::vector<std::string>{"18446744073709551557"});
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// A start-up stopped while the table is read ends at once, without a box.
TEST_F(LibraryTables, AStopEndsTheReadingOfThePrimeTable) {
  WriteSimpleNumbers("primes.txt", PrimesTable(0, ""));
  script_.stop.store(1);
  EXPECT_FALSE(library_.tables.LoadSimpleNumbers());
  // The same file loads fully once the flag is cleared, so a stopped reading leaves nothing behind
  // that spoils the next one.
  script_.stop.store(0);
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(library_.tables.LoadSimpleNumbers());
  EXPECT_EQ(library_.tables.simpleNumbers.size(), 78498u);
  EXPECT_TRUE(boxes_->Boxes().empty());
}

// A table far larger than any real one is refused before it is read.
TEST_F(LibraryTables, AnAbsurdlyLargePrimeTableIsRefusedUnread) {
  WriteSimpleNumbers("huge.txt", "2\n");
  // Growing the file pads it with zero bytes to one byte over the limit, without writing 16 MB
  // from the test.
  fs::resize_file(folder_.path() / "Data" / "simplenums" / "huge.txt", kPrimeFileLimit + 1);
  EXPECT_TRUE(library_.tables.LoadSimpleNumbers());
  EXPECT_EQ(library_.tables.simpleNumbers.size(), 78498u);
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("(it is larger than 16777216 bytes)"), std::string::npos)
      << boxes_->Boxes()[0].text;
}

// The start-up looks at the file only; its lines are read, checked and reported when the list is
// first asked for, once.
TEST_F(LibraryTables, TheStartUpChecksTheFileAndTheLinesAreReadWhenFirstAsked) {
  WriteSimpleNumbers("primes.txt", "2\r\n3\r\n5\r\n");
  ASSERT_TRUE(CheckSimpleNumberFile(library_.tables));
  // An empty list after a successful check shows that no line has been read yet; the next call
  // fills it.
  EXPECT_TRUE(library_.tables.simpleNumbers.empty());
  EXPECT_EQ(SimpleNumbers(library_.tables), (std::vector<std::string>{"2", "3", "5"}));

  WriteSimpleNumbers("primes.txt", "2\r\n3\r\n4\r\n");
  // A new check makes the next request read again. Without that, the three primes of the previous
  // reading would still be returned.
  ASSERT_TRUE(CheckSimpleNumberFile(library_.tables));
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(SimpleNumbers(library_.tables).size(), 78498u);
  EXPECT_EQ(SimpleNumbers(library_.tables).back(), "999983");
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_EQ(boxes_->Boxes()[0].text.rfind("The prime table Data/simplenums/primes.txt is damaged (line 3 is not a prime)", 0),
            0u)
      << boxes_->Boxes()[0].text;

  // A file gone since the start-up is said once too.
  boxes_->Clear();
  ASSERT_TRUE(CheckSimpleNumberFile(library_.tables));
  fs::remove(folder_.path() / "Data" / "simplenums" / "primes.txt");
  EXPECT_EQ(SimpleNumbers(library_.tables).size(), 78498u);
  EXPECT_EQ(SimpleNumbers(library_.tables).size(), 78498u);
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("is damaged (the file does not exist)"), std::string::npos)
      << boxes_->Boxes()[0].text;
}

// A file the start-up's check cannot use is damaged as any other: said at once, once, and the
// primes computed.
TEST_F(LibraryTables, TheStartUpCheckReportsMissingEmptyAndOversizedFilesAndComputesThePrimes) {
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"missing.txt", "(the file does not exist)"}, {"empty.txt", "(it is empty)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the empty file is created; missing.txt is just named in the option.
    if (std::string(c.name) == "empty.txt") WriteSimpleNumbers(c.name, "");
    App().options.simplenum = c.name;
    boxes_->Clear();
    EXPECT_TRUE(CheckSimpleNumberFile(library_.tables));
    ASSERT_EQ(boxes_->Boxes().size(), 1u);
    EXPECT_NE(boxes_->Boxes()[0].text.find(c.reason), std::string::npos) << boxes_->Boxes()[0].text;
    EXPECT_EQ(boxes_->Boxes()[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(SimpleNumbers(library_.tables).size(), 78498u);
    // The count is still one after the list was fetched, so the check's report is not repeated by
    // the later request.
    EXPECT_EQ(boxes_->Boxes().size(), 1u);
  }
  WriteSimpleNumbers("huge.txt", "2\n");
  fs::resize_file(folder_.path() / "Data" / "simplenums" / "huge.txt", kPrimeFileLimit + 1);
  boxes_->Clear();
  EXPECT_TRUE(CheckSimpleNumberFile(library_.tables));
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("(it is larger than 16777216 bytes)"), std::string::npos);
  EXPECT_EQ(SimpleNumbers(library_.tables).size(), 78498u);
  EXPECT_EQ(boxes_->Boxes().size(), 1u);
}

class SimpleNumbersOnThreads : public LibraryTables {};

// Threads that ask at once get one reading: the same list and one report.
TEST_F(SimpleNumbersOnThreads, ThreadsThatAskFirstTogetherReadTheTableOnce) {
  // A damaged table makes a second reading visible as a second box; with a sound one, repeated
  // readings would give the same list and go unnoticed.
  WriteSimpleNumbers("primes.txt", PrimesTable(999979, "999981"));
  ASSERT_TRUE(CheckSimpleNumberFile(library_.tables));
  constexpr int kThreads = 4;
  std::latch start(kThreads);
  std::vector<size_t> sizes(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // The latch holds each thread until all four have arrived, so that their first requests
      // overlap. Each thread then writes its own element of `sizes`, which needs no lock.
      start.arrive_and_wait();
      sizes[static_cast<size_t>(i)] = SimpleNumbers(library_.tables).size();
    });
  }
  // Joining comes before the sizes are read; it is what makes the threads' writes visible here.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(sizes, std::vector<size_t>(kThreads, 78498u));
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("line 78497 is not a prime"), std::string::npos);
}

TEST(PrimeTable, PrimalityAgreesWithASieve) {
  const std::vector<std::string> primes = PrimesBelow(100000);
  std::vector<bool> prime(100000, false);
  for (const std::string& p : primes) prime[std::stoul(p)] = true;
  // The loop starts at 0 so that 0 and 1 are covered as non-primes, and ASSERT ends it at the
  // first disagreement instead of printing thousands.
  for (uint64_t n = 0; n < 100000; ++n) ASSERT_EQ(IsPrime(n), prime[n]) << n;
  // Strong pseudoprimes to the first witnesses and large primes and composites.
  EXPECT_FALSE(IsPrime(2047));
  EXPECT_FALSE(IsPrime(1373653));
  EXPECT_FALSE(IsPrime(3215031751u));
  // This composite passes the strong test for every prime base up to 23, so a check that stopped
  // at those witnesses would call it prime.
  EXPECT_FALSE(IsPrime(3825123056546413051u));
  EXPECT_TRUE(IsPrime(4294967291u));
  EXPECT_TRUE(IsPrime(18446744073709551557u));
  EXPECT_FALSE(IsPrime(18446744073709551615u));
}

TEST_F(LibraryTables, AMissingOrEmptySimpleNumberFileIsReportedAndThePrimesComputed) {
  WriteSimpleNumbers("primes.txt", "2\n3\n");
  // A good two-number list is loaded first, so a failed load that kept the old list would show up
  // as a size of 2.
  ASSERT_TRUE(library_.tables.LoadSimpleNumbers());
  for (const char* name : {"missing.txt", "empty.txt", ""}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "empty.txt") WriteSimpleNumbers(name, "");
    App().options.simplenum = name;
    boxes_->Clear();
    EXPECT_TRUE(library_.tables.LoadSimpleNumbers());
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("the primes below 1000000 are computed instead"), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Orbenta error");
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(library_.tables.simpleNumbers.size(), 78498u);
  }
  // The list is full of computed primes at this point, so the answer concerns the file and not
  // whether there are numbers to use.
  EXPECT_FALSE(library_.tables.HasSimpleNumberFile());
}

}  // namespace
}  // namespace orbenta::test
