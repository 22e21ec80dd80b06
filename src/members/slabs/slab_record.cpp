#include "members/slabs/slab_record.hpp"

#include "core/errors.hpp"
#include "core/record_tables.hpp"

namespace structifc {

namespace {

bool isEmpty(const Value& v) {
  return v.is_none() || (v.is_text() && v.as_text().empty()) || (v.is_list() && v.size() == 0);
}

}  // namespace

std::vector<double> numberList(const Fields& record, const FieldSpec& field) {
  const std::string& list = record.text(field);
  // Every list ends with one terminator after its last number.
  const std::string_view body =
      std::string_view(list).substr(0, list.empty() ? 0 : list.size() - 1);
  std::vector<double> out;
  const std::vector<std::string> pieces = splitSection(body);
  out.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    try {
      out.push_back(parseNumber(pieces[i]));
    } catch (const ValueError&) {
      record.fail<ValueError>(field, "\"" + list + "\": piece " + std::to_string(i) + " \"" +
                                         pieces[i] + "\" is not a number");
    }
    if (field.range.bounded() && !field.range.holds(out.back()))
      record.fail<ValueError>(field, "\"" + list + "\": piece " + std::to_string(i) + " " +
                                         pieces[i] + " is out of range: expected " +
                                         rangeText(field.range));
  }
  return out;
}

SlabRecord decodeSlab(const Record& slab) {
  constexpr const FieldSpec& vx = tables::slab["vx"];
  constexpr const FieldSpec& vy = tables::slab["vy"];
  constexpr const FieldSpec& vz = tables::slab["vz"];
  constexpr const FieldSpec& thicknessCode = tables::slab["thicknessCode"];
  constexpr const FieldSpec& id = tables::slab["id"];
  constexpr const FieldSpec& grids = tables::slab["grids"];

  const Fields f(slab, tables::slab);
  SlabRecord out;
  out.hasVertices = !(isEmpty(f.at(vx)) && isEmpty(f.at(vy)) && isEmpty(f.at(vz)));
  out.thicknessCode = f.number(thicknessCode);
  out.thicknessText = f.at(thicknessCode);
  out.id = f.at(id);
  if (grids.index < slab.size()) out.grids = slab[grids.index];
  if (out.hasVertices) {
    out.vz = numberList(f, vz);
    out.vx = numberList(f, vx);
    out.vy = numberList(f, vy);
  }
  out.label = f.label();
  return out;
}

}  // namespace structifc
