/*
 * Exercises CreateStraightStructure and createDirection, which build elements with an extruded
 * body and reuse the config's axis directions where they can. Tables of cases drive the larger
 * tests: one varies the form of the point and direction arguments, one the taper, clipping, union
 * and cut of the body, and one the inputs that must be refused. As a rule a test creates its
 * inputs, notes the file size, calls the builder and then examines the entities from that index
 * on. Because the config entities are shared by the elements of a file, the tests also check that
 * building does not alter them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/builders.hpp"
#include "ifc_test_support.hpp"

namespace structifc::testing {
namespace {

using Triple = std::array<double, 3>;
using Counts = std::map<std::string, int>;

// Allows for rounding where a value was normalised or carried through a frame. Checks on values
// that must be stored exactly as given use 0.0 instead.
constexpr double kTol = 1e-12;

class StraightBuilderTest : public IfcFileTest {
 protected:
  ifc::Entity rectangle(double x = 400.0, double y = 200.0) {
    return file.create("IfcRectangleProfileDef", {"AREA", "1,400,200", nullptr, x, y});
  }
  /// A solid to unite with or cut from an element.
  ifc::Entity operand(double depth) {
    // Adds two entities, a profile and a solid, and borrows the shared placement and Z direction.
    // Call it before noting the file size.
    return file.create("IfcExtrudedAreaSolid", {rectangle(100.0, 100.0), file.config().placement,
                                                file.config().directionZ, depth});
  }
  /// The shared solid placement still has its standard axes.
  void expectSharedPlacementUntouched() const {
    // Solids at the default position all refer to this one placement, so turning or moving it for
    // one element would turn or move the others as well.
    const ifc::Config& c = file.config();
    EXPECT_EQ(c.placement.get("Axis").as_entity(), c.directionZ);
    EXPECT_EQ(c.placement.get("RefDirection").as_entity(), c.directionX);
    EXPECT_VEC_NEAR(pointOf(c.placement.get("Location").as_entity()), Vector(), 0.0);
  }
};

// One point or direction argument, in either form. The Vector form is held here so that the
// test can see what the builder did to the caller's vector.
struct Arg {
  // Selects the overload of VecArg that Held::pass() uses. The form matters: a Vector direction is
  // normalised, while a triple is written as given.
  bool isVector;
  Triple value;
};
constexpr Arg vec(double x, double y, double z) {
  return {true, {x, y, z}};
}
constexpr Arg tri(double x, double y, double z) {
  return {false, {x, y, z}};
}

// Keeps two copies of the argument: arg stays as given, while vector is the object handed to the
// builder and may be changed by it. Comparing the two after the call shows what the builder did.
// The object must outlive the call.
struct Held {
  explicit Held(const Arg& a) : arg(a), vector(a.value) {}
  VecArg pass() { return arg.isVector ? VecArg(vector) : VecArg(arg.value); }
  Arg arg;
  Vector vector;
};

// Which direction entity the placement got.
enum class Dir { X, Y, Z, New };

// The defaults describe a solid that is neither moved nor turned, so a case names just the
// arguments it varies. axis, ref and sharedSolid have no default and must be set in each case. The
// last two vectors are the expected result, worked out by hand.
struct ArgCase {
  const char* name;
  Arg direction = tri(0, 0, 1), refDirection = tri(1, 0, 0);
  Arg solidPosition = tri(0, 0, 0);
  Arg solidRef = tri(1, 0, 0);
  Arg solidDir = tri(0, 0, 1);
  Dir axis, ref;          // of the element placement
  bool sharedSolid;       // the solid sits on config.placement
  Counts extra;           // entities beyond the seven every call makes
  Vector solidZ, solidX;  // of the swept solid, in the element's system
};

// The entities made when both directions and the solid's placement are shared. The one point is
// the element's own origin, which is created even then.
const Counts kEveryCall{{"IfcBeam", 1},
                        {"IfcCartesianPoint", 1},
                        {"IfcAxis2Placement3D", 1},
                        {"IfcLocalPlacement", 1},
                        {"IfcExtrudedAreaSolid", 1},
                        {"IfcShapeRepresentation", 1},
                        {"IfcProductDefinitionShape", 1}};

// These must stay above kArgCases, which copies them while it is initialised. Objects at namespace
// scope in one source file are initialised from top to bottom.
const Vector kZ(0, 0, 1), kX(1, 0, 0);

// In the case with solidDir (8, 0, 6), the length 10 gives z = (0.8, 0, 0.6). solidRef (0, 0, 2)
// becomes (0, 0, 1), which is the shared Z, so only one direction is new. The x axis is the
// reference less its part along z: (0, 0, 1) - 0.6 * (0.8, 0, 0.6) = (-0.48, 0, 0.64), which has
// length 0.8 and scales to (-0.6, 0, 0.8).
const ArgCase kArgCases[] = {
    {.name = "axis triples share the config directions",
     .direction = tri(0, 0, 1),
     .refDirection = tri(1, 0, 0),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = true,
     .solidZ = kZ,
     .solidX = kX},
    {.name = "an axis Vector of any length is normalised and shared",
     .direction = vec(0, 0, 5),
     .refDirection = vec(3, 0, 0),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = true,
     .solidZ = kZ,
     .solidX = kX},
    {.name = "a triple is written as given",
     .direction = tri(0, 0, 5),
     .refDirection = tri(0, 2, 0),
     .axis = Dir::New,
     .ref = Dir::New,
     .sharedSolid = true,
     .extra = {{"IfcDirection", 2}},
     .solidZ = kZ,
     .solidX = kX},
    {.name = "an oblique Vector gets a new unit direction",
     .direction = vec(3, 0, 4),
     .refDirection = vec(0, 1, 0),
     .axis = Dir::New,
     .ref = Dir::Y,
     .sharedSolid = true,
     .extra = {{"IfcDirection", 1}},
     .solidZ = kZ,
     .solidX = kX},
    {.name = "a zero Vector solid position gets its own placement",
     .direction = tri(0, 0, 1),
     .refDirection = tri(1, 0, 0),
     .solidPosition = vec(0, 0, 0),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = false,
     .extra = {{"IfcCartesianPoint", 1}, {"IfcAxis2Placement3D", 1}},
     .solidZ = kZ,
     .solidX = kX},
    {.name = "a solid position triple off the origin gets its own placement",
     .direction = tri(0, 0, 1),
     .refDirection = tri(1, 0, 0),
     .solidPosition = tri(0, 0, 250),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = false,
     .extra = {{"IfcCartesianPoint", 1}, {"IfcAxis2Placement3D", 1}},
     .solidZ = kZ,
     .solidX = kX},
    {.name = "solid axes turned on a placement of its own",
     .direction = tri(0, 0, 1),
     .refDirection = tri(1, 0, 0),
     .solidPosition = vec(0, 0, 0),
     .solidRef = vec(0, 0, 2),
     .solidDir = vec(8, 0, 6),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = false,
     .extra = {{"IfcCartesianPoint", 1}, {"IfcAxis2Placement3D", 1}, {"IfcDirection", 1}},
     .solidZ = {0.8, 0, 0.6},
     .solidX = {-0.6, 0, 0.8}},
    // The shared placement must never be turned: a solid with axes of its own at the
    // default position still gets a placement of its own.
    {.name = "solid axes turned at the default position",
     .direction = tri(0, 0, 1),
     .refDirection = tri(1, 0, 0),
     .solidRef = tri(0, 0, 1),
     .solidDir = tri(0, 1, 0),
     .axis = Dir::Z,
     .ref = Dir::X,
     .sharedSolid = false,
     .extra = {{"IfcCartesianPoint", 1}, {"IfcAxis2Placement3D", 1}},
     .solidZ = {0, 1, 0},
     .solidX = kZ},
};

// Joins the fixture with the parameter interface alone, so that ::testing::Test is inherited once.
class StraightArgTest : public StraightBuilderTest,
                        public ::testing::WithParamInterface<ArgCase> {};

ifc::Entity expectedDirection(const ifc::Config& c, Dir d) {
  switch (d) {
    case Dir::X: return c.directionX;
    case Dir::Y: return c.directionY;
    case Dir::Z: return c.directionZ;
    // There is no config entity to return for New, so the result is an empty handle. The test
    // deals with New before it calls this function.
    case Dir::New: break;
  }
  return {};
}

TEST_P(StraightArgTest, ArgumentFormsChooseTheEntities) {
  const ArgCase& c = GetParam();
  const ifc::Entity profile = rectangle();
  // The element position is a long Vector in every case, which lets the test show that a point,
  // unlike a direction, is not normalised.
  Held position(vec(1000, 2000, 3000)), direction(c.direction), ref(c.refDirection);
  Held solidPosition(c.solidPosition), solidRef(c.solidRef), solidDir(c.solidDir);
  const std::size_t before = file.size();

  const ifc::Entity beam = CreateStraightStructure(file, "Beam", "Beam_7", profile, 6000.0,
                                                   position.pass(), direction.pass(), ref.pass(),
                                                   {.solid_position = solidPosition.pass(),
                                                    .solid_refDirection = solidRef.pass(),
                                                    .solid_direction = solidDir.pass()});

  Counts expected = kEveryCall;
  // Adds to the base counts: one extra IfcCartesianPoint makes 1 + 1 = 2. A type absent from the
  // base, such as IfcDirection, starts at zero.
  for (const auto& [type, n] : c.extra) expected[type] += n;
  EXPECT_EQ(createdSince(file, before), expected);

  const ifc::Config& config = file.config();
  const ifc::Entity placement = axisPlacementOf(beam);
  const auto expectDirection = [&](const char* attribute, Dir want, const Arg& given) {
    SCOPED_TRACE(attribute);
    const ifc::Entity d = placement.get(attribute).as_entity();
    // A shared direction is proved by entity identity. A new one needs two checks: that it was
    // created by this call, and that it holds the right numbers. A Vector (3, 0, 4) must be stored
    // as (0.6, 0, 0.8), but a triple (0, 0, 5) stays (0, 0, 5).
    if (want != Dir::New) {
      EXPECT_EQ(d, expectedDirection(config, want));
      return;
    }
    EXPECT_GE(d.index(), before);
    const Vector v(given.value);
    EXPECT_VEC_NEAR(directionOf(d), given.isVector ? unit(v) : v, kTol);
  };
  expectDirection("Axis", c.axis, c.direction);
  expectDirection("RefDirection", c.ref, c.refDirection);

  // Only the Vector form is normalised, and it is the caller's vector that changes.
  for (const Held* h : {&direction, &ref, &solidRef, &solidDir}) {
    const Vector given(h->arg.value);
    EXPECT_VEC_NEAR(h->vector, h->arg.isVector ? unit(given) : given, kTol);
  }
  EXPECT_VEC_NEAR(position.vector, Vector(1000, 2000, 3000), 0.0);

  const ifc::Entity solid = bodyItem(beam);
  // Compares two truth values, so the check works both ways: the solid must use the shared
  // placement when the case says so, and must not otherwise.
  EXPECT_EQ(solid.get("Position").as_entity() == config.placement, c.sharedSolid);
  // The extrusion runs along the solid's local Z in all the cases. A different solid_direction is
  // expressed by turning the solid's placement, not by changing this attribute.
  EXPECT_EQ(solid.get("ExtrudedDirection").as_entity(), config.directionZ);
  EXPECT_DOUBLE_EQ(solid.get("Depth").as_real(), 6000.0);
  const Frame swept = solidFrame(beam, solid);
  const Frame placed = elementFrame(beam);
  // The expected axes are given in the element's system, so the element's frame carries them to
  // world coordinates first. Axes are only rotated, while the origin is also moved: with standard
  // element axes at (1000, 2000, 3000), a solid position of (0, 0, 250) lands at (1000, 2000,
  // 3250).
  EXPECT_VEC_NEAR(swept.z, placed.directionToWorld(c.solidZ), kTol);
  EXPECT_VEC_NEAR(swept.x, placed.directionToWorld(c.solidX), kTol);
  EXPECT_VEC_NEAR(swept.origin, placed.toWorld(Vector(c.solidPosition.value)), kTol);
  expectSharedPlacementUntouched();
  expectValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightArgTest, ::testing::ValuesIn(kArgCases), ByCaseName());

TEST_F(StraightBuilderTest, PlacesTheElementAbsolutelyWithOnlyItsThreeAttributes) {
  const ifc::Entity profile = rectangle();
  const ifc::Entity beam =
      CreateStraightStructure(file, "Beam", "Beam_7", profile, 6000.0, Triple{100, 200, 300},
                              Triple{0, 1, 0}, Triple{0, 0, 1});
  // IFC writes a GlobalId as a GUID compressed to 22 characters.
  EXPECT_EQ(beam.get("GlobalId").as_text().size(), 22u);
  EXPECT_EQ(beam.get("OwnerHistory").as_entity(), project.ownerHistory);
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_7");
  for (const char* unset : {"Description", "ObjectType", "Tag", "PredefinedType"})
    EXPECT_TRUE(beam.get(unset).is_unset()) << unset;

  const ifc::Entity local = beam.get("ObjectPlacement").as_entity();
  // In IFC, a local placement with no PlacementRelTo is relative to the world system, so the
  // origin checked next is an absolute position.
  EXPECT_TRUE(local.get("PlacementRelTo").is_unset());
  EXPECT_VEC_NEAR(elementFrame(beam).origin, Vector(100, 200, 300), 0.0);

  const ifc::Entity shape = beam.get("Representation").as_entity();
  EXPECT_TRUE(shape.get("Name").is_unset());
  EXPECT_TRUE(shape.get("Description").is_unset());
  ASSERT_EQ(shape.get("Representations").as_entities().size(), 1u);
  const ifc::Entity rep = bodyRepresentation(beam);
  EXPECT_EQ(rep.get("ContextOfItems").as_entity(), project.context);
  EXPECT_EQ(rep.get("RepresentationIdentifier").as_text(), "Body");
  ASSERT_EQ(rep.get("Items").as_entities().size(), 1u);
  EXPECT_EQ(bodyItem(beam).get("SweptArea").as_entity(), profile);
  expectValid();
}

TEST_F(StraightBuilderTest, CreatesItsEntitiesInOrder) {
  const ifc::Entity profile = rectangle();
  const ifc::Entity cut = operand(100.0);
  const ifc::Entity join = operand(200.0);
  const std::size_t before = file.size();
  // The arguments are picked to make every stage create something. The triples (0, 0, 5) and (1,
  // 1, 0) match no config axis and give two new directions, and the raised solid position forces a
  // placement of its own. cut and join were made before the size was noted, so they do not appear
  // in the list.
  CreateStraightStructure(file, "Beam", "Beam_7", profile, 6000.0, Triple{0, 0, 0}, Triple{0, 0, 5},
                          Triple{1, 1, 0},
                          {.solid_position = Triple{0, 0, 100},
                           .solid_direction = Triple{0, 1, 0},
                           .clip_planes = {{Vector(0, 0, 10), Vector(0, 0, 1)}},
                           .cut = cut,
                           .union_ = join});
  std::vector<std::string> types;
  for (std::size_t i = before; i < file.size(); ++i) types.emplace_back(file.at(i).type());
  const std::vector<std::string> expected{
      "IfcBeam", "IfcCartesianPoint", "IfcAxis2Placement3D", "IfcDirection", "IfcDirection",
      "IfcLocalPlacement",
      // the solid's own placement (its axes are the shared Y and X)
      "IfcCartesianPoint", "IfcAxis2Placement3D", "IfcExtrudedAreaSolid",
      // the clipping: point, normal, the reference square to it, placement, plane, half space
      "IfcCartesianPoint", "IfcDirection", "IfcDirection", "IfcAxis2Placement3D", "IfcPlane",
      "IfcHalfSpaceSolid", "IfcBooleanClippingResult",
      // union, then cut
      "IfcBooleanResult", "IfcBooleanResult", "IfcShapeRepresentation",
      "IfcProductDefinitionShape"};
  EXPECT_EQ(types, expected);
}

// ---------------------------------------------------------------- the solid and its booleans

struct SolidCase {
  const char* name;
  bool tapered;
  int clips;
  bool join, cut;
  std::vector<std::string> chain;  // outermost first; "CLIP" for a clipping
  const char* representationType;
};

// The rows fix which representation type wins when options are combined. A union or cut gives CSG
// even if the body is clipped too; clipping alone gives Clipping even for a tapered solid; without
// booleans the taper decides between AdvancedSweptSolid and SweptSolid.
const SolidCase kSolidCases[] = {
    {"plain", false, 0, false, false, {}, "SweptSolid"},
    {"empty clip planes", false, -1, false, false, {}, "SweptSolid"},
    {"tapered", true, 0, false, false, {}, "AdvancedSweptSolid"},
    {"two clip planes", false, 2, false, false, {"CLIP", "CLIP"}, "Clipping"},
    {"tapered and clipped", true, 1, false, false, {"CLIP"}, "Clipping"},
    {"union", false, 0, true, false, {"UNION"}, "CSG"},
    {"cut", false, 0, false, true, {"DIFFERENCE"}, "CSG"},
    {"union before cut", false, 0, true, true, {"DIFFERENCE", "UNION"}, "CSG"},
    {"clipped then cut", false, 2, false, true, {"DIFFERENCE", "CLIP", "CLIP"}, "CSG"},
};

class StraightSolidTest : public StraightBuilderTest,
                          public ::testing::WithParamInterface<SolidCase> {};

TEST_P(StraightSolidTest, BuildsTheItemChainAndNamesItsType) {
  const SolidCase& c = GetParam();
  const ifc::Entity profile = rectangle(400, 600);
  // An empty handle stands for an option that is not used, here and for the two operands below.
  const ifc::Entity endProfile = c.tapered ? rectangle(400, 300) : ifc::Entity();
  const ifc::Entity join = c.join ? operand(100.0) : ifc::Entity();
  const ifc::Entity cut = c.cut ? operand(50.0) : ifc::Entity();
  // Oblique and axis normals alike get new direction entities.
  const ClipPlanes planes{{Vector(0, 0, 200), Vector(0, 0, 1)},
                          {Vector(0, 0, 5800), Vector(1, 0, -1)}};
  ClipPlanes clips;
  for (int i = 0; i < c.clips; ++i) clips.push_back(planes[static_cast<std::size_t>(i)]);
  // The operands are themselves IfcExtrudedAreaSolid entities, so the tapered check compares with
  // this count instead of expecting zero.
  const std::size_t plainBefore = countExact(file, "IfcExtrudedAreaSolid");
  const std::size_t before = file.size();

  const ifc::Entity beam = CreateStraightStructure(
      file, "Beam", "Beam_7", profile, 6000.0, Triple{0, 0, 0}, Triple{1, 0, 0}, Triple{0, 1, 0},
      {.clip_planes = clips, .section2 = endProfile, .cut = cut, .union_ = join});

  const ifc::Entity item = bodyItem(beam);
  EXPECT_EQ(booleanChain(item), c.chain);
  EXPECT_EQ(bodyRepresentation(beam).get("RepresentationType").as_text(), c.representationType);

  const ifc::Entity solid = sweptSolidOf(item);
  EXPECT_EQ(solid.get("SweptArea").as_entity(), profile);
  if (c.tapered) {
    EXPECT_EQ(solid.type(), "IfcExtrudedAreaSolidTapered");
    EXPECT_EQ(solid.get("EndSweptArea").as_entity(), endProfile);
    // The tapered type is a subtype of IfcExtrudedAreaSolid in the schema. The exact count shows
    // that no plain solid was created beside it.
    EXPECT_EQ(countExact(file, "IfcExtrudedAreaSolid"), plainBefore);
  } else {
    EXPECT_EQ(solid.type(), "IfcExtrudedAreaSolid");
  }

  // Second operands, outermost first: the cut, the union, then the half spaces (last plane
  // outermost).
  std::vector<ifc::Entity> seconds;
  // Clipping results are a subtype of IfcBooleanResult, so this walk passes through them as well
  // and stops at the swept solid. For "clipped then cut" it collects the cut, then the half space
  // of plane 1, then that of plane 0.
  for (ifc::Entity e = item; e.is_a("IfcBooleanResult"); e = e.get("FirstOperand").as_entity())
    seconds.push_back(e.get("SecondOperand").as_entity());
  std::size_t k = 0;
  // k moves along the collected operands in the order in which they should appear. at() throws if
  // the chain is shorter than the case expects.
  if (c.cut) {
    EXPECT_EQ(seconds.at(k++), cut);
  }
  if (c.join) {
    EXPECT_EQ(seconds.at(k++), join);
  }
  // Planes are applied in list order, each wrapping the result before it, so reading from the
  // outside in meets the last plane first. std::max turns a negative count into no passes.
  for (int i = std::max(c.clips, 0) - 1; i >= 0; --i) {
    SCOPED_TRACE("clip plane " + std::to_string(i));
    const ifc::Entity halfSpace = seconds.at(k++);
    ASSERT_EQ(halfSpace.type(), "IfcHalfSpaceSolid");
    // Agreement true: the half space lies behind the normal, so the side the normal points
    // to is kept.
    EXPECT_TRUE(halfSpace.get("AgreementFlag").as_bool());
    const ifc::Entity at = halfSpace.get("BaseSurface").as_entity().get("Position").as_entity();
    const ClipPlane& plane = planes[static_cast<std::size_t>(i)];
    EXPECT_VEC_NEAR(pointOf(at.get("Location").as_entity()), plane.first, 0.0);
    const ifc::Entity normal = at.get("Axis").as_entity();
    EXPECT_GE(normal.index(), before);
    // The normal is written without being normalised: (1, 0, -1) keeps its length of about 1.414.
    // The derived reference direction below, by contrast, must have unit length.
    EXPECT_VEC_NEAR(directionOf(normal), plane.second, 0.0);
    // A plane's placement needs a reference direction, square to its normal.
    const Vector ref = directionOf(at.get("RefDirection").as_entity());
    EXPECT_NEAR(ref.dot(plane.second), 0.0, kTol);
    EXPECT_NEAR(ref.Length(), 1.0, kTol);
  }
  // Every operand must have been matched, so an additional boolean anywhere in the chain fails
  // here.
  EXPECT_EQ(k, seconds.size());
  if (c.clips <= 0) {
    EXPECT_EQ(createdSince(file, before).count("IfcBooleanClippingResult"), 0u);
    EXPECT_EQ(createdSince(file, before).count("IfcHalfSpaceSolid"), 0u);
  }
  expectValid();
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightSolidTest, ::testing::ValuesIn(kSolidCases), ByCaseName());

TEST_F(StraightBuilderTest, EachElementWordMakesItsEntity) {
  // Most words are the IFC type without its prefix, but two are not: Opening makes an
  // IfcOpeningElement and Brace an IfcMember.
  const std::pair<const char*, const char*> words[] = {
      {"Beam", "IfcBeam"},
      {"Column", "IfcColumn"},
      {"Wall", "IfcWall"},
      {"Slab", "IfcSlab"},
      {"VirtualElement", "IfcVirtualElement"},
      {"Opening", "IfcOpeningElement"},
      {"Brace", "IfcMember"},
  };
  for (const auto& [word, type] : words) {
    SCOPED_TRACE(word);
    const ifc::Entity e =
        CreateStraightStructure(file, word, std::string(word) + "_1", rectangle(), 3000.0,
                                Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0});
    EXPECT_EQ(e.type(), type);
  }
  expectValid();
}

TEST_F(StraightBuilderTest, CreateDirectionSharesOnlyExactAxes) {
  const ifc::Config& c = file.config();
  EXPECT_EQ(createDirection(file, Triple{1, 0, 0}), c.directionX);
  EXPECT_EQ(createDirection(file, Triple{0, 1, 0}), c.directionY);
  EXPECT_EQ(createDirection(file, Triple{0, 0, 1}), c.directionZ);
  // Read after the three shared lookups. The count of 5 at the end comes from (0, 0, 2), (0, 0,
  // -1), almost and the two (1, 1, 0) calls; scaled adds nothing, because it normalises to the
  // shared Y.
  const std::size_t before = file.size();
  // A plain triple is not normalised; a reversed axis is not an axis.
  EXPECT_VEC_NEAR(directionOf(createDirection(file, Triple{0, 0, 2})), Vector(0, 0, 2), 0.0);
  EXPECT_VEC_NEAR(directionOf(createDirection(file, Triple{0, 0, -1})), Vector(0, 0, -1), 0.0);
  // Off an axis in the last bit: a new entity, no tolerance.
  Vector almost(1e-17, 0, 1);
  // The square of 1e-17 is lost when added to 1, so the length is exactly 1 and normalising leaves
  // the tiny x component in place. The comparison with the axis must therefore be exact to tell
  // them apart.
  EXPECT_NE(createDirection(file, almost), c.directionZ);
  Vector scaled(0, 7, 0);
  EXPECT_EQ(createDirection(file, scaled), c.directionY);
  EXPECT_VEC_NEAR(scaled, Vector(0, 1, 0), 0.0);
  // Two equal oblique directions are two entities: nothing is cached.
  EXPECT_NE(createDirection(file, Triple{1, 1, 0}), createDirection(file, Triple{1, 1, 0}));
  EXPECT_EQ(createdSince(file, before), (Counts{{"IfcDirection", 5}}));
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  const char* word;
  double length;
  Triple direction, refDirection;
  Triple solidDirection = {0, 0, 1};
  Triple solidRef = {1, 0, 0};
  ClipPlanes clips = {};
  bool noSection = false;
  const char* message;
};

// The parallel cases vary length and sign: (4000, 0, 0) against (1, 0, 0), and (-2, 0, 0) against
// (1, 0, 0). The bad clip normal belongs to the second plane, after a valid one, so the whole list
// has to be checked before the first entity is created.
const FailureCase kFailures[] = {
    {"unknown word",
     "Girder",
     100,
     {0, 0, 1},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure: unknown element word \"Girder\" (Beam, Column, Wall, Slab, "
     "VirtualElement, Opening or Brace)"},
    {"no section",
     "Beam",
     100,
     {0, 0, 1},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     true,
     "CreateStraightStructure \"X_1\": no section profile"},
    {"zero length",
     "Beam",
     0,
     {0, 0, 1},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure \"X_1\": extrusion length 0.0 is not a positive number"},
    {"negative length",
     "Column",
     -500,
     {0, 0, 1},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure \"X_1\": extrusion length -500.0 is not a positive number"},
    {"zero direction",
     "Beam",
     100,
     {0, 0, 0},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure \"X_1\": direction (0.0, 0.0, 0.0) is the zero vector"},
    {"direction along its reference",
     "Beam",
     100,
     {4000, 0, 0},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure \"X_1\": direction (4000.0, 0.0, 0.0) and refDirection (1.0, 0.0, "
     "0.0) are parallel: they give no x axis"},
    {"solid direction against its reference",
     "Brace",
     100,
     {0, 0, 1},
     {1, 0, 0},
     {-2, 0, 0},
     {1, 0, 0},
     {},
     false,
     "CreateStraightStructure \"X_1\": solid_direction (-2.0, 0.0, 0.0) and solid_refDirection "
     "(1.0, 0.0, 0.0) are parallel: they give no x axis"},
    {"zero clip normal",
     "Beam",
     100,
     {0, 0, 1},
     {1, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     {{Vector(0, 0, 1), Vector(0, 0, 1)}, {Vector(0, 0, 50), Vector(0, 0, 0)}},
     false,
     "CreateStraightStructure \"X_1\": clip plane normal (0.0, 0.0, 0.0) is the zero vector"},
};

class StraightFailureTest : public StraightBuilderTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StraightFailureTest, FailsBeforeCreatingAnything) {
  const FailureCase& c = GetParam();
  // Created before the size is read, so the final comparison covers the failing call alone.
  const ifc::Entity profile = c.noSection ? ifc::Entity() : rectangle();
  const std::size_t before = file.size();
  try {
    CreateStraightStructure(file, c.word, "X_1", profile, c.length, Triple{0, 0, 0}, c.direction,
                            c.refDirection,
                            {.solid_refDirection = c.solidRef,
                             .solid_direction = c.solidDirection,
                             .clip_planes = c.clips});
    FAIL() << "no error";
  } catch (const Error& e) {
    // The whole text must match, including the number format: a length of 0 is reported as 0.0 and
    // -500 as -500.0.
    EXPECT_EQ(std::string(e.what()), c.message);
  }
  EXPECT_EQ(file.size(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightFailureTest, ::testing::ValuesIn(kFailures), ByCaseName());

TEST(StraightBuilderFrame, AFileWithoutItsFrameEntitiesFailsBeforeCreatingAnything) {
  // The three flags say what the file does contain, so the single false one in each row marks the
  // entity that is left out.
  struct Missing {
    const char* name;
    bool ownerHistory, context, config;
    const char* message;
  };
  const Missing cases[] = {
      {"owner history", false, true, true,
       "CreateStraightStructure: the file has no IfcOwnerHistory"},
      {"context", true, false, true,
       "CreateStraightStructure: the file has no IfcGeometricRepresentationContext"},
      {"config", true, true, false,
       "CreateStraightStructure: the file has no shared config entities"},
  };
  for (const Missing& m : cases) {
    SCOPED_TRACE(m.name);
    // Each case starts from a new, empty file, because the fixture's file already holds these
    // entities.
    ifc::File file;
    if (m.ownerHistory) file.create("IfcOwnerHistory");
    if (m.context) file.create("IfcGeometricRepresentationContext");
    if (m.config) ifc::add_config(file);
    const ifc::Entity profile =
        file.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 1.0, 1.0});
    const std::size_t before = file.size();
    try {
      CreateStraightStructure(file, "Beam", "Beam_1", profile, 100.0, Triple{0, 0, 0},
                              Triple{0, 0, 1}, Triple{1, 0, 0});
      // ADD_FAILURE() records the failure without returning, so the size check and the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), m.message);
    }
    EXPECT_EQ(file.size(), before);
  }
}

// The frame is the file's first owner history and its first context of either kind, in file
// order, as File::first finds them.
TEST(StraightBuilderFrame, TheFirstOwnerHistoryAndContextOfAnyKindFrameTheElement) {
  ifc::File file;
  // Creation order is the point of this setup: the parent context and history come first, so they
  // are the ones the element must use, whatever follows them.
  const ifc::Entity parent = file.create("IfcGeometricRepresentationContext");
  const ifc::Entity history = file.create("IfcOwnerHistory");
  file.create("IfcOwnerHistory");
  // A later subcontext, and a later owner history, frame nothing.
  file.create("IfcGeometricRepresentationSubContext",
              {"Body", "Model", ifc::Attr::derived(), ifc::Attr::derived(), ifc::Attr::derived(),
               ifc::Attr::derived(), parent, nullptr, "MODEL_VIEW"});
  ifc::add_config(file);
  const ifc::Entity profile =
      file.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 1.0, 1.0});
  // Follows the element to its product definition shape, then to the first representation, and
  // returns the context that representation refers to.
  const auto contextOf = [&](const ifc::Entity element) {
    return element.get("Representation")
        .as_entity()
        .get("Representations")
        .as_entities()
        .at(0)
        .get("ContextOfItems")
        .as_entity();
  };
  const ifc::Entity beam = CreateStraightStructure(
      file, "Beam", "Beam_1", profile, 100.0, Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0});
  EXPECT_EQ(beam.get("OwnerHistory").as_entity(), history);
  EXPECT_EQ(contextOf(beam), parent);

  // A file whose first context is a subcontext frames its elements with that one.
  ifc::File subFirst;
  const ifc::Entity first = subFirst.create("IfcGeometricRepresentationSubContext");
  subFirst.create("IfcGeometricRepresentationContext");
  subFirst.create("IfcOwnerHistory");
  ifc::add_config(subFirst);
  const ifc::Entity column = CreateStraightStructure(
      subFirst, "Column", "Column_1",
      subFirst.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 1.0, 1.0}), 100.0,
      Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0});
  EXPECT_EQ(contextOf(column), first);
  // Asking for the parent type also finds the subcontext, because it is a subtype. That is why a
  // subcontext standing first in the file is chosen over the plain context after it.
  EXPECT_EQ(first, subFirst.first("IfcGeometricRepresentationContext"));
}

TEST_F(StraightBuilderTest, AZeroVectorCannotBeNormalised) {
  // A default Vector is (0, 0, 0). Both forms must be refused: the Vector has no unit form, and
  // the triple, although it would not be normalised, still gives no direction.
  Vector zero;
  EXPECT_THROW(createDirection(file, zero), GeometryError);
  EXPECT_THROW(createDirection(file, Triple{0, 0, 0}), GeometryError);
}

}  // namespace
}  // namespace structifc::testing
