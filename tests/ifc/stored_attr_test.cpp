// Lists of reals read where they are stored, as Entity::get would give them.

#include "ifc/stored_attr.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {
namespace {

// Get is the reference: realsAt must give the same numbers by index and by name, for points and
// directions and for lists created from integers.
TEST(StoredAttr, RealsReadInPlaceAreWhatGetGives) {
  File f;
  const std::vector<Entity> lists{
      f.create("IfcCartesianPoint", {List{1.5, -2.0, 0.25}}),
      f.create("IfcCartesianPoint", {List{3, 4}}),  // integers stored as reals
      f.create("IfcDirection", {List{0.0, 0.0, 1.0}}),
  };
  for (const Entity& e : lists) {
    // A bare 0 is also a null pointer constant, so std::size_t{0} makes clear that an index is
    // meant and not a name.
    const std::vector<double> expected = e.get(std::size_t{0}).as_reals();
    EXPECT_EQ(realsAt(e, std::size_t{0}), expected) << e.type();
    EXPECT_EQ(realsAt(e, e.type() == "IfcDirection" ? "DirectionRatios" : "Coordinates"), expected);
  }
}

// The failures cover a list of the wrong element, an attribute that is no list, an unknown name
// and an index past the end: IfcCartesianPoint has a single attribute, so only index 0 exists.
TEST(StoredAttr, RealsOfWhatIsNoListOfRealsFailAsGetDoes) {
  File f;
  const Entity point = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const Entity line = f.create("IfcPolyline", {std::vector<Entity>{point, point}});
  const Entity beam = f.create("IfcBeam", {"0123456789012345678901", nullptr, "B"});
  EXPECT_THROW(realsAt(line, "Points"), SchemaError);  // a list of instances
  EXPECT_THROW(realsAt(beam, "Name"), SchemaError);    // no list
  // Index 2 is Name again, after GlobalId and OwnerHistory, so both ways of addressing it must
  // refuse it.
  EXPECT_THROW(realsAt(beam, std::size_t{2}), SchemaError);
  EXPECT_THROW(realsAt(point, "Coordinatez"), SchemaError);  // no such attribute
  EXPECT_THROW(realsAt(point, std::size_t{5}), SchemaError);
}

TEST(StoredField, FindsAnInheritedAttributeInEverySubtypeAndNothingElsewhere) {
  File f;
  const Entity origin = f.create("IfcCartesianPoint", {List{1.0, 2.0, 3.0}});
  const Entity up = f.create("IfcDirection", {List{0.0, 0.0, 1.0}});
  const Entity in3D = f.create("IfcAxis2Placement3D", {origin, up, nullptr});
  const Entity in2D = f.create("IfcAxis2Placement2D", {origin, nullptr});
  // Location is named by the supertype that declares it, yet must be found in both placement
  // types. Axis belongs to the 3D type alone.
  const StoredField location("IfcPlacement", "Location"), axis("IfcAxis2Placement3D", "Axis");
  for (const Entity& p : {in3D, in2D}) {
    const Slot* s = location.in(p);
    // Fatal, since the slot is read next; its kind is checked before ref(), which makes sense only
    // for a reference.
    ASSERT_NE(s, nullptr) << p.type();
    ASSERT_EQ(s->kind(), SlotKind::Ref);
    EXPECT_EQ(s->ref(), origin.index()) << p.type();
  }
  ASSERT_NE(axis.in(in3D), nullptr);
  EXPECT_EQ(axis.in(in3D)->ref(), up.index());
  EXPECT_EQ(axis.in(in2D), nullptr);  // a sibling type: no such attribute
  EXPECT_EQ(location.in(up), nullptr);
}

}  // namespace
}  // namespace structifc::ifc
