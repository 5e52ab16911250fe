/*
 * Exercises ProgramOptions through files on disk: a test writes an options document into temporary
 * program and data folders, loads it, and compares the fields, the message boxes and the files
 * left behind. Load prefers the user copy, seeds it from the default copy when there is none, and
 * falls back to built-in values when neither can be read. Save writes the user copy, so a round
 * trip is a Save followed by a Load from the same locations. Message boxes are recorded instead of
 * shown, which lets a test count them and read their texts. The execution log and the library's
 * constants outlive a single ProgramOptions, so the tests that touch them also tidy up after
 * themselves.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/folders.h"
#include "runtime/trace_log.h"
#include "settings/library_constants.h"
#include "settings/option_ranges.h"
#include "settings/program_options.h"
#include "support/failing_file_operations.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

namespace fs = std::filesystem;

// The ids of the options file in the order it holds them.
const char* const kWriteOrder[] = {
    "simplenum", "DivExact", "RadExact", "LogExact", "PiCount", "ExpCount", "PiValue", "ExpValue",
    "DegreezType", "DelMoreExist", "DelMoreMuch", "DelMoreStep", "GraphicDrawMode", "QuickRadical",
    "ExtremeTrigonometric", "TrigonometricExact", "GraphicDrawBufferIndex", "ViewConstAsExtnum",
    "overflowIntIndex", "overflowDoubleIndex", "mantissaType", "EnableExtNumber",
    "ScriptMemoryIndex", "SaveGraphicalCoordinates", "DencityGraph", "PrintSyntaxHighlighting",
    "UseCustomPrintFont", "CustomPrintFont", "printTransferLongString", "printLineNumber",
    "ShowvarQuote", "TypeNumber", "DigitRightTransform", "StackSizeExecution",
    "StackSizeExecutionIndex", "OutputErrors", "DrawGraphicAsExtNumber", "OutputErrorSizeIndex",
    "OutputErrorBufferSize", "SummExact", "SubtractExact", "StackSizeExecutionIndex64",
    "StackSizeExecution64", "IsStepThreads", "StepThreads", "StepThreadsMemoryIndex",
    "ProgramMemorySizeIndex64", "OutputDigitExact", "QuickDegree", "AlternateRootIndex",
    "FastRootIndex", "ExponentThreadMethodType", "TransformAsOptionExact", "NoShowWarningMessage",
    "QuickCalc", "QuickCalcRadical", "QuickCalcDegree", "AllThreadsCount", "IsRadicalThreads",
    "IsLogarifmThreads", "UsingThreads", "RadicalThreadsMemoryIndex", "LogarifmThreadsMemoryIndex",
    "RadicalThreadMethodType", "LogarifmThreadMethodType", "IsFuncThreads",
    "FuncThreadsMemoryIndex", "RadicalThreads", "LogarifmThreads", "FuncThreads", "UseMoreMemory",
    "UseMoreVirtualMemory"};

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string, so equality alone does not prove that a file
// exists.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parent folders are made first because the fixture only names its folders. The temporary stream
// closes at the end of its statement, so the bytes can be read as soon as the call returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Adds the declaration and the root element that Load insists on. The entries are pasted in
// without escaping, which lets a test pass an unclosed element to get a damaged document.
std::string OptionsDocument(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options version=\"1.0\">\n" + entries +
         "</options>\n";
}

// A program folder and a data folder of their own for each test. The default copy is a small
// file of the test's making unless the test asks for the one that ships with the program.
class OptionsFile : public ::testing::Test {
 protected:
  // The data folder is named but not created, since a first start must find it absent. The default
  // copy's DivExact of 11 differs from the built-in 50, so the loaded number tells which source
  // was used. The program folder has to be set before the default copy is written into it.
  OptionsFile() {
    where_.programFolder = home_.path() / "program";
    where_.dataFolder = home_.path() / "data" / "Orbenta";
    WriteDefaultCopy("<option id=\"DivExact\" text=\"11\"/><option id=\"simplenum\" file=\"default.txt\"/>");
  }

  void WriteDefaultCopy(const std::string& entries) {
    WriteBytes(where_.DefaultCopy(), OptionsDocument(entries));
  }
  void WriteUserCopy(const std::string& bytes) { WriteBytes(where_.UserCopy(), bytes); }

  // A fresh object for each call means nothing carries over in memory, so a second call behaves
  // like the next start of the program. The call can change the disk: it may seed the user copy or
  // move a damaged one aside.
  ProgramOptions Loaded(bool reset = false) {
    ProgramOptions options;
    options.Load(reset, where_);
    return options;
  }

  test::TempDir home_;
  OptionsLocations where_;
  // Takes the boxes of the whole test. A recorder made inside a test receives the boxes while it
  // lives, and this one does not see them, which is how a loop can count boxes case by case.
  test::ScopedRecordingMessageBoxes boxes_;
};

TEST_F(OptionsFile, FirstStartSeedsTheUserCopyFromTheDefaultCopy) {
  ASSERT_FALSE(fs::exists(where_.dataFolder));
  const ProgramOptions options = Loaded();
  EXPECT_EQ(ReadBytes(where_.UserCopy()), ReadBytes(where_.DefaultCopy()));
  EXPECT_EQ(options.DivExact, 11);
  EXPECT_EQ(options.simplenum, "default.txt");
  EXPECT_EQ(options.DefaultOptionsPath, where_.DefaultCopy());
  // The folder text ends with a slash, so a file name can be appended to it directly, as the
  // execution log test does with "1.dat".
  EXPECT_EQ(options.DataFolder, where_.dataFolder.string() + "/");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(OptionsFile, ResetReseedsTheUserCopy) {
  WriteUserCopy(OptionsDocument("<option id=\"DivExact\" text=\"77\"/>"));
  // The plain load comes first to show that an existing user copy wins over the default copy. Only
  // then does the reset, which must replace 77 by 11, prove anything.
  EXPECT_EQ(Loaded().DivExact, 77);
  EXPECT_EQ(Loaded(/*reset=*/true).DivExact, 11);
  EXPECT_EQ(ReadBytes(where_.UserCopy()), ReadBytes(where_.DefaultCopy()));
}

