// Every kind of slab written to a file, read back, validated, and its top face found where
// the model puts it, from the entities as read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "ifc/guid.hpp"
#include "ifc/validate.hpp"
#include "members/slabs/canti_records.hpp"
#include "members/slabs/canti_slab.hpp"
#include "members/slabs/panel_records.hpp"
#include "members/slabs/slab.hpp"
#include "members/slabs/slab_holes.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::arcPiece;
using testing::expectNear;
using testing::foldRows;
using testing::kStdFlr;
using testing::MessageLog;
using testing::panel;
using testing::sameRing;
using testing::straightPiece;
using testing::straightPieces;
using testing::topFace;
using Outline = std::vector<Vector>;

// Gives the world position of an outline whose z values are offsets from the floor at 3000.
Outline atFloor(const Outline& outline) {
  Outline out;
  for (const Vector& p : outline) out.emplace_back(p.x, p.y, p.z + 3000);
  return out;
}

/// Writes the file, reads it back, and expects both to be valid IFC4.
ifc::File writtenAndRead(const ifc::File& file, const std::string& name) {
  // Joins all problems into one failure message, so a broken file shows everything at once, and
  // names the stage: a fault in the first round lies in the building, one that appears in the
  // second in writing or reading.
  const auto expectNoProblems = [](const ifc::File& f, const char* which) {
    const std::vector<std::string> problems = ifc::validate(f);
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << which << ":" << all;
  };
  expectNoProblems(file, "as built");
  // The process id in the name keeps test programs running side by side from overwriting each
  // other's files.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("structifc-slabs-" + name + "-" + std::to_string(::getpid()) + ".ifc");
  {
    // The stream lives in its own block so that it is flushed and closed before the file is read.
    std::ofstream out(path);
    file.write(out);
  }
  ifc::File read = ifc::File::read_file(path.string());
  std::filesystem::remove(path);
  expectNoProblems(read, "read back");
  return read;
}

// value() throws if no result comes back, so this helper suits panels that are expected to be
// built.
Elements slab(ifc::File& file, const Record& record, const Value& cords = Value(),
              const std::vector<Record>& props = {}) {
  return CreateSlab(file, record, kStdFlr, 120, cords, {}, props).value();
}

/// The slab elements of a file as read, in file order.
std::vector<ifc::Entity> slabsOf(const ifc::File& file) {
  return file.by_type("IfcSlab");
}

class WrittenSlabTest : public testing::IfcFileTest {};

const Outline kFlat{{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 0}};

