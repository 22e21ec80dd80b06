#include "members/beams/sub_beam_record.hpp"

#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

constexpr const RecordTable& T = tables::subBeam;

}  // namespace

SubBeamRecord decodeSubBeam(const Record& record) {
  const Fields f(record, T);
  SubBeamRecord b{
      .id = f.at(T["id"]),
      .x1 = f.number(T["x1"]),
      .y1 = f.number(T["y1"]),
      .hDiff1 = f.number(T["hDiff1"]),
      .x2 = f.number(T["x2"]),
      .y2 = f.number(T["y2"]),
      .hDiff2 = f.number(T["hDiff2"]),
      .section = checkedSection(f, T["sectionString"], T["sectionType"]),
      .material = f.identifier(T["materialCode"]),
      .sectionType = f.at(T["sectionType"]),
      .kind = f.number(T["sectionType"]),
  };
  b.sectionParts = splitSection(b.section);
  return b;
}

}  // namespace structifc
