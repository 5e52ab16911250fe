// The library's start-up: pi and e from the data files, the missing-file stop,
// a second start, the options an operation reads, a base change at the start of a run, the
// settings' access to pi and e, and the library's texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "funclib/constant_digits.h"
#include "funclib/funclib_test_support.h"
#include "funclib/kernel_work.h"
#include "number/library_numbers.h"
#include "platform/folders.h"
#include "platform/processor.h"
#include "runtime/system_info.h"
#include "settings/language_item.h"
#include "settings/library_constants.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta::test {
namespace {

namespace fs = std::filesystem;

// The first digits of pi and e, as every table gives them.
constexpr const char* kPiPrefix = "3.14159265358979323846264338327950288419716939937510";
constexpr const char* kEPrefix = "2.71828182845904523536028747135266249775724709369995";

// The digits of an extreme number of base 10 as a decimal text.
std::string DecimalText(const ExtNumber& number) {
  std::string text;
  for (uint64_t i = 0; i < number.LeftL(); ++i) text += static_cast<char>('0' + number.Left()[i].value);
  text += '.';
  for (uint64_t i = 0; i < number.rightL; ++i) text += static_cast<char>('0' + number.right[i].value);
  return text;
}

// Runs the start-up in a program folder of the test's own; restores what the
// application context held.
class LibraryStartup : public ::testing::Test {
 protected:
  LibraryStartup()
      : previousFolder_(App().programFolder),
        previousPiCount_(App().options.PiCount),
        previousExpCount_(App().options.ExpCount),
        previousType_(App().options.TypeNumber),
        previousSimpleNumbers_(App().options.simplenum),
        previousTransform_(App().options.DigitRightTransform),
        previousLibrary_(FuncLibInstance()) {
    App().programFolder = folder_.path();
    fs::create_directories(folder_.path() / "Data" / "simplenums");
    App().options.simplenum = "primes.txt";
    WriteData("simplenums/primes.txt", "2\r\n3\r\n5\r\n");
  }
  ~LibraryStartup() override {
    SetFuncLibInstance(previousLibrary_);
    App().programFolder = previousFolder_;
    App().options.PiCount = previousPiCount_;
    App().options.ExpCount = previousExpCount_;
    App().options.TypeNumber = previousType_;
    App().options.simplenum = previousSimpleNumbers_;
    App().options.DigitRightTransform = previousTransform_;
  }

  void WriteData(const char* name, const std::string& text) {
    std::ofstream(folder_.path() / "Data" / name, std::ios::binary) << text;
  }

  // A library that is published while it starts, as the engine start-up does (the settings then reach its
  // pi and e).
  std::unique_ptr<XFuncLib> Start(bool expectSuccess = true, LongArithmetic arithmetic = LongArithmetic::kKernels) {
    auto library = std::make_unique<XFuncLib>();
    library->arithmetic = arithmetic;
    SetFuncLibInstance(library.get());
    EXPECT_EQ(StartLibrary(*library), expectSuccess);
    return library;
  }

  TempDir folder_;
  ScopedRecordingMessageBoxes boxes_;

 private:
  fs::path previousFolder_;
  int32_t previousPiCount_;
  int32_t previousExpCount_;
  int32_t previousType_;
  std::string previousSimpleNumbers_;
  int32_t previousTransform_;
  XFuncLib* previousLibrary_;
};

TEST_F(LibraryStartup, PiAndEKeepTheirCountOfDigits) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  App().options.ExpCount = 4;
  auto library = Start();
  ASSERT_TRUE(PiNumber(*library));
  double pi = 0;
  PiNumber(*library)->ToDouble(pi);
  EXPECT_DOUBLE_EQ(pi, 3.141);
  EXPECT_EQ(PiNumber(*library)->extremeOnOverflow, 1);
  ASSERT_TRUE(library->PiExtreme());
  EXPECT_EQ(Layout(*library->PiExtreme()), "3.14");  // one fraction digit fewer
  double e = 0;
  ENumber(*library)->ToDouble(e);
  EXPECT_DOUBLE_EQ(e, 2.7182);
  EXPECT_EQ(Layout(*library->EExtreme()), "2.718");
  EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(LibraryStartup, EachLibraryKeepsItsOwnScriptConstants) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  App().options.ExpCount = 3;
  auto first = Start();
  App().options.PiCount = 5;
  auto second = Start();
  // Read in turns: each library's pi is the one it made.
  for (int round = 0; round < 2; ++round) {
    double a = 0;
    double b = 0;
    PiNumber(*first)->ToDouble(a);
    PiNumber(*second)->ToDouble(b);
    EXPECT_DOUBLE_EQ(a, 3.141) << "round " << round;
    EXPECT_DOUBLE_EQ(b, 3.14159) << "round " << round;
  }
}

