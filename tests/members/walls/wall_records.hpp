#pragma once
// Wall, beam and hole records as the structural model writes them, for the wall tests.

#include <cmath>
#include <numbers>
#include <string>

#include "core/value.hpp"

namespace structifc::testing {

/// The fields of a wall record; the defaults make a level 200 wall of 6000 along +x,
/// from joint 1 to joint 2, on a storey base, up to the floor height.
struct WallSpec {
  Value id = 7;
  Value ecc = 0;
  Value j1 = 1;
  Value j2 = 2;
  Value x1 = 0;
  Value y1 = 0;
  Value x2 = 6000;
  Value y2 = 0;
  Value width = 200;
  Value hDiff1 = 0;
  Value hDiff2 = 0;
  Value hDiffB = 0;
  Value zDiff1 = 0;
  Value zDiff2 = 0;
  Value arc = 0;  // below 0: an arc wall about (x0, y0)
  Value x0 = 0;
  Value y0 = 0;
};

inline Record wallRecord(const WallSpec& s) {
  return {0, s.id, s.ecc,    0,        s.j1,     s.j2,     s.x1,     s.y1,  s.x2, s.y2, s.width,
          1, 1,    s.hDiff1, s.hDiff2, s.hDiffB, s.zDiff1, s.zDiff2, s.arc, s.x0, s.y0};
}

/// A 3000 long wall that starts at joint `jt` at (x, y) and heads `deg` degrees
/// counter-clockwise from +x.
inline Record leavingWall(Value id, Value jt, double x, double y, double deg, Value width = 200,
                          Value ecc = 0) {
  const double a = deg * std::numbers::pi / 180.0;
  return wallRecord({.id = id,
                     .ecc = ecc,
                     .j1 = jt,
                     .j2 = 99,
                     .x1 = x,
                     .y1 = y,
                     .x2 = x + 3000.0 * std::cos(a),
                     .y2 = y + 3000.0 * std::sin(a),
                     .width = width});
}

/// The same wall walked the other way: it ends at joint `jt`.
inline Record arrivingWall(Value id, Value jt, double x, double y, double deg, Value width = 200) {
  const double a = deg * std::numbers::pi / 180.0;
  return wallRecord({.id = id,
                     .j1 = 98,
                     .j2 = jt,
                     .x1 = x + 3000.0 * std::cos(a),
                     .y1 = y + 3000.0 * std::sin(a),
                     .x2 = x,
                     .y2 = y,
                     .width = width});
}

/// A beam record: eccentricity, ends and section string (field 1 is the width).
inline Record beamRecord(Value id, Value ecc, double x1, double y1, double x2, double y2,
                         std::string section) {
  return {0, id, ecc, 11, 12, x1, y1, x2, y2, std::move(section), 6, 1, 0, 0, 0, 0, 0};
}

}  // namespace structifc::testing
