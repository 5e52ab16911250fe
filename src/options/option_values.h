#pragma once

// The values the seven options pages show, without widgets: how each page copies its settings out
// of the settings record when the dialog opens and back on OK, the up-down edits' typed-value rule,
// the digit cut of pi and e, the thread page's memory product, the print font's point size and
// the clearing of the execution log. The pages (Qt) route their controls through these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/log_font.h"
#include "settings/option_ranges.h"

namespace orbenta {
class ProgramOptions;
}

namespace orbenta::options {

// ---- Up-down edits ------------------------------------------------------------------------------

// The range of an up-down edit's spin.
struct CountRange {
  int32_t lowest;
  int32_t highest;
};

// The options file's load refuses values beyond these.
inline constexpr CountRange kPiDigitRange{option_ranges::kPiDigits.lowest, option_ranges::kPiDigits.highest};
inline constexpr CountRange kEDigitRange{option_ranges::kEDigits.lowest, option_ranges::kEDigits.highest};
inline constexpr CountRange kPrecisionRange{option_ranges::kPrecisionDigits.lowest,
                                            option_ranges::kPrecisionDigits.highest};
inline constexpr CountRange kOutputDigitRange{option_ranges::kOutputDigits.lowest,
                                              option_ranges::kOutputDigits.highest};
inline constexpr CountRange kIterationRange{option_ranges::kIterations.lowest, option_ranges::kIterations.highest};
inline constexpr CountRange kGroupThreadRange{option_ranges::kGroupThreads.lowest,
                                              option_ranges::kGroupThreads.highest};
inline constexpr CountRange kAllThreadRange{option_ranges::kAllThreads.lowest, option_ranges::kAllThreads.highest};

// The workers' range of the dialog: from the file's lowest to the most this machine starts.
CountRange MachineThreadRange();

int32_t ClampToRange(int64_t value, CountRange range);

// A typed count: its leading decimal digits with an optional sign (no digits give 0, numbers
// beyond 32 bits the nearest 32-bit limit), brought into the range.
int32_t TypedCount(std::string_view text, CountRange range);

// ---- Lists ---------------------------------------------------------------------------------------

// The item a list selects for a value: the value itself when the list has such an item, else -1
// (no selection).
int32_t ListItem(int64_t value, int32_t itemCount);

// The 35 entries of the memory-size table as the size lists show them ("512 Kb" ... "64 Gb").
inline constexpr int32_t kMemorySizeItems = 35;
const std::array<const char*, kMemorySizeItems>& MemorySizeLabels();

// ---- pi and e --------------------------------------------------------------------------------

// The digits text as the General page shows it for `count` fraction digits: everything up to and
// including the first ".", then `count` characters (the whole text when it has no "."). None when
// the count is not smaller than the text's length: the box then keeps what it showed.
std::optional<std::string> CutConstantDigits(std::string_view text, int32_t count);

// Whether a shown digits text is a number with exactly `count` fraction digits: digits, ".", and
// `count` digits. Only such a text replaces the library's constant.
bool IsConstantOfLength(std::string_view text, int32_t count);

// ---- Threads ---------------------------------------------------------------------------------

// One switchable group of calculation threads (power, root, logarithm, functions).
struct ThreadGroupValues {
  bool on = false;
  int32_t count = 0;
  int32_t methodItem = 0;  // the functions group has no method list; kept 0 there
  int32_t stackItem = 0;
};

// The product of the four groups' thread counts, a group that is off counting 1; saturates at
// the largest 64-bit value instead of wrapping.
uint64_t ThreadProduct(const std::array<ThreadGroupValues, 4>& groups);

// Whether `count` stacks of `size` bytes fit into `available` bytes (the product saturates).
bool StacksFit(uint64_t count, uint64_t size, uint64_t available);

// ---- The print font --------------------------------------------------------------------------

// The size in points of a font record's height on a display of `pixelsPerInch`: -height x 72 /
// pixelsPerInch, truncated; 0 without a display resolution.
int32_t FontPointSize(int32_t height, int32_t pixelsPerInch);

// The text under the print-font button: "Face, N pt".
std::u16string FontText(const LogFont& font, int32_t points);

// ---- The execution log -----------------------------------------------------------------------

// Deletes the log files "<folder>N.dat" for N = 0, 1, 2, ... while the file of the next number
// exists; a file that cannot be deleted is passed over. Answers how many were deleted. An empty
// folder deletes nothing.
int32_t ClearLogFiles(const std::string& folder);

// The clear-log question: every "%" of the text replaced by the log's size in KiB.
std::u16string LogQuestion(std::u16string_view text, int64_t logBytes);

// ---- The pages' values -----------------------------------------------------------------------
//
// Each page copies its settings out of the record when the dialog opens (Load: counts come into
// the ranges of their spins, lists select what the value names) and back on OK (Store). Loading
// a record whose values lie in their controls' ranges and storing it again leaves it unchanged.

// General page: the digits of pi and e, constants as extreme numbers, the digit base.
struct GeneralValues {
  int32_t piCount = 0;
  int32_t expCount = 0;
  bool viewConstAsExtnum = false;
  int32_t numberType = 0;  // the digit base code; the list shows codes 0 to 3
  bool enableExtNumber = false;

