// What the BIM parts read of an element's body: its representations and swept solid, the
// frames of placements and the extrusion of a solid, read in place as Entity::get gives them.

#include "export/body_shape.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/file.hpp"

namespace structifc {
namespace {

using ifc::Entity;
using ifc::List;

// Compares each coordinate by itself within an absolute 1e-12, and names the one that is off.
void expectNear(const Point3& got, const Point3& want, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << "[" << i << "]";
}

// Each case gives a placement with the origin and the three unit axes expected of it. In the first
// the axis is (0,-1,0) and the reference (2,0,0): x is the reference made unit, (1,0,0), and y is
// z cross x, (0,0,1), which makes the frame right-handed.
TEST(Frame3, IsThePlacementsAxesWithTheirDefaults) {
  ifc::File f;
  const auto point = [&](List c) { return f.create("IfcCartesianPoint", {c}); };
  const auto dir = [&](List d) { return f.create("IfcDirection", {d}); };
  struct Case {
    const char* name;
    Entity placement;
    Point3 origin, x, y, z;
  };
  const Case cases[] = {
      {"both axes",
       f.create("IfcAxis2Placement3D",
                {point({1.0, 2.0, 3.0}), dir({0.0, -1.0, 0.0}), dir({2.0, 0.0, 0.0})}),
       {1, 2, 3},
       {1, 0, 0},
       {0, 0, 1},
       {0, -1, 0}},
      {"unset axes",
       f.create("IfcAxis2Placement3D", {point({4.0, 5.0, 6.0}), nullptr, nullptr}),
       {4, 5, 6},
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      // A reference direction along the axis: x falls back to a direction normal to it.
      {"parallel reference",
       f.create("IfcAxis2Placement3D", {point({0.0, 0.0, 0.0}), nullptr, dir({0.0, 0.0, 5.0})}),
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
      // A placement in a plane keeps only its origin; its missing z is 0.
      {"2D",
       f.create("IfcAxis2Placement2D", {point({7.0, 8.0}), dir({0.0, 1.0})}),
       {7, 8, 0},
       {1, 0, 0},
       {0, 1, 0},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame3 fr = Frame3::of(c.placement);
    expectNear(fr.origin, c.origin, "origin");
    expectNear(fr.x, c.x, "x");
    expectNear(fr.y, c.y, "y");
    expectNear(fr.z, c.z, "z");
  }
  // An empty entity is accepted and gives an origin at zero, so a caller may pass on an optional
  // placement that is unset.
  const Frame3 none = Frame3::of(Entity());
  expectNear(none.origin, {0, 0, 0}, "origin of none");
}

// Builds small pieces of a model in a file of its own for each test, from points up to a beam with
// its representations. The helpers add their entities to the same file f, so the tests can compare
// entities directly and expect the very ones they created.
class BodyShapes : public ::testing::Test {
 protected:
  Entity point(List c) { return f.create("IfcCartesianPoint", {c}); }
  Entity dir(List d) { return f.create("IfcDirection", {d}); }
  Entity rectangle() {
    return f.create("IfcRectangleProfileDef",
                    {ifc::Attr::enumeration("AREA"), nullptr, nullptr, 0.3, 0.6});
  }
  Entity extrusion(Entity profile) {
    // The frame is turned on purpose: its z runs along the model's x and its x along the model's
    // y, so mixed-up axes show. The direction has length 2, which shows whether it is kept as
    // stored.
    const Entity at = f.create("IfcAxis2Placement3D", {point({1.0, 0.0, 2.0}), dir({1.0, 0.0, 0.0}),
                                                       dir({0.0, 1.0, 0.0})});
    return f.create("IfcExtrudedAreaSolid", {profile, at, dir({0.0, 0.0, 2.0}), 4.5});
  }
  Entity representation(const char* id, Entity item) {
    return f.create("IfcShapeRepresentation", {context, id, "SweptSolid", std::vector{item}});
  }
  Entity beam(std::vector<Entity> representations) {
    // Takes the list by value and moves it into the shape, whose last attribute it is; the beam
    // then refers to that shape in its seventh.
    const Entity shape =
        f.create("IfcProductDefinitionShape", {nullptr, nullptr, std::move(representations)});
    return f.create("IfcBeam",
                    {"0123456789012345678901", nullptr, "B1", nullptr, nullptr, nullptr, shape});
  }

  ifc::File f;
  // Has to be declared after f: members are initialised in the order they are declared, and this
  // one creates its entities in f.
  Entity context = f.create("IfcGeometricRepresentationContext",
                            {nullptr, "Model", 3, 1e-5,
                             f.create("IfcAxis2Placement3D", {point({0.0, 0.0, 0.0})}), nullptr});
};

TEST_F(BodyShapes, AnExtrusionIsItsPlacementItsDirectionAsStoredAndItsDepth) {
  const std::optional<Extrusion> x = extrusionOf(extrusion(rectangle()));
  ASSERT_TRUE(x);
  expectNear(x->frame.origin, {1, 0, 2}, "origin");
  expectNear(x->frame.z, {1, 0, 0}, "z");
  expectNear(x->frame.x, {0, 1, 0}, "x");
  expectNear(x->direction, {0, 0, 2}, "direction");  // not made unit
  EXPECT_EQ(x->depth, 4.5);

  // A revolved solid is swept from a profile too, but has an angle in place of a direction and
  // depth, so no extrusion comes back. The empty entity below gives none either, without an error.
  const Entity axis = f.create("IfcAxis1Placement", {point({0.0, 0.0, 0.0}), nullptr});
  const Entity revolved = f.create("IfcRevolvedAreaSolid", {rectangle(), nullptr, axis, 90.0});
  EXPECT_FALSE(extrusionOf(revolved));
  EXPECT_FALSE(extrusionOf(Entity()));
}

TEST_F(BodyShapes, TheBodyIsFoundAmongTheRepresentationsThroughTheCutsOfItsSolid) {
  const Entity profile = rectangle();
  const Entity solid = extrusion(profile);
  const Entity plane =
      f.create("IfcPlane", {f.create("IfcAxis2Placement3D", {point({0.0, 0.0, 1.0})})});
  const Entity half = f.create("IfcHalfSpaceSolid", {plane, false});
  const Entity cut1 =
      f.create("IfcBooleanClippingResult", {ifc::Attr::enumeration("DIFFERENCE"), solid, half});
  // The second cut takes the first as its operand, so two steps through the first operands lead
  // from cut2 to cut1 and on to the solid.
  const Entity cut2 =
      f.create("IfcBooleanClippingResult", {ifc::Attr::enumeration("DIFFERENCE"), cut1, half});
  // The axis representation comes first and also holds a solid, so the body must be chosen by its
  // identifier; taking the first one would give solid as the item instead of cut2.
  const Entity axisRep = representation("Axis", solid);
  const Entity bodyRep = representation("Body", cut2);
  const Entity element = beam({axisRep, bodyRep});

  const std::optional<BodyShape> b = bodyOf(element);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->shape, element.get("Representation").as_entity());
  EXPECT_EQ(b->representations, (std::vector<Entity>{axisRep, bodyRep}));
  // The items stay as the representation lists them, with the outermost cut, while solid is what
  // lies beneath all the cuts.
  EXPECT_EQ(b->items, std::vector<Entity>{cut2});
  EXPECT_EQ(b->solid, solid);
  EXPECT_EQ(b->profile, profile);

  EXPECT_FALSE(bodyOf(beam({axisRep})));  // no 'Body'
  // Created with only its first three attributes, so its Representation is unset and there is no
  // shape to look into.
  const Entity bare = f.create("IfcBeam", {"0123456789012345678902", nullptr, "B2"});
  EXPECT_FALSE(bodyOf(bare));
  EXPECT_FALSE(bodyOf(profile));  // no product
}

}  // namespace
}  // namespace structifc