TEST_F(OptionsFile, TheShippedDefaultsAreTheAgreedValues) {
  // Only the program folder is switched to the real one. The data folder stays in the temporary
  // directory, so seeding does not touch the settings of whoever runs the test.
  where_.programFolder = platform::ProgramFolder();
  const ProgramOptions o = Loaded();
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_TRUE(o.EnableExtNumber);
  EXPECT_EQ(o.DivExact, 50);
  EXPECT_EQ(o.RadExact, 50);
  EXPECT_EQ(o.LogExact, 50);
  EXPECT_EQ(o.DelMoreExist, 0);
  EXPECT_EQ(o.DelMoreMuch, 100);
  EXPECT_EQ(o.DelMoreStep, 100);
  EXPECT_EQ(o.SummExact, 100);
  EXPECT_EQ(o.SubtractExact, 100);
  EXPECT_EQ(o.OutputDigitExact, 50);
  EXPECT_EQ(o.TrigonometricExact, 1000);
  EXPECT_EQ(o.PiCount, 1000);
  EXPECT_EQ(o.ExpCount, 1000);
  EXPECT_EQ(o.mantissaType, 1);
  EXPECT_EQ(o.TypeNumber, 0);
  EXPECT_EQ(o.DigitRightTransform, 50);
  EXPECT_FALSE(o.UsingThreads);
  for (int32_t count : {o.StepThreads.get(), o.RadicalThreads.get(), o.LogarifmThreads.get(),
                        o.FuncThreads.get()}) {
    EXPECT_EQ(count, 4);
  }
  for (int32_t method : {o.ExponentThreadMethodType.get(), o.RadicalThreadMethodType.get(),
                         o.LogarifmThreadMethodType.get()}) {
    EXPECT_EQ(method, 0);
  }
  for (int32_t index : {o.StepThreadsMemoryIndex.get(), o.RadicalThreadsMemoryIndex.get(),
                        o.LogarifmThreadsMemoryIndex.get(), o.FuncThreadsMemoryIndex.get()}) {
    EXPECT_EQ(index, 4) << "8 MiB";
  }
  EXPECT_EQ(o.StackSizeExecutionIndex, 8);
  // The size follows from the index above: index 8 stands for 64 MiB, or 67108864 bytes.
  EXPECT_EQ(o.StackSizeExecution, 64u << 20);
  EXPECT_EQ(o.simplenum, "primes.txt");
  EXPECT_EQ(o.GraphicDrawMode, 1);
  EXPECT_EQ(o.DencityGraph, 0.01);
  EXPECT_FALSE(o.OutputErrors);
  EXPECT_EQ(o.OutputErrorSizeBytes, 10 << 20);
  EXPECT_NE(o.ProgramMemorySizeIndex64, 0) << "derived from the available memory";
  EXPECT_EQ(o.CustomPrintFont, DefaultPrintFont());
  EXPECT_EQ(o.DegreezType, 1);

  // The shipped file holds every option, in the order the program writes them.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(where_.DefaultCopy().c_str(), pugi::parse_default | pugi::parse_declaration));
  std::vector<std::string> ids;
  for (const pugi::xml_node& option : document.child("options").children("option")) {
    ids.emplace_back(option.attribute("id").value());
  }
  // Comparing whole lists catches a missing, an added, a repeated and a misplaced option alike. A
  // new option therefore needs its place in kWriteOrder as well as in the shipped file.
  EXPECT_EQ(ids, std::vector<std::string>(std::begin(kWriteOrder), std::end(kWriteOrder)));
}

