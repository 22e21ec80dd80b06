/*
 * Decodes a positional brace record into a BraceRecord, checking the section string against the
 * section type and converting the height offsets last, since whether they count depends on the two
 * end references.
 */
#include "members/columns/brace_record.hpp"

#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "sections/section_memo.hpp"

namespace structifc {

BraceRecord decodeBrace(const Record& brace) {
  const Fields f(brace, tables::brace);
  constexpr const FieldSpec& type = tables::brace["sectionType"];
  constexpr const FieldSpec& zDiff1 = tables::brace["zDiff1"];
  constexpr const FieldSpec& zDiff2 = tables::brace["zDiff2"];
  // Braced initializers run in the order written, so the first bad field in this list is the one
  // reported.
  BraceRecord b{
      .id = f.at(tables::brace["id"]),
      .eccX1 = f.number(tables::brace["eccentricityX1"]),
      .eccY1 = f.number(tables::brace["eccentricityY1"]),
      .eccX2 = f.number(tables::brace["eccentricityX2"]),
      .eccY2 = f.number(tables::brace["eccentricityY2"]),
      .hDiff1 = f.number(tables::brace["hDiff1"]),
      .hDiff2 = f.number(tables::brace["hDiff2"]),
      .rotation = f.number(tables::brace["rotation"]),
      .x1 = f.number(tables::brace["x1"]),
      .y1 = f.number(tables::brace["y1"]),
      .x2 = f.number(tables::brace["x2"]),
      .y2 = f.number(tables::brace["y2"]),
      .section = checkedSectionOnce(f, tables::brace["sectionString"], type),
      .material = f.identifier(tables::brace["materialCode"]),
      .kind = f.number(type),
      .kindText = f.at(type),
  };
  // Both offsets must be present even when equal references, say 5 and 5, leave them at 0, so a
  // short record fails either way.
  f.at(zDiff1);
  f.at(zDiff2);
  if (f.at(tables::brace["endReference1"]) != f.at(tables::brace["endReference2"])) {
    b.zDiff1 = f.number(zDiff1);
    b.zDiff2 = f.number(zDiff2);
  }
  return b;
}

}  // namespace structifc
