/*
 * Moves the options between the settings record and plain value structs, and holds the small
 * calculations the pages need. Each Load reads the record into a struct, with ClampToRange
 * bringing counts into range and ListItem checking list positions, and the matching Store writes
 * the fields back. Load takes the record as const, so only Store and StoreDensity change it. The
 * graph spacing has its own store because its text can be refused. ClearLogFiles is the one
 * function here that works on the disk.
 */
#include "options/option_values.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "runtime/number_text.h"
#include "runtime/text_conversion.h"
#include "settings/option_text.h"
#include "settings/program_options.h"

namespace orbenta::options {

namespace {

constexpr const char* kLogFileExtension = ".dat";
constexpr int32_t kPointsPerInch = 72;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks by division before multiplying, so the product never wraps. With a and b both 2^32, the
// largest value divided by a is 2^32 - 1; b is above that, so the result is the largest value. A
// zero a skips the division and gives 0.
uint64_t SaturatingProduct(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

// The folder is a plain prefix and no separator is added: "logs/" and 3 give "logs/3.dat", while
// "logs" gives "logs3.dat".
std::filesystem::path LogFilePath(const std::string& folder, int32_t number) {
  return std::filesystem::path(folder + std::to_string(number) + kLogFileExtension);
}

}  // namespace

// Takes 64 bits so that a wider value is clamped before it is narrowed. std::clamp needs
// range.lowest not to be above range.highest.
int32_t ClampToRange(int64_t value, CountRange range) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, range.lowest, range.highest));
}

int32_t TypedCount(std::string_view text, CountRange range) {
  return ClampToRange(option_text::ParseInt(text), range);
}

// With three items, 2 stays 2, while 3 and -5 both give -1.
int32_t ListItem(int64_t value, int32_t itemCount) {
  return value >= 0 && value < itemCount ? static_cast<int32_t>(value) : -1;
}

// The settings hold positions in this table, not sizes, so inserting or reordering entries would
// change what saved options mean. Position 2 is "2 Mb".
const std::array<const char*, kMemorySizeItems>& MemorySizeLabels() {
  static const std::array<const char*, kMemorySizeItems> labels = {
      "512 Kb", "1 Mb",   "2 Mb",   "4 Mb",   "8 Mb",   "16 Mb",  "32 Mb",  "48 Mb",  "64 Mb",
      "92 Mb",  "128 Mb", "192 Mb", "256 Mb", "384 Mb", "512 Mb", "768 Mb", "1 Gb",   "1.5 Gb",
      "2 Gb",   "3 Gb",   "4 Gb",   "6 Gb",   "8 Gb",   "10 Gb",  "12 Gb",  "14 Gb",  "16 Gb",
      "20 Gb",  "24 Gb",  "28 Gb",  "32 Gb",  "40 Gb",  "48 Gb",  "56 Gb",  "64 Gb"};
  return labels;
}

// ---- pi and e --------------------------------------------------------------------------------

std::optional<std::string> CutConstantDigits(std::string_view text, int32_t count) {
  // The count is compared with the length of the whole text, integer part and point included. For
  // "3.14159", 7 characters, a count of 2 gives "3.14" and 7 gives none. A count of 6 gives the
  // whole text, as substr stops at the end; IsConstantOfLength then turns it down for having five
  // fraction digits.
  if (count < 0 || static_cast<size_t>(count) >= text.size()) return std::nullopt;
  const size_t point = text.find('.');
  if (point == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, point + 1 + static_cast<size_t>(count)));
}