// Every option with a value unlike its default, the font's hex included, survives a save and a
// load; the file lists the 72 options in the write order.
TEST_F(OptionsFile, AllOptionsRoundTrip) {
  // Many integers get a number of their own, counting up from 2, so two fields swapped in Save or
  // Load show up as a wrong pair. The values must also stay inside the ranges Load accepts, or the
  // load would replace them and raise a box.
  ProgramOptions o;
  o.simplenum = "my primes.txt";
  o.DivExact = 2; o.RadExact = 3; o.LogExact = 4; o.PiCount = 5; o.ExpCount = 6; o.DegreezType = 0;
  o.DelMoreExist = 1; o.DelMoreMuch = 7; o.DelMoreStep = 8; o.GraphicDrawMode = 0;
  o.QuickRadical = true; o.ExtremeTrigonometric = true; o.TrigonometricExact = 9;
  o.GraphicDrawBufferIndex = 10; o.ViewConstAsExtnum = true; o.overflowIntIndex = 2;
  o.overflowDoubleIndex = 1; o.mantissaType = 3; o.EnableExtNumber = true; o.ScriptMemoryIndex = 11;
  o.SaveGraphicalCoordinates = true; o.DencityGraph = 0.25; o.PrintSyntaxHighlighting = true;
  o.UseCustomPrintFont = true;
  o.CustomPrintFont.height = -21; o.CustomPrintFont.width = 3; o.CustomPrintFont.escapement = -900;
  o.CustomPrintFont.orientation = 900; o.CustomPrintFont.weight = 700; o.CustomPrintFont.italic = 1;
  o.CustomPrintFont.underline = 1; o.CustomPrintFont.strikeOut = 1; o.CustomPrintFont.charSet = 204;
  o.CustomPrintFont.outPrecision = 3; o.CustomPrintFont.clipPrecision = 2; o.CustomPrintFont.quality = 5;
  o.CustomPrintFont.pitchAndFamily = 0x31; o.CustomPrintFont.SetFaceName(u"DejaVu Sans Mono Ж");
  o.printTransferLongString = true; o.printLineNumber = true; o.ShowvarQuote = true; o.TypeNumber = 2;
  o.DigitRightTransform = 12; o.StackSizeExecutionIndex = 9; o.OutputErrors = true;
  o.DrawGraphicAsExtNumber = true; o.OutputErrorSizeIndex = 1; o.OutputErrorBufferSize = 13;
  o.SummExact = 14; o.SubtractExact = 15; o.IsStepThreads = true; o.StepThreads = 16;
  o.StepThreadsMemoryIndex = 17; o.ProgramMemorySizeIndex64 = 18; o.OutputDigitExact = 19;
  o.QuickDegree = true; o.AlternateRootIndex = 1; o.FastRootIndex = 20; o.ExponentThreadMethodType = 1;
  o.TransformAsOptionExact = true; o.NoShowWarningMessage = true; o.QuickCalc = true;
  o.QuickCalcRadical = true; o.QuickCalcDegree = true; o.AllThreadsCount = 21; o.IsRadicalThreads = true;
  o.IsLogarifmThreads = true; o.UsingThreads = true; o.RadicalThreadsMemoryIndex = 22;
  o.LogarifmThreadsMemoryIndex = 23; o.RadicalThreadMethodType = 1; o.LogarifmThreadMethodType = 1;
  o.IsFuncThreads = 1; o.FuncThreadsMemoryIndex = 24; o.RadicalThreads = 25; o.LogarifmThreads = 26;
  o.FuncThreads = 27; o.UseMoreMemory = true; o.UseMoreVirtualMemory = true;
  // Runs after StackSizeExecutionIndex has been set to 9, so the size to be saved belongs to that
  // index: 92 MiB, or 96468992 bytes.
  o.DeriveStackSize();
  ASSERT_TRUE(o.Save(where_));

  const ProgramOptions r = Loaded();
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(r.simplenum, o.simplenum);
  EXPECT_EQ(r.CustomPrintFont, o.CustomPrintFont);
  EXPECT_EQ(r.DencityGraph, 0.25);
  EXPECT_EQ(r.StackSizeExecution, 96468992u);
  // The limit is the buffer size times the unit chosen by OutputErrorSizeIndex. Index 1 counts in
  // KiB, so 13 becomes 13312 bytes.
  EXPECT_EQ(r.OutputErrorSizeBytes, 13 * 1024);
  // Widening to int64_t lets switches, 16-bit and 32-bit fields share one table. A failure prints
  // the position of its pair, which has to be counted from the start of the list.
  const std::vector<std::pair<int64_t, int64_t>> pairs = {
      {r.DivExact, 2}, {r.RadExact, 3}, {r.LogExact, 4}, {r.PiCount, 5}, {r.ExpCount, 6},
      {r.DegreezType, 0}, {r.DelMoreExist, 1}, {r.DelMoreMuch, 7}, {r.DelMoreStep, 8},
      {r.GraphicDrawMode, 0}, {r.QuickRadical, 1}, {r.ExtremeTrigonometric, 1},
      {r.TrigonometricExact, 9}, {r.GraphicDrawBufferIndex, 10}, {r.ViewConstAsExtnum, 1},
      {r.overflowIntIndex, 2}, {r.overflowDoubleIndex, 1}, {r.mantissaType, 3},
      {r.EnableExtNumber, 1}, {r.ScriptMemoryIndex, 11}, {r.SaveGraphicalCoordinates, 1},
      {r.PrintSyntaxHighlighting, 1}, {r.UseCustomPrintFont, 1}, {r.printTransferLongString, 1},
      {r.printLineNumber, 1}, {r.ShowvarQuote, 1}, {r.TypeNumber, 2}, {r.DigitRightTransform, 12},
      {r.StackSizeExecutionIndex, 9}, {r.OutputErrors, 1}, {r.DrawGraphicAsExtNumber, 1},
      {r.OutputErrorSizeIndex, 1}, {r.OutputErrorBufferSize, 13}, {r.SummExact, 14},
      {r.SubtractExact, 15}, {r.IsStepThreads, 1}, {r.StepThreads, 16},
      {r.StepThreadsMemoryIndex, 17}, {r.ProgramMemorySizeIndex64, 18}, {r.OutputDigitExact, 19},
      {r.QuickDegree, 1}, {r.AlternateRootIndex, 1}, {r.FastRootIndex, 20},
      {r.ExponentThreadMethodType, 1}, {r.TransformAsOptionExact, 1}, {r.NoShowWarningMessage, 1},
      {r.QuickCalc, 1}, {r.QuickCalcRadical, 1}, {r.QuickCalcDegree, 1}, {r.AllThreadsCount, 21},
      {r.IsRadicalThreads, 1}, {r.IsLogarifmThreads, 1}, {r.UsingThreads, 1},
      {r.RadicalThreadsMemoryIndex, 22}, {r.LogarifmThreadsMemoryIndex, 23},
      {r.RadicalThreadMethodType, 1}, {r.LogarifmThreadMethodType, 1}, {r.IsFuncThreads, 1},
      {r.FuncThreadsMemoryIndex, 24}, {r.RadicalThreads, 25}, {r.LogarifmThreads, 26},
      {r.FuncThreads, 27}, {r.UseMoreMemory, 1}, {r.UseMoreVirtualMemory, 1}};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].first, pairs[i].second) << "pair " << i;
  }

  pugi::xml_document document;
  ASSERT_TRUE(document.load_file(where_.UserCopy().c_str(), pugi::parse_default | pugi::parse_declaration));
  // The declaration is a node of the tree only because parse_declaration was passed. Without that
  // flag the first child would be the root itself, and stepping to its sibling would miss it.
  ASSERT_EQ(document.first_child().type(), pugi::node_declaration);
  const pugi::xml_node root = document.first_child().next_sibling();
  EXPECT_STREQ(root.name(), "options");
  EXPECT_STREQ(root.attribute("version").value(), "1.0");
  std::vector<std::string> ids;
  // The children are taken without a name filter, so an element that is not called "option" fails
  // the test instead of being passed over.
  for (const pugi::xml_node& option : root.children()) {
    EXPECT_STREQ(option.name(), "option");
    EXPECT_STREQ(option.first_attribute().name(), "id");
    ids.emplace_back(option.attribute("id").value());
  }
  EXPECT_EQ(ids, std::vector<std::string>(std::begin(kWriteOrder), std::end(kWriteOrder)));
  // pugixml answers a failed search with an empty node whose attributes read as "". A missing
  // option therefore shows as a wrong text and not as a crash.
  auto text = [&](const char* id) {
    return std::string(root.find_child_by_attribute("option", "id", id).attribute("text").value());
  };
  // The prime table's name is kept in the attribute "file", unlike the options that keep their
  // value in "text".
  EXPECT_STREQ(root.find_child_by_attribute("option", "id", "simplenum").attribute("file").value(),
               "my primes.txt");
  // The file holds one less than the field: 3 in memory is written as 2, and Load adds the one
  // back.
  EXPECT_EQ(text("mantissaType"), "2");
  EXPECT_EQ(text("DencityGraph"), "0.25");
  EXPECT_EQ(text("StackSizeExecution"), "96468992");
  // The two ids ending in 64 repeat the size and the index of the plain ids, so both spellings in
  // the file have to agree.
  EXPECT_EQ(text("StackSizeExecution64"), "96468992");
  EXPECT_EQ(text("StackSizeExecutionIndex64"), "9");
  // 92 bytes, upper-case hex, memory order: height -21 first, little-endian.
  EXPECT_EQ(text("CustomPrintFont").size(), 184u);
  // The height -21 is FFFFFFEB as a 32-bit number. Stored with its lowest byte first, it becomes
  // EB FF FF FF.
  EXPECT_EQ(text("CustomPrintFont").substr(0, 8), "EBFFFFFF");
}

