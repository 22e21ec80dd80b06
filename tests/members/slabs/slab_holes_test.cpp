/*
 * Checks how CreateHolesInSlab turns hole records into IfcOpeningElement boxes on a finished slab.
 * The fixture makes a slab from a fixed outline and passes the same panel record on with the
 * holes, and the tests then read placement, profile and world corners back from the file. The
 * failure tests compare whole messages and also the file's size, because a refused call must leave
 * no entities behind. The slab's body is examined before the records, and the records are all read
 * before anything is created.
 */
#include "members/slabs/slab_holes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/guid.hpp"
#include "members/slabs/canti_records.hpp"
#include "members/slabs/canti_slab.hpp"
#include "members/slabs/panel_records.hpp"
#include "members/slabs/slab.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::directionOf;
using testing::expectNear;
using testing::foldRows;
using testing::IfcFileTest;
using testing::kStdFlr;
using testing::panel;
using testing::pointOf;

const std::vector<Vector> kOutline{{0, 0, 0}, {9000, 0, 0}, {9000, 6000, 0}, {0, 6000, 0}};

/// A hole record: (id, -, eccX, eccY, rotation, kind, shape, -, x0, y0).
Record hole(double eccX, double eccY, double rotation, Value kind = 1, Value shape = "1,900,600",
            double x0 = 5000, double y0 = 3000) {
  // The 3 in front is the id that the error messages name as "hole 3". Fields count from 0, so
  // kind is field 5, shape field 6 and y0 field 9.
  return {3, 0, eccX, eccY, rotation, kind, shape, 0, x0, y0};
}

class SlabHolesTest : public IfcFileTest {
 protected:
  ifc::Entity slab(const std::vector<Record>& props = {}) {
    // The panel keeps its default id 12, which the messages name as "slab 12". Passing fold rows
    // as props gives the slab a boolean body instead of a plain extrusion.
    return CreateSlab(file, panel(kOutline), kStdFlr, 120, Value(), {}, props)->front();
  }
  Elements holes(ifc::Entity s, const std::vector<Record>& records) {
    return CreateHolesInSlab(file, s, panel(kOutline), records, 120);
  }
};

