/*
 * Decodes a positional column record into a ColumnRecord, checking the section string against the
 * section type on the way.
 */
#include "members/columns/column_record.hpp"

#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "sections/section_memo.hpp"

namespace structifc {

ColumnRecord decodeColumn(const Record& column) {
  const Fields f(column, tables::column);
  constexpr const FieldSpec& type = tables::column["sectionType"];
  // The initializers run in the order written, which must stay the struct's member order, so the
  // first bad field listed here is the one reported.
  return ColumnRecord{
      .id = f.at(tables::column["id"]),
      .eccX = f.number(tables::column["eccentricityX"]),
      .eccY = f.number(tables::column["eccentricityY"]),
      .x = f.number(tables::column["x"]),
      .y = f.number(tables::column["y"]),
      .section = checkedSectionOnce(f, tables::column["sectionString"], type),
      .rotation = f.number(tables::column["rotation"]),
      .hDiffB = f.number(tables::column["hDiffB"]),
      .kind = f.number(type),
      .kindText = f.at(type),
      .material = f.identifier(tables::column["materialCode"]),
      .hDiff = f.number(tables::column["hDiff"]),
  };
}

}  // namespace structifc