TEST_F(OptionsFile, ValuesAreReadInTheirStoredForms) {
  struct Case {
    const char* entry;
    // Reads one field of the loaded options as int64_t. A lambda without captures converts to this
    // plain pointer, so each row can carry its own reader.
    int64_t (*field)(const ProgramOptions&);
    int64_t expected;
  };
  // DelMoreExist keeps the low sixteen bits as a signed number: 65537 is 65536 + 1 and gives 1,
  // while 40000 gives -25536. mantissaType is stored one lower than it is held. A switch is on for
  // a number other than 0, so both 7 and -3 give 1. In the last row, 5 units of 1048576 bytes make
  // 5242880.
  const Case cases[] = {
      {R"(<option id="mantissaType" text="2"/>)", [](const ProgramOptions& o) -> int64_t { return o.mantissaType; }, 3},
      {R"(<option id="mantissaType" text="0"/>)", [](const ProgramOptions& o) -> int64_t { return o.mantissaType; }, 1},
      {R"(<option id="DelMoreExist" text="65537"/>)", [](const ProgramOptions& o) -> int64_t { return o.DelMoreExist; }, 1},
      {R"(<option id="DelMoreExist" text="-1"/>)", [](const ProgramOptions& o) -> int64_t { return o.DelMoreExist; }, -1},
      {R"(<option id="DelMoreExist" text="40000"/>)", [](const ProgramOptions& o) -> int64_t { return o.DelMoreExist; }, 40000 - 65536},
      {R"(<option id="QuickRadical" text="7"/>)", [](const ProgramOptions& o) -> int64_t { return o.QuickRadical; }, 1},
      {R"(<option id="IsFuncThreads" text="-3"/>)", [](const ProgramOptions& o) -> int64_t { return o.IsFuncThreads; }, 1},
      {R"(<option id="DivExact" text=" 42 "/>)", [](const ProgramOptions& o) -> int64_t { return o.DivExact; }, 42},
      {R"(<option id="DivExact" text="+7"/>)", [](const ProgramOptions& o) -> int64_t { return o.DivExact; }, 7},
      // Whatever the file says, the stack size comes from its index.
      {R"(<option id="StackSizeExecution" text="5"/><option id="StackSizeExecutionIndex" text="9"/>)",
       [](const ProgramOptions& o) -> int64_t { return static_cast<int64_t>(o.StackSizeExecution.get()); }, 96468992},
      {R"(<option id="StackSizeExecutionIndex64" text="4"/><option id="StackSizeExecution64" text="1"/>)",
       [](const ProgramOptions& o) -> int64_t { return static_cast<int64_t>(o.StackSizeExecution.get()); }, 8388608},
      // Entries are options by their id, whatever the element's name.
      {R"(<setting id="RadExact" text="8"/>)", [](const ProgramOptions& o) -> int64_t { return o.RadExact; }, 8},
      {R"(<option x:id="LogExact" x:text="9"/>)", [](const ProgramOptions& o) -> int64_t { return o.LogExact; }, 9},
      // An entry without its value attribute, an unknown id and an id of another case change nothing.
      {R"(<option id="SummExact"/><option id="NoSuchOption" text="1"/><option id="summexact" text="5"/>)",
       [](const ProgramOptions& o) -> int64_t { return o.SummExact; }, 0},
      // Options missing from the file keep the presets.
      {R"(<option id="DivExact" text="1"/>)", [](const ProgramOptions& o) -> int64_t { return o.TrigonometricExact; }, 1000},
      {R"(<option id="ProgramMemorySizeIndex64" text="5"/>)", [](const ProgramOptions& o) -> int64_t { return o.ProgramMemorySizeIndex64; }, 5},
      {R"(<option id="OutputErrorBufferSize" text="5"/><option id="OutputErrorSizeIndex" text="2"/>)",
       [](const ProgramOptions& o) -> int64_t { return o.OutputErrorSizeBytes; }, 5242880},
  };
  for (const Case& c : cases) {
    // Each case overwrites the whole file, so an option from an earlier row cannot influence a
    // later one.
    WriteUserCopy(OptionsDocument(c.entry));
    EXPECT_EQ(c.field(Loaded()), c.expected) << c.entry;
  }
  // Nothing in the table is worth a warning: unknown ids, entries without a value and numbers that
  // wrap to sixteen bits all pass without a box.
  EXPECT_TRUE(boxes_->Boxes().empty());

  WriteUserCopy(OptionsDocument(R"(<option id="DencityGraph" text="0.5"/><option id="PiValue" text="junk"/>)"));
  EXPECT_EQ(Loaded().DencityGraph, 0.5);
}

