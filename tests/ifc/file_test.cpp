// The IFC model: creation by name with positional values, attributes by name, the schema
// checks of every value, typed values, by_type, mark/rollback, clone and append.

#include "ifc/file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/attr.hpp"
#include "ifc_test_support.hpp"

namespace structifc::ifc {
namespace {

using structifc::testing::schemaErrorOf;

// Values fill the attributes from the front, and those not given stay unset instead of being an
// error.
TEST(IfcModel, CreatesByNameWithPositionalValuesTrailingOnesUnset) {
  File f;
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 1.5, -2.0}});
  // A Vector is taken as a list of its three components, which suits DirectionRatios.
  const Entity d = f.create("IfcDirection", {Vector(0, 0, 1)});
  // Gives Location alone, the first of three attributes.
  const Entity a = f.create("IfcAxis2Placement3D", {p});
  EXPECT_EQ(a.type(), "IfcAxis2Placement3D");
  // Ids count from 1 in order of creation, so the third instance is #3.
  EXPECT_EQ(a.id(), 3u);
  // The count is that of the type's attributes, whether set or not.
  EXPECT_EQ(a.attribute_count(), 3u);
  EXPECT_EQ(a.get("Location").as_entity(), p);
  EXPECT_TRUE(a.get("Axis").is_unset());
  EXPECT_TRUE(a.get("RefDirection").is_unset());
  EXPECT_EQ(p.get("Coordinates").as_reals(), (std::vector<double>{0.0, 1.5, -2.0}));
  // The handle is const, but that protects the handle and not the instance, so set works through
  // it.
  a.set("Axis", d);
  EXPECT_EQ(a.get("Axis").as_entity(), d);
  a.set("Axis", nullptr);
  EXPECT_TRUE(a.get("Axis").is_unset());
  // A name in any case finds the entity; the type keeps the schema's spelling.
  EXPECT_EQ(f.create("IFCBEAM").type(), "IfcBeam");
  // All lower case finds the type as well as all upper case does.
  EXPECT_EQ(f.create("ifcwall").type(), "IfcWall");
}

// What is read back has the kind the schema declares for the attribute, which need not be the kind
// that was passed in.
TEST(IfcModel, ValuesReadBackAsTheirDeclaredTypes) {
  File f;
  const Entity h = f.create("IfcOwnerHistory");
  const Entity beam = f.create("IfcBeam", {"2O2Fr$t4X7Zf8NOew3FLOH", h, "Beam_7", "折板"});
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_7");
  EXPECT_EQ(beam.get("Description").as_text(), "折板");
  EXPECT_EQ(beam.get("OwnerHistory").as_entity(), h);
  beam.set("PredefinedType", "beam");  // an enumeration word, in any case
  EXPECT_EQ(beam.get("PredefinedType").kind(), Attr::Kind::Enum);
  EXPECT_EQ(beam.get("PredefinedType").as_text(), "BEAM");
  // An integer given for a REAL is a real.
  const Entity solid = f.create("IfcExtrudedAreaSolid");
  // Depth is a REAL, so the integer 6000 is stored as 6000.0 and its kind changes.
  solid.set("Depth", 6000);
  EXPECT_EQ(solid.get("Depth").kind(), Attr::Kind::Real);
  EXPECT_EQ(solid.get("Depth").as_real(), 6000.0);
  // The 3 stays an integer because its attribute is declared INTEGER, while 1e-5 in fourth place
  // is Precision, a real.
  const Entity ctx = f.create("IfcGeometricRepresentationContext", {nullptr, "Model", 3, 1e-5});
  EXPECT_EQ(ctx.get("CoordinateSpaceDimension").kind(), Attr::Kind::Int);
  EXPECT_EQ(ctx.get("Precision").as_real(), 1e-5);
  // NominalValue is a select, so the value carries the name of its defined type, and reading gives
  // back both the name and the value inside.
  const Entity set =
      f.create("IfcPropertySingleValue", {"IsExternal", nullptr, f.typed("IfcBoolean", true)});
  EXPECT_EQ(set.get("NominalValue").typed_name(), "IfcBoolean");
  EXPECT_EQ(set.get("NominalValue").typed_value().as_bool(), true);
  // Positional access over the explicit attributes, inherited first.
  EXPECT_EQ(beam.get(std::size_t{2}).as_text(), "Beam_7");
  // Position 2 is Name, after GlobalId at 0 and OwnerHistory at 1. Access by position and by name
  // reach the same value.
  beam.set(std::size_t{2}, "Beam_8");
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_8");
}

