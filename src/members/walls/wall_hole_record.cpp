/*
 * Turns raw hole records into numbers plus their original text, and builds the label that names a
 * hole in errors and messages. Decoding stops at the first bad record, so a caller gets either the
 * complete list or an exception.
 */
#include "members/walls/wall_hole_record.hpp"

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/record_tables.hpp"

namespace structifc {
namespace {

WallHoleRecord decodeWallHole(const Record& hole) {
  // Unlabelled here: the label is made only when something fails.
  const Fields f(hole, tables::wallHole, std::string());
  constexpr const FieldSpec& width = tables::wallHole["width"];
  constexpr const FieldSpec& height = tables::wallHole["height"];
  return WallHoleRecord{
      .placement = f.number(tables::wallHole["placement"]),
      .hDiff = f.number(tables::wallHole["hDiff"]),
      .width = f.positive(width),
      .height = f.positive(height),
      .widthText = f.at(width),
      .heightText = f.at(height),
  };
}

}  // namespace

std::string holeLabel(const Value& wallId, std::size_t index) {
  return std::string(tables::wall.word) + " " + text(wallId) + " hole " + std::to_string(index + 1);
}

std::vector<WallHoleRecord> decodeWallHoles(const Value& wallId, const std::vector<Record>& holes) {
  std::vector<WallHoleRecord> out;
  out.reserve(holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i) {
    try {
      out.push_back(decodeWallHole(holes[i]));
    } catch (Error& e) {
      // The label is added to the caught object itself, and the bare throw passes on that same
      // object, so callers can still tell a ValueError from an IndexError.
      e.within(holeLabel(wallId, i));
      throw;
    }
  }
  return out;
}

}  // namespace structifc
