/*
 * Reads the placement fields of beams, secondary beams, columns and slab panels straight from
 * their positional records. Each function pairs the record with the table of its member type,
 * finds fields by name through that table, and converts them with a Fields reader. The slab reader
 * fills a record owned by the caller; the others return a new one.
 */
#include "export/analysis_fields.hpp"

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

// None, empty text and an empty list all count as empty; a number does not, not even zero.
bool isEmpty(const Value& v) {
  return v.is_none() || (v.is_text() && v.as_text().empty()) || (v.is_list() && v.size() == 0);
}

}  // namespace

BeamRecord beamPlace(const Record& record) {
  constexpr const RecordTable& T = tables::beam;
  const Fields f(record, T);
  BeamRecord b;
  b.eccentricity = f.number(T["eccentricity"]);
  b.x1 = f.number(T["x1"]);
  b.y1 = f.number(T["y1"]);
  b.x2 = f.number(T["x2"]);
  b.y2 = f.number(T["y2"]);
  b.hDiff1.value = f.number(T["hDiff1"]);
  b.hDiff2.value = f.number(T["hDiff2"]);
  b.zDiff1.value = f.number(T["zDiff1"]);
  b.zDiff2.value = f.number(T["zDiff2"]);
  // A negative flag marks an arc. The centre is read only then, so whatever a straight beam holds
  // in those fields cannot make the read fail.
  b.arc = f.number(T["arcFlag"]) < 0;
  if (b.arc) {
    b.x0 = f.number(T["x0"]);
    b.y0 = f.number(T["y0"]);
  }
  return b;
}

SubBeamRecord subBeamPlace(const Record& record) {
  constexpr const RecordTable& T = tables::subBeam;
  const Fields f(record, T);
  SubBeamRecord b;
  b.x1 = f.number(T["x1"]);
  b.y1 = f.number(T["y1"]);
  b.hDiff1 = f.number(T["hDiff1"]);
  b.x2 = f.number(T["x2"]);
  b.y2 = f.number(T["y2"]);
  b.hDiff2 = f.number(T["hDiff2"]);
  return b;
}

ColumnRecord columnPlace(const Record& record) {
  constexpr const RecordTable& T = tables::column;
  const Fields f(record, T);
  ColumnRecord c;
  c.eccX = f.number(T["eccentricityX"]);
  c.eccY = f.number(T["eccentricityY"]);
  c.x = f.number(T["x"]);
  c.y = f.number(T["y"]);
  c.rotation = f.number(T["rotation"]);
  c.hDiffB = f.number(T["hDiffB"]);
  c.hDiff = f.number(T["hDiff"]);
  return c;
}

void slabPlace(const Record& record, SlabRecord& s) {
  constexpr const RecordTable& T = tables::slab;
  const Fields f(record, T);
  // Only a panel with all three lists empty counts as having no vertices; with one or two empty,
  // all three are still read below.
  s.hasVertices = !(isEmpty(f.at(T["vx"])) && isEmpty(f.at(T["vy"])) && isEmpty(f.at(T["vz"])));
  s.thicknessCode = f.number(T["thicknessCode"]);
  s.thicknessText = f.at(T["thicknessCode"]);
  // Cleared before the test, so that a panel without vertices does not keep the corners of the one
  // before.
  s.vx.clear();
  s.vy.clear();
  s.vz.clear();
  if (s.hasVertices) {
    numberList(f, T["vz"], s.vz);
    numberList(f, T["vx"], s.vx);
    numberList(f, T["vy"], s.vy);
  }
}

}  // namespace structifc