TEST(IfcModel, SubnormalRealsAreStoredAsZeroAndOtherRealsAsGiven) {
  File f;
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The first two lie below the smallest normal double, about 2.2e-308, and the third is an
  // ordinary zero with its sign set.
  const Entity p = f.create("IfcCartesianPoint", {List{tiny, -1e-310, -0.0}});
  const std::vector<double> c = p.get("Coordinates").as_reals();
  // Comparing with 0.0 accepts a zero of either sign, so the sign of the flushed values is left
  // open.
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_TRUE(std::signbit(c[2]));  // a negative zero is no subnormal: it stays
  const Entity d = f.create("IfcExtrudedAreaSolid");
  // Just above the smallest normal double, so it guards against a threshold set too high.
  d.set("Depth", 2.5e-308);  // the smallest normal reals stay as given
  EXPECT_EQ(d.get("Depth").as_real(), 2.5e-308);
  const std::string text = f.to_string();
  // Looks for the exponents a subnormal would be written with, such as E-310 or E-324. The Depth
  // above ends in E-308, which neither search matches.
  EXPECT_EQ(text.find("E-31"), std::string::npos) << text;
  EXPECT_EQ(text.find("E-32"), std::string::npos) << text;
}

TEST(IfcModel, ReplacingAListAttributeKeepsOnlyTheNewValue) {
  File f;
  const Entity a = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const Entity b = f.create("IfcCartesianPoint", {List{1.0, 0.0, 0.0}});
  const Entity line = f.create("IfcPolyline", {List{a, b}});
  // The new list is longer than the old one, three elements after two, so it cannot simply be
  // written over it.
  line.set("Points", List{b, a, b});
  EXPECT_EQ(line.get("Points").as_entities(), (std::vector<Entity>{b, a, b}));
  // The line is #3 and its points b, a, b are #2, #1, #2. The exact text shows that no element of
  // the old list remains.
  EXPECT_NE(f.to_string().find("#3=IFCPOLYLINE((#2,#1,#2));"), std::string::npos);
}

