#pragma once

// The library's tables: the names it publishes (built-in functions, colour
// constants), the function-name slots, the unit-conversion factors and the
// simple-number list read from its data file. The library object owns one
// (XFuncLib::tables); code that needs only these reaches the published one
// through LibraryTablesInstance() without the library's header.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbenta {

class LibraryTables {
 public:
  // ---- Name tables (name_tables.cpp) ----
  // Fill the lists of built-in names and colour-constant names; the lists are
  // filled once, so registering again changes nothing.
  void RegisterFunctionNames();
  void RegisterColorNames();
  const std::vector<const char*>& FunctionNames() const { return functionNames_; }
  const std::vector<const char*>& ColorNames() const { return colorNames_; }

  // ---- Library tables (library_tables.cpp) ----
  static constexpr int32_t kFunctionNameSlots = 28;
  static constexpr int32_t kUnitTables = 8;
  // Fills the function-name slots; a second call overwrites them.
  void InitTables();
  // Reads the simple-number list, one entry per line, from Data/simplenums/
  // and the file the simplenum option names. A file that cannot be read, is
  // empty or damaged is reported and the primes of a sieve are taken instead;
  // false only when a stop ended the reading.
  bool LoadSimpleNumbers();
  void ClearSimpleNumbers();
  // The simplenum option names a file.
  bool HasSimpleNumberFile() const;

  // Filled on the thread that starts the library, read by nothing while a
  // script runs.
  std::array<const char*, kFunctionNameSlots> functionNameSlots{};  // slots 0 and 16 stay null
  // Per quantity (mass, length, volume, energy, pressure, force, power, and a
  // unit with its ten-thousandth): how many units it has (0 for a table it
  // does not have), and how many units `to` make one unit `from`.
  static int32_t UnitCount(int32_t table);
  static double UnitFactor(int32_t table, int32_t from, int32_t to);
  std::vector<std::string> simpleNumbers;

 private:
  std::vector<const char*> functionNames_;
  std::vector<const char*> colorNames_;
};

// The tables of the published library (FuncLibInstance()); null while there
// is none.
LibraryTables* LibraryTablesInstance() noexcept;

}  // namespace orbenta
