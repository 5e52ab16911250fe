#include "number/routines/units.h"

#include <exception>
#include <new>
#include <vector>

#include "number/library_numbers.h"

namespace orbenta::routines {

std::unique_ptr<XNumber> ConvertUnits(const XNumber* value, int32_t table, int32_t from, int32_t to) {
  if (value == nullptr) throw std::bad_alloc();
  auto result = std::make_unique<XNumber>();
  try {
    // Units the table does not have give 0, like a table it does not have.
    const int32_t units = LibraryTables::UnitCount(table);
    if (from < 0 || from >= units || to < 0 || to >= units) return result;
    XNumber operand(*value);
    *result = *(operand * LibraryTables::UnitFactor(table, from, to));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::make_unique<XNumber>(ErrorValue());
  }
  return result;
}

}  // namespace orbenta::routines
