#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/log_font.h"
#include "settings/setting.h"

namespace pugi {
class xml_node;
}

namespace orbenta {

// The program's memory size index for the physical memory available now: the largest size below a
// quarter of it (-1 when even the smallest reaches it).
int32_t MemorySizeIndexOfTheMachine();
int32_t MemorySizeIndexFor(uint64_t availablePhysicalBytes);

// Unit of the execution-log size limit (`OutputErrorSizeIndex`).
enum LogSizeUnit : int32_t {
  kLogSizeBytes = 0,
  kLogSizeKiB = 1,
  kLogSizeMiB = 2,
  kLogSizeGiB = 3,
};

// Where the options files lie: the default copy beside the program and the user's copy in the
// data folder.
struct OptionsLocations {
  std::filesystem::path programFolder;  // the executable's folder; Data/options.xml lies below it
  std::filesystem::path dataFolder;     // the system's own data folder; holds options.xml and logs

  static OptionsLocations FromPlatform();
  std::filesystem::path DefaultCopy() const;
  std::filesystem::path UserCopy() const;
};

// The settings record of the system. Every subsystem reads its fields directly by name; see
// Setting for why the option values are relaxed atomics.
class ProgramOptions {
 public:
  static constexpr const char* kOptionsFileName = "options.xml";

  ProgramOptions();

  // Reads the user's copy of the options file, seeding it from the default copy when it is missing
  // (reset deletes it first), then derives the dependent values. A user copy that cannot be read
  // (a folder, a file too large, broken XML, XML that holds no options) is reported and the
  // default copy is read instead; the user's file is left as it is. Without a copy to read, every
  // option takes its built-in value, the shipped default copy's. A value the program cannot use
  // (not a number, outside the option's range, more worker threads than the system allows) is
  // refused in one box that names the option, the value and the built-in value used instead; an
  // option the file does not give keeps its value when the program can use it, else takes its
  // built-in value.
  void Load(bool reset);
  void Load(bool reset, const OptionsLocations& where);

  // Writes every option to the user's copy, whole or not at all (platform::WriteFileAtomically)
  // and derives the dependent values again. A failure is reported through the message box with
  // the system's reason and answered with false; the old file stays as it was.
  bool Save();
  bool Save(const OptionsLocations& where);

  // Replaces the library's pi ("pi") or e ("exp") by the number the digit text gives; any other
  // name changes nothing.
  void SetConstantFromText(const char* digits, const char* name);

  // The text of the first attribute of `element` whose local name (the name without a namespace
  // prefix) is `name`; none when there is no such attribute.
  static std::optional<std::string> GetAttributeText(const pugi::xml_node& element,
                                                     std::string_view name);

  // Derived values; Load and Save run them. The memory limit that the file leaves to the machine
  // (0) is derived when it is first read (ProgramMemorySizeIndex64), from the memory available then.
  void DeriveProgramMemorySize(uint64_t availablePhysicalBytes);
  void DeriveStackSize();
  void DeriveLogLimit();

  // Paths; filled by Load.
  std::filesystem::path DefaultOptionsPath;  // the default copy beside the program

  Setting<bool> EnableExtNumber;
  Setting<bool> PrintSyntaxHighlighting;
  Setting<bool> UseCustomPrintFont;
  LogFont CustomPrintFont;  // written only on the UI thread (load, options dialog)
  Setting<int32_t> DivExact;
  Setting<int32_t> RadExact;
  Setting<int32_t> LogExact;
  Setting<int32_t> DelMoreMuch;
  Setting<int32_t> DelMoreStep;
  Setting<int32_t> OutputDigitExact{12};
  Setting<int32_t> TrigonometricExact;
  Setting<int32_t> PiCount;
  Setting<int32_t> ExpCount;
  Setting<int32_t> DelMoreExist;
  Setting<int32_t> DegreezType{1};
  Setting<int32_t> mantissaType{1};
  Setting<bool> ShowvarQuote;
  Setting<bool> UsingThreads;
  Setting<bool> IsStepThreads;
  Setting<bool> IsRadicalThreads;
  Setting<bool> IsLogarifmThreads;
  Setting<int32_t> StepThreadsMemoryIndex;
  Setting<int32_t> RadicalThreadsMemoryIndex;
  Setting<int32_t> LogarifmThreadsMemoryIndex;
  Setting<int32_t> StepThreads;
  Setting<int32_t> RadicalThreads;
  Setting<int32_t> LogarifmThreads;
  Setting<int32_t> FuncThreads;
  Setting<int32_t> FuncThreadsMemoryIndex;
  Setting<int32_t> IsFuncThreads;
  Setting<int32_t> AllThreadsCount;
  Setting<int32_t> ExponentThreadMethodType;
  Setting<int32_t> RadicalThreadMethodType;
  Setting<int32_t> LogarifmThreadMethodType;
  Setting<double> ExpDouble{2.718281828459045};
  Setting<double> PiDouble{3.141592653589793};
  Setting<bool> ExtremeTrigonometric;
  Setting<bool> QuickRadical;
  Setting<bool> QuickDegree;
  Setting<bool> ViewConstAsExtnum;
  Setting<int32_t> AlternateRootIndex;
  Setting<int32_t> FastRootIndex;
  Setting<int32_t> GraphicDrawMode{1};
  Setting<int32_t> GraphicDrawBufferIndex;
  Setting<int32_t> overflowIntIndex;
  Setting<int32_t> overflowDoubleIndex;
  Setting<int32_t> ScriptMemoryIndex;
  Setting<bool> SaveGraphicalCoordinates;
  Setting<bool> printTransferLongString;
  Setting<bool> printLineNumber;
  Setting<double> DencityGraph{0.01};
  Setting<int32_t> TypeNumber;
  Setting<int32_t> DigitRightTransform;
  std::string simplenum;  // prime-table file name; written only by Load
  Setting<uint64_t> StackSizeExecution;
  Setting<int32_t> StackSizeExecutionIndex;
  Setting<bool> OutputErrors;
  std::string DataFolder;  // ends in '/'; written only by Load
  Setting<int32_t> OutputErrorBufferSize;
  Setting<int32_t> OutputErrorSizeIndex;
  // The log limit in bytes, computed in 64 bits: 3 GiB units no longer overflow.
  Setting<int64_t> OutputErrorSizeBytes;
  Setting<int32_t> SummExact;
  Setting<int32_t> SubtractExact;
  DerivedSetting<int32_t, &MemorySizeIndexOfTheMachine> ProgramMemorySizeIndex64;
  Setting<bool> TransformAsOptionExact;
  Setting<bool> DrawGraphicAsExtNumber;
  Setting<bool> NoShowWarningMessage;
  Setting<bool> QuickCalc;
  Setting<bool> QuickCalcRadical;
  Setting<bool> QuickCalcDegree;
  Setting<bool> UseMoreMemory;
  Setting<bool> UseMoreVirtualMemory;

 private:
  // Hands the log switch, folder and size limit to the execution log; at load it also starts the
  // next free log file.
  void ConfigureTraceLog(bool chooseNewFile) const;
};

}  // namespace orbenta