  static GeneralValues Load(const ProgramOptions& options);
  // Everything but the constants themselves, which the dialog replaces from the shown digits.
  void Store(ProgramOptions& options) const;
};
inline constexpr int32_t kNumberTypeItems = 4;  // bases 10, 16, 256 and 65536; "no base" is refused

// Precision page: seven precisions (never below 0) and two switches.
struct PrecisionValues {
  int32_t division = 0;
  int32_t root = 0;
  int32_t logarithm = 0;
  int32_t multiplication = 0;
  int32_t power = 0;
  int32_t addition = 0;
  int32_t subtraction = 0;
  int32_t keepOnly = 0;  // DelMoreExist as loaded; a click makes it 0 or 1
  bool noWarningMessage = false;

  static PrecisionValues Load(const ProgramOptions& options);
  void Store(ProgramOptions& options) const;
};

// Numeral systems page.
struct NumeralValues {
  bool usePrecision = false;
  int32_t conversionDigits = 0;
  int32_t outputDigits = 0;
  int32_t mantissaItem = 0;  // the exponent kind minus 1

  static NumeralValues Load(const ProgramOptions& options);
  void Store(ProgramOptions& options) const;
};
inline constexpr int32_t kMantissaItems = 3;

// Mathematics page.
struct MathematicsValues {
  bool alternativeRoots = false;
  int32_t rootMethod = 0;  // 0 the series method, 1 the iteration
  int32_t rootIterations = 0;
  bool taylor = false;
  int32_t taylorTerms = 0;
  int32_t integerOverflowItem = 0;
  int32_t doubleOverflowItem = 0;
  bool quickDegree = false;
  bool quickCalc = false;
  bool quickCalcRadical = false;
  bool quickCalcDegree = false;

  static MathematicsValues Load(const ProgramOptions& options);
  void Store(ProgramOptions& options) const;
};
inline constexpr int32_t kRootMethodItems = 2;
inline constexpr int32_t kRootMethodIteration = 1;
inline constexpr int32_t kIntegerOverflowItems = 3;
inline constexpr int32_t kDoubleOverflowItems = 2;

// Calculations and graphics page.
struct CalculationValues {
  int32_t drawModeItem = 0;  // 0 "GDI", 1 "GDI+"
  bool saveCoordinates = false;
  std::u16string densityText;  // the graph spacing as the edit shows it
  bool showvarQuote = false;
  int32_t stackItem = 0;
  bool graphAsExtNumber = false;
  int32_t memoryItem = 0;
  bool useMoreMemory = false;
  bool useMoreVirtualMemory = false;

  static CalculationValues Load(const ProgramOptions& options);
  // The graph spacing the text gives; none for a text that is not a number above 0 (a spacing of
  // 0 or below would never let the plotter finish a graph).
  std::optional<double> Density() const;
  // Everything but the graph spacing, which the dialog stores after the Other page (StoreDensity).
  void Store(ProgramOptions& options) const;
  // False, storing nothing, when the spacing is refused.
  bool StoreDensity(ProgramOptions& options) const;
};
inline constexpr int32_t kDrawModeItems = 2;

// Other page.
struct OtherValues {
  LogFont printFont;
  bool executionLog = false;
  int32_t sizeUnitItem = 0;
  std::u16string bufferSizeText;

  static OtherValues Load(const ProgramOptions& options);
  void Store(ProgramOptions& options) const;
};
inline constexpr int32_t kLogUnitItems = 4;

// Threads page.
struct ThreadsValues {
  enum Group { kPower = 0, kRoot = 1, kLogarithm = 2, kFunctions = 3 };

  bool useThreads = false;
  std::array<ThreadGroupValues, 4> groups;
  int32_t allThreads = 0;

  static ThreadsValues Load(const ProgramOptions& options);
  void Store(ProgramOptions& options) const;
};
inline constexpr int32_t kThreadMethodItems = 2;

}  // namespace orbenta::options
