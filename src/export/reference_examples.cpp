/*
 * Holds a fixed set of sample records and rewrites positional records as objects keyed by field
 * name. The samples are built once, on first use, and referenceExampleFloor gathers them into one
 * floor under their keys. namedExample chooses a walk by the shape of the example (an object of
 * lists, slab entries with nested lists, or a plain list) and leaves each single record to
 * namedRecord.
 */
#include "export/reference_examples.hpp"

#include "core/record_tables.hpp"
#include "export/record_docs.hpp"

namespace structifc {
namespace {

using json = nlohmann::ordered_json;

json slabExample() {
  json cords = json::array();
  const int corners[][2] = {{0, 0}, {6000, 0}, {6000, 6000}, {0, 6000}};
  // Each entry is one edge as a pair of points, and the remainder closes the outline: for i = 3
  // the edge runs from (0, 6000) back to (0, 0).
  for (int i = 0; i < 4; ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % 4];
    cords.push_back(json::array({json::array({a[0], a[1], 0}), json::array({b[0], b[1], 0})}));
  }
  // The outline is given twice: the first two strings list the x and y values of the same four
  // corners that the edges in cords join, so a changed corner has to be changed in both.
  return json::array(
      {{{"record",
         json::array({0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 9999, 0, 51, "G1"})},
        {"cords", cords},
        {"holes", json::array({json::array({1, 0, 0, 0, 0, 1, "1,900,600", 0, 2000, 2000})})}}});
}

// Each floorKey may appear once only, as referenceExampleFloor assigns by key and a second entry
// would replace the first. Records also refer to one another: the wallHoles key "41" is the number
// in the first wall's record, and "G1" stands in both the slab and the cantilever slab. The
// explicit json::array calls matter because the library reads a brace list made only of pairs that
// start with a string as an object, which is what wallHoles relies on.
std::vector<ReferenceExample> build() {
  return {
      {"Beams: a straight concrete beam and an arc one about the origin", "beams", &tables::beam,
       json::array(
           {json::array({0, 7, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 1, 1, 0, 0, 0, 0, 0}),
            json::array({0, 8, 0, "J2", "J3", 6000, 0, 0, 6000, "1,300,600", 1, 1, 0, 0, 0, 0, -1,
                         0, 0})})},
      {"A secondary beam", "subBeams", &tables::subBeam,
       json::array(
           {json::array({0, 21, 3000, 0, 0, 3000, 6000, 0, nullptr, nullptr, "1,250,500", 1, 1})})},
      {"Columns: a concrete one turned by 30 degrees, and a steel I encased in concrete", "columns",
       &tables::column,
       json::array(
           {json::array({0, 11, 0, 0, 0, 0, 0, "1,500,500", 30, 0, 1, 1, 0}),
            json::array({0, 12, 0, 0, 0, 6000, 0, "101,600,600,300,300,12,20", 0, 0, 101, 1, 0})})},
      {"A steel tube brace rising from the base level to the storey height", "braces",
       &tables::brace, json::array({json::array({0, 31,   1,    2,    0,          0, 0, 0, 0, 1, 0,
                                                 0, 6000, 6000, 6000, "8,200,10", 5, 8, 0, 0})})},
      {"Walls: a straight one and an arc one", "walls", &tables::wall,
       json::array({json::array({0, 41, 0, 0, "W1", "W2", 0, -3000, 6000, -3000, 200, 1, 1, 0, 0, 0,
                                 0, 0, 0}),
                    json::array({0, 42, 0, 0, "J5", "J6", 9000, 0,  0, 9000, 200,
                                 1, 1,  0, 0, 0,    0,    0,    -1, 0, 0})})},
      {"Wall holes: a door centred in wall 41 and a window flush with its end 1",
       "wallHoles",
       &tables::wallHole,
       {{"41", json::array({json::array({0, 0, 900, 2100}), json::array({1, 900, 600, 1200})})}}},
      {"A slab panel of the floor's slab thickness, with a hole", "slabs", &tables::slab,
       slabExample()},
      {"A cantilever slab along the panel's edge on grid G1", "cantiSlabs", &tables::cantiSlab,
       json::array(
           {json::array({0, 61, 0, 0, -1, 0, 1500, 9999, 0, 0, 6000, 0, "G1", 0, 0, 0, 0, 0})})},
  };
}

json namedList(const json& list, const RecordTable& table) {
  json out = json::array();
  for (const json& r : list) out.push_back(namedRecord(r, table));
  return out;
}

}  // namespace

const std::vector<ReferenceExample>& referenceExamples() {
  static const std::vector<ReferenceExample> examples = build();
  return examples;
}

json referenceExampleFloor() {
  json floor = {{"id", 1}, {"record", json::array({0, 3000})}, {"slabThickness", 150}};
  for (const ReferenceExample& e : referenceExamples()) floor[std::string(e.floorKey)] = e.records;
  return floor;
}

json namedRecord(const json& positional, const RecordTable& table) {
  json out = json::object();
  // The shorter of the two sets the end: fields past the end of the record are simply absent from
  // the object, and values past the end of the table are dropped.
  for (std::size_t i = 0; i < positional.size() && i < table.fields.size(); ++i) {
    const FieldSpec& f = table.fields[i];
    const json& v = positional[i];
    // Required is tested first because its defaultValue is null too, and a required field holding
    // null must stay visible. Numbers compare by value, so 0.0 is left out just as 0 is where the
    // default is Zero.
    if (f.fallback != FieldDefault::Required && v == defaultValue(f.fallback)) continue;
    out[std::string(f.name)] = v;
  }
  return out;
}

json namedExample(const ReferenceExample& e) {
  if (e.floorKey == "wallHoles") {
    json out = json::object();
    for (const auto& [wall, holes] : e.records.items()) out[wall] = namedList(holes, *e.table);
    return out;
  }
  if (e.floorKey == "slabs") {
    // A copy is rewritten, since the examples are shared by all callers. Keys not handled here,
    // such as cords, stay as they are.
    json out = e.records;
    for (json& s : out) {
      s["record"] = namedRecord(s["record"], tables::slab);
      // The contains tests keep operator[] from adding a null entry for a key the slab does not
      // have.
      if (s.contains("holes")) s["holes"] = namedList(s["holes"], tables::slabHole);
      if (s.contains("props")) s["props"] = namedList(s["props"], tables::slabProp);
      if (s.contains("adjBeams")) s["adjBeams"] = namedList(s["adjBeams"], tables::adjBeam);
    }
    return out;
  }
  return namedList(e.records, *e.table);
}

}  // namespace structifc
