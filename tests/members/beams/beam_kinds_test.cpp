/*
 * Builds beams with CreateBeam and measures the result in world coordinates, comparing it with
 * numbers worked out by hand or, for mitres, with the connected beams themselves. There is one
 * table and one parameterised test per kind of geometry: straight sweeps, mitred ends, composite
 * sections, arcs and side-view tapers. The joint lists at the top are shared between the tables,
 * and their order matters where clip planes are matched to joints. The tests end by checking the
 * file as written and read back. The expected heights rest on a storey whose beam tops lie at
 * 3000.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "beam_records.hpp"
#include "members/beams/beam.hpp"

namespace structifc::testing {
namespace {

// One absolute tolerance for lengths, components of unit vectors and degrees alike.
constexpr double kTol = 1e-6;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kRise = 2500 * kSqrt3;
// Along this beam the far face of the 400 wide neighbour lies 200 / sin 60 = 230.94 beyond the
// joint. Another 150 / tan 60 = 86.60 lets the outer corner of the 300 wide beam reach that face
// too, 317.54 in all.
constexpr double kOffset60 = 200 / (kSqrt3 / 2) + 150 / kSqrt3;  // the end moves out by this

// Moves the start out by half the neighbour's width, to x = -200, and needs no clip plane because
// the square end already lies on the far face.
const JointBeams kRightAngleAtStart{{"J1", connected(2, "J1", 0, 0, 0, 5000)}};
const JointBeams k60AtStart{{"J1", connected(2, "J1", 0, 0, 2500, kRise)}};
const JointBeams k60AtStartClockwise{{"J1", connected(2, "J1", 0, 0, 2500, -kRise)}};
// Leans back over the beam, so it mirrors the neighbour at the start and both joints enclose 60
// degrees.
const JointBeams k60AtEnd{{"J2", connected(3, "J2", 10000, 0, 7500, kRise)}};
// Start first, then end: the mitre test pairs planes with joints by position. The two lists it
// copies from must be defined above it, since constants in one source file are initialised in
// order of definition.
const JointBeams k60AtBothEnds{k60AtStart[0], k60AtEnd[0]};

class BeamTest : public IfcFileTest {
 protected:
  void expectWrittenAndReadValid() const {
    // Compared with an empty list instead of asked for being empty, so that a failure prints the
    // problems found.
    EXPECT_EQ(problemsWrittenAndRead(file), std::vector<std::string>{});
  }
};

// ------------------------------------------------------------ straight sweeps

struct SweepCase {
  const char* name;
  Record beam;
  JointBeams joints;
  Vector start, end;                 // world centres of the two end sections
  std::optional<double> top1, top2;  // top of the rectangle at each end (level beams)
  // Also settles the expected RepresentationType: anything above zero means "Clipping".
  std::size_t clipPlanes;
  const char* solidType;
  // Expected only for sloping beams. It holds (zdiff, hdiff) for end 1 and end 2 with the numbers
  // as the record has them, so -150.0 keeps its decimal.
  std::optional<std::string> description;
};

const SweepCase kSweepCases[] = {
    {"plain",
     beamRecord({}),
     {},
     {0, 0, 2700},
     {10000, 0, 2700},
     3000,
     3000,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"diagonal",
     beamRecord({.x2 = 3000, .y2 = 4000}),
     {},
     {0, 0, 2700},
     {3000, 4000, 2700},
     3000,
     3000,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    // Positive eccentricity lies to the left of end 1 -> end 2.
    {"eccentric",
     beamRecord({.ecc = 100}),
     {},
     {0, 100, 2700},
     {10000, 100, 2700},
     3000,
     3000,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"eccentric diagonal, right",
     beamRecord({.ecc = -50, .x2 = 3000, .y2 = 4000}),
     {},
     {40, -30, 2700},
     {3040, 3970, 2700},
     3000,
     3000,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"offsets raise both ends",
     beamRecord({.hdiff1 = 200, .hdiff2 = 100, .zdiff1 = -100, .zdiff2 = 0}),
     {},
     {0, 0, 2800},
     {10000, 0, 2800},
     3100,
     3100,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"sloping",
     beamRecord({.hdiff2 = 300}),
     {},
     {0, 0, 2700},
     {10000, 0, 3000},
     std::nullopt,
     std::nullopt,
     0,
     "IfcExtrudedAreaSolid",
     "(0,0), (0,300)"},
    {"sloping, real offset",
     beamRecord({.zdiff1 = -150.0}),
     {},
     {0, 0, 2550},
     {10000, 0, 2700},
     std::nullopt,
     std::nullopt,
     0,
     "IfcExtrudedAreaSolid",
     "(-150.0,0), (0,0)"},
    // Only level beams are trimmed against the beams framing into them.
    {"sloping with connected beams",
     beamRecord({.hdiff2 = 300}),
     k60AtBothEnds,
     {0, 0, 2700},
     {10000, 0, 3000},
     std::nullopt,
     std::nullopt,
     0,
     "IfcExtrudedAreaSolid",
     "(0,0), (0,300)"},
    {"right angle at the start",
     beamRecord({}),
     kRightAngleAtStart,
     {-200, 0, 2700},
     {10000, 0, 2700},
     3000,
     3000,
     0,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"60 degrees at both ends",
     beamRecord({}),
     k60AtBothEnds,
     {-kOffset60, 0, 2700},
     {10000 + kOffset60, 0, 2700},
     3000,
     3000,
     2,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    {"eccentric, 60 degrees at the end",
     beamRecord({.ecc = 100}),
     k60AtEnd,
     {0, 100, 2700},
     {10000 + 150 / (kSqrt3 / 2) + 150 / kSqrt3, 100, 2700},
     3000,
     3000,
     1,
     "IfcExtrudedAreaSolid",
     std::nullopt},
    // An I deepening from 800 to 500: each end section hangs from the top at its own depth.
    {"tapered I",
     beamRecord({.section = "22,300,20,800,500,12", .kind = 22}),
     {},
     {0, 0, 2600},
     {10000, 0, 2750},
     std::nullopt,
     std::nullopt,
     0,
     "IfcExtrudedAreaSolidTapered",
     std::nullopt},
};

class BeamSweepTest : public BeamTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(BeamSweepTest, SolidRunsBetweenItsEnds) {
  const SweepCase& c = GetParam();
  const Elements result = CreateBeam(file, c.beam, kStdFlr, c.joints);
  ASSERT_EQ(result.size(), 1u);
  const ifc::Entity beam = result[0];
  EXPECT_EQ(beam.type(), "IfcBeam");
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_1");

  // Reaches the extrusion beneath the clippings, so its type and depth can be checked in the same
  // way for mitred and plain beams.
  const ifc::Entity solid = sweptSolidOf(bodyItem(beam));
  EXPECT_EQ(solid.type(), c.solidType);
  // The depth is the length in space, not in plan: rising 300 over 10000 gives about 10004.5.
  EXPECT_NEAR(solid.get("Depth").as_real(), (c.end - c.start).Length(), kTol);
  const auto [start, end] = sweptEnds(beam);
  EXPECT_VEC_NEAR(start, c.start, kTol);
  EXPECT_VEC_NEAR(end, c.end, kTol);
  // The profile's x runs level across the beam.
  EXPECT_NEAR(elementFrame(beam).x.z, 0.0, kTol);
  // Left out for sloping beams, whose end sections tilt with the axis, and for the I, which has no
  // rectangle to take corners from.
  if (c.top1) {
    const std::vector<Vector> corners = worldCorners(beam);
    // Corners 0 to 3 belong to the start section and 4 to 7 to the end section. Taking the highest
    // of four avoids relying on their order within a section.
    const auto topOf = [&](std::size_t from) {
      return std::max(
          {corners[from].z, corners[from + 1].z, corners[from + 2].z, corners[from + 3].z});
    };
    EXPECT_NEAR(topOf(0), *c.top1, kTol);
    EXPECT_NEAR(topOf(4), *c.top2, kTol);
  }

  EXPECT_EQ(worldClipPlanes(beam).size(), c.clipPlanes);
  // A clipped body is called "Clipping" whatever lies beneath it, so the solid's type matters only
  // without planes; the tapered extrusion then counts as an advanced sweep.
  EXPECT_EQ(bodyRepresentation(beam).get("RepresentationType").as_text(),
            c.clipPlanes                                         ? "Clipping"
            : std::string(c.solidType) == "IfcExtrudedAreaSolid" ? "SweptSolid"
                                                                 : "AdvancedSweptSolid");
  const ifc::Attr description = beam.get("Description");
  // Has to be an ASSERT: going on after a mismatch would read text from an unset attribute.
  ASSERT_EQ(!description.is_unset(), c.description.has_value());
  if (c.description) {
    EXPECT_EQ(description.as_text(), *c.description);
  }
  expectWrittenAndReadValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamSweepTest, ::testing::ValuesIn(kSweepCases), ByName());

// ------------------------------------------------------------ mitred ends

// The signed distance of p from the plane, positive on the kept side.
double kept(const std::pair<Vector, Vector>& plane, const Vector& p) {
  // The normal is brought to unit length first, so the result is a true distance that can be held
  // against kTol.
  return (p - plane.first).dot(unit(plane.second));
}

// Carries no expected planes, because the test derives them from the joint records. Each joint
// listed must therefore be one that gets a mitre; a right-angled one would upset the count.
struct MitreCase {
  const char* name;
  Record beam;
  JointBeams joints;
};

const MitreCase kMitreCases[] = {
    {"start, counter-clockwise", beamRecord({}), k60AtStart},
    {"start, clockwise", beamRecord({}), k60AtStartClockwise},
    {"end", beamRecord({}), k60AtEnd},
    {"both ends", beamRecord({}), k60AtBothEnds},
    {"eccentric beam", beamRecord({.ecc = 100}), k60AtBothEnds},
    // Its axis tilts from mid-height to mid-height of the deepening section; the mitres stay
    // upright.
    {"tapered I", beamRecord({.section = "22,300,20,800,500,12", .kind = 22}), k60AtBothEnds},
    {"diagonal beam",
     beamRecord({.x2 = 5000, .y2 = 5000 * kSqrt3}),
     {{"J1", connected(2, "J1", 0, 0, 10000, 0)}}},
};

class BeamMitreTest : public BeamTest, public ::testing::WithParamInterface<MitreCase> {};

// Each clip plane is the far face of the beam framing in there: square to it and half its
// width (200) beyond its centre line. The end reaches that face across its whole width (one
// corner lies on it, the rest beyond it), and the beam itself is what is kept.
TEST_P(BeamMitreTest, ClippedAlongTheFarFaceOfTheConnectedBeam) {
  const MitreCase& c = GetParam();
  const ifc::Entity beam = CreateBeam(file, c.beam, kStdFlr, c.joints).at(0);
  const std::vector<std::pair<Vector, Vector>> planes = worldClipPlanes(beam);
  ASSERT_EQ(planes.size(), c.joints.size());
  const bool rectangle =
      sweptSolidOf(bodyItem(beam)).get("SweptArea").as_entity().is_a("IfcRectangleProfileDef");
  const std::vector<Vector> corners = rectangle ? worldCorners(beam) : std::vector<Vector>{};
  const auto [start, end] = sweptEnds(beam);

  for (std::size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE("plane " + std::to_string(i));
    const auto& plane = planes[i];
    // A normal without a vertical part means an upright cut, even where the beam's own axis tilts.
    EXPECT_NEAR(plane.second.z, 0.0, kTol);

    // Planes are listed outermost (last applied) first.
    const Record& other = c.joints[c.joints.size() - 1 - i].second;
    // Fields 5 to 8 of a record are x1, y1, x2 and y2, so this is the neighbour's centre line in
    // plan, taken without its levels.
    const Vector o1(other[5].as_real(), other[6].as_real(), 0);
    const Vector along = unit(Vector(other[7].as_real(), other[8].as_real(), 0) - o1);
    EXPECT_NEAR(unit(plane.second).dot(along), 0.0, kTol);
    // Dropped to z = 0, where the centre line was placed, to leave a distance in plan.
    const Vector onPlane(plane.first.x, plane.first.y, 0);
    // With a unit direction, the z of the cross product is the distance from the centre line, and
    // half of the 400 width is 200. The sign is dropped since the face may lie on either side; the
    // checks below settle which one.
    EXPECT_NEAR(std::abs((onPlane - o1).cross(along).z), 200.0, kTol);

    // Guards against a flipped normal, which would keep the sliver beyond the joint and cut the
    // beam away.
    EXPECT_GT(kept(plane, (start + end) * 0.5), 0.0);
    if (!rectangle) continue;
    const bool atStart = (plane.first - start).Length() < (plane.first - end).Length();
    // Starts below any real distance and ends as the largest one among the four corners of this
    // end. Zero means that no corner stops short of the plane. A positive value would mean an end
    // too short to fill the mitre, a negative one an end longer than needed.
    double nearest = -1e300;
    for (std::size_t k = atStart ? 0 : 4; k < (atStart ? 4u : 8u); ++k)
      nearest = std::max(nearest, kept(plane, corners[k]));
    EXPECT_NEAR(nearest, 0.0, kTol);
  }
  expectWrittenAndReadValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamMitreTest, ::testing::ValuesIn(kMitreCases), ByName());

// The side-view beams are swept across their width, in a frame of their own; their mitres
// are the same faces as those of a rectangular beam on the same joints.
TEST_F(BeamTest, SideViewBeamsAreMitredAlongTheSameFaces) {
  // The rectangular beam serves as the yardstick, its own planes being checked in the mitre test
  // above.
  const ifc::Entity reference = CreateBeam(file, beamRecord({}), kStdFlr, k60AtBothEnds).at(0);
  const std::vector<std::pair<Vector, Vector>> expected = worldClipPlanes(reference);
  ASSERT_EQ(expected.size(), 2u);
  for (const char* section : {"21,300,600,400", "23,300,600,400,20,20"}) {
    SCOPED_TRACE(section);
    // The second character of the section text tells "21" from "23".
    const Value kind = section[1] == '1' ? 21 : 23;
    const Elements result =
        CreateBeam(file, beamRecord({.section = section, .kind = kind}), kStdFlr, k60AtBothEnds);
    const std::vector<std::pair<Vector, Vector>> planes = worldClipPlanes(result.at(0));
    ASSERT_EQ(planes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_VEC_NEAR(unit(planes[i].second), unit(expected[i].second), kTol);
      // Only asks that the point lies somewhere on the expected plane. A sweep in another frame
      // may describe the same plane by a different point.
      EXPECT_NEAR(kept(expected[i], planes[i].first), 0.0, kTol);
    }
    // The hollow runs through the mitred ends unclipped: they stay open.
    if (kind == 23) {
      EXPECT_TRUE(worldClipPlanes(result.at(1)).empty());
    }
  }
  // Covers the reference and both side-view beams at once, as they share one file.
  expectWrittenAndReadValid();
}

// ------------------------------------------------------------ composite sections

struct CompositeCase {
  const char* name;
  Record beam;
  JointBeams joints;
  std::optional<std::string> description;
};

// The 800 is the overall depth, which the mid-height check in the test relies on.
const char* const kEncasedI = "101,400,800,200,400,10,16";

const CompositeCase kCompositeCases[] = {
    {"level", beamRecord({.section = kEncasedI, .kind = 101}), {}, std::nullopt},
    {"mitred", beamRecord({.section = kEncasedI, .kind = 101}), k60AtBothEnds, std::nullopt},
    {"sloping",
     beamRecord({.section = kEncasedI, .kind = 101, .hdiff2 = 300}),
     {},
     "(0,0), (0,300)"},
};

// The ends themselves are not compared with fixed numbers, apart from the start level; what counts
// is that the two parts agree with each other.
class BeamCompositeTest : public BeamTest, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(BeamCompositeTest, OneAssemblyOfTwoFullLengthParts) {
  const CompositeCase& c = GetParam();
  const Elements result = CreateBeam(file, c.beam, kStdFlr, c.joints);
  ASSERT_EQ(result.size(), 1u);
  // The result holds the assembly alone; its parts have to be found through the file.
  EXPECT_EQ(result[0].type(), "IfcElementAssembly");
  EXPECT_EQ(result[0].get("Name").as_text(), "Beam_1");
  const std::vector<ifc::Entity> parts = partsOf(file, result[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].get("Name").as_text(), "Beam_1_1");
  EXPECT_EQ(parts[1].get("Name").as_text(), "Beam_1_2");

  const auto [start, end] = sweptEnds(parts[0]);
  const auto [steelStart, steelEnd] = sweptEnds(parts[1]);
  // Both parts share one axis. If only one of them were moved out at a joint, the two would no
  // longer end together.
  EXPECT_VEC_NEAR(steelStart, start, kTol);
  EXPECT_VEC_NEAR(steelEnd, end, kTol);
  // Holds for the sloping case as well, because that one is raised at end 2 only.
  EXPECT_NEAR(start.z, 3000 - 400, kTol);  // mid-height of the 800 deep section
  const std::vector<std::pair<Vector, Vector>> planes = worldClipPlanes(parts[0]);
  const std::vector<std::pair<Vector, Vector>> steelPlanes = worldClipPlanes(parts[1]);
  ASSERT_EQ(planes.size(), c.joints.size());
  ASSERT_EQ(steelPlanes.size(), planes.size());
  // The same cuts in the same order on both parts, so a mitre goes through the whole section.
  for (std::size_t i = 0; i < planes.size(); ++i) {
    EXPECT_VEC_NEAR(steelPlanes[i].first, planes[i].first, kTol);
    EXPECT_VEC_NEAR(steelPlanes[i].second, planes[i].second, kTol);
  }
  // The offsets are described on the part, so the assembly is not asked for them.
  const ifc::Attr description = parts[0].get("Description");
  ASSERT_EQ(!description.is_unset(), c.description.has_value());
  if (c.description) {
    EXPECT_EQ(description.as_text(), *c.description);
  }
  expectWrittenAndReadValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamCompositeTest, ::testing::ValuesIn(kCompositeCases), ByName());

// ------------------------------------------------------------ arcs

struct ArcCase {
  const char* name;
  Record beam;
  JointBeams joints;
  Vector start;      // world centre of the start section
  Vector tangent;    // along the beam at the start
  Vector axisPoint;  // a point of the (vertical) revolution axis, at the start's level
  double axisTurn;   // +1 counter-clockwise seen from above, -1 clockwise
  Vector end;        // the start carried through the revolution
};

// The same flag value goes with both turning directions in the table, so the direction has to
// follow from the two ends and the centre.
Record arc(BeamSpec s) {
  s.arc = -1;
  return beamRecord(s);
}

// The cases are quarter turns, as the test expects 90 degrees throughout. The one about (1000,
// 2000) goes from east of its centre to south of it, hence clockwise with tangent (0, -1, 0).
// Eccentricity changes the radius whatever the turn: 1000 + 100 = 1100 counter-clockwise and 1000
// - 100 = 900 clockwise. The round section of 300 has its centre at 3000 - 150 = 2850. The sloping
// record still ends at 2700, its rise of 300 being ignored.
const ArcCase kArcCases[] = {
    {"quarter, counter-clockwise",
     arc({.x1 = 1000, .y1 = 0, .x2 = 0, .y2 = 1000}),
     {},
     {1000, 0, 2700},
     {0, 1, 0},
     {0, 0, 2700},
     1,
     {0, 1000, 2700}},
    {"quarter, clockwise",
     arc({.x1 = 0, .y1 = 1000, .x2 = 1000, .y2 = 0}),
     {},
     {0, 1000, 2700},
     {1, 0, 0},
     {0, 0, 2700},
     -1,
     {1000, 0, 2700}},
    {"about an offset centre",
     arc({.x1 = 3000, .y1 = 2000, .x2 = 1000, .y2 = 0, .x0 = 1000, .y0 = 2000}),
     {},
     {3000, 2000, 2700},
     {0, -1, 0},
     {1000, 2000, 2700},
     -1,
     {1000, 0, 2700}},
    // The ends stay on the circle: an arc is not trimmed against the beams at its joints.
    {"with connected beams",
     arc({.x1 = 1000, .y1 = 0, .x2 = 0, .y2 = 1000}),
     {{"J1", connected(2, "J1", 1000, 0, 2000, 0)}, {"J2", connected(3, "J2", 0, 1000, 0, 2000)}},
     {1000, 0, 2700},
     {0, 1, 0},
     {0, 0, 2700},
     1,
     {0, 1000, 2700}},
    {"sloping record, built level",
     arc({.x1 = 1000, .y1 = 0, .x2 = 0, .y2 = 1000, .hdiff2 = 300}),
     {},
     {1000, 0, 2700},
     {0, 1, 0},
     {0, 0, 2700},
     1,
     {0, 1000, 2700}},
    // A round section has no third dimension and needs none.
    {"round section",
     arc({.x1 = 1000, .y1 = 0, .x2 = 0, .y2 = 1000, .section = "3,300", .kind = 3}),
     {},
     {1000, 0, 2850},
     {0, 1, 0},
     {0, 0, 2850},
     1,
     {0, 1000, 2850}},
    // Eccentric arcs stay concentric, positive outward.
    {"eccentric, outward",
     arc({.ecc = 100, .x1 = 1000, .y1 = 0, .x2 = 0, .y2 = 1000}),
     {},
     {1100, 0, 2700},
     {0, 1, 0},
     {0, 0, 2700},
     1,
     {0, 1100, 2700}},
    {"eccentric, inward",
     arc({.ecc = -100, .x1 = 0, .y1 = 1000, .x2 = 1000, .y2 = 0}),
     {},
     {0, 900, 2700},
     {1, 0, 0},
     {0, 0, 2700},
     -1,
     {900, 0, 2700}},
};

class BeamArcTest : public BeamTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(BeamArcTest, RevolvedAboutItsCentre) {
  const ArcCase& c = GetParam();
  const Elements result = CreateBeam(file, c.beam, kStdFlr, c.joints);
  ASSERT_EQ(result.size(), 1u);
  const ifc::Entity beam = result[0];
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_1");
  ASSERT_EQ(bodyItem(beam).type(), "IfcRevolvedAreaSolid");

  const Frame frame = elementFrame(beam);
  EXPECT_VEC_NEAR(frame.origin, c.start, kTol);
  // The section has to stand square to the circle at the start, so the frame's z follows the
  // tangent and not the chord between the ends.
  EXPECT_VEC_NEAR(frame.z, c.tangent, kTol);
  // The 300 wide section lies across the radius, its 600 upright.
  EXPECT_VEC_NEAR(frame.x, unit(Vector(c.axisPoint.x - c.start.x, c.axisPoint.y - c.start.y, 0)),
                  kTol);

  const Revolution r = revolutionOf(beam);
  EXPECT_NEAR(r.degrees, 90.0, kTol);
  // The angle is positive in both directions; clockwise shows as an axis pointing down.
  EXPECT_VEC_NEAR(unit(r.axisDirection), Vector(0, 0, c.axisTurn), kTol);
  EXPECT_VEC_NEAR(r.axisPoint, c.axisPoint, kTol);
  // Checks axis, angle and start together. Starting at (1000, 0), a turn the wrong way would land
  // on (0, -1000) instead of (0, 1000).
  EXPECT_VEC_NEAR(r.sweep(frame.origin), c.end, kTol);
  expectWrittenAndReadValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamArcTest, ::testing::ValuesIn(kArcCases), ByName());

// ------------------------------------------------------------ tapered rectangles

struct TaperCase {
  const char* name;
  Record beam;
  JointBeams joints;
  // Left empty for the hollow beam, which the test also uses to tell hollow from solid.
  std::optional<std::string> profileName;
  // World points of the side outline on the right face: top and bottom at end 1, then
  // top and bottom at end 2, and how far across the width the sweep goes.
  Vector top1, bottom1, top2, bottom2, across;
};

// With 300,600,400 the underside climbs from 2400 at end 1 to 2600 at end 2 beneath a level top.
// The name rounds halves to the even number, 600.5 to 600 and 401.5 to 402, while the outline
// keeps 2399.5 and 2598.5. Eccentricity 100 takes the right face from -150 to -50. For a beam
// along y the right face is at x = +150 and the sweep goes towards -x.
const TaperCase kTaperCases[] = {
    {"solid",
     beamRecord({.section = "21,300,600,400", .kind = 21}),
     {},
     "21,300,600,400",
     {0, -150, 3000},
     {0, -150, 2400},
     {10000, -150, 3000},
     {10000, -150, 2600},
     {0, 300, 0}},
    {"rounded name",
     beamRecord({.section = "21,300,600.5,401.5", .kind = 21}),
     {},
     "21,300,600,402",
     {0, -150, 3000},
     {0, -150, 2399.5},
     {10000, -150, 3000},
     {10000, -150, 2598.5},
     {0, 300, 0}},
    {"eccentric",
     beamRecord({.ecc = 100, .section = "21,300,600,400", .kind = 21}),
     {},
     "21,300,600,400",
     {0, -50, 3000},
     {0, -50, 2400},
     {10000, -50, 3000},
     {10000, -50, 2600},
     {0, 300, 0}},
    {"sloping record, built level",
     beamRecord({.section = "21,300,600,400", .kind = 21, .hdiff2 = 300}),
     {},
     "21,300,600,400",
     {0, -150, 3000},
     {0, -150, 2400},
     {10000, -150, 3000},
     {10000, -150, 2600},
     {0, 300, 0}},
    {"along y",
     beamRecord({.x2 = 0, .y2 = 8000, .section = "21,300,600,400", .kind = 21}),
     {},
     "21,300,600,400",
     {150, 0, 3000},
     {150, 0, 2400},
     {150, 8000, 3000},
     {150, 8000, 2600},
     {-300, 0, 0}},
    {"adjusted at the start",
     beamRecord({.section = "21,300,600,400", .kind = 21}),
     kRightAngleAtStart,
     "21,300,600,400",
     {-200, -150, 3000},
     {-200, -150, 2400},
     {10000, -150, 3000},
     {10000, -150, 2600},
     {0, 300, 0}},
    {"hollow",
     beamRecord({.section = "23,300,600,400,20,20", .kind = 23}),
     {},
     std::nullopt,
     {0, -150, 3000},
     {0, -150, 2400},
     {10000, -150, 3000},
     {10000, -150, 2600},
     {0, 300, 0}},
};

class BeamTaperTest : public BeamTest, public ::testing::WithParamInterface<TaperCase> {};

TEST_P(BeamTaperTest, SideViewHangsFromTheTopOfEnd1) {
  const TaperCase& c = GetParam();
  const Elements result = CreateBeam(file, c.beam, kStdFlr, c.joints);
  const bool hollow = !c.profileName;
  // A hollow beam brings its opening along as a second element, after the beam.
  ASSERT_EQ(result.size(), hollow ? 2u : 1u);
  const ifc::Entity beam = result[0];
  EXPECT_EQ(beam.type(), "IfcBeam");
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_1");

  const ifc::Entity solid = sweptSolidOf(bodyItem(beam));
  // The side view is swept across the beam, so the depth is the width of 300 and not the length.
  EXPECT_NEAR(solid.get("Depth").as_real(), 300.0, kTol);
  const ifc::Attr profileName = solid.get("SweptArea").as_entity().get("ProfileName");
  ASSERT_EQ(!profileName.is_unset(), c.profileName.has_value());
  if (c.profileName) {
    EXPECT_EQ(profileName.as_text(), *c.profileName);
  }

  // Outline p1 (top, end 1), p2 (top, end 2), p3 (bottom, end 2), p4 (bottom, end 1), p1.
  const std::vector<Vector> outline = worldOutline(beam);
  // Five points for the right face, the first repeated to close it, then the same five on the
  // opposite face.
  ASSERT_EQ(outline.size(), 10u);
  EXPECT_VEC_NEAR(outline[0], c.top1, kTol);
  EXPECT_VEC_NEAR(outline[1], c.top2, kTol);
  EXPECT_VEC_NEAR(outline[2], c.bottom2, kTol);
  EXPECT_VEC_NEAR(outline[3], c.bottom1, kTol);
  EXPECT_VEC_NEAR(outline[4], outline[0], kTol);
  // Point 5 is point 0 carried across the width, which shows the sweep going to the left and not
  // away from the beam.
  EXPECT_VEC_NEAR(outline[5], c.top1 + c.across, kTol);

  if (hollow) {
    // Between the 20 plates, 20 beyond each end: the hollow is open at both ends.
    const ifc::Entity opening = result[1];
    EXPECT_EQ(opening.type(), "IfcOpeningElement");
    EXPECT_EQ(opening.get("Name").as_text(), "Hole_1");
    // The width of 300 less a plate of 20 on either side.
    EXPECT_NEAR(sweptSolidOf(bodyItem(opening)).get("Depth").as_real(), 260.0, kTol);
    const std::vector<Vector> hole = worldOutline(opening);
    ASSERT_EQ(hole.size(), 10u);
    // The hollow overshoots the ends but keeps the levels it has at them: 2400 + 20 = 2420 at x =
    // -20 and 2600 + 20 = 2620 at x = 10020. The slope is not carried on past the beam.
    EXPECT_VEC_NEAR(hole[0], Vector(-20, -130, 2980), kTol);
    EXPECT_VEC_NEAR(hole[1], Vector(10020, -130, 2980), kTol);
    EXPECT_VEC_NEAR(hole[2], Vector(10020, -130, 2620), kTol);
    EXPECT_VEC_NEAR(hole[3], Vector(-20, -130, 2420), kTol);
    EXPECT_VEC_NEAR(hole[5], Vector(-20, 130, 2980), kTol);

    const std::vector<ifc::Entity> voids = file.by_type("IfcRelVoidsElement");
    // An opening takes material away only through this relation, so there must be one and it must
    // tie this opening to this beam.
    ASSERT_EQ(voids.size(), 1u);
    EXPECT_EQ(voids[0].get("RelatingBuildingElement").as_entity(), beam);
    EXPECT_EQ(voids[0].get("RelatedOpeningElement").as_entity(), opening);
  }
  expectWrittenAndReadValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, BeamTaperTest, ::testing::ValuesIn(kTaperCases), ByName());

}  // namespace
}  // namespace structifc::testing