TEST_F(SlabHolesTest, EachHoleIsABoxUpFromThePlanLevelOverItsRotatedRectangle) {
  struct Case {
    const char* name;
    Record hole;
    Vector origin;
    Vector x;
    std::array<Vector, 2> box;  // plan corners of the opening, z from 0 to 10000
  };
  // The offset and half the size are added first, then turned about (x0, y0). With offset (100,
  // 200) and size 900 by 600 the centre is (550, 500) from that point, which gives (5550, 3500)
  // unrotated. At 90 degrees it becomes (-500, 550), which gives (4500, 3550). The origin is thus
  // the rectangle's centre, not its corner.
  const Case cases[] = {
      {"rotation 0",
       hole(100, 200, 0),
       {5550, 3500, 0},
       {1, 0, 0},
       {Vector(5100, 3200, 0), Vector(6000, 3800, 10000)}},
      {"rotation 90",
       hole(100, 200, 90),
       {4500, 3550, 0},
       {0, 1, 0},
       {Vector(4200, 3100, 0), Vector(4800, 4000, 10000)}},
      {"rotation 180, no offset",
       hole(0, 0, 180),
       {4550, 2700, 0},
       {-1, 0, 0},
       {Vector(4100, 2400, 0), Vector(5000, 3000, 10000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a slab of its own, so openings from earlier cases cannot affect it.
    const Elements made = holes(slab(), {c.hole});
    ASSERT_EQ(made.size(), 1u);
    const ifc::Entity opening = made[0];
    EXPECT_EQ(opening.type(), "IfcOpeningElement");
    EXPECT_EQ(opening.get("Name").as_text(), "Slab_Hole");
    const testing::Frame frame = testing::elementFrame(opening);
    expectNear(frame.origin, c.origin, 1e-9);
    expectNear(frame.x, c.x, 1e-12);
    expectNear(frame.z, Vector(0, 0, 1));
    const ifc::Entity solid = testing::bodyItem(opening);
    EXPECT_EQ(solid.get("Depth").as_real(), 10000.0);
    const ifc::Entity profile = solid.get("SweptArea").as_entity();
    // The name is put together from the parsed numbers, so "900" in the record comes back as
    // "900.0".
    EXPECT_EQ(profile.get("ProfileName").as_text(), "1,900.0,600.0");
    EXPECT_EQ(profile.get("XDim").as_real(), 900.0);
    EXPECT_EQ(profile.get("YDim").as_real(), 600.0);
    // XDim and YDim stay 900 and 600 at every rotation because the placement does the turning.
    // Only the world box shows that at 90 degrees the hole is 600 wide in X and 900 in Y.
    const std::array<Vector, 2> box = testing::boxOf(testing::worldCorners(opening));
    expectNear(box[0], c.box[0], 1e-9);
    expectNear(box[1], c.box[1], 1e-9);
  }
}

TEST_F(SlabHolesTest, HolesComeInRecordOrderAndNoHolesMakeNothing) {
  const ifc::Entity s = slab();
  const std::size_t before = file.size();
  EXPECT_TRUE(holes(s, {}).empty());
  EXPECT_EQ(file.size(), before);

  // The two records differ only in rotation, so their origins tell which opening came first.
  const Elements two = holes(s, {hole(100, 200, 0), hole(100, 200, 90)});
  ASSERT_EQ(two.size(), 2u);
  expectNear(testing::elementFrame(two[0]).origin, Vector(5550, 3500, 0), 1e-9);
  expectNear(testing::elementFrame(two[1]).origin, Vector(4500, 3550, 0), 1e-9);
  expectValid();
}

TEST_F(SlabHolesTest, AFoldedSlabIsOpenedThroughItsBooleans) {
  const ifc::Entity s = slab(foldRows("3,0", "1000,1000,2000,1000,1000,2000,50,100"));
  // Makes sure the fold rows really produced a boolean body; with a plain extrusion the rest would
  // prove nothing about looking beneath it.
  ASSERT_TRUE(testing::bodyItem(s).is_a("IfcBooleanResult"));
  const Elements made = holes(s, {hole(100, 200, 0)});
  ASSERT_EQ(made.size(), 1u);
  expectNear(testing::elementFrame(made[0]).z, Vector(0, 0, 1));
}

TEST_F(SlabHolesTest, ASlabWithoutSweptBodyCannotBeOpened) {
  // An arc cantilever slab is revolved, not extruded.
  const ifc::Entity arc =
      CreateCantiSlab(file, testing::canti(testing::arcCanti(5000, 0, 0, 5000)), kStdFlr, 120, {});
  // Only the first three attributes are given, so the slab has no representation. The owner
  // history is taken from the file, which must already hold one.
  const ifc::Entity bare =
      file.create("IfcSlab", {create_guid(), file.by_type("IfcOwnerHistory")[0], "Slab_12"});
  struct Case {
    const char* name;
    ifc::Entity s;
    std::string message;
  };
  // The messages carry entity ids, so they are built from the elements just created rather than
  // written out in full.
  const Case cases[] = {
      {"revolved body", arc,
       "slab 12: element #" + std::to_string(arc.id()) +
           ": the slab's body IfcRevolvedAreaSolid #" +
           std::to_string(testing::bodyItem(arc).id()) +
           " has no extruded solid to read the extrusion direction from"},
      {"no representation", bare,
       "slab 12: element #" + std::to_string(bare.id()) + ": the slab has no representation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = file.size();
    try {
      holes(c.s, {});  // fails before any hole is looked at
      ADD_FAILURE() << "no error";
    } catch (const GeometryError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(file.size(), before);
  }
}

TEST_F(SlabHolesTest, BadHoleRecordsFailNamingTheHole) {
  const ifc::Entity s = slab();
  struct Case {
    const char* name;
    Record hole;
    std::string message;
  };
  // Dropping the last entry leaves fields 0 to 8, so y0 is the one reported missing.
  Record shortRecord = hole(0, 0, 0);
  shortRecord.pop_back();
  // The order of the checks shows in the kind 2 cases. With "1,900,600" the mismatch between type
  // and string is reported, and only when both say 2 is the kind itself refused. Inside the string
  // the fields also count from 0: the type, then width as field 1 and depth as field 2.
  const Case cases[] = {
      {"a kind other than a rectangle", hole(0, 0, 0, 2, "2,900,600"),
       "slab 12 hole 3: field 5 (sectionType): kind 2 has no width and depth, only kind 1 (a "
       "rectangle) can be opened"},
      // Read as the rectangle its dimensions would make, this opening would silently be
      // some other hole than the record's section type says.
      {"a section string of another type", hole(0, 0, 0, 1, "2,900,600"),
       "slab 12 hole 3: field 6 (sectionString): \"2,900,600\" starts with \"2\", not the "
       "sectionType 1 of field 5 (sectionType)"},
      {"a section type the string does not start with", hole(0, 0, 0, 2),
       "slab 12 hole 3: field 6 (sectionString): \"1,900,600\" starts with \"1\", not the "
       "sectionType 2 of field 5 (sectionType)"},
      {"a width that is not a number", hole(0, 0, 0, 1, "1,wide,600"),
       "slab 12 hole 3: field 6 (sectionString) \"1,wide,600\": field 1 \"wide\" is not a number"},
      {"no depth", hole(0, 0, 0, 1, "1,900"),
       "slab 12 hole 3: field 6 (sectionString) \"1,900\": missing field 2"},
      {"a width of 0", hole(0, 0, 0, 1, "1,0,600"),
       "slab 12 hole 3: field 6 (sectionString) \"1,0,600\": field 1 0.0 is not a positive size"},
      {"a negative depth", hole(0, 0, 0, 1, "1,900,-600"),
       "slab 12 hole 3: field 6 (sectionString) \"1,900,-600\": field 2 -600.0 is not a positive "
       "size"},
      {"a shape that is not text", hole(0, 0, 0, 1, 900),
       "slab 12 hole 3: field 6 (sectionString): expected text, got integer 900"},
      {"nine fields", shortRecord,
       "slab 12 hole 3: field 9 (y0): missing, the record has 9 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = file.size();
    try {
      holes(s, {c.hole});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // Caught by the common base class, since this table pins the wording and not the type of
      // each error.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(file.size(), before);
  }
  // Every hole is read before any opening is made.
  const std::size_t before = file.size();
  // The first record is good by itself, so creating openings while still reading would leave one
  // behind and the size check would catch it.
  EXPECT_THROW(holes(s, {hole(0, 0, 0), hole(0, 0, 0, 2, "2,900,600")}), ValueError);
  EXPECT_EQ(file.size(), before);
}

}  // namespace
}  // namespace structifc
