#pragma once
// What the numbers of a model may be: the ranges its fields keep to (in the model's length
// unit), and what a length, thickness or depth written into IFC must be.

#include <cmath>
#include <limits>

namespace structifc {

/// The precision the project's geometric representation context declares.
inline constexpr double kModelPrecision = 1.0e-5;
/// The smallest size a member's dimension may have: ten times the precision, so that no
/// reader merges its faces.
inline constexpr double kMinSize = 10 * kModelPrecision;
/// The extent of a building: no coordinate, elevation or offset lies farther from the
/// origin (10 km in millimetres).
inline constexpr double kModelExtent = 1.0e7;
/// The largest section dimension or thickness (100 m in millimetres).
inline constexpr double kMaxThickness = 1.0e5;
/// The largest turn, in degrees, either way.
inline constexpr double kMaxAngle = 360.0;
/// The largest section type or material code: IFC integers other readers hold in 32 bits.
inline constexpr double kMaxCode = 1.0e6;
/// No size derived from numbers within their ranges reaches this.
inline constexpr double kMaxMeasure = 1.0e9;

/// Above zero, finite and a normal real: other readers cannot parse a subnormal one, and a
/// size that small is no size at all. The largest is far beyond any building.
inline bool positiveMeasure(double d) {
  return d >= std::numeric_limits<double>::min() && d <= kMaxMeasure;
}

}  // namespace structifc
