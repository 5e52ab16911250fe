#pragma once

// Fixtures of the options dialog's tests: a settings record whose values lie in their controls'
// ranges, the record as the options file holds it (option id → text), the library's constants
// recorded instead of replaced, and a machine whose memory and processors the test chooses.

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "options/options_environment.h"
#include "platform/folders.h"
#include "settings/library_constants.h"
#include "settings/program_options.h"
#include "support/temp_dir.h"

namespace orbenta::test {

using OptionTexts = std::map<std::string, std::string>;

inline OptionTexts ReadOptionsFile(const std::filesystem::path& file) {
  OptionTexts texts;
  pugi::xml_document document;
  if (!document.load_file(file.c_str())) return texts;
  for (const pugi::xml_node& entry : document.child("options").children("option")) {
    const pugi::xml_attribute value = entry.attribute("text") ? entry.attribute("text") : entry.attribute("file");
    texts[entry.attribute("id").value()] = value.value();
  }
  return texts;
}

// Every option of the record, as the options file writes it.
inline OptionTexts SavedOptions(ProgramOptions& options) {
  TempDir folder("orbenta-options-copy");
  OptionsLocations where{folder.path(), folder.path()};
  options.Save(where);
  return ReadOptionsFile(where.UserCopy());
}

// The options file the dialog's OK writes.
inline std::filesystem::path UserOptionsFile() { return OptionsLocations::FromPlatform().UserCopy(); }

// The options whose texts differ between two files, with the second file's text.
inline OptionTexts ChangedOptions(const OptionTexts& before, const OptionTexts& after) {
  OptionTexts changed;
  for (const auto& [id, text] : after) {
    const auto found = before.find(id);
    if (found == before.end() || found->second != text) changed[id] = text;
  }
  return changed;
}

// A record whose every value lies within the range of the control that shows it.
inline void FillInRange(ProgramOptions& o) {
  o.EnableExtNumber = true;
  o.DivExact = 50;
  o.RadExact = 40;
  o.LogExact = 30;
  o.DelMoreMuch = 100;
  o.DelMoreStep = 90;
  o.OutputDigitExact = 12;
  o.TrigonometricExact = 1000;
  o.PiCount = 1000;
  o.ExpCount = 900;
  o.DelMoreExist = 0;
  o.mantissaType = 2;
  o.ShowvarQuote = true;
  o.UsingThreads = true;
  o.IsStepThreads = true;
  o.IsRadicalThreads = false;
  o.IsLogarifmThreads = true;
  o.StepThreadsMemoryIndex = 3;
  o.RadicalThreadsMemoryIndex = 2;
  o.LogarifmThreadsMemoryIndex = 1;
  o.StepThreads = 4;
  o.RadicalThreads = 3;
  o.LogarifmThreads = 2;
  o.FuncThreads = 5;
  o.FuncThreadsMemoryIndex = 4;
  o.IsFuncThreads = 1;
  o.AllThreadsCount = 16;
  o.ExponentThreadMethodType = 1;
  o.RadicalThreadMethodType = 0;
  o.LogarifmThreadMethodType = 1;
  o.ExtremeTrigonometric = true;
  o.QuickRadical = true;
  o.QuickDegree = true;
  o.ViewConstAsExtnum = false;
  o.AlternateRootIndex = 1;
  o.FastRootIndex = 20;
  o.GraphicDrawMode = 1;
  o.overflowIntIndex = 2;
  o.overflowDoubleIndex = 1;
  o.SaveGraphicalCoordinates = true;
  o.DencityGraph = 0.01;
  o.TypeNumber = 0;
  o.DigitRightTransform = 25;
  o.StackSizeExecutionIndex = 9;
  o.OutputErrors = false;
  o.OutputErrorBufferSize = 5;
  o.OutputErrorSizeIndex = 2;
  o.SummExact = 20;
  o.SubtractExact = 21;
  o.ProgramMemorySizeIndex64 = 17;
  o.TransformAsOptionExact = false;
  o.DrawGraphicAsExtNumber = true;
  o.NoShowWarningMessage = true;
  o.QuickCalc = true;
  o.QuickCalcRadical = false;
  o.QuickCalcDegree = true;
  o.UseMoreMemory = true;
  o.UseMoreVirtualMemory = true;
  o.DeriveStackSize();
  o.DeriveLogLimit();
}

// The library's pi and e as the settings reach them: every replacement recorded.
class RecordingConstants : public LibraryConstants {
 public:
  std::optional<std::string> ConstantText(Constant) const override { return std::nullopt; }
  void SetConstantFromText(Constant which, std::string_view digits) override {
    std::lock_guard lock(mutex_);
    replaced_.emplace_back(which, std::string(digits));
  }
  std::vector<std::pair<Constant, std::string>> Replaced() const {
    std::lock_guard lock(mutex_);
    return replaced_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Constant, std::string>> replaced_;
};

// Installs recording constants for a scope.
class ScopedRecordingConstants {
 public:
  ScopedRecordingConstants()
      : constants_(std::make_shared<RecordingConstants>()), previous_(InstallLibraryConstants(constants_)) {}
  ~ScopedRecordingConstants() { InstallLibraryConstants(std::move(previous_)); }
  ScopedRecordingConstants(const ScopedRecordingConstants&) = delete;
  ScopedRecordingConstants& operator=(const ScopedRecordingConstants&) = delete;
  RecordingConstants* operator->() const { return constants_.get(); }

 private:
  std::shared_ptr<RecordingConstants> constants_;
  std::shared_ptr<LibraryConstants> previous_;
};

// A machine of the test's choosing: the shipped digit files, plenty of memory, four cores.
struct TestMachine {
  uint64_t physical = uint64_t{8} << 30;
  uint64_t virtualMemory = uint64_t{1} << 40;
  options::ProcessorTopology topology{1, 4, 8};
  std::filesystem::path programFolder = platform::ProgramFolder();

  options::OptionsEnvironment Environment() {
    options::OptionsEnvironment environment;
    environment.programFolder = programFolder;
    environment.availablePhysicalMemory = [this] { return physical; };
    environment.availableVirtualMemory = [this] { return virtualMemory; };
    environment.processorTopology = [this] { return topology; };
    return environment;
  }
};

}  // namespace orbenta::test
