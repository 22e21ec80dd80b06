#include "members/beams/beam_record.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/fields.hpp"
#include "core/record_tables.hpp"
#include "sections/section_memo.hpp"

namespace structifc {
namespace {

constexpr const RecordTable& T = tables::beam;

WrittenNumber written(const Fields& f, const FieldSpec& spec) {
  return {f.at(spec), f.number(spec)};
}

}  // namespace

BeamRecord decodeBeam(const Record& record) {
  const Fields f(record, T);
  std::vector<std::string> parts;
  BeamRecord b{
      .id = f.at(T["id"]),
      .eccentricity = f.number(T["eccentricity"]),
      .joint1 = f.at(T["joint1"]),
      .joint2 = f.at(T["joint2"]),
      .x1 = f.number(T["x1"]),
      .y1 = f.number(T["y1"]),
      .x2 = f.number(T["x2"]),
      .y2 = f.number(T["y2"]),
      .section = checkedSectionParts(f, T["sectionString"], T["sectionType"], parts),
      .material = f.identifier(T["materialCode"]),
      .sectionType = f.at(T["sectionType"]),
      .kind = f.number(T["sectionType"]),
      .hDiff1 = written(f, T["hDiff1"]),
      .hDiff2 = written(f, T["hDiff2"]),
      .zDiff1 = written(f, T["zDiff1"]),
      .zDiff2 = written(f, T["zDiff2"]),
      .arc = f.number(T["arcFlag"]) < 0,
  };
  b.sectionParts = std::move(parts);
  if (b.arc) {
    b.x0 = f.number(T["x0"]);
    b.y0 = f.number(T["y0"]);
  }
  return b;
}

}  // namespace structifc
