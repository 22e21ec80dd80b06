#include "members/slabs/canti_thickness.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "members/slabs/slab_thickness.hpp"

namespace structifc {

namespace {

constexpr double kDefaultThicknessCode = 9999.0;

// Field 7 of a floor slab lists the grids the panel lies on, as one text or as a list.
bool onGrid(const Fields& slab, const std::string& grid) {
  const Value& grids = slab.at(7, "grid identifiers");
  if (grids.is_text()) return grids.as_text().find(grid) != std::string::npos;
  if (grids.is_list()) {
    const Value wanted(grid);
    for (const Value& g : grids.as_list())
      if (g == wanted) return true;
    return false;
  }
  throw TypeError(slab.where(7, "grid identifiers") + ": expected text or a list, got " +
                  kindName(grids.kind()) + " " + text(grids));
}

}  // namespace

Value getCantiSlabThick(const Record& cs, const Value& flr_tk, const std::vector<Record>& slabs) {
  const Fields f(cs, "cantilever slab");
  f.number(7, "thickness code");
  const Value& tk = f.at(7, "thickness code");
  if (tk == Value(0)) {
    const std::string grid = text(f.at(12, "grid"));
    // Every slab must carry its grids, also after the first match.
    const Record* adjacent = nullptr;
    for (const Record& slab : slabs) {
      const bool on = onGrid(Fields(slab, "slab", 6), grid);
      if (on && adjacent == nullptr) adjacent = &slab;
    }
    if (adjacent != nullptr) return getSlabThick(*adjacent, flr_tk);
    message("CantiSlab_" + text(f.at(1, "identifier")) + ", 板厚为0但无邻接板");
    return flr_tk;
  }
  if (tk == Value(kDefaultThicknessCode)) return flr_tk;
  return tk;
}

}  // namespace structifc
