#include "script/interp/engine_startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <memory>
#include <string>

#include "funclib/xfunclib.h"
#include "kernel/memory.h"
#include "kernel/power.h"
#include "number/library_numbers.h"
#include "platform/folders.h"
#include "platform/registry_store.h"
#include "runtime/alloc_strategy.h"
#include "runtime/cpu_throttle.h"
#include "runtime/memory_manager.h"
#include "runtime/memory_pointer.h"
#include "settings/program_options.h"
#include "script/interp/script_library.h"
#include "script/values/script_error_reporter.h"
#include "script/values/xvariable.h"
#include "support/failing_file_operations.h"
#include "support/recording_message_boxes.h"
#include "support/temp_dir.h"

namespace orbenta {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUserKey = "Software\\Orbenta";

// Each test starts from an empty user registry and leaves the engine objects released and the
// settings record as it found it (a start-up loads the options file into it).
class EngineStartup : public ::testing::Test {
 protected:
  EngineStartup() : previousMode_(GetAllocMode(AllocRegistry())), previousOptions_(App().options) {
    App().options.simplenum = "primes.txt";
    fs::remove(platform::ConfigFolder() / "registry.xml");
    fs::remove(platform::DataFolder() / "options.xml");
  }
  ~EngineStartup() override {
    ReleaseCalculationEngine();
    App().language.reset();
    App().defaultLanguage.reset();
    SetAllocMode(AllocRegistry(), previousMode_);
    App().options = previousOptions_;
    fs::remove(platform::ConfigFolder() / "registry.xml");
  }

  std::optional<std::string> UserValue(const char* name) {
    return App().registry.ReadString(HKEY_CURRENT_USER, kUserKey, name);
  }

  AllocRegistryMode previousMode_;
  ProgramOptions previousOptions_;
  test::ScopedRecordingMessageBoxes boxes_;
};

TEST_F(EngineStartup, TheEngineObjectsArePublished) {
  ASSERT_TRUE(InitCalculationEngine());
  XFuncLib* library = FuncLibInstance();
  ScriptLibrary* interpreter = ScriptLibraryInstance();
  EXPECT_TRUE(IsValidPointer(library));
  EXPECT_TRUE(IsValidPointer(interpreter));
  EXPECT_EQ(library, App().library.get());
  EXPECT_EQ(&FuncLib(), library);
  EXPECT_EQ(interpreter->stop, 0);

  // A second start replaces the library; the interpreter that threads may still read stays.
  ASSERT_TRUE(InitCalculationEngine());
  EXPECT_TRUE(IsValidPointer(FuncLibInstance()));
  EXPECT_EQ(ScriptLibraryInstance(), interpreter);

  ReleaseCalculationEngine();
  EXPECT_EQ(FuncLibInstance(), nullptr);
  EXPECT_EQ(ScriptLibraryInstance(), interpreter);
}

// GMP's allocation failure is the engine's out-of-memory exception: it ends
// one calculation, not the process.
TEST_F(EngineStartup, TheNumberKernelsRunOutOfMemoryAsTheEngineDoes) {
  ASSERT_TRUE(InitCalculationEngine());
  kernel::SetAllocationRefusalAbove(1 << 20);
  EXPECT_THROW(kernel::Power(kernel::Natural(3), 10'000'000), badmemory_alloc);
  kernel::SetAllocationRefusalAbove(0);
  EXPECT_EQ(kernel::Power(kernel::Natural(3), 4).ToUInt64(), 81u);
}

TEST_F(EngineStartup, AMissingSimpleNumberFileIsReportedAndTheEngineStarts) {
  App().options.simplenum = "no-such-file.txt";
  EXPECT_TRUE(InitCalculationEngine());
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("(the file does not exist); the primes below 1000000 are computed instead"),
            std::string::npos)
      << boxes[0].text;
  EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
}

TEST_F(EngineStartup, TheFirstRunSeedsTheRegistryOnce) {
  App().programFolder = platform::ProgramFolder();
  InitRegistryDefaults(App());
  EXPECT_EQ(UserValue("LanguageFile"), "english.xml");
  EXPECT_EQ(UserValue("DefLanguageFile"), "english.xml");
  EXPECT_EQ(UserValue("Options"), "options.xml");
  EXPECT_EQ(UserValue(""), platform::ProgramFolder().string());

  // A seeded key keeps what it holds, even when values have gone missing since.
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "LanguageFile", "russian.xml");
  App().registry.DeleteValue(HKEY_CURRENT_USER, kUserKey, "DefLanguageFile");
  InitRegistryDefaults(App());
  EXPECT_EQ(UserValue("LanguageFile"), "russian.xml");
  EXPECT_EQ(UserValue("DefLanguageFile"), std::nullopt);
}

