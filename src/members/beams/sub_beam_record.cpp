#include "members/beams/sub_beam_record.hpp"

#include <string>
#include <vector>

#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "sections/section_memo.hpp"

namespace structifc {
namespace {

constexpr const RecordTable& T = tables::subBeam;

}  // namespace

SubBeamRecord decodeSubBeam(const Record& record) {
  SubBeamRecord b;
  decodeSubBeam(record, b);
  return b;
}

void decodeSubBeam(const Record& record, SubBeamRecord& b) {
  const Fields f(record, T);
  // Field by field in the record's order of checks, so that the first bad one is reported.
  b.id = f.at(T["id"]);
  b.x1 = f.number(T["x1"]);
  b.y1 = f.number(T["y1"]);
  b.hDiff1 = f.number(T["hDiff1"]);
  b.x2 = f.number(T["x2"]);
  b.y2 = f.number(T["y2"]);
  b.hDiff2 = f.number(T["hDiff2"]);
  b.section = checkedSectionParts(f, T["sectionString"], T["sectionType"], b.sectionParts);
  b.material = f.identifier(T["materialCode"]);
  b.sectionType = f.at(T["sectionType"]);
  b.kind = f.number(T["sectionType"]);
}

}  // namespace structifc
