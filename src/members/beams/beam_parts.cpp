/*
 * Supplies the frame changes and section-field access that the beam builders share. Clip planes
 * pass from one frame to model coordinates and then into the other, which relies on the axes of
 * both being unit vectors square to each other.
 */
#include "members/beams/beam_parts.hpp"

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"

namespace structifc::detail {

Vector Axes::local(const Vector& world) const {
  return localDirection(world - origin);
}

Vector Axes::localDirection(const Vector& world) const {
  return {world.dot(x), world.dot(y), world.dot(z)};
}

Vector Axes::world(const Vector& local) const {
  return origin + worldDirection(local);
}

Vector Axes::worldDirection(const Vector& local) const {
  return x * local.x + y * local.y + z * local.z;
}

// A direction along (1, 0, 0) gives x = (0, -1, 0), y = (0, 0, -1), z = (1, 0, 0). The direction
// needs a plan length, since its z part is dropped.
Axes levelAxisFrame(const Vector& origin, const Vector& along) {
  const Vector z = unit(Vector(along.x, along.y, 0));
  return {origin, z.cross(Vector(0, 0, 1)), Vector(0, 0, -1), z};
}

ClipPlanes carried(const ClipPlanes& planes, const Axes& from, const Axes& to) {
  ClipPlanes out;
  // Points take both origins into account; normals are only turned.
  for (const auto& [point, normal] : planes)
    out.emplace_back(to.local(from.world(point)), to.localDirection(from.worldDirection(normal)));
  return out;
}

std::string sectionWhere(const BeamShape& s) {
  return Fields::where(s.sectionField) + " \"" + s.shapeValue + "\"";
}

double sectionNumber(const BeamShape& s, std::size_t i) {
  if (i >= s.paras.size())
    throw IndexError(sectionWhere(s) + ": missing field " + std::to_string(i));
  try {
    return parseNumber(s.paras[i]);
  } catch (const ValueError&) {
    throw ValueError(sectionWhere(s) + ": field " + std::to_string(i) + " \"" + s.paras[i] +
                     "\" is not a number");
  }
}

void reportUndefinedSection(const BeamShape& s) {
  message("Beam_" + s.id + ", 截面类型" + text(s.kindValue) + "未定义");
}

}  // namespace structifc::detail