bool IsConstantOfLength(std::string_view text, int32_t count) {
  const size_t point = text.find('.');
  // A point at position 0 means there is no integer part, so ".14" fails, while "3." passes for a
  // count of 0. A second point fails the digit test of the fraction.
  if (point == 0 || point == std::string_view::npos || count < 0) return false;
  if (text.size() - point - 1 != static_cast<size_t>(count)) return false;
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction = text.substr(point + 1);
  return std::all_of(integer.begin(), integer.end(), IsDigit) &&
         std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

// ---- Threads ---------------------------------------------------------------------------------

uint64_t ThreadProduct(const std::array<ThreadGroupValues, 4>& groups) {
  uint64_t product = 1;
  for (const ThreadGroupValues& group : groups) {
    // A negative count cannot come from the page (its spin starts at 2); it counts as 0.
    const uint64_t count = group.on ? static_cast<uint64_t>(std::max<int32_t>(group.count, 0)) : 1;
    // Counts of 4 and 3 with the other two groups off give 4 * 3 * 1 * 1 = 12. A group that is on
    // with a count of 0 makes the product 0.
    product = SaturatingProduct(product, count);
  }
  return product;
}

bool StacksFit(uint64_t count, uint64_t size, uint64_t available) {
  // An overflowing product is held at the largest 64-bit value, so it fits only when available is
  // that value too, instead of wrapping to a small number that would seem to fit.
  return SaturatingProduct(count, size) <= available;
}

// ---- The print font --------------------------------------------------------------------------

int32_t FontPointSize(int32_t height, int32_t pixelsPerInch) {
  if (pixelsPerInch <= 0) return 0;
  // The product is formed in 64 bits, so no 32-bit height can overflow it. A height of -16 at 96
  // pixels per inch gives 16 * 72 / 96 = 12 points, and -13 gives 9.75, cut to 9.
  return static_cast<int32_t>(-int64_t{height} * kPointsPerInch / pixelsPerInch);
}

std::u16string FontText(const LogFont& font, int32_t points) {
  return font.FaceName() + u", " + IntToText(points) + u" pt";
}

// ---- The execution log -----------------------------------------------------------------------

int32_t ClearLogFiles(const std::string& folder) {
  if (folder.empty()) return 0;
  int32_t deleted = 0;
  std::error_code error;
  // File 0 is tried without a check, so a missing 0.dat does not hide 1.dat. After that a gap ends
  // the run: with 0, 1 and 3 on disk, 3 stays and the result is 2. The error_code overloads do not
  // throw; a failed remove is not counted, and a failed exists check reads as false and ends the
  // loop.
  for (int32_t number = 0;; ++number) {
    if (std::filesystem::remove(LogFilePath(folder, number), error)) ++deleted;
    if (!std::filesystem::exists(LogFilePath(folder, number + 1), error)) break;
  }
  return deleted;
}

std::u16string LogQuestion(std::u16string_view text, int64_t logBytes) {
  // The size is cut to whole KiB, so 5000 bytes show as 4 and 1023 as 0. The clamp keeps huge
  // sizes from wrapping when narrowed to 32 bits.
  const std::u16string kib = IntToText(static_cast<int32_t>(std::clamp<int64_t>(
      logBytes / 1024, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
  std::u16string question;
  for (char16_t c : text) {
    if (c == u'%') {
      question += kib;
    } else {
      question += c;
    }
  }
  return question;
}

// ---- The pages' values -----------------------------------------------------------------------

GeneralValues GeneralValues::Load(const ProgramOptions& options) {
  GeneralValues values;
  values.piCount = ClampToRange(options.PiCount, kPiDigitRange);
  values.expCount = ClampToRange(options.ExpCount, kEDigitRange);
  values.viewConstAsExtnum = options.ViewConstAsExtnum;
  // Taken as it stands, without a ListItem check, so a code outside the list survives Load and
  // Store unless the page changes it.
  values.numberType = options.TypeNumber;
  values.enableExtNumber = options.EnableExtNumber;
  return values;
}

void GeneralValues::Store(ProgramOptions& options) const {
  options.TypeNumber = numberType;
  options.PiCount = piCount;
  options.ExpCount = expCount;
  options.ViewConstAsExtnum = viewConstAsExtnum;
  options.EnableExtNumber = enableExtNumber;
}

PrecisionValues PrecisionValues::Load(const ProgramOptions& options) {
  PrecisionValues values;
  values.division = ClampToRange(options.DivExact, kPrecisionRange);
  values.root = ClampToRange(options.RadExact, kPrecisionRange);
  values.logarithm = ClampToRange(options.LogExact, kPrecisionRange);
  values.multiplication = ClampToRange(options.DelMoreMuch, kPrecisionRange);
  values.power = ClampToRange(options.DelMoreStep, kPrecisionRange);
  values.keepOnly = options.DelMoreExist;
  values.addition = ClampToRange(options.SummExact, kPrecisionRange);
  values.subtraction = ClampToRange(options.SubtractExact, kPrecisionRange);
  values.noWarningMessage = options.NoShowWarningMessage;
  return values;
}

void PrecisionValues::Store(ProgramOptions& options) const {
  options.DivExact = division;
  options.RadExact = root;
  options.LogExact = logarithm;
  options.DelMoreMuch = multiplication;
  options.DelMoreStep = power;
  options.DelMoreExist = keepOnly;
  options.SummExact = addition;
  options.SubtractExact = subtraction;
  options.NoShowWarningMessage = noWarningMessage;
}

NumeralValues NumeralValues::Load(const ProgramOptions& options) {
  NumeralValues values;
  values.outputDigits = ClampToRange(options.OutputDigitExact, kOutputDigitRange);
  values.usePrecision = options.TransformAsOptionExact;
  values.conversionDigits = ClampToRange(options.DigitRightTransform, kPrecisionRange);
  // The record counts kinds from 1 and the list from 0: kind 2 selects item 1, and kind 0 becomes
  // -1, no selection. Store adds the 1 back. Widening to 64 bits first keeps the subtraction from
  // overflowing.
  values.mantissaItem = ListItem(int64_t{options.mantissaType.get()} - 1, kMantissaItems);
  return values;
}

void NumeralValues::Store(ProgramOptions& options) const {
  options.TransformAsOptionExact = usePrecision;
  options.DigitRightTransform = conversionDigits;
  options.OutputDigitExact = outputDigits;
  options.mantissaType = mantissaItem + 1;
}

MathematicsValues MathematicsValues::Load(const ProgramOptions& options) {
  MathematicsValues values;
  // The record's names are easy to mix up: QuickRadical is the alternative roots switch, apart
  // from QuickCalcRadical below, and FastRootIndex holds an iteration count while
  // AlternateRootIndex holds the method.
  values.alternativeRoots = options.QuickRadical;
  values.rootMethod = options.AlternateRootIndex;
  values.rootIterations = ClampToRange(options.FastRootIndex, kIterationRange);
  values.taylor = options.ExtremeTrigonometric;
  values.taylorTerms = ClampToRange(options.TrigonometricExact, kIterationRange);
  values.integerOverflowItem = ListItem(options.overflowIntIndex, kIntegerOverflowItems);
  values.doubleOverflowItem = ListItem(options.overflowDoubleIndex, kDoubleOverflowItems);
  values.quickDegree = options.QuickDegree;
  values.quickCalc = options.QuickCalc;
  values.quickCalcRadical = options.QuickCalcRadical;
  values.quickCalcDegree = options.QuickCalcDegree;
  return values;
}

void MathematicsValues::Store(ProgramOptions& options) const {
  options.QuickRadical = alternativeRoots;
  options.AlternateRootIndex = rootMethod;
  options.FastRootIndex = rootIterations;
  options.ExtremeTrigonometric = taylor;
  options.TrigonometricExact = taylorTerms;
  options.overflowIntIndex = integerOverflowItem;
  options.overflowDoubleIndex = doubleOverflowItem;
  options.QuickDegree = quickDegree;
  options.QuickCalc = quickCalc;
  options.QuickCalcRadical = quickCalcRadical;
  options.QuickCalcDegree = quickCalcDegree;
}

CalculationValues CalculationValues::Load(const ProgramOptions& options) {
  CalculationValues values;
  values.drawModeItem = ListItem(options.GraphicDrawMode, kDrawModeItems);
  values.saveCoordinates = options.SaveGraphicalCoordinates;
  values.stackItem = ListItem(options.StackSizeExecutionIndex, kMemorySizeItems);
  values.densityText = ShortestDoubleText(options.DencityGraph);
  values.showvarQuote = options.ShowvarQuote;
  values.graphAsExtNumber = options.DrawGraphicAsExtNumber;
  values.memoryItem = ListItem(options.ProgramMemorySizeIndex64, kMemorySizeItems);
  values.useMoreMemory = options.UseMoreMemory;
  values.useMoreVirtualMemory = options.UseMoreVirtualMemory;
  return values;
}

std::optional<double> CalculationValues::Density() const {
  const double density = option_text::ParseDouble(WideToAnsi(densityText));
  // The finite check also catches NaN, for which density <= 0 is false.
  if (!std::isfinite(density) || density <= 0) return std::nullopt;
  return density;
}

void CalculationValues::Store(ProgramOptions& options) const {
  options.ShowvarQuote = showvarQuote;
  options.GraphicDrawMode = drawModeItem;
  options.SaveGraphicalCoordinates = saveCoordinates;
  options.StackSizeExecutionIndex = stackItem;
  options.ProgramMemorySizeIndex64 = memoryItem;
  options.DrawGraphicAsExtNumber = graphAsExtNumber;
  options.UseMoreMemory = useMoreMemory;
  options.UseMoreVirtualMemory = useMoreVirtualMemory;
}

bool CalculationValues::StoreDensity(ProgramOptions& options) const {
  const std::optional<double> density = Density();
  if (!density) return false;
  options.DencityGraph = *density;
  return true;
}

OtherValues OtherValues::Load(const ProgramOptions& options) {
  OtherValues values;
  values.printFont = options.CustomPrintFont;
  values.executionLog = options.OutputErrors;
  values.sizeUnitItem = ListItem(options.OutputErrorSizeIndex, kLogUnitItems);
  values.bufferSizeText = IntToText(options.OutputErrorBufferSize);
  return values;
}

void OtherValues::Store(ProgramOptions& options) const {
  options.CustomPrintFont = printFont;
  options.OutputErrors = executionLog;
  options.OutputErrorSizeIndex = sizeUnitItem;
  options.OutputErrorBufferSize = option_text::ParseInt(WideToAnsi(bufferSizeText));
}

// The upper end depends on the machine. If 16 workers can be started, a stored 64 loads as 16, and
// an OK writes 16 back.
CountRange MachineThreadRange() { return {kAllThreadRange.lowest, StartableWorkerCount()}; }

ThreadsValues ThreadsValues::Load(const ProgramOptions& options) {
  ThreadsValues values;
  values.useThreads = options.UsingThreads;
  // The braces fill on, count, methodItem and stackItem by position, so reordering the struct's
  // fields would mix these up. A group that is off still loads its count and lists, so they
  // outlast the switch being off.
  values.groups[kPower] = {options.IsStepThreads, ClampToRange(options.StepThreads, kGroupThreadRange),
                           ListItem(options.ExponentThreadMethodType, kThreadMethodItems),
                           ListItem(options.StepThreadsMemoryIndex, kMemorySizeItems)};
  values.groups[kRoot] = {options.IsRadicalThreads, ClampToRange(options.RadicalThreads, kGroupThreadRange),
                          ListItem(options.RadicalThreadMethodType, kThreadMethodItems),
                          ListItem(options.RadicalThreadsMemoryIndex, kMemorySizeItems)};
  values.groups[kLogarithm] = {options.IsLogarifmThreads,
                               ClampToRange(options.LogarifmThreads, kGroupThreadRange),
                               ListItem(options.LogarifmThreadMethodType, kThreadMethodItems),
                               ListItem(options.LogarifmThreadsMemoryIndex, kMemorySizeItems)};
  // The record keeps this switch as a number: a nonzero value turns the group on, and Store writes
  // 1 for it. The method item stays 0 and Store does not write it.
  values.groups[kFunctions] = {options.IsFuncThreads != 0, ClampToRange(options.FuncThreads, kGroupThreadRange), 0,
                               ListItem(options.FuncThreadsMemoryIndex, kMemorySizeItems)};
  values.allThreads = ClampToRange(options.AllThreadsCount, MachineThreadRange());
  return values;
}

void ThreadsValues::Store(ProgramOptions& options) const {
  options.UsingThreads = useThreads;
  options.IsStepThreads = groups[kPower].on;
  options.StepThreads = groups[kPower].count;
  options.ExponentThreadMethodType = groups[kPower].methodItem;
  options.StepThreadsMemoryIndex = groups[kPower].stackItem;
  options.IsRadicalThreads = groups[kRoot].on;
  options.RadicalThreads = groups[kRoot].count;
  options.RadicalThreadsMemoryIndex = groups[kRoot].stackItem;
  options.RadicalThreadMethodType = groups[kRoot].methodItem;
  options.IsLogarifmThreads = groups[kLogarithm].on;
  options.LogarifmThreads = groups[kLogarithm].count;
  options.LogarifmThreadsMemoryIndex = groups[kLogarithm].stackItem;
  options.LogarifmThreadMethodType = groups[kLogarithm].methodItem;
  options.IsFuncThreads = groups[kFunctions].on ? 1 : 0;
  options.FuncThreads = groups[kFunctions].count;
  options.FuncThreadsMemoryIndex = groups[kFunctions].stackItem;
  options.AllThreadsCount = allThreads;
}

}  // namespace orbenta::options
