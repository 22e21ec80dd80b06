#include "export/analysis_fields.hpp"

#include <cstdint>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

bool isEmpty(const Value& v) {
  return v.is_none() || (v.is_text() && v.as_text().empty()) || (v.is_list() && v.size() == 0);
}

// A piece of plain digits, a minus sign in front or not, short enough that its integer is
// exact as a double: the same double as parsing it, without the parse.
bool plainInteger(std::string_view piece, double& out) {
  const bool negative = !piece.empty() && piece.front() == '-';
  if (negative) piece.remove_prefix(1);
  if (piece.empty() || piece.size() > 15) return false;
  std::uint64_t v = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  out = negative ? -static_cast<double>(v) : static_cast<double>(v);
  return true;
}

// A list whose pieces are all plain integers within `range`, read in one pass into `out`;
// false at the first piece that is anything else.
bool plainIntegers(std::string_view body, const FieldRange& range, std::vector<double>& out) {
  const char* at = body.data();
  const char* const end = at + body.size();
  for (;;) {
    const bool negative = at != end && *at == '-';
    at += negative;
    const char* const digits = at;
    std::uint64_t v = 0;
    for (unsigned d; at != end && (d = static_cast<unsigned char>(*at) - unsigned{'0'}) <= 9; ++at)
      v = v * 10 + d;
    if (at == digits || at - digits > 15) return false;
    const double d = negative ? -static_cast<double>(v) : static_cast<double>(v);
    if (range.bounded() && !range.holds(d)) return false;
    out.push_back(d);
    if (at == end) return true;
    if (*at++ != ',') return false;
  }
}

// numberList into `out`, piece by piece where the list lies. A piece that is not a number
// or out of range is left to numberList, which names it.
void numbers(const Fields& f, const FieldSpec& field, std::vector<double>& out) {
  const std::string& list = f.text(field);
  const std::string_view body =
      std::string_view(list).substr(0, list.empty() ? 0 : list.size() - 1);
  out.clear();
  if (plainIntegers(body, field.range, out)) return;
  out.clear();
  try {
    for (std::size_t start = 0;;) {
      const std::size_t comma = body.find(',', start);
      const std::string_view piece = body.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      double d = 0.0;
      if (!plainInteger(piece, d)) d = parseNumber(piece);
      if (field.range.bounded() && !field.range.holds(d)) break;
      out.push_back(d);
      if (comma == std::string_view::npos) return;
      start = comma + 1;
    }
  } catch (const ValueError&) {
    // numberList's message below names the piece and the field.
  }
  out = numberList(f, field);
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
  s.hasVertices = !(isEmpty(f.at(T["vx"])) && isEmpty(f.at(T["vy"])) && isEmpty(f.at(T["vz"])));
  s.thicknessCode = f.number(T["thicknessCode"]);
  s.thicknessText = f.at(T["thicknessCode"]);
  s.vx.clear();
  s.vy.clear();
  s.vz.clear();
  if (s.hasVertices) {
    numbers(f, T["vz"], s.vz);
    numbers(f, T["vx"], s.vx);
    numbers(f, T["vy"], s.vy);
  }
}

}  // namespace structifc
