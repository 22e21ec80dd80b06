/*
 * Reads one height field twice, as the raw value and as a finite number within the field's range.
 */
#include "core/floor_record.hpp"

#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

FloorRecord decodeFloor(const Record& stdFlr) {
  const Fields f(stdFlr, tables::floor);
  constexpr const FieldSpec& height = tables::floor["height"];
  return FloorRecord{.height = f.at(height), .storeyHeight = f.number(height)};
}

}  // namespace structifc
