// The library's tables: the function-name slots, the unit-conversion factors
// and the simple-number list read from its data file.

#include "funclib/library_tables.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "funclib/prime_table.h"
#include "funclib/xfunclib.h"
#include "platform/bounded_read.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "runtime/file_helpers.h"
#include "runtime/run_control.h"
#include "runtime/text_conversion.h"
#include "settings/app_context.h"

namespace orbenta {

namespace {

constexpr const char* kSimpleNumbersCaption = "Orbenta error";

// Slots 0 and 16 stay empty.
constexpr std::array<const char*, LibraryTables::kFunctionNameSlots> kFunctionNameSlotTexts = {
    nullptr,  "log",     "ln",    "exp",         "min",   "max",    "mid",   "mod",         "factorial",
    "factorialdbl", "gstep", "unit", "multinom", "countcombin", "arphn", "geomn", nullptr, "arphsum",
    "geosum", "arphd",   "geod",  "pi",          "e",     "rad",    "gmid",  "noc",         "nod",
    "perest",
};

// The size of every unit of a quantity in the quantity's first unit, in
// index order. The factors are the ratios of these figures.
// mass: gram, kilogram, slug, pound, ounce, a 16-kilogram unit
constexpr double kMassSizes[] = {1, 1000, 14593.8424189287, 453.592309748811, 28.3495152079732, 16000};
// length: metre, mile, nautical mile, inch, foot, yard, point (1/72 inch)
constexpr double kLengthSizes[] = {1, 1609.344, 1852, 0.0254, 0.3048, 0.9144000003, 0.0003527777777778};
// volume: litre, teaspoon, tablespoon, fluid ounce, cup, pint, imperial pint, quart, gallon
constexpr double kVolumeSizes[] = {1,
                                   0.0049299940840071,
                                   0.0147899822520213,
                                   0.0295799645040426,
                                   0.236639716032341,
                                   0.473279432064682,
                                   0.568260698087162,
                                   0.946558864129363,
                                   3.78623545651745};
// energy: joule, erg, calorie (4.184 J), calorie (4.1868 J), electronvolt, horsepower-hour,
// watt-hour, foot-poundal, British thermal unit
constexpr double kEnergySizes[] = {1,
                                   1.000000480657e-07,
                                   4.18399101363672,
                                   4.18679484613929,
                                   1.60219000146921e-19,
                                   2684517.4131617,
                                   3599.9982055472,
                                   0.0421400003236424,
                                   1055.05813786749};
// pressure: pascal, standard atmosphere, millimetre of mercury
constexpr double kPressureSizes[] = {1, 101324.996583, 133.322363925};
// force: newton, dyne, pound-force
constexpr double kForceSizes[] = {1, 1e-05, 4.448222};
// power: watt, horsepower
constexpr double kPowerSizes[] = {1, 745.701};
// a unit and one ten-thousandth of it
constexpr double kTenThousandthSizes[] = {1, 0.0001};

constexpr std::array<std::span<const double>, LibraryTables::kUnitTables> kUnitSizes = {
    kMassSizes,     kLengthSizes, kVolumeSizes, kEnergySizes,
    kPressureSizes, kForceSizes,  kPowerSizes,  kTenThousandthSizes,
};

}  // namespace

void LibraryTables::InitTables() { functionNameSlots = kFunctionNameSlotTexts; }

int32_t LibraryTables::UnitCount(int32_t table) {
  if (table < 0 || table >= kUnitTables) return 0;
  return static_cast<int32_t>(kUnitSizes[static_cast<size_t>(table)].size());
}

double LibraryTables::UnitFactor(int32_t table, int32_t from, int32_t to) {
  const std::span<const double> sizes = kUnitSizes[static_cast<size_t>(table)];
  return from == to ? 1.0 : sizes[static_cast<size_t>(from)] / sizes[static_cast<size_t>(to)];
}

namespace {

std::string SimpleNumberPath() {
  return Utf8ToAnsi(platform::PathBelow(App().programFolder, {"Data", "simplenums"}).native()) + "/" +
         App().options.simplenum;
}

void ReportDamagedPrimeTable(const PrimeTableFault& fault) {
  const std::string shown = "Data/simplenums/" + App().options.simplenum;
  const std::string below = std::to_string(kComputedPrimesBelow);
  platform::ShowMessageBox("The prime table " + shown + " is damaged (" + fault.english + "); the primes below " +
                               below + " are computed instead.\r\nТаблица простых чисел " + shown + " повреждена (" +
                               fault.russian + "); вместо неё вычисляются простые числа меньше " + below + ".",
                           kSimpleNumbersCaption, platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

// The lines of the file into `lines`, or the computed primes after a report; false when a stop
// ended the reading. A list read is never empty.
bool ReadSimpleNumbers(const platform::BoundedRead& file, std::vector<std::string>& lines) {
  lines.clear();
  std::optional<PrimeTableFault> fault = file ? ReadPrimeLines(file.bytes, lines) : OversizedPrimeFile();
  // A reading stopped by the run ends without a word.
  if (fault && RunStopRequested()) return false;
  if (fault) {
    ReportDamagedPrimeTable(*fault);
    lines = PrimesBelow(kComputedPrimesBelow);
  }
  return true;
}

// What keeps a file from being read at all: none for a file there (a too large one is damaged).
std::optional<PrimeTableFault> UnreadPrimeFile(const platform::BoundedRead& file) {
  if (file.problem == platform::ReadProblem::kTooLarge) return std::nullopt;
  if (!file) return PrimeTableFault{file.Reason(), "его не удаётся прочитать: " + file.Reason()};
  if (file.size == 0) return PrimeTableFault{"it is empty", "она пуста"};
  return std::nullopt;
}

// A file that cannot be read at all is damaged as any other: reported, and the primes computed.
void ComputePrimesInstead(const PrimeTableFault& fault, std::vector<std::string>& lines) {
  ReportDamagedPrimeTable(fault);
  lines = PrimesBelow(kComputedPrimesBelow);
}

// Guards the list between the start-up's check and its first reading.
std::mutex simpleNumbersMutex;

}  // namespace

bool LibraryTables::LoadSimpleNumbers() {
  const std::string path = SimpleNumberPath();
  const platform::BoundedRead file = platform::ReadFileWithin(AnsiPathToFileSystem(path), kPrimeFileLimit);
  if (const std::optional<PrimeTableFault> fault = UnreadPrimeFile(file)) {
    ComputePrimesInstead(*fault, simpleNumbers);
    return true;
  }
  return ReadSimpleNumbers(file, simpleNumbers);
}

bool CheckSimpleNumberFile(LibraryTables& tables) {
  const std::string path = SimpleNumberPath();
  const platform::BoundedRead file = platform::ProbeFileWithin(AnsiPathToFileSystem(path), kPrimeFileLimit);
  std::lock_guard lock(simpleNumbersMutex);
  tables.simpleNumbers.clear();
  // A file that cannot be used at all is said now, and its computed primes kept.
  if (const std::optional<PrimeTableFault> fault = UnreadPrimeFile(file)) {
    ComputePrimesInstead(*fault, tables.simpleNumbers);
    return true;
  }
  // Too large: said now too.
  return file || ReadSimpleNumbers(file, tables.simpleNumbers);
}

const std::vector<std::string>& SimpleNumbers(LibraryTables& tables) {
  std::lock_guard lock(simpleNumbersMutex);
  if (!tables.simpleNumbers.empty()) return tables.simpleNumbers;
  const platform::BoundedRead file =
      platform::ReadFileWithin(AnsiPathToFileSystem(SimpleNumberPath()), kPrimeFileLimit);
  if (file || file.problem == platform::ReadProblem::kTooLarge) {
    ReadSimpleNumbers(file, tables.simpleNumbers);
  } else {
    // Gone or unreadable since the start-up.
    ReportDamagedPrimeTable({file.Reason(), "его не удаётся прочитать"});
    tables.simpleNumbers = PrimesBelow(kComputedPrimesBelow);
  }
  return tables.simpleNumbers;
}

void LibraryTables::ClearSimpleNumbers() { simpleNumbers.clear(); }

bool LibraryTables::HasSimpleNumberFile() const { return !App().options.simplenum.empty(); }

LibraryTables* LibraryTablesInstance() noexcept {
  XFuncLib* library = FuncLibInstance();
  return library ? &library->tables : nullptr;
}

}  // namespace orbenta
