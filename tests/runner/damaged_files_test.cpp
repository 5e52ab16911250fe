// orbenta-run with damaged files, as a user meets them: the options file, the digit files of pi
// and e, the prime table, the language files, the registry and a configuration folder that cannot
// be written. The program starts, says once what it found, and prints right values.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runner/program_home.h"

extern char** environ;

namespace orbenta {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// With constants as extreme numbers, pi and e show the fraction digits the settings give them
// (PiCount and ExpCount, 1000 unless set): the shipped digit files' first ones.
constexpr size_t kConstantDigits = 1000;

using test::Outcome;
using test::ReadFile;
using test::WriteFile;

class DamagedFiles : public test::ProgramHome {
 protected:
  DamagedFiles()
      : pi_(ReadFile(ProgramData() / "pi.txt").substr(0, 2 + kConstantDigits) + " \n"),
        e_(ReadFile(ProgramData() / "eln.txt").substr(0, 2 + kConstantDigits) + " \n") {
    // pi and e as extreme numbers: print shows their digits.
    WriteFile(UserOptions(), OptionsWith("ViewConstAsExtnum", "1"));
  }

  // print(pi) and print(e), read before a test damages the files.
  const std::string pi_;
  const std::string e_;
};

// Standard error holds `text` once.
void ExpectSaidOnce(const Outcome& outcome, const std::string& text) {
  const size_t first = outcome.err.find(text);
  EXPECT_NE(first, std::string::npos) << outcome.err;
  if (first != std::string::npos) {
    EXPECT_EQ(outcome.err.find(text, first + 1), std::string::npos) << outcome.err;
  }
}

TEST_F(DamagedFiles, TheUntouchedCopyRunsCleanly) {
  const Outcome outcome = Run("print(pi);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, pi_);
  EXPECT_EQ(outcome.err, "");
}

// A user's first start: neither the data folder nor the configuration folder is there yet. The
// start makes them, seeds the options and the registry, and says nothing.
using FirstStart = test::ProgramHome;

TEST_F(FirstStart, MakesTheUsersFoldersAndSeedsThemQuietly) {
  fs::remove_all(ConfigHome());
  ASSERT_FALSE(fs::exists(DataHome()));
  const Outcome outcome = Run("print(1);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "1 \n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(UserOptions()), ReadFile(ProgramData() / "options.xml"));
  EXPECT_TRUE(fs::is_regular_file(UserRegistry()));
}

// Options files that are folders, or no options files, are options that cannot be read: the
// program starts with the default copy, or with the built-in options when that is gone too. One
// that is no options file is moved aside.
TEST_F(DamagedFiles, AnOptionsFileThatIsAFolderOrNoOptionsFileIsReportedAndTheProgramStarts) {
  const std::string seventh = "0.14285714285714285714285714285714285714285714285714 \n";
  fs::remove(UserOptions());
  fs::create_directories(UserOptions());
  Outcome outcome = Run("print(toextnumber(1) / 7);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, seventh);
  ExpectSaidOnce(outcome, "Orbenta: options: The options file " + UserOptions().string() +
                              " cannot be read (it is a folder). The default options are used.");

  fs::remove(ProgramData() / "options.xml");
  fs::create_directories(ProgramData() / "options.xml");
  outcome = Run("print(toextnumber(1) / 7);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, seventh);
  ExpectSaidOnce(outcome, "The built-in options are used.");

  fs::remove_all(UserOptions());
  WriteFile(UserOptions(), "<?xml version=\"1.0\"?>\n<registry><key name=\"Software\"/></registry>\n");
  fs::remove_all(ProgramData() / "options.xml");
  outcome = Run("print(toextnumber(1) / 7);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, seventh);
  // A file that parses but holds no options is damaged: it is moved aside and kept.
  ExpectSaidOnce(outcome, "Orbenta: options: The options file " + UserOptions().string() +
                              " is damaged (it holds no options). It is kept as " + UserOptions().string() +
                              ".damaged-");
  ExpectSaidOnce(outcome, "The built-in options are used.");
  EXPECT_EQ(outcome.err.find("Cannot load Simple Number file"), std::string::npos) << outcome.err;
}

TEST_F(DamagedFiles, AnOptionValueOutOfRangeIsRefusedAndTheBuiltInValueUsed) {
  struct Case {
    std::string id;
    std::string text;
    std::string script;
    std::string out;
  };
  const std::string seventh = "0.14285714285714285714285714285714285714285714285714 \n";
  const Case cases[] = {
      {"DivExact", "-1", "print(toextnumber(1) / 7);\n", seventh},
      {"DivExact", "fifty", "print(toextnumber(1) / 7);\n", seventh},
      {"DivExact", "1e400", "print(toextnumber(1) / 7);\n", seventh},
      {"PiCount", "-5", "print(pi);\n", pi_},
      {"PiCount", "0", "print(pi);\n", pi_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + "=" + c.text);
    WriteFile(UserOptions(), OptionsWith(c.id, c.text));
    const Outcome outcome = Run(c.script);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, c.out);
    ExpectSaidOnce(outcome, "The " + c.id + " value " + c.text + " of the options file cannot be used");
  }
}

// Values that would hang the start or the first operation, or fail the start, are refused at
// load: the run ends at once with right values.
TEST_F(DamagedFiles, HugeOptionValuesAreRefusedAndTheStartIsQuick) {
  std::string options = OptionsWith("PiCount", "2147483647");
  for (const char* id : {"DivExact", "LogExact", "AllThreadsCount"}) {
    const std::string key = std::string("id=\"") + id + "\" text=\"";
    const size_t start = options.find(key) + key.size();
    options.replace(start, options.find('"', start) - start, id == std::string("AllThreadsCount") ? "100000" : "2147483647");
  }
  const std::string usingThreads = "id=\"UsingThreads\" text=\"";
  options.replace(options.find(usingThreads) + usingThreads.size(), 1, "1");
  WriteFile(UserOptions(), options);
  const Outcome outcome = Run("print(pi);\nprint(toextnumber(1) / 7);\nprint(ln(toextnumber(2)));\n", 60s);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, pi_ + "0.14285714285714285714285714285714285714285714285714 \n"
                                 "0.69314718055994530941723212145817656807550013436025 \n");
  for (const char* id : {"PiCount", "DivExact", "LogExact", "AllThreadsCount"}) {
    ExpectSaidOnce(outcome, std::string("The ") + id + " value");
  }
  EXPECT_LT(outcome.took, 20s) << "a hang guard on a busy machine, not a time limit";
}

// Damaged digit files of pi and e: each is reported, and pi, e and the logarithms (whose base is
// the library's e) are right.
TEST_F(DamagedFiles, DamagedDigitFilesAreReportedAndTheConstantsComputed) {
  const std::string pi = ReadFile(ProgramData() / "pi.txt");
  const std::string e = ReadFile(ProgramData() / "eln.txt");
  struct Case {
    std::string name;
    std::string pi;
    std::string e;
  };
  std::string piDigit = pi;
  piDigit[2 + 9] = piDigit[2 + 9] == '0' ? '1' : '0';
  std::string eDigit = e;
  eDigit[2 + 999] = eDigit[2 + 999] == '0' ? '1' : '0';
  const Case cases[] = {
      {"random bytes", "\x13\x8f\xff random", "\xfe\x01"},
      {"blank line first", "\n" + pi, "\r\n" + e},
      {"minus sign", "-" + pi, "-" + e},
      {"no point", "3" + pi.substr(2), "2" + e.substr(2)},
      {"wrong digit", piDigit, eDigit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(ProgramData() / "pi.txt", c.pi);
    WriteFile(ProgramData() / "eln.txt", c.e);
    const Outcome outcome = Run("print(pi);\nprint(e);\nprint(ln(toextnumber(2)));\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, pi_ + e_ +
                                   "0.69314718055994530941723212145817656807550013436025 \n");
    ExpectSaidOnce(outcome, "Orbenta error: The file Data/pi.txt is damaged (");
    ExpectSaidOnce(outcome, "Orbenta error: The file Data/eln.txt is damaged (");
  }
}

// Digit files and a prime table that are missing, empty or folders are damaged as any other: the
// program starts, says so once for each, and computes them.
TEST_F(DamagedFiles, MissingEmptyOrUnreadableDataFilesAreReportedAndComputed) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "(the file does not exist)"},
      {"empty", [](const fs::path& file) { WriteFile(file, ""); }, "(it is empty)"},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "(it is a folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& file : {ProgramData() / "pi.txt", ProgramData() / "eln.txt",
                                 ProgramData() / "simplenums" / "primes.txt"}) {
      fs::remove_all(file);
      c.make(file);
    }
    const Outcome outcome = Run("print(pi);\nprint(e);\nprint(ln(toextnumber(2)));\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, pi_ + e_ +
                                   "0.69314718055994530941723212145817656807550013436025 \n");
    ExpectSaidOnce(outcome, std::string("The file Data/pi.txt cannot be read ") + c.reason);
    ExpectSaidOnce(outcome, std::string("The file Data/eln.txt cannot be read ") + c.reason);
    ExpectSaidOnce(outcome, std::string("The prime table Data/simplenums/primes.txt is damaged ") + c.reason);
  }
}

