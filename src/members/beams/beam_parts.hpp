#pragma once
// The ways of building a beam, after the record is read and the ends are adjusted.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/record_table.hpp"
#include "core/value.hpp"
#include "geometry/vector.hpp"
#include "ifc/builders.hpp"
#include "ifc/elements.hpp"
#include "ifc/file.hpp"

namespace structifc::detail {

/// What every way reads: the member, its section and its (adjusted) ends.
struct BeamShape {
  const FieldSpec& sectionField;  // where the record holds the section string, for messages
  std::string name;               // "Beam_7"
  std::string id;                 // "7"
  const Value& kindValue;         // the section type code as written (for the message)
  double kind = 0.0;
  const std::string& shapeValue;
  const std::vector<std::string>& paras;
  double x1 = 0.0, y1 = 0.0, z1 = 0.0;  // top of end 1
  double x2 = 0.0, y2 = 0.0, z2 = 0.0;  // top of end 2
  std::optional<double> ecc;            // absent: no sideways shift at all
  double x0 = 0.0, y0 = 0.0;            // the centre of an arc beam
  ClipPlanes clip_planes;
  std::optional<std::string> description;  // for the (first) element
};

/// A right-handed frame in model coordinates.
struct Axes {
  Vector origin, x, y, z;
  Vector local(const Vector& world) const;
  Vector localDirection(const Vector& world) const;
  Vector world(const Vector& local) const;
  Vector worldDirection(const Vector& local) const;
};

/// The frame the end adjustment gives its clip planes in: origin on the beam's axis at its
/// start, z along the level axis `along`, x = z x up, y pointing down.
Axes levelAxisFrame(const Vector& origin, const Vector& along);

/// Clip planes given in `from`, expressed in `to`.
ClipPlanes carried(const ClipPlanes& planes, const Axes& from, const Axes& to);

/// paras[i] as a double; the message names the field and the section string.
double sectionNumber(const BeamShape& s, std::size_t i);

/// The message of an undefined section type.
void reportUndefinedSection(const BeamShape& s);

/// "field 9 (sectionString) \"21,300,600\"", for messages.
std::string sectionWhere(const BeamShape& s);

/// A straight extrusion along the axis between the two tops, tapered or composite where
/// the section is; skipped, with its message, for an undefined section type.
MemberOutcome buildStraightBeam(ifc::File& file, const BeamShape& s);

/// An arc about the centre (x0, y0), level at z1.
Elements buildArcBeam(ifc::File& file, const BeamShape& s);

/// Section types 21 (solid) and 23 (hollow, with its opening): the side view extruded
/// across the width, level at z1.
Elements buildTaperedRectBeam(ifc::File& file, const BeamShape& s);

}  // namespace structifc::detail