TEST(IfcModel, SchemaErrorsNameTheEntityTheAttributeAndTheValue) {
  File f;
  // The point has to be #1 and the direction #2, since messages below quote both ids. New
  // instances belong after these.
  const Entity point = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const Entity dir = f.create("IfcDirection", {List{0.0, 0.0, 1.0}});
  const Entity beam = f.create("IfcBeam");
  const Entity profile =
      f.create("IfcRectangleProfileDef", {"AREA", nullptr, nullptr, 300.0, 600.0});
  File other;
  // Belongs to another file, which has to live as long as the case that uses the handle.
  const Entity foreign = other.create("IfcCartesianPoint", {List{0.0, 0.0}});
  struct Case {
    const char* name;
    std::function<void()> act;
    // A fragment of the message, searched for and not compared as a whole, so a case can leave out
    // what it does not pin down.
    const char* message;
  };
  // The cases share one file and run in order. A refused create leaves nothing, so the ids quoted
  // in the messages stay valid.
  const Case cases[] = {
      {"unknown entity", [&] { f.create("IfcBeem"); }, "unknown IFC4 entity IfcBeem"},
      {"abstract entity", [&] { f.create("IfcRoot"); }, "entity IfcRoot is abstract"},
      {"too many values",
       [&] {
         // The count is refused although the first value alone would make a good direction.
         f.create("IfcDirection", {List{1.0, 0.0}, 1});
       },
       "IfcDirection takes 1 attributes, got 2"},
      {"unknown attribute", [&] { beam.set("Colour", "red"); },
       "entity IfcBeam has no attribute Colour"},
      {"unknown attribute read", [&] { (void)beam.get("Depth"); },
       "entity IfcBeam has no attribute Depth"},
      {"text for a reference", [&] { beam.set("ObjectPlacement", "here"); },
       "IfcBeam.ObjectPlacement: expected IfcObjectPlacement, got 'here'"},
      {"reference of a wrong type", [&] { beam.set("ObjectPlacement", point); },
       "IfcBeam.ObjectPlacement: expected IfcObjectPlacement, got #1=IfcCartesianPoint"},
      {"reference outside a select",
       [&] {
         // RelativePlacement is a select between the two kinds of placement, and a direction is
         // neither.
         f.create("IfcLocalPlacement", {nullptr, dir});
       },
       "IfcLocalPlacement.RelativePlacement: expected IfcAxis2Placement"},
      {"reference into another file",
       [&] {
         f.create("IfcPolyline", {List{point, foreign}});
       },
       "belongs to another file"},
      {"real for an integer",
       [&] {
         // Conversion goes one way: an integer is taken for a real, but a real is not taken for an
         // integer, not even a whole one like 3.0.
         f.create("IfcGeometricRepresentationContext", {nullptr, nullptr, 3.0});
       },
       "CoordinateSpaceDimension: expected IfcDimensionCount (INTEGER), got 3.0"},
      {"text for a real", [&] { profile.set("XDim", "300"); },
       "IfcRectangleProfileDef.XDim: expected IfcPositiveLengthMeasure (REAL), got '300'"},
      {"bool for text", [&] { beam.set("Name", true); },
       "IfcBeam.Name: expected IfcLabel (STRING), got .T."},
      {"unknown enumeration word", [&] { beam.set("PredefinedType", "GIRDER"); },
       "IfcBeamTypeEnum has no word 'GIRDER'"},
      {"number for an enumeration", [&] { beam.set("PredefinedType", 1); },
       "IfcBeam.PredefinedType: expected IfcBeamTypeEnum, got 1"},
      {"list too short", [&] { f.create("IfcDirection", {List{1.0}}); },
       "IfcDirection.DirectionRatios: expected LIST [2:3] OF IfcReal, got 1 elements"},
      {"list too long",
       [&] {
         f.create("IfcCartesianPoint", {List{1.0, 2.0, 3.0, 4.0}});
       },
       "got 4 elements"},
      {"scalar for a list", [&] { f.create("IfcCartesianPoint", {1.0}); },
       "IfcCartesianPoint.Coordinates: expected LIST [1:3] OF IfcLengthMeasure, got 1.0"},
      {"wrong element in a list",
       [&] {
         f.create("IfcPolyline", {List{point, dir}});
       },
       "IfcPolyline.Points: expected IfcCartesianPoint, got #2=IfcDirection"},
      {"unset element in a list",
       [&] {
         // As an attribute's value nullptr means unset, but inside a list it is an error.
         f.create("IfcPolyline", {List{point, nullptr}});
       },
       "is unset"},
      {"untyped number in a select",
       [&] {
         // A bare 90.0 does not say which defined type of the select it is, so it has to come
         // wrapped by typed().
         f.create("IfcTrimmedCurve", {nullptr, List{90.0}});
       },
       "IfcTrimmedCurve.Trim1: expected IfcTrimmingSelect (an instance or a typed value), got "
       "90.0"},
      {"typed value outside the select",
       [&] {
         // The value is wrapped, but in a type that this select does not include;
         // IfcParameterValue would fit.
         f.create("IfcTrimmedCurve", {nullptr, List{f.typed("IfcLengthMeasure", 1.0)}});
       },
       "IfcTrimmedCurve.Trim1: expected IfcTrimmingSelect"},
      {"unknown defined type", [&] { (void)f.typed("IfcParameterValu", 1.0); },
       "unknown IFC4 defined type IfcParameterValu"},
      {"derived marker on an explicit attribute", [&] { beam.set("Name", Attr::derived()); },
       "IfcBeam.Name: '*' is only for derived attributes"},
      {"non-finite real", [&] { profile.set("YDim", 1.0 / 0.0); },
       "IfcRectangleProfileDef.YDim: a real must be finite"},
      {"invalid UTF-8", [&] { beam.set("Name", std::string("\xff\xfe")); },
       "text is not valid UTF-8"},
      {"binary that is not hex",
       [&] {
         // The leading 0 could be the count of unused bits, but the quote and the x after it are
         // no hex digits.
         f.create("IfcPixelTexture", {true, true, nullptr, nullptr, nullptr, 1, 1, 1,
                                      List{Attr::typed("IfcBinary", "0\"x")}});
       },
       "a BINARY is a count of unused bits"},
      {"a position past the last attribute", [&] { beam.set(99, Attr(1.0)); },
       "IfcBeam has 9 attributes, not 100"},
      {"a GlobalId for a position past the last instance",
       [&] { f.set_global_id(99, "0123456789012345678901"); }, "no instance at position 99"},
      {"a GlobalId for an instance without one",
       [&] { f.set_global_id(point.index(), "0123456789012345678901"); },
       "#1: not an instance with a GlobalId to set to '0123456789012345678901'"},
      {"a GlobalId of the wrong length",
       [&] {
         // This create succeeds, unlike the others, so that the length of the new id is the one
         // thing wrong: 5 characters where a GlobalId has 22. The expected text starts at the
         // colon to leave the beam's id open.
         const Entity named = f.create("IfcBeam", {"0123456789012345678901"});
         f.set_global_id(named.index(), "short");
       },
       ": not an instance with a GlobalId to set to 'short'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The act runs inside schemaErrorOf, and the full message is printed if the fragment is not
    // found in it.
    const std::string message = schemaErrorOf(c.act);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// An instance fits a reference if its type is the declared one, a subtype of it, or a member of
// the declared select.
TEST(IfcModel, ReferencesAreCheckedAgainstSubtypesAndSelects) {
  File f;
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const Entity a3 = f.create("IfcAxis2Placement3D", {p});
  // The inner point is created first and becomes #3, the placement #4. The #9 in the text searched
  // for at the end depends on this count.
  const Entity a2 =
      f.create("IfcAxis2Placement2D", {f.create("IfcCartesianPoint", {List{0.0, 0.0}})});
  // IfcLocalPlacement.RelativePlacement is the select IfcAxis2Placement: both kinds fit.
  EXPECT_NO_THROW(f.create("IfcLocalPlacement", {nullptr, a3}));
  // The same select attribute as in the line before, now with the two-dimensional kind.
  EXPECT_NO_THROW(f.create("IfcLocalPlacement", {nullptr, a2}));
  // IfcBeam.ObjectPlacement wants an IfcObjectPlacement: a subtype fits.
  const Entity lp = f.create("IfcLocalPlacement", {nullptr, a3});
  // Five nulls skip ahead to the sixth attribute, ObjectPlacement.
  EXPECT_NO_THROW(f.create("IfcBeam", {nullptr, nullptr, nullptr, nullptr, nullptr, lp}));
  // A trimmed curve takes a point or a typed parameter (a select with a defined type).
  const Entity circle = f.create("IfcCircle", {a2, 100.0});
  // The trims are lists of select values. The integer 90 is stored as a real, as the 90. in the
  // written text shows.
  const Entity t =
      f.create("IfcTrimmedCurve", {circle, List{f.typed("IfcParameterValue", 0.0)},
                                   List{f.typed("IfcParameterValue", 90)}, true, "PARAMETER"});
  EXPECT_EQ(t.get("Trim2").as_list()[0].typed_name(), "IfcParameterValue");
  EXPECT_EQ(t.get("Trim2").as_list()[0].typed_value().as_real(), 90.0);
  // The circle is #9 because eight instances come before it; a create added above it changes that
  // number.
  EXPECT_NE(
      f.to_string().find(
          "IFCTRIMMEDCURVE(#9,(IFCPARAMETERVALUE(0.)),(IFCPARAMETERVALUE(90.)),.T.,.PARAMETER.)"),
      std::string::npos);
}

TEST(IfcModel, AFailedCreateLeavesNothingBehind) {
  File f;
  f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const std::string before = f.to_string();
  // The refusal comes at the sixth value, when two texts in front of it were already good, so an
  // instance half filled in must not remain.
  EXPECT_THROW(f.create("IfcBeam", {"id", nullptr, "Beam_1", nullptr, nullptr, "not a placement"}),
               SchemaError);
  EXPECT_EQ(f.size(), 1u);
  EXPECT_EQ(f.to_string(), before);
  // The id that the failed create would have had goes to the next instance, leaving no gap.
  EXPECT_EQ(f.create("IfcBeam").id(), 2u);
}

// A supertype's few instances among many are gathered otherwise than most of a file's.
TEST(IfcModel, ByTypeOfAFewAmongManyKeepsFileOrder) {
  // Makes 303 instances with three building elements among them: beams at i = 0 and 200, a wall at
  // i = 100. The two types alternate, so joining the instances type by type would give the wrong
  // order.
  File f;
  std::vector<Entity> elements;
  for (int i = 0; i < 300; ++i) {
    f.create("IfcCartesianPoint", {List{1.0 * i, 0.0}});
    if (i % 100 == 0) elements.push_back(f.create(i % 200 ? "IfcWall" : "IfcBeam"));
  }
  EXPECT_EQ(f.by_type("IfcBuildingElement"), elements);
}

// The order of creation is beam #1, wall #2, point #3, beam2 #4, column #5, ws #6. The expected
// lists follow it and are not grouped by type.
TEST(IfcModel, ByTypeIncludesSubtypesInFileOrder) {
  File f;
  const Entity beam = f.create("IfcBeam");
  const Entity wall = f.create("IfcWall");
  f.create("IfcCartesianPoint", {List{0.0, 0.0}});
  const Entity beam2 = f.create("IfcBeamStandardCase");
  const Entity column = f.create("IfcColumn");
  const Entity ws = f.create("IfcWallStandardCase");
  EXPECT_EQ(f.by_type("IfcBeam"), (std::vector<Entity>{beam, beam2}));
  EXPECT_EQ(f.by_type("IfcBuildingElement"), (std::vector<Entity>{beam, wall, beam2, column, ws}));
  // The point is the one instance that does not derive from IfcRoot.
  EXPECT_EQ(f.by_type("IfcRoot").size(), 5u);
  // A known type without instances gives an empty list, while the misspelt name below throws.
  EXPECT_TRUE(f.by_type("IfcSlab").empty());
  EXPECT_EQ(f.first("IfcElement"), beam);
  // With no match, first gives an empty handle, which tests as false.
  EXPECT_FALSE(f.first("IfcOwnerHistory"));
  EXPECT_THROW(f.by_type("IfcBem"), SchemaError);
  EXPECT_TRUE(beam2.is_a("IfcBeam"));
  // The relation holds from subtype to supertype and not the other way round.
  EXPECT_FALSE(beam.is_a("IfcBeamStandardCase"));
  // by_id takes an id counted from 1 and gives an empty handle for one that does not exist. at()
  // takes a position from 0 and throws, so position 6 is already past the last of six.
  EXPECT_EQ(f.by_id(4u), beam2);
  EXPECT_FALSE(f.by_id(99u));
  EXPECT_THROW(f.at(6), IndexError);
}

// Rolling back has two parts: dropping instances made after the mark, and restoring attributes of
// older ones, which may by then refer to the dropped instances.
TEST(IfcModel, RollbackRemovesWhatWasCreatedAndUndoesChangesToOlderInstances) {
  File f;
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  const Entity line = f.create("IfcPolyline", {List{p, p}});
  const Entity beam = f.create("IfcBeam", {nullptr, nullptr, "Beam_1"});
  const std::string before = f.to_string();
  const File::Mark m = f.mark();
  const Entity q = f.create("IfcCartesianPoint", {List{1.0, 0.0, 0.0}});
  // An older instance now refers to q, which the rollback removes. Unless the old list came back,
  // the line would point at nothing.
  line.set("Points", List{p, q, p});
  beam.set("Name", "Beam_2");
  // The arguments are created from the inside out: the axis placement becomes #5 and the local
  // placement #6, and then the beam is set to it.
  beam.set("ObjectPlacement",
           f.create("IfcLocalPlacement", {nullptr, f.create("IfcAxis2Placement3D", {q})}));
  f.rollback(m);
  EXPECT_EQ(f.size(), 3u);
  EXPECT_EQ(f.to_string(), before);
  // Handles to older instances stay usable after the rollback and read the restored values.
  EXPECT_EQ(line.get("Points").as_entities(), (std::vector<Entity>{p, p}));
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_1");
  EXPECT_TRUE(beam.get("ObjectPlacement").is_unset());
  // The search by type must forget the removed instances as well.
  EXPECT_TRUE(f.by_type("IfcLocalPlacement").empty());
  // The ids of removed instances are given out again, here #4, which q had.
  EXPECT_EQ(f.create("IfcBeam").id(), 4u);
}

// The name goes from Beam_1 to Beam_1b, 1c and 1d. The rollback has to stop at 1c, the value when
// the second mark was taken, and not go back past the forgotten one.
TEST(IfcModel, AMarkTakenAfterForgettingTheEarlierOnesStillUndoesItsSets) {
  File f;
  const Entity beam = f.create("IfcBeam", {nullptr, nullptr, "Beam_1"});
  (void)f.mark();
  f.create("IfcBeam", {nullptr, nullptr, "Beam_2"});
  beam.set("Name", "Beam_1b");
  // From here on the first mark can no longer be rolled back to.
  f.forget_marks();
  // Set while no mark is in force, so there is nothing to return to before this value.
  beam.set("Name", "Beam_1c");
  const File::Mark m = f.mark();
  beam.set("Name", "Beam_1d");
  f.create("IfcCartesianPoint", {List{0.0, 0.0}});
  // Takes away the point and the last name. The second beam is older than this mark and stays,
  // which makes two instances.
  f.rollback(m);
  EXPECT_EQ(f.size(), 2u);
  EXPECT_EQ(beam.get("Name").as_text(), "Beam_1c");
}

// What a storey adds to a file: a few connected instances with text.
void grow(File& f, Entity placement, int storey) {
  // Storeys are 3000 apart: storey 2 lies at 6000.
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0, storey * 3000.0}});
  const Entity a = f.create("IfcAxis2Placement3D", {p});
  const Entity lp = f.create("IfcLocalPlacement", {nullptr, a});
  const Entity prof =
      f.create("IfcRectangleProfileDef", {"AREA", "1,300,600", nullptr, 300.0, 600.0});
  // The placement and the direction are shared instances from before the storey, while the profile
  // is the storey's own. Append has to treat these two kinds of reference differently.
  const Entity solid =
      f.create("IfcExtrudedAreaSolid", {prof, placement, f.config().directionZ, 6000.0});
  // The context is looked up in f itself, so a clone uses its own copy and not a handle into the
  // base file.
  const Entity body =
      f.create("IfcShapeRepresentation",
               {f.first("IfcGeometricRepresentationContext"), "Body", "SweptSolid", List{solid}});
  // The shape is created while the values are being put together, so the beam is the last of the
  // eight instances a storey adds.
  f.create("IfcBeam",
           {nullptr, nullptr, "Beam_" + std::to_string(storey), "柱" + std::to_string(storey),
            nullptr, lp, f.create("IfcProductDefinitionShape", {nullptr, nullptr, List{body}})});
}

