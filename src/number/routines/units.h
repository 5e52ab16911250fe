#pragma once

// Conversions between units of the library's unit tables.

#include <cstdint>
#include <memory>

#include "funclib/library_tables.h"
#include "number/number_record.h"

namespace orbenta::routines {

// The value given in unit `from` of a table, expressed in unit `to`: value
// times LibraryTables::UnitFactor(table, from, to). A table or unit the
// tables do not have gives 0; an error of the number model other than
// exhausted memory, a copy of the error value. A null value raises
// std::bad_alloc.
std::unique_ptr<XNumber> ConvertUnits(const XNumber* value, int32_t table, int32_t from, int32_t to);

}  // namespace orbenta::routines
