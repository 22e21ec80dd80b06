#include "geometry/eccentricity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.hpp"

namespace structifc {
namespace {

constexpr double kTol = 1e-9;

// A beam record: id, eccentricity, start and end joint, the two ends.
Record beam(int id, double ecc, Value jt1, Value jt2, double x1, double y1, double x2, double y2) {
  return {0, id, ecc, jt1, jt2, x1, y1, x2, y2, "1,300,600"};
}

// The same member in the wall layout: joints at 4 and 5, ends at 6..9.
Record wall(int id, double ecc, Value jt1, Value jt2, double x1, double y1, double x2, double y2) {
  return {0, id, ecc, nullptr, jt1, jt2, x1, y1, x2, y2, 200};
}

void expectPoint(const Vector& got, double x, double y) {
  EXPECT_NEAR(got.x, x, kTol);
  EXPECT_NEAR(got.y, y, kTol);
  EXPECT_EQ(got.z, 0.0);
}

template <class E, class F>
std::string messageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception of the expected type";
  return {};
}

TEST(FindIntersection, CrossingLines) {
  const auto [px, py] = findIntersection(0, 0, 10, 0, 5, -5, 5, 5);
  EXPECT_EQ(px, 5.0);
  EXPECT_EQ(py, 0.0);
  const auto [qx, qy] = findIntersection(0, 0, 10, 10, 0, 10, 10, 0);
  EXPECT_NEAR(qx, 5.0, kTol);
  EXPECT_NEAR(qy, 5.0, kTol);
}

TEST(FindIntersection, ParallelLinesDivideByZero) {
  EXPECT_THROW(findIntersection(0, 0, 10, 0, 0, 5, 10, 5), ZeroDivisionError);
  // Collinear is parallel too.
  EXPECT_THROW(findIntersection(0, 0, 10, 0, 20, 0, 30, 0), ZeroDivisionError);
}

TEST(FindIntersection, NearlyParallelGivesAFarPoint) {
  const auto [px, py] = findIntersection(0, 0, 10, 0, 0, 5, 10, 5 + 1e-9);
  EXPECT_GT(std::abs(px), 1e9);
  (void)py;
}

TEST(GetCentLineOffset, ShiftsToTheLeftForPositiveEccentricity) {
  struct Case {
    const char* name;
    Record element;
    const char* type;
    double x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"beam, left", beam(1, 2, "J1", "J2", 0, 0, 10, 0), "beam", 0, 2, 10, 2},
      {"beam, right", beam(1, -2, "J1", "J2", 0, 0, 10, 0), "beam", 0, -2, 10, -2},
      {"wall layout", wall(1, 2, "J1", "J2", 0, 0, 10, 0), "wall", 0, 2, 10, 2},
      {"wall layout, right", wall(1, -2, "J1", "J2", 0, 0, 10, 0), "wall", 0, -2, 10, -2},
      // Any word but "beam" selects the wall layout.
      {"other word", wall(1, 2, "J1", "J2", 0, 0, 10, 0), "Beam", 0, 2, 10, 2},
      {"reversed", beam(1, 2, "J1", "J2", 10, 0, 0, 0), "beam", 10, -2, 0, -2},
      {"diagonal", beam(1, std::sqrt(2.0), "J1", "J2", 0, 0, 5, 5), "beam", -1, 1, 4, 6},
      {"zero eccentricity", beam(1, 0, "J1", "J2", 3, 4, 3, 9), "beam", 3, 4, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [p1, p2] = getCentLineOffset(c.element, c.type);
    expectPoint(p1, c.x1, c.y1);
    expectPoint(p2, c.x2, c.y2);
  }
}

TEST(GetCentLineOffset, CoincidentEndsNameTheMember) {
  const std::string msg = messageOf<GeometryError>(
      [] { getCentLineOffset(beam(7, 1, "J1", "J2", 5, 5, 5, 5), "beam"); });
  EXPECT_NE(msg.find("beam 7"), std::string::npos) << msg;
  EXPECT_NE(msg.find("(5.0, 5.0)"), std::string::npos) << msg;
  // Even without eccentricity the direction is needed.
  EXPECT_THROW(getCentLineOffset(wall(3, 0, "J1", "J2", 1, 1, 1, 1), "wall"), GeometryError);
}

TEST(GetCentLineOffset, ShortOrMalformedRecords) {
  const Record shortBeam{0, 7, 0.0, "J1", "J2", 0, 0, 10};
  const std::string msg = messageOf<IndexError>([&] { getCentLineOffset(shortBeam, "beam"); });
  EXPECT_NE(msg.find("beam 7: field 8 (y2)"), std::string::npos) << msg;
  // The beam layout read as a wall misses index 9.
  EXPECT_THROW(getCentLineOffset(beam(7, 0, "J1", "J2", 0, 0, 10, 0), "wall"), TypeError);
  Record textCoord = beam(7, 0, "J1", "J2", 0, 0, 10, 0);
  textCoord[5] = "0";
  EXPECT_THROW(getCentLineOffset(textCoord, "beam"), TypeError);
}

TEST(ReviseEcc, SignedDistanceToTheCrossing) {
  struct Case {
    const char* name;
    Record target, reference;
    Value jt;
    const char* type;
    double expected;
  };
  // Target from (0, 0) to (10, 0), start joint J1, end joint J2.
  const Record target = beam(1, 0, "J1", "J2", 0, 0, 10, 0);
  const Record targetWall = wall(1, 0, "J1", "J2", 0, 0, 10, 0);
  const Case cases[] = {
      // Reference centre line shifted to x = -1, beyond the start: extend by 1.
      {"start, outside", target, beam(2, 1, "J1", "J3", 0, -5, 0, 5), "J1", "beam", 1.0},
      // Shifted to x = 1, inside the target: pull back by 1.
      {"start, inside", target, beam(2, -1, "J1", "J3", 0, -5, 0, 5), "J1", "beam", -1.0},
      // Joint is not the start: the end (10, 0) is used.
      {"end, inside", target, beam(2, 0, "J2", "J3", 9, -5, 9, 5), "J2", "beam", -1.0},
      {"end, outside", target, beam(2, 0, "J2", "J3", 11, -5, 11, 5), "J2", "beam", 1.0},
      // An identifier that is neither joint counts as the end.
      {"unknown joint", target, beam(2, 0, "J9", "J3", 11, -5, 11, 5), "J9", "beam", 1.0},
      // The target's own eccentricity moves the crossing along the oblique reference.
      {"eccentric target", beam(1, 1, "J1", "J2", 0, 0, 10, 0), beam(2, 0, "J1", "J3", 0, 0, 5, 5),
       "J1", "beam", -1.0},
      {"crossing at the joint", target, beam(2, 0, "J1", "J3", 0, -5, 0, 5), "J1", "beam", 0.0},
      {"wall layout", targetWall, wall(2, 1, "J1", "J3", 0, -5, 0, 5), "J1", "wall", 1.0},
      {"wall layout, end", targetWall, wall(2, 0, "J2", "J3", 9, -5, 9, 5), "J2", "wall", -1.0},
      // Joint identifiers compare as values: 3 equals 3.0.
      {"numeric joints", beam(1, 0, 3, 4, 0, 0, 10, 0), beam(2, -1, 3, 5, 0, -5, 0, 5), 3.0, "beam",
       -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(reviseEcc(c.target, c.reference, c.jt, c.type), c.expected, kTol);
  }
}

TEST(ReviseEcc, ParallelCentreLinesNameBothMembersAndTheJoint) {
  const std::string msg = messageOf<ZeroDivisionError>([] {
    reviseEcc(beam(7, 1, "J1", "J2", 0, 0, 10, 0), beam(9, 0, "J2", "J3", 10, 0, 20, 0), "J2",
              "beam");
  });
  EXPECT_NE(msg.find("beam 7: at joint J2 with beam 9: "), std::string::npos) << msg;
  EXPECT_NE(msg.find("parallel"), std::string::npos) << msg;
}

TEST(ReviseEcc, MemberWithoutDirection) {
  const std::string msg = messageOf<GeometryError>([] {
    reviseEcc(wall(4, 0, "A", "B", 0, 0, 10, 0), wall(5, 1, "A", "C", 0, 0, 0, 0), "A", "wall");
  });
  EXPECT_NE(msg.find("wall 4: at joint A with wall 5: wall 5: "), std::string::npos) << msg;
}

}  // namespace
}  // namespace structifc