// Storeys built apart in clones and then joined must give the same text as storeys built in one
// file, down to the ids.
TEST(IfcModel, AppendingPartsGrownFromClonesEqualsGrowingOneFileSerially) {
  File base;
  // Everything the storeys share has to be in the base before it is cloned, so that it has the
  // same ids in each copy.
  add_config(base);
  base.create("IfcGeometricRepresentationContext",
              {nullptr, "Model", 3, 1e-5, base.config().placement});
  base.header().name = "tower.ifc";
  // The number of instances common to the base and its clones, and so the position where a part's
  // own instances begin.
  const std::size_t shared = base.size();

  File serial = base.clone();
  // The result to compare with: the same storeys in the same order.
  for (int storey = 1; storey <= 3; ++storey) grow(serial, serial.config().placement, storey);

  std::vector<File> parts;
  for (int storey = 1; storey <= 3; ++storey) {
    parts.push_back(base.clone());
    // The placement comes from the clone's own config, since a handle into base would be refused
    // as belonging to another file.
    grow(parts.back(), parts.back().config().placement, storey);
  }
  File merged = base.clone();
  // Copies each part from position shared onwards. References into the shared start keep their
  // ids, and those to the part's own instances move up. With eight instances a storey, the second
  // part's first instance goes from shared + 1 to shared + 9. The parts go in storey order to
  // match the serial file.
  for (const File& part : parts) merged.append(part, shared);
  EXPECT_EQ(merged.to_string(), serial.to_string());
  EXPECT_EQ(merged.by_type("IfcBeam").size(), 3u);
  EXPECT_EQ(merged.by_type("IfcBeam")[2].get("Description").as_text(), "柱3");
  // The merged file's config still points at its own shared instances after the appends.
  EXPECT_EQ(merged.config().directionZ.id(), 3u);
  // The clone is a copy: growing it left the original alone.
  EXPECT_EQ(base.size(), shared);
  // A start position past the end of the part is refused.
  EXPECT_THROW(merged.append(parts[0], merged.size() + 1), IndexError);
}