// A value the program cannot use is refused: the box names the option, the file's text and the
// value used instead, in both languages, one line per option, all in one box.
TEST_F(OptionsFile, ValuesOutsideTheirRangeAreRefusedAndTheBuiltInValueIsUsed) {
  using Field = int64_t (*)(const ProgramOptions&);
  // A refused value is replaced by the built-in one and not by the default copy's. That is why
  // DivExact is expected to be 50 here, although the fixture's default copy says 11.
  struct Case {
    const char* id;
    const char* text;
    Field field;
    int64_t expected;
    const char* message;  // empty: the value is used, no box
  };
  const Field divExact = [](const ProgramOptions& o) -> int64_t { return o.DivExact; };
  const Field piCount = [](const ProgramOptions& o) -> int64_t { return o.PiCount; };
  // Rows sit on both sides of a bound where they can: ExpCount is refused at 5001, just past 5000,
  // while PiCount is taken at 10000. The DencityGraph and font rows return the outcome of a
  // comparison, since 0.01 would be cut to 0 as an integer; their expected 1 means "equal".
  // AllThreadsCount 8192 is inside its range but is lowered to what the machine can start, so its
  // expected value is asked for at run time.
  const Case cases[] = {
      {"DivExact", "-1", divExact, 50,
       "The DivExact value -1 of the options file cannot be used (a whole number from 0 to 1000000 is needed); "
       "50 is used instead.\r\nЗначение DivExact -1 из файла настроек не подходит (нужно целое число от 0 до "
       "1000000); используется 50."},
      {"DivExact", "fifty", divExact, 50, "The DivExact value fifty of the options file cannot be used"},
      {"DivExact", "1e400", divExact, 50, "The DivExact value 1e400 of the options file cannot be used"},
      {"DivExact", "42 digits", divExact, 50, "The DivExact value 42 digits of"},
      {"DivExact", "", divExact, 50, "The DivExact value \"\" of"},
      {"DivExact", "1000000", divExact, 1000000, ""},
      {"DivExact", "0", divExact, 0, ""},
      {"PiCount", "-5", piCount, 1000, "(a whole number from 2 to 10000 is needed); 1000 is used instead."},
      {"PiCount", "0", piCount, 1000, "The PiCount value 0 of"},
      {"PiCount", "10000", piCount, 10000, ""},
      // Values beyond what the machine can compute or hold in a start-up.
      {"PiCount", "2147483647", piCount, 1000, "The PiCount value 2147483647 of"},
      {"ExpCount", "5001", [](const ProgramOptions& o) -> int64_t { return o.ExpCount; }, 1000, "from 2 to 5000"},
      {"LogExact", "2147483647", [](const ProgramOptions& o) -> int64_t { return o.LogExact; }, 50,
       "The LogExact value 2147483647 of"},
      // A shown number never has more digits than itself: any count of output digits is taken.
      {"OutputDigitExact", "2000000", [](const ProgramOptions& o) -> int64_t { return o.OutputDigitExact; }, 2000000,
       ""},
      {"OutputDigitExact", "2147483647", [](const ProgramOptions& o) -> int64_t { return o.OutputDigitExact; },
       2147483647, ""},
      {"OutputDigitExact", "-1", [](const ProgramOptions& o) -> int64_t { return o.OutputDigitExact; }, 50,
       "(a whole number from 0 is needed); 50 is used instead."},
      {"AllThreadsCount", "100000", [](const ProgramOptions& o) -> int64_t { return o.AllThreadsCount; }, 0,
       "(a whole number from 0 to 8192 is needed); 0 is used instead."},
      // More workers than the machine starts: as many as it starts, and a warning.
      {"AllThreadsCount", "8192", [](const ProgramOptions& o) -> int64_t { return o.AllThreadsCount; },
       StartableWorkerCount(), "The AllThreadsCount value 8192 of the options file is more workers than this machine"},
      {"AllThreadsCount", "2", [](const ProgramOptions& o) -> int64_t { return o.AllThreadsCount; }, 2, ""},
      {"StepThreads", "0", [](const ProgramOptions& o) -> int64_t { return o.StepThreads; }, 4, "from 2 to 512"},
      {"StackSizeExecutionIndex", "35", [](const ProgramOptions& o) -> int64_t { return o.StackSizeExecutionIndex; },
       8, "from 0 to 34"},
      {"OutputErrorSizeIndex", "7", [](const ProgramOptions& o) -> int64_t { return o.OutputErrorSizeIndex; }, 2,
       "from 0 to 3"},
      {"OutputErrorBufferSize", "-1", [](const ProgramOptions& o) -> int64_t { return o.OutputErrorBufferSize; }, 10,
       "(a whole number from 0 is needed)"},
      {"mantissaType", "3", [](const ProgramOptions& o) -> int64_t { return o.mantissaType; }, 1, "from 0 to 2"},
      {"QuickRadical", "yes", [](const ProgramOptions& o) -> int64_t { return o.QuickRadical; }, 0,
       "(a whole number is needed); 0 is used instead."},
      {"DencityGraph", "0", [](const ProgramOptions& o) -> int64_t { return o.DencityGraph == 0.01; }, 1,
       "(a number above 0 is needed); 0.01 is used instead."},
      {"DencityGraph", "nan", [](const ProgramOptions& o) -> int64_t { return o.DencityGraph == 0.01; }, 1,
       "The DencityGraph value nan of"},
      {"CustomPrintFont", "not hex", [](const ProgramOptions& o) -> int64_t { return o.CustomPrintFont == DefaultPrintFont(); },
       1, "the default print font is used instead."},
      {"TypeNumber", "7", [](const ProgramOptions& o) -> int64_t { return o.TypeNumber; }, 0,
       "The numeral system 7 of the options file cannot be used; numbers are kept in base 10."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "=" + c.text);
    WriteUserCopy(OptionsDocument(std::string("<option id=\"") + c.id + "\" text=\"" + c.text + "\"/>"));
    // A recorder for each case makes the count of one box below belong to this value alone.
    test::ScopedRecordingMessageBoxes boxes;
    EXPECT_EQ(c.field(Loaded()), c.expected);
    // An empty message marks a value that is used as it stands. The check for silence replaces the
    // checks on the text, which would have no box to look at.
    if (std::string_view(c.message).empty()) {
      EXPECT_TRUE(boxes->Boxes().empty());
      continue;
    }
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    // Only a part of the box is compared, because the full text holds an English and a Russian
    // line. The first row of the table spells out both.
    EXPECT_NE(boxes->Boxes()[0].text.find(c.message), std::string::npos) << boxes->Boxes()[0].text;
    EXPECT_EQ(boxes->Boxes()[0].icon, platform::MessageIcon::Warning);
  }

  // The prime table's name must name a file of its folder.
  for (const char* name : {"", "../../etc/passwd"}) {
    WriteUserCopy(OptionsDocument(std::string(R"(<option id="simplenum" file=")") + name + "\"/>"));
    test::ScopedRecordingMessageBoxes boxes;
    // Neither an empty name nor one that leads out of the folder is taken. The replacement is the
    // built-in "primes.txt", not the "default.txt" of the fixture's default copy.
    EXPECT_EQ(Loaded().simplenum, "primes.txt") << name;
    EXPECT_EQ(boxes->Boxes().size(), 1u) << name;
  }

  // Several refusals make one box; a long text is cut.
  WriteUserCopy(OptionsDocument(R"(<option id="DivExact" text="-1"/><option id="RadExact" text=")" +
                                std::string(100, '9') + R"("/><option id="LogExact" text="7"/>)"));
  // One refused entry does not spoil its neighbours: LogExact still gets its 7 from the same file.
  // The hundred nines of RadExact appear in the box as forty nines followed by "...".
  const ProgramOptions o = Loaded();
  EXPECT_EQ(o.LogExact, 7);
  EXPECT_EQ(o.RadExact, 50);
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  const std::string text = boxes_->Boxes()[0].text;
  EXPECT_NE(text.find("The DivExact value -1 of"), std::string::npos) << text;
  EXPECT_NE(text.find("The RadExact value " + std::string(40, '9') + "... of"), std::string::npos) << text;
  // RadExact is the second refusal and DivExact the first. Its English line standing before the
  // Russian line of DivExact shows that the box is grouped by language and not by option.
  EXPECT_LT(text.find("RadExact value"), text.find("Значение DivExact")) << "English first, then Russian";
}