TEST_F(DamagedFiles, ADamagedUserRegistryIsKeptAsideAndTheRunGoesOn) {
  const std::string damaged = "<registry><key name=\"Software\"";
  WriteFile(UserRegistry(), damaged);
  Outcome outcome = Run("print(1 + 1);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "2 \n");
  ExpectSaidOnce(outcome, "The registry file " + UserRegistry().string() + " is damaged. It is kept as ");
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(UserRegistry().parent_path())) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 2u);
  for (const fs::path& file : aside) {
    if (file != UserRegistry()) {
      EXPECT_EQ(ReadFile(file), damaged);
    }
  }
  // The next run finds a sound registry and says nothing.
  outcome = Run("print(1 + 1);\n");
  EXPECT_EQ(outcome.err, "");
}

// A configuration folder that cannot be written (here a file stands where the folder belongs).
TEST_F(DamagedFiles, AConfigurationFolderThatCannotBeWrittenRunsOnTheMachineRegistry) {
  WriteFile(ConfigHome() / "Orbenta", "not a folder");
  const Outcome outcome = Run("print(1 + 1);\n");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "2 \n");
  ExpectSaidOnce(outcome, "Orbenta: The settings cannot be kept: " + UserRegistry().string() + " cannot be written (");
  EXPECT_EQ(outcome.err.find("Register error"), std::string::npos) << outcome.err;
}

