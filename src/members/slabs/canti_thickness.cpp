/*
 * Resolves a cantilever slab's thickness code to a thickness. The code chooses between the floor's
 * default, the thickness of a slab on the same grid, and the code itself; the borrowed case scans
 * the floor slabs with onGrid and leaves the result to getSlabThick. The overload for raw records
 * decodes first and then takes the same path.
 */
#include "members/slabs/canti_thickness.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "members/slabs/slab_thickness.hpp"

namespace structifc {

namespace {

constexpr double kDefaultThicknessCode = 9999.0;
constexpr double kBorrowedThicknessCode = 0.0;

// A floor slab lists the grids the panel lies on, as one text or as a list.
bool onGrid(const Record& slab, const std::string& grid) {
  constexpr const FieldSpec& gridsField = tables::slab["grids"];
  const Value& grids = gridsField.index < slab.size()
                           ? slab[gridsField.index]
                           : Fields(slab, tables::slab).at(gridsField);  // throws
  // Text matches on any part of it, so grid "B" is found in "A,B"; a list, below, needs a whole
  // entry equal to the grid.
  if (grids.is_text()) return grids.as_text().find(grid) != std::string::npos;
  if (grids.is_list()) {
    const Value wanted(grid);
    for (const Value& g : grids.as_list())
      if (g == wanted) return true;
    return false;
  }
  Fields(slab, tables::slab)
      .fail<TypeError>(gridsField, "expected text or a list, got " +
                                       std::string(kindName(grids.kind())) + " " + text(grids));
}

}  // namespace

Value getCantiSlabThick(const CantiSlabRecord& cs, const Value& flr_tk,
                        const std::vector<Record>& slabs) {
  if (cs.thicknessCode == kBorrowedThicknessCode) {
    const std::string grid = text(cs.grid);
    // Every slab must carry its grids, also after the first match.
    const Record* adjacent = nullptr;
    for (const Record& slab : slabs) {
      const bool on = onGrid(slab, grid);
      // Keeps the first match but lets the loop run on, so a later slab with a faulty grids field
      // still raises its error.
      if (on && adjacent == nullptr) adjacent = &slab;
    }
    if (adjacent != nullptr) return getSlabThick(*adjacent, flr_tk);
    message("CantiSlab_" + text(cs.id) + ", 板厚为0但无邻接板");
    return flr_tk;
  }
  if (cs.thicknessCode == kDefaultThicknessCode) return flr_tk;
  // Returns the value as written rather than the parsed number, so its text form is kept.
  return cs.thicknessText;
}

Value getCantiSlabThick(const Record& cs, const Value& flr_tk, const std::vector<Record>& slabs) {
  return getCantiSlabThick(decodeCantiSlab(cs), flr_tk, slabs);
}

}  // namespace structifc