// A handle can be unusable in two ways: it never referred to an instance, or its instance was
// rolled back. Both must throw and not read something else.
TEST(IfcModel, EmptyAndStaleHandlesAreErrors) {
  File f;
  // Marks the empty file, so the rollback removes the point and leaves p stale.
  const File::Mark m = f.mark();
  const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0}});
  f.rollback(m);
  EXPECT_THROW((void)p.get("Coordinates"), SchemaError);
  EXPECT_THROW(p.set("Coordinates", List{1.0, 1.0}), SchemaError);
  EXPECT_THROW((void)p.type(), SchemaError);
  // A default handle tests as false without throwing; reading an attribute or the id through it
  // throws.
  const Entity none;
  EXPECT_FALSE(none);
  EXPECT_THROW((void)none.get("Name"), SchemaError);
  EXPECT_THROW((void)none.id(), SchemaError);
  // An empty handle given as a value means unset.
  EXPECT_TRUE(f.create("IfcAxis2Placement3D", {none}).get("Location").is_unset());
}

// Handles know their file, so a move has to make those in the config refer to the new object.
TEST(IfcModel, MovingAFileKeepsItsHandlesAndConfig) {
  File f;
  add_config(f);
  // Taken before the move, since f is not to be read afterwards.
  const std::string text = f.to_string();
  File moved = std::move(f);
  // Compares addresses: the handle must lead to moved and not to the emptied f.
  EXPECT_EQ(&moved.config().placement.file(), &moved);
  EXPECT_EQ(moved.config().placement.get("Axis").as_entity(), moved.config().directionZ);
  EXPECT_EQ(moved.to_string(), text);
}

}  // namespace
}  // namespace structifc::ifc