TEST_F(WrittenSlabTest, PolygonalPanelsHaveTheirOutlineInTheTopFace) {
  const Outline sloped{{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 800}, {0, 4000, 800}};
  // The last corner is 300 off the plane of the others, far beyond what is projected, so this
  // panel comes out as two triangles.
  const Outline warped{{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 300}};
  struct Case {
    const char* name;
    std::function<void(ifc::File&)> build;
    std::vector<Outline> tops;  // of each slab element, in order
  };
  // Each case names one top face per expected element. The warped one has two that share the
  // diagonal from corner 0 to corner 2; the others have one.
  const Case cases[] = {
      {"flat", [&](ifc::File& f) { slab(f, panel(kFlat)); }, {atFloor(kFlat)}},
      {"sloped",
       [&](ifc::File& f) { slab(f, panel(sloped), straightPieces(sloped)); },
       {atFloor(sloped)}},
      {"warped",
       [&](ifc::File& f) {
         // Catches the messages the split gives off, and has to be alive during the call below.
         MessageLog log;
         slab(f, panel(warped), straightPieces(warped));
       },
       {{atFloor(warped)[0], atFloor(warped)[1], atFloor(warped)[2]},
        {atFloor(warped)[0], atFloor(warped)[2], atFloor(warped)[3]}}},
      {"folded",
       [&](ifc::File& f) {
         // The region is sunk by 80 with a sunk floor of 120, so 200 in all against a slab of 120,
         // and both a pocket and an extension are made. The expected top is still the whole
         // outline, because it is taken from the slab body before the pocket is cut.
         slab(f, panel(kFlat), Value(),
              foldRows("4,4",
                       "1000,1000,3000,1000,3000,2500,1000,2500,"
                       "1000,1000,3000,1000,150,3000,1000,3000,2500,150,"
                       "3000,2500,1000,2500,150,1000,2500,1000,1000,150,80,120"));
       },
       {atFloor(kFlat)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate file for each case, so that the slabs found after reading are those of this case
    // alone. It needs its own project setup because the fixture's file is not used.
    ifc::File built;
    ifc::setupProject(built);
    c.build(built);
    const ifc::File read = writtenAndRead(built, c.name);
    const std::vector<ifc::Entity> slabs = slabsOf(read);
    // Must hold before the loop, which uses the same index for both lists.
    ASSERT_EQ(slabs.size(), c.tops.size());
    for (std::size_t i = 0; i < slabs.size(); ++i)
      EXPECT_TRUE(sameRing(topFace(slabs[i]), c.tops[i], 1e-6)) << "slab " << i;
  }
}

TEST_F(WrittenSlabTest, APanelWithTwoHolesIsVoidedByBoth) {
  // Kept for later, as the holes and the relations below refer to this element.
  const ifc::Entity s = slab(file, panel(kFlat)).front();
  // The first hole starts at (1000, 1000), moved by (100, 200), and measures 900 by 600, so it
  // spans (1100, 1200) to (2000, 1800). The second is turned by 90 degrees about (4000, 2000): its
  // 500 runs along +Y and its 400 along -X, so it spans (3600, 2000) to (4000, 2500).
  const std::vector<Record> holes{{1, 0, 100, 200, 0, 1, "1,900,600", 0, 1000, 1000},
                                  {2, 0, 0, 0, 90, 1, "1,500,400", 0, 4000, 2000}};
  const Elements openings = CreateHolesInSlab(file, s, panel(kFlat), holes, 120);
  const ifc::Entity owner = file.by_type("IfcOwnerHistory").at(0);
  // The relation is what makes an opening cut the slab. This test adds one for each opening, with
  // the slab before the opening, and the checks below read them back in that order.
  for (const ifc::Entity opening : openings)
    file.create("IfcRelVoidsElement", {create_guid(), owner, nullptr, nullptr, s, opening});

  const ifc::File read = writtenAndRead(file, "holes");
  const std::vector<ifc::Entity> slabs = slabsOf(read);
  ASSERT_EQ(slabs.size(), 1u);
  EXPECT_TRUE(sameRing(topFace(slabs[0]), atFloor(kFlat), 1e-6));
  const std::vector<ifc::Entity> voids = read.by_type("IfcRelVoidsElement");
  ASSERT_EQ(voids.size(), 2u);
  // Each box stands on the plan level over its rectangle, through the slab.
  const std::array<Vector, 2> expected[] = {
      {Vector(1100, 1200, 0), Vector(2000, 1800, 10000)},
      {Vector(3600, 2000, 0), Vector(4000, 2500, 10000)},
  };
  for (std::size_t i = 0; i < voids.size(); ++i) {
    SCOPED_TRACE("hole " + std::to_string(i));
    EXPECT_EQ(voids[i].get("RelatingBuildingElement").as_entity(), slabs[0]);
    const ifc::Entity opening = voids[i].get("RelatedOpeningElement").as_entity();
    // Reduces the opening to its lowest and highest corner in the world. The height from 0 to
    // 10000 takes in the whole slab, which lies between 2880 and 3000.
    const std::array<Vector, 2> box = testing::boxOf(testing::worldCorners(opening));
    expectNear(box[0], expected[i][0], 1e-9);
    expectNear(box[1], expected[i][1], 1e-9);
  }
}

TEST_F(WrittenSlabTest, AStraightCantileverSlabHasItsTopAtTheStoreyTop) {
  CreateCantiSlab(file, testing::canti({}), testing::kStorey3000, 120, {});
  const ifc::File read = writtenAndRead(file, "canti");
  const std::vector<ifc::Entity> slabs = slabsOf(read);
  ASSERT_EQ(slabs.size(), 1u);
  // Corners 4 to 7 form the upper ring, so they are the ones expected at the storey height of
  // 3000.
  const std::vector<Vector> corners = testing::worldCorners(slabs[0]);
  EXPECT_TRUE(sameRing({corners[4], corners[5], corners[6], corners[7]},
                       {{1000, 0, 3000}, {3000, 0, 3000}, {3000, 1500, 3000}, {1000, 1500, 3000}},
                       1e-6));
}

TEST_F(WrittenSlabTest, AnArcCantileverSlabSweepsItsTopFromEndToEnd) {
  // The arc runs from (5000, 0) to (0, 5000) about the origin, and the slab reaches 1000 outward
  // from it, to a radius of 6000.
  CreateCantiSlab(file, testing::canti(testing::arcCanti(5000, 0, 0, 5000)), testing::kStorey3000,
                  120, {});
  const ifc::File read = writtenAndRead(file, "arc-canti");
  const std::vector<ifc::Entity> slabs = slabsOf(read);
  ASSERT_EQ(slabs.size(), 1u);
  const ifc::Entity solid = testing::bodyItem(slabs[0]);
  ASSERT_EQ(solid.type(), "IfcRevolvedAreaSolid");
  const testing::Frame frame = testing::elementFrame(slabs[0]);
  const ifc::Entity profile = solid.get("SweptArea").as_entity();
  // A rectangle profile is centred on its position, so its edges lie half a dimension to either
  // side.
  const double hx = profile.get("XDim").as_real() / 2;
  const double hy = profile.get("YDim").as_real() / 2;
  // The top edge of the cross-section at end 1, then turned about the axis to end 2.
  const Vector inner = frame.toWorld(Vector(hx, hy, 0));
  // Local -x points away from the centre, which is why the outer edge takes the negative half
  // width.
  const Vector outer = frame.toWorld(Vector(-hx, hy, 0));
  expectNear(inner, Vector(5000, 0, 3000), 1e-6);
  expectNear(outer, Vector(6000, 0, 3000), 1e-6);
  const ifc::Entity axis = solid.get("Axis").as_entity();
  const Vector centre = frame.toWorld(testing::pointOf(axis.get("Location").as_entity()));
  const Vector up = frame.directionToWorld(testing::directionOf(axis.get("Axis").as_entity()));
  // The angle is held in degrees while the rotation takes radians, so a quarter turn of 90 becomes
  // pi / 2.
  const double angle = solid.get("Angle").as_real() * std::numbers::pi / 180.0;
  // The axis does not have to pass through the world origin, so the point is taken relative to the
  // centre, turned, and moved back. The direction of the axis matters: about the opposite one, the
  // inner edge would end at (0, -5000).
  const auto turned = [&](const Vector& p) {
    return centre + DraftVecUtils::rotate(p - centre, angle, up);
  };
  expectNear(turned(inner), Vector(0, 5000, 3000), 1e-6);
  expectNear(turned(outer), Vector(0, 6000, 3000), 1e-6);
}

TEST_F(WrittenSlabTest, ACurvedOutlinePanelHasItsPiecesInTheTopFace) {
  // The third piece gives centre, start and end: a quarter circle of radius 2000 about (4000,
  // 2000), which rounds off the corner (6000, 4000) of the panel's vertex list. The pieces are in
  // order, each starting where the one before ended.
  const Value cords(Value::List{
      straightPiece({0, 0, 0}, {6000, 0, 0}),
      straightPiece({6000, 0, 0}, {6000, 2000, 0}),
      arcPiece({4000, 2000, 0}, {6000, 2000, 0}, {4000, 4000, 0}),
      straightPiece({4000, 4000, 0}, {0, 4000, 0}),
      straightPiece({0, 4000, 0}, {0, 0, 0}),
  });
  // The record still holds the four square corners, so the rounded result below can come from the
  // pieces alone.
  slab(file, panel(kFlat), cords);
  const ifc::File read = writtenAndRead(file, "curved");
  const std::vector<ifc::Entity> slabs = slabsOf(read);
  ASSERT_EQ(slabs.size(), 1u);
  const std::vector<testing::OutlineSegment> segments = testing::outlineSegments(slabs[0]);
  const std::vector<Vector> corners{
      {0, 0, 3000}, {6000, 0, 3000}, {6000, 2000, 3000}, {4000, 4000, 3000}, {0, 4000, 3000}};
  ASSERT_EQ(segments.size(), 5u);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    expectNear(segments[i].start, corners[i], 1e-9);
    // The modulo takes the last segment back to the first corner, so the loop also proves that the
    // outline is closed.
    expectNear(segments[i].end, corners[(i + 1) % corners.size()], 1e-9);
    EXPECT_EQ(segments[i].arc, i == 2);
  }
  // Both ends of an arc fit two curves on the same circle, so the middle is checked as well. Half
  // of the quarter turn gives (5414.2, 3414.2); going the long way round would give (2585.8,
  // 585.8).
  const double d = 2000 * std::sqrt(0.5);
  expectNear(segments[2].mid, Vector(4000 + d, 2000 + d, 3000), 1e-9);
}

}  // namespace
}  // namespace structifc
