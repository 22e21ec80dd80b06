// Values at the edges of what a create stores directly: each is stored as the general
// checks store it, or refused with their message, and a refusal part way through a list
// leaves neither slots nor text behind.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc/arg.hpp"
#include "ifc/file.hpp"
#include "ifc_test_support.hpp"

namespace structifc::ifc {
namespace {

using structifc::testing::schemaErrorOf;

// Repeats bytes, not characters: the two-byte piece below taken 255 times gives 510 bytes. Zero
// times gives an empty string.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(CreateValues, EdgeValuesAreStoredAsTheGeneralChecksStoreThem) {
  // A hex escape runs on as long as hex digits follow. The 'g' after \xA4 ends it; a letter from a
  // to f there would be taken into the escape.
  const std::string accented = "Tr\xC3\xA4ger \xE2\x82\xAC";  // two- and three-byte characters
  // 255 characters, an IfcLabel's most, in 510 bytes.
  const std::string wideLabel = repeated("\xC3\xA9", 255);
  // The cast comes before the shift, because shifting a plain 32-bit int by 50 is undefined. The
  // value is 1125899906842624.
  const std::int64_t wide = std::int64_t{1} << 50;  // past what a slot holds inline
  struct Case {
    const char* what;
    // Creates in the given file and returns the attribute as read back, so a case covers both
    // storing and reading.
    std::function<Attr(File&)> stored;
    Attr expected;
  };
  const std::vector<Case> cases = {
      {"a text that is not ASCII",
       [&](File& f) {
         return f.create(EntityType("IfcBeam"), {"0123456789012345678901", nullptr, accented})
             .get("Name");
       },
       Attr(accented)},
      {"a label of its most characters in more bytes",
       [&](File& f) {
         // The limit counts characters: 255 of them pass although they take 510 bytes. A check on
         // the byte length would refuse this text.
         return f.create(EntityType("IfcBeam"), {"0123456789012345678901", nullptr, wideLabel})
             .get("Name");
       },
       Attr(wideLabel)},
      {"an enumeration word in lower case",
       [](File& f) { return f.create(EntityType("IfcBooleanResult"), {"union"}).get("Operator"); },
       Attr::enumeration("UNION")},
      {"an enumeration word between dots",
       [](File& f) {
         // The dots are how a STEP file writes an enumeration word. They are taken off, and the
         // value reads back as the bare word.
         return f.create(EntityType("IfcBooleanResult"), {".DIFFERENCE."}).get("Operator");
       },
       Attr::enumeration("DIFFERENCE")},
      {"an unknown LOGICAL",
       [](File& f) {
         // LOGICAL has a third value beside true and false, and it must not read back as unset.
         return f.create(EntityType("IfcCompositeCurve"), {nullptr, Attr::unknown()})
             .get("SelfIntersect");
       },
       Attr::unknown()},
      {"an integer past the inline range",
       [&](File& f) {
         // The third place is CoordinateSpaceDimension, an INTEGER, so the wide value has to come
         // back exactly.
         return f.create(EntityType("IfcGeometricRepresentationContext"), {nullptr, nullptr, wide})
             .get("CoordinateSpaceDimension");
       },
       Attr(wide)},
      {"an integer for a real",
       [](File& f) {
         // XDim and YDim are reals, so the integers 2 and 3 are accepted and XDim reads back as
         // 2.0.
         return f.create(EntityType("IfcRectangleProfileDef"), {"AREA", nullptr, nullptr, 2, 3})
             .get("XDim");
       },
       Attr(2.0)},
      {"subnormal reals in a list read where it lies",
       [](File& f) {
         // The smallest normal double is about 2.2e-308. The first two values lie below it in
         // magnitude and become 0.0, while 4.0 stays. The reals are read straight from the array,
         // so this path has to apply the same rule as a List.
         const std::array<double, 3> t{std::numeric_limits<double>::denorm_min(), -1e-310, 4.0};
         return f.create(EntityType("IfcCartesianPoint"), {t}).get("Coordinates");
       },
       Attr(std::vector<double>{0.0, 0.0, 4.0})},
      {"'*' for an attribute a subtype derives",
       [](File& f) {
         // Dimensions is declared on the supertype and derived in IfcSIUnit, which is what makes
         // '*' acceptable in this place.
         return f.create(EntityType("IfcSIUnit"), {Attr::derived(), "LENGTHUNIT", nullptr, "METRE"})
             .get("Dimensions");
       },
       Attr::derived()},
      {"typed values in a select, alone and in a list",
       [](File& f) {
         // Attr::typed needs no file. The integer 2 given for the REAL measure is expected back as
         // 2.0.
         const Entity single = f.create(EntityType("IfcPropertySingleValue"),
                                        {"Span", nullptr, Attr::typed("IfcLengthMeasure", 2)});
         const Entity listed =
             f.create(EntityType("IfcPropertyEnumeratedValue"),
                      {"Grade", nullptr,
                       Attr(List{Attr::typed("IfcLabel", "S355"), Attr::typed("IfcLabel", "")})});
         // A case returns one Attr, so both values are wrapped in a list, and the expected value
         // is nested the same way.
         return Attr(List{single.get("NominalValue"), listed.get("EnumerationValues")});
       },
       Attr(List{Attr::typed("IfcLengthMeasure", 2.0),
                 List{Attr::typed("IfcLabel", "S355"), Attr::typed("IfcLabel", "")}})},
      {"a list of lists",
       [](File& f) {
         // Each inner list holds exactly three reals, as the type demands; the refusals below
         // include one that is too short.
         const Attr coordinates = List{List{0.0, 0.0, 0.0}, List{1.0, 2.0, 3.0}};
         return f.create(EntityType("IfcCartesianPointList3D"), {coordinates}).get("CoordList");
       },
       Attr(List{List{0.0, 0.0, 0.0}, List{1.0, 2.0, 3.0}})},
  };
  // A file per case, so no case depends on what another one stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File f;
    EXPECT_EQ(c.stored(f), c.expected);
  }
}