TEST_F(LibraryStartup, AFileNoLongerThanTheDigitCountGivesNoConstant) {
  // The digit loops: the kernels compute what the file lacks.
  WriteData("pi.txt", "3.14");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 4;
  App().options.ExpCount = 2;
  auto library = Start(true, LongArithmetic::kDigitLoops);
  EXPECT_EQ(PiNumber(*library), nullptr);
  EXPECT_EQ(library->PiExtreme(), nullptr);
  ASSERT_TRUE(library->EExtreme());
  EXPECT_EQ(Layout(*library->EExtreme()), "2.7");
}

// A digit file that is missing, empty or cannot be read is damaged as any other: said once, and
// the constant computed.
TEST_F(LibraryStartup, AMissingEmptyOrUnreadableDigitFileIsReportedAndTheConstantComputed) {
  const std::string pi = folder_.path() / "Data" / "pi.txt";
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "the file does not exist"},
      {"empty", [](const fs::path& file) { std::ofstream(file).close(); }, "it is empty"},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "it is a folder"},
  };
  App().options.PiCount = 40;
  App().options.ExpCount = 40;
  WriteData("eln.txt", kEPrefix);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pi);
    c.make(pi);
    boxes_->Clear();
    auto library = Start();
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find("\r\n")),
              std::string("The file Data/pi.txt cannot be read (") + c.reason + "); pi is computed instead.");
    EXPECT_NE(boxes[0].text.find("\r\nФайл Data/pi.txt не читается ("), std::string::npos);
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
    ASSERT_TRUE(PiNumber(*library) && PiNumber(*library)->xtNumber);
    EXPECT_EQ(DecimalText(*PiNumber(*library)->xtNumber), std::string(kPiPrefix).substr(0, 42));
  }

  // e the same way.
  fs::remove_all(pi);
  WriteData("pi.txt", kPiPrefix);
  fs::remove(folder_.path() / "Data" / "eln.txt");
  boxes_->Clear();
  auto library = Start();
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("The file Data/eln.txt cannot be read (the file does not exist); e is "
                                          "computed instead."),
            std::string::npos);
  ASSERT_TRUE(library->EExtreme());
  EXPECT_EQ(DecimalText(*library->EExtreme()).substr(0, 40), std::string(kEPrefix).substr(0, 40));
}

// A damaged digit file is reported and the constant is computed instead: every digit right.
TEST_F(LibraryStartup, ADamagedDigitFileIsReportedAndTheConstantComputed) {
  const std::string pi50 = "3.14159265358979323846264338327950288419716939937510";
  struct Case {
    const char* name;
    std::string piText;
    const char* fault;
  };
  std::string wrongDigit = pi50;
  wrongDigit[2 + 30] = '0';  // fraction digit 31 is a 5
  const Case cases[] = {
      {"random bytes", "\x8f\x13garbage\xff", "it has no decimal point"},
      {"blank line first", "\n" + pi50, "byte 1 is not a digit"},
      {"minus sign", "-" + pi50, "byte 1 is not a digit"},
      {"no point", "314159265358979323846264338327950288419716939937510", "it has no decimal point"},
      {"wrong digit", wrongDigit, "fraction digit 31 is not that of pi"},
      {"wrong integer part", "4" + pi50.substr(1), "its integer part is not that of pi"},
      {"no fraction digits", "3.", "it has no fraction digits"},
      {"blank inside", pi50.substr(0, 20) + " " + pi50.substr(20), "byte 21 is not a digit"},
  };
  App().options.PiCount = 40;
  App().options.ExpCount = 3;
  WriteData("eln.txt", "2.71828");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteData("pi.txt", c.piText);
    boxes_->Clear();
    auto library = Start();
    const auto boxes = boxes_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string("The file Data/pi.txt is damaged (") + c.fault + "); pi is computed instead." +
                                 boxes[0].text.substr(boxes[0].text.find("\r\n")));
    EXPECT_NE(boxes[0].text.find("\r\nФайл Data/pi.txt повреждён ("), std::string::npos);
    EXPECT_EQ(boxes[0].caption, "Orbenta error");
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
    ASSERT_TRUE(PiNumber(*library) && PiNumber(*library)->xtNumber);
    EXPECT_EQ(DecimalText(*PiNumber(*library)->xtNumber), pi50.substr(0, 42));
    EXPECT_EQ(DecimalText(*library->PiExtreme()), pi50.substr(0, 41));
  }

  // e the same way; a line end after the digits is no damage.
  WriteData("pi.txt", pi50 + "\r\n");
  WriteData("eln.txt", "2.71828182845904523536028747135266249775724709369995\n");
  App().options.ExpCount = 40;
  boxes_->Clear();
  auto sound = Start();
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(DecimalText(*PiNumber(*sound)->xtNumber), pi50.substr(0, 42));
  std::string e50 = "2.71828182845904523536028747135266249775724709369995";
  e50[2 + 34] = e50[2 + 34] == '0' ? '1' : '0';
  WriteData("eln.txt", e50);
  auto computed = Start();
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("(fraction digit 35 is not that of e); e is computed instead."),
            std::string::npos);
  EXPECT_EQ(DecimalText(*ENumber(*computed)->xtNumber), "2.7182818284590452353602874713526624977572");
}

