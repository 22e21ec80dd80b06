#include "members/beams/sub_beam_record.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "sections/section_memo.hpp"

namespace structifc {
namespace {

constexpr const RecordTable& T = tables::subBeam;

}  // namespace

SubBeamRecord decodeSubBeam(const Record& record) {
  const Fields f(record, T);
  std::vector<std::string> parts;
  SubBeamRecord b{
      .id = f.at(T["id"]),
      .x1 = f.number(T["x1"]),
      .y1 = f.number(T["y1"]),
      .hDiff1 = f.number(T["hDiff1"]),
      .x2 = f.number(T["x2"]),
      .y2 = f.number(T["y2"]),
      .hDiff2 = f.number(T["hDiff2"]),
      .section = checkedSectionParts(f, T["sectionString"], T["sectionType"], parts),
      .material = f.identifier(T["materialCode"]),
      .sectionType = f.at(T["sectionType"]),
      .kind = f.number(T["sectionType"]),
  };
  b.sectionParts = std::move(parts);
  return b;
}

}  // namespace structifc
