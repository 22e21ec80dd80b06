#include "members/beams/adjust.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "beam_records.hpp"

namespace structifc::testing {
namespace {

constexpr double kTol = 1e-6;

// Closed forms of the 60 degree joint: a 400 wide beam framing into a 300 wide one.
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kRise = 2500 * kSqrt3;                   // 60 degrees over a run of 2500
constexpr double kHalfWidthRun = 150 / kSqrt3;            // 86.60...: |w0 / 2 / tan 60|
constexpr double kToFarFace = 200 / (kSqrt3 / 2);         // 230.94...: w / 2 / sin 60
constexpr double kOffset60 = kToFarFace + kHalfWidthRun;  // 317.54...
constexpr double kCos60 = 0.5, kSin60 = kSqrt3 / 2;

struct Plane {
  Vector point, normal;
};

struct AdjustCase {
  const char* name;
  Record beam;
  JointBeams connectBeams;
  double x1, y1, x2, y2;
  std::optional<Plane> start, end;
};

// The beam of every case: (0, 0) -> (10000, 0), 300 wide, from J1 to J2.
Record plainBeam(Value ecc = 0) {
  return beamRecord({.ecc = ecc});
}

// A 400 wide beam whose END (not its start) lies at joint `jt`.
Record endingAt(int id, Value jt, double x1, double y1, double x2, double y2) {
  return beamRecord({.id = id,
                     .jt1 = "far",
                     .jt2 = jt,
                     .x1 = x1,
                     .y1 = y1,
                     .x2 = x2,
                     .y2 = y2,
                     .section = "1,400,600"});
}

const AdjustCase kCases[] = {
    {"no connected beams", plainBeam(), {}, 0, 0, 10000, 0, std::nullopt, std::nullopt},
    {"right angle at the start",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 0, 5000)}},
     -200,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
    {"60 degrees counter-clockwise at the start",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 2500, kRise)}},
     -kOffset60,
     0,
     10000,
     0,
     Plane{{0, 0, kHalfWidthRun}, {kCos60, 0, kSin60}},
     std::nullopt},
    {"60 degrees clockwise at the start",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 2500, -kRise)}},
     -kOffset60,
     0,
     10000,
     0,
     Plane{{0, 0, kHalfWidthRun}, {-kCos60, 0, kSin60}},
     std::nullopt},
    // The connected beam's own direction does not matter, only where the joint is on it.
    {"60 degrees, the connected beam ending at the joint",
     plainBeam(),
     {{"J1", endingAt(2, "J1", 2500, kRise, 0, 0)}},
     -kOffset60,
     0,
     10000,
     0,
     Plane{{0, 0, kHalfWidthRun}, {kCos60, 0, kSin60}},
     std::nullopt},
    {"60 degrees at the end",
     plainBeam(),
     {{"J2", connected(2, "J2", 10000, 0, 7500, kRise)}},
     0,
     0,
     10000 + kOffset60,
     0,
     std::nullopt,
     Plane{{0, 0, 10000 + kToFarFace}, {kCos60, 0, -kSin60}}},
    // The end plane keeps its place against the end joint although the start moved too.
    {"60 degrees at both ends",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 2500, kRise)},
      {"J2", connected(3, "J2", 10000, 0, 7500, kRise)}},
     -kOffset60,
     0,
     10000 + kOffset60,
     0,
     Plane{{0, 0, kHalfWidthRun}, {kCos60, 0, kSin60}},
     Plane{{0, 0, 10000 + 2 * kOffset60 - kHalfWidthRun}, {kCos60, 0, -kSin60}}},
    {"two entries at one joint: the last decides",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 2500, kRise)}, {"J1", connected(3, "J1", 0, 0, 0, 5000)}},
     -200,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
    // Its centre line shifts to x = -1, away from this beam: one more to reach.
    {"eccentric connected beam, away",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 0, 5000, 1)}},
     -201,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
    {"eccentric connected beam, towards",
     plainBeam(),
     {{"J1", connected(2, "J1", 0, 0, 0, 5000, -1)}},
     -199,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
    // This beam's centre line at y = 100 crosses the 60 degree beam 57.7 further in.
    {"eccentric beam at 60 degrees",
     plainBeam(100),
     {{"J1", connected(2, "J1", 0, 0, 2500, kRise)}},
     -(150 / kSin60 + kHalfWidthRun),
     0,
     10000,
     0,
     Plane{{0, 0, kHalfWidthRun}, {kCos60, 0, kSin60}},
     std::nullopt},
    {"a beam carrying this one on in line",
     plainBeam(),
     {{"J2", connected(2, "J2", 10000, 0, 20000, 0)}},
     0,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
    {"in line, eccentric: still no adjustment",
     plainBeam(50),
     {{"J2", connected(2, "J2", 10000, 0, 20000, 0)}},
     0,
     0,
     10000,
     0,
     std::nullopt,
     std::nullopt},
};

void expectPlane(const std::optional<Vector>& point, const std::optional<Vector>& normal,
                 const std::optional<Plane>& expected) {
  ASSERT_EQ(point.has_value(), expected.has_value());
  ASSERT_EQ(normal.has_value(), expected.has_value());
  if (!expected) return;
  EXPECT_VEC_NEAR(*point, expected->point, kTol);
  EXPECT_VEC_NEAR(*normal, expected->normal, kTol);
}

TEST(AdjustBeam, EndsAndMitrePlanes) {
  for (const AdjustCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const AdjustedEnds a = adjustBeam(c.beam, c.connectBeams);
    EXPECT_NEAR(a.x1, c.x1, kTol);
    EXPECT_NEAR(a.y1, c.y1, kTol);
    EXPECT_NEAR(a.x2, c.x2, kTol);
    EXPECT_NEAR(a.y2, c.y2, kTol);
    {
      SCOPED_TRACE("start plane");
      expectPlane(a.p_plane1, a.v_plane1, c.start);
    }
    {
      SCOPED_TRACE("end plane");
      expectPlane(a.p_plane2, a.v_plane2, c.end);
    }
  }
}

// The connected beams read once for the floor give the ends read at each joint do, whether
// every entry comes read or only some (the others are read at the joint).
TEST(AdjustBeam, ConnectedBeamsReadBeforeGiveTheSameEnds) {
  for (const AdjustCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const AdjustedEnds plain = adjustBeam(c.beam, c.connectBeams);
    std::vector<JointMember> read;
    read.reserve(c.connectBeams.size());
    for (const auto& entry : c.connectBeams) read.push_back(jointMember(entry.second));
    for (const bool everyOther : {false, true}) {
      std::vector<const JointMember*> members;
      for (std::size_t k = 0; k < read.size(); ++k)
        members.push_back(everyOther && k % 2 ? nullptr : &read[k]);
      const AdjustedEnds a = adjustBeam(decodeBeam(c.beam), c.connectBeams, members);
      EXPECT_EQ(a.x1, plain.x1);
      EXPECT_EQ(a.y1, plain.y1);
      EXPECT_EQ(a.x2, plain.x2);
      EXPECT_EQ(a.y2, plain.y2);
      EXPECT_EQ(a.p_plane1, plain.p_plane1);
      EXPECT_EQ(a.v_plane1, plain.v_plane1);
      EXPECT_EQ(a.p_plane2, plain.p_plane2);
      EXPECT_EQ(a.v_plane2, plain.v_plane2);
    }
  }
}

}  // namespace
}  // namespace structifc::testing