// A digit file far larger than any real one is not read: the constant is computed.
TEST_F(LibraryStartup, AnAbsurdlyLargeDigitFileIsRefusedUnread) {
  WriteData("pi.txt", "3.14159");
  fs::resize_file(folder_.path() / "Data" / "pi.txt", kDigitFileLimit + 1);
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  App().options.ExpCount = 3;
  auto library = Start();
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_NE(boxes_->Boxes()[0].text.find("(it is larger than 4194304 bytes); pi is computed instead."),
            std::string::npos);
  ASSERT_TRUE(library->PiExtreme());
  EXPECT_EQ(Layout(*library->PiExtreme()), "3.14");
}

// The program's own data files, to PiCount and ExpCount digits.
TEST_F(LibraryStartup, TheShippedDigitsOfPiAndE) {
  App().programFolder = platform::ProgramFolder();
  App().options.PiCount = 1000;
  App().options.ExpCount = 1000;
  auto library = Start();
  const auto pi = library->PiExtreme();
  const auto e = library->EExtreme();
  ASSERT_TRUE(pi && e);
  EXPECT_EQ(pi->rightL, 999u);
  EXPECT_EQ(e->rightL, 999u);
  EXPECT_EQ(DecimalText(*pi).rfind(kPiPrefix, 0), 0u);
  EXPECT_EQ(DecimalText(*e).rfind(kEPrefix, 0), 0u);
  // The 999th and 1000th fraction digits (from a Machin series and the series
  // of e in Python's decimal): the script numbers keep both, the extreme forms
  // end with the 999th.
  const ExtNumber& piNumber = *PiNumber(*library)->xtNumber;
  const ExtNumber& eNumber = *ENumber(*library)->xtNumber;
  ASSERT_EQ(piNumber.rightL, 1000u);
  ASSERT_EQ(eNumber.rightL, 1000u);
  EXPECT_EQ(piNumber.right[998].value, 8);
  EXPECT_EQ(piNumber.right[999].value, 9);
  EXPECT_EQ(pi->right[998].value, 8);
  EXPECT_EQ(eNumber.right[998].value, 5);
  EXPECT_EQ(eNumber.right[999].value, 4);
  EXPECT_EQ(e->right[998].value, 5);
}