// A language file with lines or a section missing shows the program's English text for each one
// it lacks, and says once, when the first is shown, that it is incomplete; the texts after a
// missing line keep their places.
TEST_F(DamagedFiles, AnIncompleteLanguageFileFallsBackToEnglishAndSaysSoOnce) {
  const fs::path file = ProgramData() / "Languages" / "english.xml";
  std::string text = ReadFile(file);
  for (const char* line : {"    20=In function\n", "    21=exist errors, Line:\n"}) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    text.erase(at, std::string(line).size());
  }
  const size_t section = text.find("<messages id=\"scripterr\">");
  ASSERT_NE(section, std::string::npos);
  text.erase(section, text.find("</messages>", section) + 11 - section);
  WriteFile(file, text);
  // The start does not read every text: a run that shows none of those the file lacks says nothing.
  const Outcome quiet = Run("print(1 + 1);\n");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "2 \n");
  EXPECT_EQ(quiet.err, "");
  const Outcome outcome = Run("g = 3;\ncalcvalues(g, 0, 1, 1, \"x\", 0);\n");
  EXPECT_EQ(outcome.out.find("LANGERROR"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("In function calcvalues exist errors, Line: 2: g holds no formula"), std::string::npos)
      << outcome.out;
  ExpectSaidOnce(outcome, "The language file english.xml lacks 12 of the program's texts; they are shown in English.");
}

// Absurdly large data files are refused unread: the start does not wait for them.
TEST_F(DamagedFiles, AbsurdlyLargeDataFilesAreRefusedUnread) {
  std::ofstream(ProgramData() / "simplenums" / "primes.txt", std::ios::app).close();
  fs::resize_file(ProgramData() / "simplenums" / "primes.txt", uint64_t{200} << 20);
  fs::resize_file(ProgramData() / "Languages" / "english.xml", uint64_t{50} << 20);
  const Outcome outcome = Run("print(1 + 1);\n", 60s);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "2 \n");
  ExpectSaidOnce(outcome, "The prime table Data/simplenums/primes.txt is damaged (it is larger than 16777216 bytes)");
  // Both language files of the settings are this one: each load says it.
  EXPECT_NE(outcome.err.find("The language file " + (ProgramData() / "Languages" / "english.xml").string() +
                             " cannot be used: it is larger than 4194304 bytes."),
            std::string::npos)
      << outcome.err;
  EXPECT_LT(outcome.took, 20s) << "a hang guard on a busy machine, not a time limit";
}

}  // namespace
}  // namespace orbenta
