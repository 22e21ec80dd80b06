// Creating by a looked-up type with values read where they lie (Arg): the same instances,
// the same checks and the same messages as creating by name with Attr values.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/arg.hpp"
#include "ifc/file.hpp"
#include "ifc_test_support.hpp"

namespace structifc::ifc {
namespace {

using structifc::testing::schemaErrorOf;

// Each case creates one instance both ways in a file of its own, after the same two points.
struct Case {
  // Handed to SCOPED_TRACE, so a failing comparison names its case.
  const char* what;
  // Both forms get a file and its first two points and return the new instance, so the loop can
  // compare its type as well as the two files.
  std::function<Entity(File&, Entity, Entity)> byAttr, byArg;
};

// The lambdas capture the locals below by reference, so these have to outlive the loop that runs
// the cases.
TEST(CreateArgs, StoresWhatTheAttrFormStores) {
  const std::array<double, 3> triple{1.5, -2.0, 0.25};
  const std::vector<double> pair{3.0, 4.0};
  const std::string label = "a label longer than any short string";
  const std::vector<Case> cases = {
      {"a triple", [&](File& f, Entity, Entity) { return f.create("IfcCartesianPoint", {triple}); },
       [&](File& f, Entity, Entity) {
         // The array is passed as it is, with no List or Attr built from it by the caller.
         return f.create(EntityType("IfcCartesianPoint"), {triple});
       }},
      {"a vector of reals",
       [&](File& f, Entity, Entity) { return f.create("IfcDirection", {pair}); },
       [&](File& f, Entity, Entity) { return f.create(EntityType("IfcDirection"), {pair}); }},
      {"a list of instances",
       [](File& f, Entity a, Entity b) {
         // The vector becomes an Attr list here, while the twin below passes a span over an array.
         return f.create("IfcPolyline", {std::vector<Entity>{a, b}});
       },
       [](File& f, Entity a, Entity b) {
         // A span owns nothing, so the array is a named local that lives until create has
         // returned.
         const std::array<Entity, 2> ends{a, b};
         return f.create(EntityType("IfcPolyline"), {std::span<const Entity>(ends)});
       }},
      {"an Attr list, a long text and an enumeration word",
       [&](File& f, Entity, Entity) {
         return f.create("IfcPropertyEnumeratedValue",
                         {label, nullptr, List{f.typed("IfcLabel", "x")}});
       },
       [&](File& f, Entity, Entity) {
         // A nested list has no plain array form here, so the Attr itself is what the Arg form
         // reads.
         const Attr values = List{f.typed("IfcLabel", "x")};
         return f.create(EntityType("IfcPropertyEnumeratedValue"), {label, nullptr, values});
       }},
      {"a typed value with an integer for a real",
       [](File& f, Entity, Entity) {
         // IfcLengthMeasure is a REAL, so the integer 2 has to end up the same real on both paths.
         return f.create("IfcPropertySingleValue", {"Span", "", f.typed("IfcLengthMeasure", 2)});
       },
       [](File& f, Entity, Entity) {
         const Attr value = f.typed("IfcLengthMeasure", 2);
         return f.create(EntityType("IfcPropertySingleValue"), {"Span", "", value});
       }},
      {"an enumeration from text and a null reference",
       [](File& f, Entity, Entity) {
         // An empty handle in second place means unset, just as nullptr does. The five nulls after
         // "B" bring "BEAM" to the ninth and last attribute, the enumeration.
         return f.create("IfcBeam", {"0123456789012345678901", Entity(), "B", nullptr, nullptr,
                                     nullptr, nullptr, nullptr, "BEAM"});
       },
       [](File& f, Entity, Entity) {
         return f.create(EntityType("IfcBeam"), {"0123456789012345678901", Entity(), "B", nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, "BEAM"});
       }},
  };
  // Each form writes to its own new file. In a shared one the second instance would get another id
  // and the texts could not be equal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File byAttr, byArg;
    // Both files start with the same points as #1 and #2, even for cases that ignore them, so
    // references and ids agree between the two.
    for (File* f : {&byAttr, &byArg}) {
      f->create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
      f->create("IfcCartesianPoint", {List{1.0, 0.0, 0.0}});
    }
    // Positions count from 0 and ids from 1: at(0) is #1.
    const Entity a = c.byAttr(byAttr, byAttr.at(0), byAttr.at(1));
    const Entity b = c.byArg(byArg, byArg.at(0), byArg.at(1));
    EXPECT_EQ(b.type(), a.type());
    // The whole text is compared, so a difference in a value, a reference or an additional
    // instance shows up without reading attributes one by one.
    EXPECT_EQ(byArg.to_string(), byAttr.to_string());
    EXPECT_EQ(byArg.size(), byAttr.size());
  }
}

// Both forms run against the same file, one after the other. That works only because a refused
// create changes nothing: a leftover of the first would show in the checks after the second.
TEST(CreateArgs, RefusesWhatTheAttrFormRefusesWithItsMessage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  File other;
  // The first instance of its file, so it has the same id, #1, as the point p in each case's file.
  // An id alone cannot tell the two apart.
  const Entity foreign = other.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
  struct Refusal {
    const char* what;
    // Nothing is returned, since each call is expected to throw.
    std::function<void(File&, Entity)> byAttr, byArg;
  };
  const std::vector<Refusal> refusals = {
      {"four coordinates",
       [](File& f, Entity) {
         f.create("IfcCartesianPoint", {List{1.0, 2.0, 3.0, 4.0}});
       },
       [](File& f, Entity) {
         // One more than the three coordinates the list may hold.
         const std::vector<double> four{1.0, 2.0, 3.0, 4.0};
         f.create(EntityType("IfcCartesianPoint"), {four});
       }},
      {"a non-finite real in a list",
       [&](File& f, Entity) {
         // The bad value follows a good one, so the refusal comes part way through the list.
         f.create("IfcDirection", {List{1.0, nan, 0.0}});
       },
       [&](File& f, Entity) {
         f.create(EntityType("IfcDirection"), {std::array<double, 3>{1.0, nan, 0.0}});
       }},
      {"an instance of another file in a list",
       [&](File& f, Entity p) {
         f.create("IfcPolyline", {std::vector<Entity>{p, foreign}});
       },
       [&](File& f, Entity p) {
         f.create(EntityType("IfcPolyline"), {std::vector<Entity>{p, foreign}});
       }},
      {"an instance of the wrong type",
       [](File& f, Entity p) {
         // The point stands in second place, RelativePlacement, which wants a placement.
         f.create("IfcLocalPlacement", {nullptr, p});
       },
       [](File& f, Entity p) {
         f.create(EntityType("IfcLocalPlacement"), {nullptr, p});
       }},
      {"reals where instances belong",
       [](File& f, Entity) {
         f.create("IfcPolyline", {List{1.0, 2.0}});
       },
       [](File& f, Entity) {
         f.create(EntityType("IfcPolyline"), {std::array<double, 2>{1.0, 2.0}});
       }},
      {"a word the enumeration does not have",
       [](File& f, Entity) { f.create("IfcBooleanResult", {"SPLIT"}); },
       [](File& f, Entity) { f.create(EntityType("IfcBooleanResult"), {"SPLIT"}); }},
      {"too many values",
       [](File& f, Entity p) {
         // The type has three attributes. A fourth value is refused for the count, even though it
         // is null.
         f.create("IfcAxis2Placement3D", {p, nullptr, nullptr, nullptr});
       },
       [](File& f, Entity p) {
         f.create(EntityType("IfcAxis2Placement3D"), {p, nullptr, nullptr, nullptr});
       }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    File f;
    const Entity p = f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}});
    const std::string before = f.to_string();
    // Two equal texts would also come out if neither form threw, so the next line first rules out
    // the helper's "no SchemaError".
    const std::string attrError = schemaErrorOf([&] { r.byAttr(f, p); });
    EXPECT_NE(attrError, "no SchemaError");
    EXPECT_EQ(schemaErrorOf([&] { r.byArg(f, p); }), attrError);
    // Nothing of the failed create is left behind.
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(f.to_string(), before);
  }
}

// An unknown name fails in the EntityType constructor, before any file is involved; an abstract
// type passes there and fails in create.
TEST(CreateArgs, EntityTypeRefusesUnknownAndAbstractTypes) {
  EXPECT_EQ(schemaErrorOf([] { EntityType("IfcBem"); }), "unknown IFC4 entity IfcBem");
  File f;
  // Known but abstract: refused when an instance is made, as by name.
  const EntityType root("IfcRoot");
  // The two messages are compared with each other alone. The empty file checked next shows that
  // neither call made an instance.
  EXPECT_EQ(schemaErrorOf([&] { f.create(root); }), schemaErrorOf([&] { f.create("IfcRoot"); }));
  EXPECT_EQ(f.size(), 0u);
  // Lookup ignores case, and the instance reports the schema's spelling.
  EXPECT_EQ(f.create(EntityType("ifcbeam")).type(), "IfcBeam");
}

}  // namespace
}  // namespace structifc::ifc
