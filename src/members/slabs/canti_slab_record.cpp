/*
 * Turns a raw cantilever slab record into plain typed values in one pass, reading through a single
 * Fields object built over the record and the cantilever slab table.
 */
#include "members/slabs/canti_slab_record.hpp"

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {

CantiSlabRecord decodeCantiSlab(const Record& cs) {
  constexpr const RecordTable& t = tables::cantiSlab;
  const Fields f(cs, t);
  CantiSlabRecord out;
  out.id = f.at(t["id"]);
  out.depth = f.number(t["depth"]);
  out.offset = f.number(t["offset"]);
  out.side = f.number(t["side"]);
  out.length = f.number(t["length"]);
  out.width = f.number(t["width"]);
  out.widthText = f.at(t["width"]);
  out.thicknessCode = f.number(t["thicknessCode"]);
  out.thicknessText = f.at(t["thicknessCode"]);
  out.x1 = f.number(t["x1"]);
  out.y1 = f.number(t["y1"]);
  out.x2 = f.number(t["x2"]);
  out.y2 = f.number(t["y2"]);
  out.grid = f.at(t["grid"]);
  // Only the sign of the flag counts: -1 makes an arc edge, while 0 and 1 both make a straight
  // one.
  out.arc = f.number(t["arcFlag"]) < 0;
  out.zDiff1 = f.number(t["zDiff1"]);
  f.at(t["zDiff2"]);  // not read, but a record without it is short
  if (out.side == 0.0) f.fail<ZeroDivisionError>(t["side"], "0 gives no side");
  // A straight edge has no centre, so for it x0 and y0 keep their 0.0 defaults.
  if (out.arc) {
    out.x0 = f.number(t["x0"]);
    out.y0 = f.number(t["y0"]);
  }
  out.label = f.label();
  return out;
}

}  // namespace structifc
