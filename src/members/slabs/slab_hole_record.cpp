/*
 * Turns one raw hole record into plain numbers, or throws an error that names the panel, the hole
 * and the field. The inner decode reads without a label; decodeSlabHole wraps it and adds the
 * label only on failure, so a good record never pays for building one. The sizes come last, out of
 * the section string, once its kind is known to be a rectangle.
 */
#include "members/slabs/slab_hole_record.hpp"

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/measure.hpp"
#include "core/record_tables.hpp"

namespace structifc {

namespace {

constexpr double kRectangleKind = 1.0;

constexpr const FieldSpec& kSectionString = tables::slabHole["sectionString"];
constexpr const FieldSpec& kSectionType = tables::slabHole["sectionType"];

/// A size (positive number) of the section string.
double shapeSize(const std::vector<std::string>& paras, std::size_t i,
                 const std::string& shapeValue) {
  // A lambda, so the text is built only when something fails.
  const auto where = [&] { return Fields::where(kSectionString) + " \"" + shapeValue + "\""; };
  if (i >= paras.size()) throw IndexError(where() + ": missing field " + std::to_string(i));
  double value = 0.0;
  try {
    value = parseNumber(paras[i]);
  } catch (const ValueError&) {
    throw ValueError(where() + ": field " + std::to_string(i) + " \"" + paras[i] +
                     "\" is not a number");
  }
  // A hole of no width or depth opens nothing and has no frame.
  if (!positiveMeasure(value))
    throw ValueError(where() + ": field " + std::to_string(i) + " " + formatReal(value) +
                     " is not a positive size");
  // Checked apart from the sign, because a positive size can still be too small or too large. The
  // message quotes the field as it was written.
  constexpr FieldRange kHoleSize{kMinSize, kModelExtent};
  if (!kHoleSize.holds(value))
    throw ValueError(where() + ": field " + std::to_string(i) + " " + paras[i] +
                     " is out of range: expected " + rangeText(kHoleSize));
  return value;
}

SlabHoleRecord decode(const Record& hole) {
  // Labelled by the caller, and only when it fails.
  const Fields f(hole, tables::slabHole, std::string());
  SlabHoleRecord out;
  out.eccentricityX = f.number(tables::slabHole["eccentricityX"]);
  out.eccentricityY = f.number(tables::slabHole["eccentricityY"]);
  out.rotation = f.number(tables::slabHole["rotation"]);
  const std::string& shapeValue = checkedSection(f, kSectionString, kSectionType);
  out.x0 = f.number(tables::slabHole["x0"]);
  out.y0 = f.number(tables::slabHole["y0"]);
  // This must come before the sizes are read: fields 1 and 2 are taken as width and depth only for
  // this kind.
  if (f.number(kSectionType) != kRectangleKind)
    f.fail<ValueError>(kSectionType, "kind " + text(f.at(kSectionType)) +
                                         " has no width and depth, only kind 1 (a rectangle) "
                                         "can be opened");
  const std::vector<std::string> paras = splitSection(shapeValue);
  // Field 0 is skipped: "1,300,200" gives width 300 and depth 200.
  out.width = shapeSize(paras, 1, shapeValue);
  out.depth = shapeSize(paras, 2, shapeValue);
  return out;
}

}  // namespace

SlabHoleRecord decodeSlabHole(const Record& hole, std::string_view slabLabel) {
  try {
    return decode(hole);
  } catch (Error& e) {
    constexpr const FieldSpec& id = tables::slabHole["id"];
    std::string label = std::string(slabLabel) + " hole";
    // The record may have failed for being too short, so the id is read only if present: "slab 7
    // hole 3", otherwise "slab 7 hole".
    if (id.index < hole.size()) label += " " + text(hole[id.index]);
    e.within(label);
    throw;
  }
}

}  // namespace structifc