// Most refusals here strike after something was already accepted, so that there is something to
// undo: an earlier text, list element or attribute.
TEST(CreateValues, RefusalsKeepTheirMessageAndLeaveNothingBehind) {
  // What each refusal may refer to, made before it.
  struct Made {
    // The order fixes the ids: address #1, point #2, direction #3. One expected message quotes
    // "#3=IfcDirection".
    Entity address, point, direction;
  };
  struct Refusal {
    const char* what;
    std::function<void(File&, const Made&)> act;
    // The complete message, compared for equality.
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      {"a label past its most characters",
       [](File& f, const Made&) {
         // One character past the limit of 255.
         f.create(EntityType("IfcBeam"), {"0123456789012345678901", nullptr, repeated("x", 256)});
       },
       "IfcBeam.Name: an IfcLabel holds at most 255 characters, got 256"},
      {"invalid UTF-8 in the last bytes of a longer text",
       [](File& f, const Made&) {
         // \xC3 opens a two-byte character whose second byte never comes, and it is the last of 15
         // bytes. A check that stops short of the end would miss it.
         f.create(EntityType("IfcBeam"),
                  {"0123456789012345678901", nullptr, std::string("a longer label\xC3")});
       },
       "IfcBeam.Name: text is not valid UTF-8"},
      {"invalid UTF-8 after a text already stored in the list",
       [](File&, const Made& made) {
         // This changes an instance that already exists, so its old value has to survive too. \xFF
         // cannot occur in UTF-8.
         made.address.set("AddressLines", List{"first line", std::string("\xFF")});
       },
       "IfcPostalAddress.AddressLines: text is not valid UTF-8"},
      {"an inner list of the wrong length after a good one",
       [](File& f, const Made&) {
         // The first inner list is good and the second has two of its three elements, so the
         // values of the first must be given up again.
         const Attr coordinates = List{List{0.0, 0.0, 0.0}, List{1.0, 2.0}};
         f.create(EntityType("IfcCartesianPointList3D"), {coordinates});
       },
       "IfcCartesianPointList3D.CoordList: expected LIST [3:3] OF IfcLengthMeasure, got 2 "
       "elements"},
      {"a word the enumeration does not have in any spelling",
       [](File& f, const Made&) { f.create(EntityType("IfcBooleanResult"), {".union"}); },
       "IfcBooleanResult.Operator: IfcBooleanOperator has no word '.union'"},
      {"an instance of the wrong type after a good one, in a list read where it lies",
       [](File& f, const Made& made) {
         // The point at #2 fits and the direction at #3 does not. The array is named because the
         // span merely points at it.
         const std::array<Entity, 2> points{made.point, made.direction};
         f.create(EntityType("IfcPolyline"), {std::span<const Entity>(points)});
       },
       "IfcPolyline.Points: expected IfcCartesianPoint, got #3=IfcDirection"},
      {"'*' for an attribute that is not derived, after a text",
       [](File& f, const Made&) {
         // The GlobalId text comes before the refused Name, so it has to be taken back with the
         // instance.
         f.create(EntityType("IfcBeam"), {"0123456789012345678901", nullptr, Attr::derived()});
       },
       "IfcBeam.Name: '*' is only for derived attributes"},
      {"a typed value whose value is not of its type",
       [](File& f, const Made&) {
         f.create(EntityType("IfcPropertySingleValue"),
                  {"Span", nullptr, Attr::typed("IfcLabel", 3.0)});
       },
       "IfcPropertySingleValue.NominalValue: expected IfcLabel (STRING), got 3.0"},
      {"a typed text that is not UTF-8, in a list",
       [](File& f, const Made&) {
         // The second element ends in an unfinished two-byte character, after "S355" has passed.
         f.create(EntityType("IfcPropertyEnumeratedValue"),
                  {"Grade", nullptr,
                   Attr(List{Attr::typed("IfcLabel", "S355"),
                             Attr::typed("IfcLabel", std::string("S\xC3"))})});
       },
       "IfcPropertyEnumeratedValue.EnumerationValues: text is not valid UTF-8"},
      {"a null instance in a list read where it lies",
       [](File& f, const Made& made) {
         // As an attribute's own value an empty handle means unset, but a list element may not be
         // unset, so here it is refused.
         const std::array<Entity, 2> points{made.point, Entity()};
         f.create(EntityType("IfcPolyline"), {std::span<const Entity>(points)});
       },
       "IfcPolyline.Points: an element of LIST [2:?] OF IfcCartesianPoint is unset"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    File f;
    // Braced initialisers run from left to right, which gives the three instances the ids 1, 2 and
    // 3. The address holds a text, "kept", that must outlast the refusal.
    const Made made{f.create("IfcPostalAddress", {nullptr, "kept"}),
                    f.create("IfcCartesianPoint", {List{0.0, 0.0, 0.0}}),
                    f.create("IfcDirection", {List{1.0, 0.0, 0.0}})};
    const std::string before = f.to_string();
    // Measured apart from to_string, since text that no instance refers to would not appear in the
    // output.
    const std::size_t text = f.text_size();
    EXPECT_EQ(schemaErrorOf([&] { r.act(f, made); }), r.message);
    EXPECT_EQ(f.size(), 3u);
    EXPECT_EQ(f.text_size(), text);
    EXPECT_EQ(f.to_string(), before);
    // The refused instance's id is the next one's.
    EXPECT_EQ(f.create(EntityType("IfcCartesianPoint"), {std::array{1.0, 2.0, 3.0}}).id(), 4u);
  }
}

}  // namespace
}  // namespace structifc::ifc