TEST_F(OptionsFile, ConvertedValuesAreWrittenBackInTheirStoredForms) {
  // The saved text comes from the converted field, not from what was read. The 7 becomes a switch
  // that is on and is written as 1, while mantissaType goes from 2 to 3 in memory and back to 2.
  WriteUserCopy(OptionsDocument(R"(<option id="mantissaType" text="2"/><option id="QuickRadical" text="7"/>)"));
  ProgramOptions o = Loaded();
  ASSERT_TRUE(o.Save(where_));
  const std::string saved = ReadBytes(where_.UserCopy());
  EXPECT_NE(saved.find(R"(id="mantissaType" text="2")"), std::string::npos);
  EXPECT_NE(saved.find(R"(id="QuickRadical" text="1")"), std::string::npos);
  // This option was not in the loaded file. Save writes the preset values too, so a sparse user
  // copy becomes a complete one.
  EXPECT_NE(saved.find(R"(id="DencityGraph" text="0.01")"), std::string::npos);
  EXPECT_NE(saved.find(R"(id="PiValue" text="")"), std::string::npos)
      << "without the library's constants there is no pi to write";
}

// A user copy that cannot be read falls back to the default copy with one warning, and the
// user's file is left exactly as it was.
// The files of the data folder whose names begin with `stem`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> found;
  // directory_iterator throws on a folder that does not exist, so an absent data folder is
  // answered with an empty list first.
  if (!fs::exists(folder)) return found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    if (entry.path().filename().string().rfind(stem, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// A damaged user copy is moved aside, kept for the user with its bytes, and the options start
// again from the default copy, which is seeded anew: the next start reads it without a word.
TEST_F(OptionsFile, ADamagedUserCopyIsSetAsideAndSeededAgain) {
  const std::string broken[] = {
      OptionsDocument("<option id=\"DivExact\" text=\"77\">"),      // unclosed element
      "<options version=\"1.0\"><option id=\"DivExact\" text=\"77\"/></options>",  // no declaration
      "",
      "\xEF\xBB\xBFnot xml at all",
  };
  for (const std::string& bytes : broken) {
    SCOPED_TRACE(bytes);
    // Files set aside by the previous case are removed first. Otherwise the count of exactly one
    // below would include them.
    for (const fs::path& aside : FilesStartingWith(where_.dataFolder, "options.xml.damaged-")) fs::remove(aside);
    WriteUserCopy(bytes);
    test::ScopedRecordingMessageBoxes boxes;
    // The result is 11 and not 77, although two of the broken texts contain a 77: nothing is
    // salvaged from a damaged file.
    EXPECT_EQ(Loaded().DivExact, 11);
    const std::vector<fs::path> aside = FilesStartingWith(where_.dataFolder, "options.xml.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), bytes);
    // The seeding happens within the same load that set the damaged file aside, so the user copy
    // is already usable again when Load returns.
    EXPECT_EQ(ReadBytes(where_.UserCopy()), ReadBytes(where_.DefaultCopy()));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].icon, platform::MessageIcon::Warning);
    EXPECT_NE(boxes->Boxes()[0].text.find(where_.UserCopy().string() + " is damaged"), std::string::npos)
        << boxes->Boxes()[0].text;
    EXPECT_NE(boxes->Boxes()[0].text.find(aside[0].string()), std::string::npos) << boxes->Boxes()[0].text;

    // The second load plays the next start of the program. It gets its own recorder because the
    // first one already holds the warning.
    test::ScopedRecordingMessageBoxes next;
    EXPECT_EQ(Loaded().DivExact, 11);
    EXPECT_TRUE(next->Boxes().empty());
  }
}

// A user copy the system refuses to read is no damaged file: it stays where it is, and the
// default options are used.
TEST_F(OptionsFile, AUserCopyThatCannotBeReadIsKeptInPlace) {
  // A folder in the file's place cannot be read as a file whatever rights the account has, which
  // file permissions would not ensure for an administrator.
  fs::create_directories(where_.UserCopy());
  test::ScopedRecordingMessageBoxes boxes;
  EXPECT_EQ(Loaded().DivExact, 11);
  EXPECT_TRUE(fs::is_directory(where_.UserCopy()));
  EXPECT_TRUE(FilesStartingWith(where_.dataFolder, "options.xml.damaged-").empty());
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_NE(boxes->Boxes()[0].text.find("(it is a folder)"), std::string::npos) << boxes->Boxes()[0].text;
}

// A damaged default copy is never copied into the user's settings: the first start uses the
// built-in options and leaves no user copy, and once the default copy is put right the next start
// seeds from it and reads it without a word.
TEST_F(OptionsFile, ADamagedDefaultCopyIsNotSeeded) {
  // The second text is well-formed but has no options in it, and it counts as damaged just like
  // the two that do not parse.
  const std::string damaged[] = {
      OptionsDocument("<option id=\"DivExact\" text=\"77\">"),
      OptionsDocument(""),
      "not xml at all",
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    // Removing the data folder turns each round into a first start. A user copy seeded by the
    // round before would be read in preference to the damaged default copy.
    fs::remove_all(where_.dataFolder);
    WriteBytes(where_.DefaultCopy(), bytes);
    {
      test::ScopedRecordingMessageBoxes boxes;
      // 50 is the built-in value. A 77 would mean that the unclosed document had been used in
      // part.
      EXPECT_EQ(Loaded().DivExact, 50);
      ASSERT_EQ(boxes->Boxes().size(), 1u);
      EXPECT_NE(boxes->Boxes()[0].text.find("The built-in options are used."), std::string::npos);
    }
    // A user copy left here would be preferred at the next start, and the repaired default copy
    // would not be looked at.
    EXPECT_FALSE(fs::exists(where_.UserCopy()));

    // 12 is neither the built-in 50 nor the fixture's usual 11, so the load below can only have
    // got it from the repaired file.
    WriteDefaultCopy("<option id=\"DivExact\" text=\"12\"/>");
    test::ScopedRecordingMessageBoxes boxes;
    EXPECT_EQ(Loaded().DivExact, 12);
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_EQ(ReadBytes(where_.UserCopy()), ReadBytes(where_.DefaultCopy()));
  }
}

// Without a file to read, the program starts with the options it ships: the built-in values are
// the shipped default copy's, every one of them (the prime table's name included).
TEST_F(OptionsFile, WithoutAnyReadableFileTheBuiltInOptionsAreTheShippedOnes) {
  // No user copy exists yet either, so this leaves the load without any file to read.
  fs::remove(where_.DefaultCopy());
  ProgramOptions o = Loaded();
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("The built-in options are used."), std::string::npos);
  EXPECT_EQ(o.DivExact, 50);
  EXPECT_EQ(o.PiCount, 1000);
  EXPECT_EQ(o.simplenum, "primes.txt");
  EXPECT_EQ(o.OutputDigitExact, 50);

  // The second set of locations has its own data folder. Sharing one would let the second save
  // overwrite the first, and the comparison at the end would compare a file with itself.
  OptionsLocations shipped = where_;
  shipped.programFolder = platform::ProgramFolder();
  shipped.dataFolder = home_.path() / "shipped";
  ProgramOptions fromFile;
  fromFile.Load(false, shipped);
  // The memory limit is derived from the memory free at each load.
  o.ProgramMemorySizeIndex64 = fromFile.ProgramMemorySizeIndex64.get();
  ASSERT_TRUE(o.Save(where_));
  ASSERT_TRUE(fromFile.Save(shipped));
  // Comparing the two saved files covers each option that Save writes without naming the fields,
  // so a built-in value that drifts from the shipped file is caught here.
  EXPECT_EQ(ReadBytes(where_.UserCopy()), ReadBytes(shipped.UserCopy()));
}