TEST_F(EngineStartup, AUserValueIsNeverOverwritten) {
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "LanguageFile", "russian.xml");
  InitRegistryDefaults(App());
  EXPECT_EQ(UserValue("LanguageFile"), "russian.xml");
  EXPECT_EQ(UserValue("DefLanguageFile"), "english.xml");
}

TEST_F(EngineStartup, StartingFillsTheContextAndLoadsBothLanguages) {
  AppContext& app = App();
  ASSERT_EQ(StartEngine(app), EngineStart::kStarted);
  EXPECT_TRUE(boxes_->Boxes().empty());
  EXPECT_EQ(app.programFolder, platform::ProgramFolder());
  EXPECT_EQ(app.modulePath, platform::ExecutablePath());
  EXPECT_NE(app.mainThreadId, 0u);
  EXPECT_EQ(app.options.simplenum, "primes.txt") << "the shipped options were read";
  EXPECT_TRUE(fs::exists(platform::DataFolder() / "options.xml"));
  ASSERT_TRUE(app.language);
  ASSERT_TRUE(app.defaultLanguage);
  EXPECT_EQ(app.language->engcaption, u"English");
  EXPECT_EQ(app.defaultLanguage->engcaption, u"English");
  EXPECT_TRUE(IsValidPointer(FuncLibInstance()));
  // Calls in scripts reach the built-ins and the script's own functions.
  ScriptLibrary& interpreter = *ScriptLibraryInstance();
  interpreter.EndRun();
  ASSERT_TRUE(interpreter.Open("function half(number a) { return a / 2; }\nx = half(factorial(4));"));
  EXPECT_TRUE(interpreter.Start(nullptr));
  const std::unique_ptr<XVariable> x = interpreter.globals.GetValueCopy("x");
  std::string text;
  EXPECT_TRUE(x && x->GetValue(text) && text == "12") << text;
  interpreter.EndRun();
  EXPECT_EQ(ApplicationErrorReporter().ErrorTypeText(2), "the brackets do not match.")
      << "the error reporter took its texts";
  // The processor's clock, read when first asked for.
  EXPECT_GT(app.ClockMhz(), 0);
  EXPECT_EQ(app.tickLoopsTotal % (app.tickLoops == 0 ? 1 : app.tickLoops.load()), 0);
  EXPECT_EQ(GetAllocMode(AllocRegistry()), kAllocModeOneForAll);
}

// The start leaves the loop count to be measured when loops first pass the provisional threshold;
// from then on the throttle yields only past the measured count.
TEST_F(EngineStartup, TheCpuThrottleYieldsOnlyPastTheMeasuredLoopCount) {
  GlobalCpuThrottle().SetThreshold(0);
  AppContext& app = App();
  app.tickLoops = 0;
  app.tickLoopsTotal = 0;
  ASSERT_EQ(StartEngine(app), EngineStart::kStarted);
  EXPECT_EQ(app.tickLoopsTotal, 0) << "measured at the start";
  EXPECT_EQ(GlobalCpuThrottle().Threshold(), kThrottleMeasuredAfter) << "counter mode would yield at every loop pass";
  GlobalCpuThrottle().ThrottlePasses(static_cast<uint32_t>(kThrottleMeasuredAfter) + 1);
  EXPECT_GT(app.tickLoopsTotal, 0);
  EXPECT_EQ(GlobalCpuThrottle().Threshold(), app.tickLoopsTotal);
}

TEST_F(EngineStartup, AMissingLanguageValueEndsTheStartUp) {
  // A key seeded earlier whose "LanguageFile" has gone.
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "", "somewhere");
  EXPECT_EQ(StartEngine(App()), EngineStart::kNoLanguageFile);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Error loading of language file - not exist data!!!\r\n"
            "Ошибка загрузки языкового файла - нет записи!!!");
}

TEST_F(EngineStartup, ALanguageFileThatFailsIsReportedAndTheStartUpGoesOn) {
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "", "somewhere");
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "LanguageFile", "klingon.xml");
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "DefLanguageFile", "russian.xml");
  EXPECT_EQ(StartEngine(App()), EngineStart::kStarted);
  const auto boxes = boxes_->Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Orbenta: XML loading error");
  EXPECT_EQ(boxes[1].text, "Error loading of language file!!!\r\nОшибка загрузки языкового файла!!!");
  EXPECT_EQ(App().defaultLanguage->engcaption, u"Russian");
}

