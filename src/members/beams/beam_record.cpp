/*
 * Decodes a beam record into typed fields, keeping the written form where later messages or
 * descriptions quote it. Filling an existing record overwrites each field, so one object can serve
 * many beams.
 */
#include "members/beams/beam_record.hpp"

#include <string>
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
  BeamRecord b;
  decodeBeam(record, b);
  return b;
}

void decodeBeam(const Record& record, BeamRecord& b) {
  const Fields f(record, T);
  // Field by field in the record's order of checks, so that the first bad one is reported.
  b.id = f.at(T["id"]);
  b.eccentricity = f.number(T["eccentricity"]);
  b.joint1 = f.at(T["joint1"]);
  b.joint2 = f.at(T["joint2"]);
  b.x1 = f.number(T["x1"]);
  b.y1 = f.number(T["y1"]);
  b.x2 = f.number(T["x2"]);
  b.y2 = f.number(T["y2"]);
  // The section is checked against its type code before the material is read, so a mismatch is
  // reported ahead of a bad material code.
  b.section = checkedSectionParts(f, T["sectionString"], T["sectionType"], b.sectionParts);
  b.material = f.identifier(T["materialCode"]);
  b.sectionType = f.at(T["sectionType"]);
  b.kind = f.number(T["sectionType"]);
  b.hDiff1 = written(f, T["hDiff1"]);
  b.hDiff2 = written(f, T["hDiff2"]);
  b.zDiff1 = written(f, T["zDiff1"]);
  b.zDiff2 = written(f, T["zDiff2"]);
  b.arc = f.number(T["arcFlag"]) < 0;
  // The centre is read for arcs only, so a straight beam may hold anything there. The zero clears
  // the centre left by an arc decoded earlier into the same object.
  b.x0 = b.arc ? f.number(T["x0"]) : 0.0;
  b.y0 = b.arc ? f.number(T["y0"]) : 0.0;
}

}  // namespace structifc