// Beyond the files' 20 000 digits pi and e are computed.
TEST_F(LibraryStartup, MoreDigitsThanTheFilesHoldAreComputed) {
  App().programFolder = platform::ProgramFolder();
  App().options.PiCount = 21000;
  App().options.ExpCount = 20500;
  auto library = Start();
  const auto pi = PiNumber(*library);
  const auto e = ENumber(*library);
  ASSERT_TRUE(pi && e && pi->xtNumber && e->xtNumber);
  const std::string piText = DecimalText(*pi->xtNumber);
  const std::string eText = DecimalText(*e->xtNumber);
  ASSERT_EQ(piText.size(), 2u + 21000u);
  ASSERT_EQ(eText.size(), 2u + 20499u);  // the 20 500th digit is a 0, which the number drops
  std::ifstream piFile(platform::ProgramFolder() / "Data" / "pi.txt");
  std::ifstream eFile(platform::ProgramFolder() / "Data" / "eln.txt");
  const std::string piShipped((std::istreambuf_iterator<char>(piFile)), std::istreambuf_iterator<char>());
  const std::string eShipped((std::istreambuf_iterator<char>(eFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(piText.substr(0, piShipped.size()), piShipped);
  EXPECT_EQ(eText.substr(0, eShipped.size()), eShipped);
  // Fraction digits 20 991 to 21 000 of pi and 20 491 to 20 500 of e, from mpmath.
  EXPECT_EQ(piText.substr(2 + 20990), "9194358912");
  EXPECT_EQ(eText.substr(2 + 20490), "690001638");
  EXPECT_EQ(library->PiExtreme()->rightL, 20999u);
}

TEST_F(LibraryStartup, ASecondStartReplacesWithoutDuplicating) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  auto library = Start();
  const auto firstPi = library->PiExtreme();
  ASSERT_TRUE(library->Init(false));
  EXPECT_EQ(library->tables.FunctionNames().size(), 114u);
  EXPECT_EQ(library->tables.ColorNames().size(), 181u);
  EXPECT_NE(library->PiExtreme(), firstPi);
  EXPECT_EQ(Layout(*firstPi), "3.14");  // a reader's copy stays valid
  EXPECT_NE(library->DigitProducts(), nullptr);
  EXPECT_EQ(library->threads.poolStarted, 1);
}

// The start counts the logical processors that the throttle and the division
// divide work by: the online processors, as the full topology counts them.
TEST_F(LibraryStartup, TheStartCountsTheLogicalProcessorsOnline) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  const int32_t previous = LogicalProcessorCount();
  SetLogicalProcessorCount(1000);
  auto library = Start();
  const int32_t counted = LogicalProcessorCount();
  SetLogicalProcessorCount(previous);
  EXPECT_EQ(counted, platform::OnlineProcessorCount());
  EXPECT_EQ(counted, platform::ReadProcessorTopology().logical);
}

// The run's digit base comes from the settings at the start of a run; every
// other option is read by an operation when it starts, and kept by it.
TEST_F(LibraryStartup, OperationsTakeTheOptionsWhenTheyStart) {
  ProgramOptions& o = App().options;
  const ProgramOptions saved = o;
  o.TypeNumber = kDigitCapacity16;
  o.DivExact = 17;
  o.SummExact = 5;
  o.SubtractExact = 6;
  o.DelMoreExist = 1;
  o.DelMoreMuch = 8;
  o.mantissaType = 3;
  o.StepThreads = 2;
  XFuncLib library;
  library.LoadOptions();
  const OperationScope operation(library);
  o = saved;
  EXPECT_EQ(library.DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(operation->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(operation->DivExact, 17);
  EXPECT_EQ(operation->SummExact, 5);
  EXPECT_EQ(operation->SubtractExact, 6);
  EXPECT_EQ(operation->DelMoreExist, 1);
  EXPECT_EQ(operation->DelMoreMuch, 8);
  EXPECT_EQ(operation->mantissaType, 3);
  EXPECT_EQ(operation->StepThreads, 2);
}

// A run that starts with another digit base rebuilds the constants in it, so
// that no operation mixes bases.
TEST_F(LibraryStartup, TheConstantsFollowTheDigitBaseOfTheRun) {
  WriteData("pi.txt", "3.14159265358979323846");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 20;
  auto library = Start();
  EXPECT_EQ(library->ExtOne().DigitCapacity, kDigitCapacity10);
  // Fraction digits made in another base: as many as the setting says.
  App().options.DigitRightTransform = 12;
  App().options.TypeNumber = kDigitCapacity16;
  library->BuildDigitProductTable();
  EXPECT_EQ(library->ExtZero().DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(library->ExtOne().DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(library->ExtMinusOne().DigitCapacity, kDigitCapacity16);
  const auto pi = library->PiExtreme();
  ASSERT_TRUE(pi);
  EXPECT_EQ(pi->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(Layout(*pi).substr(0, 10), "3.243F6A88");  // pi in base 16
  EXPECT_EQ(PiNumber(*library)->xtNumber->DigitCapacity, kDigitCapacity16);
  EXPECT_EQ(library->DigitProducts()->baseCode(), kDigitCapacity16);
  // Sums with the constants work in the new base.
  auto sum = library->Summation(pi.get(), &library->ExtOne(), 0);
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(Layout(*sum).substr(0, 6), "4.243F");
}

TEST_F(LibraryStartup, TheSettingsReplacePiAndE) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  App().options.ExpCount = 3;
  auto library = Start();
  const auto constants = InstalledLibraryConstants();
  ASSERT_TRUE(constants);
  EXPECT_EQ(constants->ConstantText(LibraryConstants::kPi).value_or("").substr(0, 5), "3.141");

  App().options.SetConstantFromText("3.1415926535897932384626", "pi");
  const auto pi = PiNumber(*library);
  ASSERT_TRUE(pi);
  EXPECT_EQ(pi->kind, __xnExtNumber);
  EXPECT_EQ(pi->extremeOnOverflow, 1);
  EXPECT_EQ(Layout(*pi->xtNumber), "3.1415926535897932384626");
  EXPECT_EQ(Layout(*library->PiExtreme()), "3.14");  // the extreme form keeps the file's digits

  App().options.SetConstantFromText("2.5", "e");  // not a name of a constant
  double e = 0;
  ENumber(*library)->ToDouble(e);
  EXPECT_DOUBLE_EQ(e, 2.718);
  App().options.SetConstantFromText("2.5", "exp");
  ENumber(*library)->ToDouble(e);
  EXPECT_DOUBLE_EQ(e, 2.5);

  library.reset();
  EXPECT_EQ(InstalledLibraryConstants(), nullptr);
}

// The constants' forms are made when first asked for: a text the settings give before that is the
// script number all the same, however short, and the extreme form keeps the file's digits.
TEST_F(LibraryStartup, TheSettingsReplaceAConstantNotYetAskedFor) {
  WriteData("pi.txt", "3.14159");
  WriteData("eln.txt", "2.71828");
  App().options.PiCount = 3;
  auto library = Start();
  App().options.SetConstantFromText("3.5", "pi");
  const auto pi = PiNumber(*library);
  ASSERT_TRUE(pi);
  EXPECT_EQ(pi->kind, __xnExtNumber);
  EXPECT_EQ(Layout(*pi->xtNumber), "3.5");
  ASSERT_TRUE(library->PiExtreme());
  EXPECT_EQ(Layout(*library->PiExtreme()), "3.14");
}

TEST_F(LibraryStartup, TextsComeFromTheLanguageFiles) {
  auto previous = std::move(App().language);
  App().language = std::make_unique<CLanguageItem>();
  ASSERT_NE(App().language->Load(platform::ProgramFolder() / "Data" / "Languages" / "english.xml"), 0);
  {
    // The first text asked for registers the section.
    XFuncLib unregistered;
    EXPECT_EQ(unregistered.MessageText(kMessageSummationPrecision),
              "Addition: the sum has more zeros after the point than the addition precision keeps");
  }
  XFuncLib library;
  const int entry = library.LoadMessages();
  EXPECT_GT(entry, 0);
  EXPECT_EQ(library.GetLanguageId(), entry);
  EXPECT_EQ(library.MessageText(kMessageSummationPrecision),
            "Addition: the sum has more zeros after the point than the addition precision keeps");
  EXPECT_EQ(library.MessageText(kMessageMultiplicationPrecision),
            "Multiplication: the product has more zeros after the point than the multiplication precision keeps");

  // A precision warning carries the operation's text.
  ScopedLibrary published(library);
  ApplicationErrorReporter().ClearErrorRecords();
  const ProgramOptions savedOptions = App().options;
  App().options.DelMoreExist = 1;
  App().options.SubtractExact = 2;
  library.Subtraction(Num("1").get(), Num(".9999").get());
  App().options = savedOptions;
  std::string text;
  ApplicationErrorReporter().VisitErrorRecords([&](const ErrorRecord& record) { text = record.text.value_or(""); });
  ApplicationErrorReporter().ClearErrorRecords();
  EXPECT_EQ(text, "Subtraction: the difference has more zeros after the point than the subtraction precision keeps");
  App().language = std::move(previous);
}

}  // namespace
}  // namespace orbenta::test