// A damaged user registry is kept aside and the program starts from the machine registry; said once.
TEST_F(EngineStartup, ADamagedUserRegistryIsKeptAsideAndTheStartGoesOn) {
  const fs::path file = platform::ConfigFolder() / "registry.xml";
  fs::create_directories(file.parent_path());
  const std::string damaged = "<registry><key name=\"Software\"><key name=\"Orbenta\"><value name=\"Langu";
  std::ofstream(file, std::ios::binary) << damaged;
  ASSERT_EQ(StartEngine(App()), EngineStart::kStarted);
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  const std::string text = boxes_->Boxes()[0].text;
  EXPECT_EQ(text.rfind("The registry file " + file.string() + " is damaged. It is kept as " + file.string() +
                           ".damaged-",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("; the settings start again from the machine registry.\r\nФайл реестра "), std::string::npos);
  EXPECT_EQ(boxes_->Boxes()[0].icon, platform::MessageIcon::Warning);
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().rfind("registry.xml.damaged-", 0) == 0) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream kept(aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), damaged)
      << "the damaged file is kept as it was";
  EXPECT_EQ(UserValue("LanguageFile"), "english.xml");
  ASSERT_TRUE(App().language);
  EXPECT_EQ(App().language->engcaption, u"English");
  fs::remove(aside[0]);
}

// A configuration folder that cannot be written (full, read-only, or a file in its place): the
// program runs with the machine registry's values kept in memory and says once that settings
// cannot be kept.
TEST_F(EngineStartup, AFullConfigurationFolderRunsOnTheMachineRegistry) {
  const platform::RegistryStore user = platform::RegistryStore::CurrentUser();
  fs::copy_file(platform::ProgramFolder() / "Data" / "options.xml", platform::DataFolder() / "options.xml");
  {
    test::FailingFileOperations full(platform::WriteStep::kWrite, ENOSPC);
    ASSERT_EQ(StartEngine(App()), EngineStart::kStarted);
  }
  ASSERT_EQ(boxes_->Boxes().size(), 1u);
  const std::string reason = std::strerror(ENOSPC);
  EXPECT_EQ(boxes_->Boxes()[0].text,
            "The settings cannot be kept: " + user.file().string() + " cannot be written (" + reason +
                "). Orbenta runs with the machine registry.\r\nНастройки не сохраняются: не удаётся записать " +
                user.file().string() + " (" + reason + "). Orbenta работает с реестром компьютера.");
  EXPECT_EQ(boxes_->Boxes()[0].icon, platform::MessageIcon::Warning);
  EXPECT_TRUE(user.InMemory());
  EXPECT_EQ(UserValue("LanguageFile"), "english.xml");
  EXPECT_EQ(UserValue(""), platform::ProgramFolder().string());
  EXPECT_FALSE(fs::exists(user.file()));
  ASSERT_TRUE(App().language);
  // Later writes of the run are kept in memory without a word.
  App().registry.WriteString(HKEY_CURRENT_USER, kUserKey, "LanguageFile", "russian.xml");
  EXPECT_EQ(UserValue("LanguageFile"), "russian.xml");
  EXPECT_EQ(boxes_->Boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(user.file()));
  user.WriteToFileAgain();
}

// The options that the start-up reads are whole even when the user's file is no options file and
// the default copy is gone: the program starts.
TEST_F(EngineStartup, WithoutAnOptionsFileTheBuiltInOptionsStartTheProgram) {
  OptionsLocations where = OptionsLocations::FromPlatform();
  test::TempDir program;
  where.programFolder = program.path();
  fs::create_directories(platform::DataFolder());
  std::ofstream(where.UserCopy()) << "<?xml version=\"1.0\"?>\n<registry/>\n";
  App().options.Load(false, where);
  EXPECT_EQ(App().options.simplenum, "primes.txt");
  ASSERT_TRUE(InitCalculationEngine());
  ASSERT_TRUE(PiNumber(*FuncLibInstance()));
  EXPECT_EQ(PiNumber(*FuncLibInstance())->xtNumber->rightL, 1000u);
  fs::remove(where.UserCopy());
}

}  // namespace
}  // namespace orbenta