// A file that is a folder, or well-formed XML that is no options file, cannot be read; neither
// stops the program (the second is set aside as damaged).
TEST_F(OptionsFile, AFolderOrAnotherXmlFileIsAnOptionsFileThatCannotBeRead) {
  struct Case {
    const char* name;
    // Puts the unusable thing at the path it is given. The path is passed in because the same kind
    // of obstacle may be a folder or a file.
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // The "huge" document is well-formed and 2 << 20 is 2097152 blanks, about twice the limit of
  // 1048576 bytes, so its size is the reason reported.
  const Case cases[] = {
      {"folder", [](const fs::path& path) { fs::create_directories(path); }, "(it is a folder)"},
      {"registry", [](const fs::path& path) {
         WriteBytes(path, "<?xml version=\"1.0\"?>\n<registry><key name=\"Software\"/></registry>\n");
       }, "(it holds no options)"},
      {"empty options", [](const fs::path& path) { WriteBytes(path, OptionsDocument("")); }, "(it holds no options)"},
      {"huge", [](const fs::path& path) { WriteBytes(path, OptionsDocument(std::string(2 << 20, ' '))); },
       "(it is larger than 1048576 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before leaves a folder or a freshly seeded file at this path. A folder has to go
    // before a file can be written there.
    fs::remove_all(where_.UserCopy());
    c.make(where_.UserCopy());
    test::ScopedRecordingMessageBoxes boxes;
    EXPECT_EQ(Loaded().DivExact, 11) << "the default copy is read";
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_NE(boxes->Boxes()[0].text.find(c.reason), std::string::npos) << boxes->Boxes()[0].text;
  }

  // The default copy a folder too: the built-in options.
  fs::remove_all(where_.UserCopy());
  fs::create_directories(where_.UserCopy());
  // The file must be removed first, since create_directories does not replace an existing file by
  // a folder.
  fs::remove(where_.DefaultCopy());
  fs::create_directories(where_.DefaultCopy());
  test::ScopedRecordingMessageBoxes boxes;
  const ProgramOptions o = Loaded();
  EXPECT_EQ(o.DivExact, 50);
  EXPECT_EQ(o.simplenum, "primes.txt");
  // Both copies fail in this load, yet the user gets a single box.
  ASSERT_EQ(boxes->Boxes().size(), 1u);
  EXPECT_NE(boxes->Boxes()[0].text.find("The built-in options are used."), std::string::npos);
}

TEST_F(OptionsFile, ANumeralSystemWithoutABaseIsRefused) {
  struct Case {
    const char* text;
    int32_t expected;
    bool warned;
  };
  // 3 is taken and 4 is not, which marks the upper end. A refused number becomes 0, the setting
  // for base 10, and brings one warning.
  const Case cases[] = {{"4", 0, true}, {"7", 0, true}, {"-1", 0, true}, {"3", 3, false}, {"1", 1, false}};
  for (const Case& c : cases) {
    WriteUserCopy(OptionsDocument(std::string(R"(<option id="TypeNumber" text=")") + c.text + "\"/>"));
    test::ScopedRecordingMessageBoxes boxes;
    EXPECT_EQ(Loaded().TypeNumber, c.expected) << c.text;
    EXPECT_EQ(boxes->Boxes().size(), c.warned ? 1u : 0u) << c.text;
  }
}

TEST_F(OptionsFile, AFolderThatCannotBeCreatedIsReported) {
  // A plain file stands where a parent folder would have to be, so creating the data folder fails
  // for any account.
  WriteBytes(home_.path() / "blocker", "a file where a folder should be");
  where_.dataFolder = home_.path() / "blocker" / "Orbenta";
  const ProgramOptions o = Loaded();
  const auto boxes = boxes_->Boxes();
  // Only the first box is checked, so further boxes about the same trouble are allowed. The
  // assertion guards the access to the first element below.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "Error of creating folder!");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(o.DivExact, 11) << "the default copy is read instead";
}

TEST_F(OptionsFile, SavingReplacesTheFileWholeAndReportsAFailure) {
  ProgramOptions o = Loaded();
  o.DivExact = 21;
  ASSERT_TRUE(o.Save(where_));
  // The second save meets an existing file, a different path through the file system than the
  // first creation.
  o.DivExact = 22;
  ASSERT_TRUE(o.Save(where_));
  EXPECT_EQ(Loaded().DivExact, 22) << "the second save wins";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(where_.dataFolder)) files.push_back(entry.path());
  // Equality with a list of one path shows both that the user copy is there and that nothing lies
  // beside it.
  EXPECT_EQ(files, std::vector<fs::path>{where_.UserCopy()}) << "no temporary file is left behind";

  WriteBytes(home_.path() / "blocker", "x");
  // Only the locations differ from the saves that worked, so the refusal comes from the folder and
  // not from the values.
  OptionsLocations nowhere = where_;
  nowhere.dataFolder = home_.path() / "blocker" / "Orbenta";
  EXPECT_FALSE(o.Save(nowhere));
  const auto boxes = boxes_->Boxes();
  // The count takes in the whole test, so it also shows that the two good saves and the loads
  // raised no box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
  EXPECT_NE(boxes[0].text.find("cannot be saved"), std::string::npos);
}

// A full disk at any step of the save: the old file stays whole and the box gives the system's reason.
TEST_F(OptionsFile, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
  ProgramOptions o = Loaded();
  ASSERT_TRUE(o.Save(where_));
  // Taken after a successful save, so it is a complete file. The 77 set next must not reach the
  // disk in any round.
  const std::string before = ReadBytes(where_.UserCopy());
  o.DivExact = 77;
  for (const platform::WriteStep step : {platform::WriteStep::kOpen, platform::WriteStep::kWrite,
                                         platform::WriteStep::kSync, platform::WriteStep::kClose,
                                         platform::WriteStep::kRename}) {
    SCOPED_TRACE(static_cast<int>(step));
    // The recorder is shared by the rounds and has to be emptied for the count of one box to hold
    // for each step.
    boxes_->Clear();
    {
      // The failure is confined to this inner block, so the checks that follow run after it has
      // ended.
      test::FailingFileOperations full(step, ENOSPC);
      EXPECT_FALSE(o.Save(where_));
    }
    EXPECT_EQ(ReadBytes(where_.UserCopy()), before);
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The reason is taken from strerror and not written out, because its wording differs between
    // systems.
    EXPECT_NE(boxes[0].text.find("(" + std::string(std::strerror(ENOSPC)) + ")"), std::string::npos) << boxes[0].text;
    // One entry means that the user copy is alone in the folder, so the temporary file is gone
    // whichever step failed.
    EXPECT_EQ(std::distance(fs::directory_iterator(where_.dataFolder), fs::directory_iterator()), 1);
  }
  EXPECT_EQ(Loaded().DivExact, 11);
}

TEST_F(OptionsFile, TheExecutionLogTakesItsSettingsFromTheOptions) {
  WriteUserCopy(OptionsDocument(R"(<option id="OutputErrors" text="1"/>)"
                                R"(<option id="OutputErrorBufferSize" text="3"/><option id="OutputErrorSizeIndex" text="3"/>)"));
  // Occupies the first log name with 100 bytes. The load must then choose 1.dat, while the
  // existing size still counts the old file.
  WriteBytes(where_.dataFolder / "0.dat", std::string(100, 'x'));
  TraceLog& log = GlobalTraceLog();
  ProgramOptions o = Loaded();
  EXPECT_TRUE(log.Enabled());
  // Index 3 counts in GiB, so the limit is 3221225472 bytes. That is beyond a 32-bit integer,
  // hence the int64_t before the shift.
  EXPECT_EQ(log.SizeLimit(), int64_t{3} << 30);
  EXPECT_EQ(log.Folder(), o.DataFolder);
  EXPECT_EQ(log.CurrentFileName(), o.DataFolder + "1.dat") << "the next free log file";
  EXPECT_EQ(log.ExistingSize(), 100);

  // A save hands on the switch and the limit and keeps writing to the same file.
  o.OutputErrors = false;
  o.OutputErrorSizeIndex = kLogSizeKiB;
  // Occupies the name in use before the save. If Save looked for a free log file again, it would
  // move on to another name, and the check of the file name below would fail.
  WriteBytes(where_.dataFolder / "1.dat", "y");
  ASSERT_TRUE(o.Save(where_));
  EXPECT_FALSE(log.Enabled());
  EXPECT_EQ(log.SizeLimit(), 3 * 1024);
  EXPECT_EQ(log.CurrentFileName(), o.DataFolder + "1.dat");
  // The log is shared by the whole process and the load switched it on. Switching it off here
  // keeps later tests from writing to it even if a check above failed.
  log.SetEnabled(false);
}

// Stands in for the library's pi and e.
class FakeConstants : public LibraryConstants {
 public:
  // Knows pi only. Answering nullopt for the other constant lets the test see what Save writes
  // when the library has no value.
  std::optional<std::string> ConstantText(Constant which) const override {
    return which == kPi ? std::optional<std::string>("3.14159") : std::nullopt;
  }
  void SetConstantFromText(Constant which, std::string_view digits) override {
    // The digits are copied because a string_view does not keep its characters alive after the
    // call.
    set.emplace_back(which, std::string(digits));
  }
  std::vector<std::pair<Constant, std::string>> set;
};

TEST_F(OptionsFile, PiAndEGoThroughTheLibrarysConstants) {
  const auto constants = std::make_shared<FakeConstants>();
  // The call hands back the constants installed before. They must return only after the save,
  // since Save asks the installed object for the text of pi.
  const auto previous = InstallLibraryConstants(constants);
  ProgramOptions o;
  o.SetConstantFromText("3.1416", "pi");
  o.SetConstantFromText("2.7183", "exp");
  o.SetConstantFromText("2.7183", "e");
  // Only the exact names "pi" and "exp" are known. "e" and "PI" are passed over, so two of the
  // four calls reach the library, in the order they were made.
  o.SetConstantFromText("1", "PI");
  EXPECT_EQ(constants->set, (std::vector<std::pair<LibraryConstants::Constant, std::string>>{
                                {LibraryConstants::kPi, "3.1416"}, {LibraryConstants::kE, "2.7183"}}));
  ASSERT_TRUE(o.Save(where_));
  InstallLibraryConstants(previous);
  const std::string saved = ReadBytes(where_.UserCopy());
  EXPECT_NE(saved.find(R"(id="PiValue" text="3.14159")"), std::string::npos);
  EXPECT_NE(saved.find(R"(id="ExpValue" text="")"), std::string::npos) << "a constant the library lacks";
}

TEST(OptionsAttributes, AttributesAreFoundByTheirLocalName) {
  struct Case {
    const char* element;
    const char* name;
    std::optional<std::string> expected;
  };
  // The first attribute in document order with a matching local name wins, so a:id gives "x"
  // although a plain id follows. An attribute that is present but empty gives "", which differs
  // from nullopt for one that is absent. In a:b:id only "a" is the prefix, so the local name is
  // "b:id".
  const Case cases[] = {
      {R"(<option a:id="x" text="" id="y"/>)", "id", "x"},
      {R"(<option a:id="x" text="" id="y"/>)", "text", ""},
      {R"(<option a:id="x" text="" id="y"/>)", "file", std::nullopt},
      {R"(<option a:id="x" text="" id="y"/>)", "ID", std::nullopt},
      // A name is whole: neither a beginning of it nor a longer one is it.
      {R"(<option idx="1" i="2"/>)", "id", std::nullopt},
      {R"(<option idx="1" id="2"/>)", "id", "2"},
      {R"(<option text="1"/>)", "tex", std::nullopt},
      // The prefix ends at the first colon.
      {R"(<option a:b:id="1" id="2"/>)", "id", "2"},
      {R"(<option a:b:id="1"/>)", "b:id", "1"},
      {R"(<option :id="1"/>)", "id", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.name);
    pugi::xml_document document;
    // pugixml does not resolve namespaces, so prefixes that were never declared still load.
    // Without a declaration in the text, the first child is the element itself.
    ASSERT_TRUE(document.load_string(c.element));
    EXPECT_EQ(ProgramOptions::GetAttributeText(document.first_child(), c.name), c.expected);
  }
}

}  // namespace
}  // namespace orbenta
