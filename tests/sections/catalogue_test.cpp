/*
 * Checks the profiles that Sect::makeProfiles builds from a section code and its comma-separated
 * dimensions. One table gives sections with the type, area and bounding box worked out by hand for
 * each profile, and the tests measure the created entities against it and sweep them into columns.
 * A second table gives faulty sections with the exact error text. The remaining tests cover
 * polygon geometry, unknown codes, reuse of a result buffer together with a profile library, and
 * registering further codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "ifc/builders.hpp"
#include "ifc_test_support.hpp"
#include "profile_measure.hpp"
#include "sections/sect.hpp"
#include "sections/section_helpers.hpp"

namespace structifc::testing {
namespace {

constexpr double kPi = std::numbers::pi;
// Used as an absolute tolerance for lengths and, multiplied by the expected area, as a relative
// one in the table test.
constexpr double kTol = 1e-6;

// What one profile of a section must be.
struct Expected {
  const char* type;
  double area;
  double width, height;  // of its bounding box, centred on the origin
};

// One row of the table. The section string repeats the code as its field 0, so kind and the first
// number in section must agree, and profiles must be in the order makeProfiles returns them.
struct CatalogueCase {
  const char* name;
  int kind;
  const char* section;
  std::vector<Expected> profiles;
  // Tapered: profile 0 is the start and profile 1 the end, each measured on its own.
  // Otherwise the parts of a composite section together fill the section's box.
  bool tapered = false;
};

// Two flanges over the full width and the web between them, without fillets. For 200 x 400 with
// web 8 and flange 12 that is 2 * 200 * 12 + 376 * 8 = 7808.
double iArea(double b, double h, double tw, double tf) {
  return 2 * b * tf + (h - 2 * tf) * tw;
}
// The radius is the outer one and the wall lies inside it: ring(150, 10) is pi * (150² - 140²) =
// 2900 pi.
double ring(double r, double t) {
  return kPi * (r * r - (r - t) * (r - t));
}
double disc(double r) {
  return kPi * r * r;
}

const CatalogueCase kCases[] = {
    {"rectangle", 1, "1,300,600", {{"IfcRectangleProfileDef", 180000, 300, 600}}},
    {"I", 2, "2,200,400,8,12", {{"IfcIShapeProfileDef", iArea(200, 400, 8, 12), 200, 400}}},
    {"I with an equal bottom flange",
     2,
     "2,200,400,8,12,200,12",
     {{"IfcIShapeProfileDef", iArea(200, 400, 8, 12), 200, 400}}},
    {"I with a narrower bottom flange",
     2,
     "2,250,500,10,16,200,12",
     {{"IfcAsymmetricIShapeProfileDef", 250 * 16 + 200 * 12 + (500 - 28) * 10, 250, 500}}},
    {"circle", 3, "3,500", {{"IfcCircleProfileDef", disc(250), 500, 500}}},
    // A side at the top: the width runs between two vertices, the height between two sides.
    {"hexagon",
     4,
     "4,100,6",
     {{"IfcArbitraryClosedProfileDef", 3 * 100 * 100 * std::sin(kPi / 3), 200,
       200 * std::cos(kPi / 6)}}},
    {"box", 5, "5,200,300,10", {{"IfcRectangleHollowProfileDef", 200 * 300 - 180 * 280, 200, 300}}},
    {"channel", 6, "6,100,200,8,10", {{"IfcUShapeProfileDef", 2 * 100 * 10 + 180 * 8, 100, 200}}},
    {"tee", 7, "7,200,300,10,15", {{"IfcTShapeProfileDef", 200 * 15 + 285 * 10, 200, 300}}},
    {"tube", 8, "8,300,10", {{"IfcCircleHollowProfileDef", ring(150, 10), 300, 300}}},
    {"angle", 9, "9,100,150,10", {{"IfcLShapeProfileDef", 10 * (100 + 150 - 10), 100, 150}}},
    {"cross",
     10,
     "10,300,400,20,30",
     {{"IfcArbitraryClosedProfileDef", 300 * 30 + 20 * 400 - 20 * 30, 300, 400}}},
    {"bored bar", 12, "12,200,80", {{"IfcCircleHollowProfileDef", disc(100) - disc(40), 200, 200}}},
    {"tapered rectangle",
     21,
     "21,300,600,400",
     {{"IfcRectangleProfileDef", 300 * 600, 300, 600},
      {"IfcRectangleProfileDef", 300 * 400, 300, 400}},
     true},
    {"tapered I",
     22,
     "22,200,12,600,400,8",
     {{"IfcIShapeProfileDef", iArea(200, 600, 8, 12), 200, 600},
      {"IfcIShapeProfileDef", iArea(200, 400, 8, 12), 200, 400}},
     true},
    {"tapered box",
     23,
     "23,300,600,400,10,10",
     {{"IfcRectangleHollowProfileDef", 300 * 600 - 280 * 580, 300, 600},
      {"IfcRectangleHollowProfileDef", 300 * 400 - 280 * 380, 300, 400}},
     true},
    {"centred tapered rectangle",
     30,
     "30,300,600,200,400",
     {{"IfcRectangleProfileDef", 300 * 600, 300, 600},
      {"IfcRectangleProfileDef", 200 * 400, 200, 400}},
     true},
    {"centred tapered I",
     50,
     "50,300,600,200,400,10,15",
     {{"IfcIShapeProfileDef", iArea(300, 600, 10, 15), 300, 600},
      {"IfcIShapeProfileDef", iArea(200, 400, 10, 15), 200, 400}},
     true},
    {"centred tapered box",
     51,
     "51,300,600,200,400,10",
     {{"IfcRectangleHollowProfileDef", 300 * 600 - 280 * 580, 300, 600},
      {"IfcRectangleHollowProfileDef", 200 * 400 - 180 * 380, 200, 400}},
     true},
    // Composites: the concrete leaves out the steel it surrounds.
    {"concrete rectangle around a steel I",
     101,
     "101,400,600,200,300,8,12",
     {{"IfcArbitraryProfileDefWithVoids", 400 * 600 - iArea(200, 300, 8, 12), 400, 600},
      {"IfcIShapeProfileDef", iArea(200, 300, 8, 12), 200, 300}}},
    {"steel box filled with concrete",
     102,
     "102,300,400,10",
     {{"IfcRectangleProfileDef", 280 * 380, 280, 380},
      {"IfcRectangleHollowProfileDef", 300 * 400 - 280 * 380, 300, 400}}},
    {"steel tube filled with concrete",
     103,
     "103,400,12",
     {{"IfcCircleProfileDef", disc(188), 376, 376},
      {"IfcCircleHollowProfileDef", ring(200, 12), 400, 400}}},
    {"round concrete around and inside a steel tube",
     104,
     "104,600,300,10",
     {{"IfcCompositeProfileDef", disc(300) - disc(150) + disc(140), 600, 600},
      {"IfcCircleHollowProfileDef", ring(150, 10), 300, 300}}},
    {"round concrete around a steel I",
     105,
     "105,600,200,300,8,12",
     {{"IfcArbitraryProfileDefWithVoids", disc(300) - iArea(200, 300, 8, 12), 600, 600},
      {"IfcIShapeProfileDef", iArea(200, 300, 8, 12), 200, 300}}},
};

class SectTest : public IfcFileTest {};

// The parameter comes in through WithParamInterface because IfcFileTest already brings the gtest
// base class; TestWithParam would add a second one.
class CatalogueTest : public IfcFileTest, public ::testing::WithParamInterface<CatalogueCase> {};

// Every profile entity below `profile` carries the section string as its name.
void expectNamed(ifc::Entity profile, const std::string& section) {
  // A composite profile is checked itself and then each of its parts, to any depth. Code 104 needs
  // this, as its concrete is a composite.
  EXPECT_EQ(profile.get("ProfileName").as_text(), section) << profile.type();
  if (profile.is_a("IfcCompositeProfileDef"))
    for (const ifc::Entity part : profile.get("Profiles").as_entities()) expectNamed(part, section);
}

// Each row goes through four stages: the number of profiles, each profile on its own, the section
// as a whole against its string and getHeightOfSect, and last the use of the profiles in members.
TEST_P(CatalogueTest, MakesCentredProfilesOfTheSectionsDimensions) {
  const CatalogueCase& c = GetParam();
  const std::vector<ifc::Entity> profiles = Sect::makeProfiles(file, c.kind, c.section);
  // This must stop the test on a mismatch, since the loop below indexes the expected profiles by
  // the same i.
  ASSERT_EQ(profiles.size(), c.profiles.size());

  // Starts inside out, with minima above maxima, so that the first box merged in replaces all four
  // values.
  ProfileBox section{1e300, -1e300, 1e300, -1e300};
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    SCOPED_TRACE("profile " + std::to_string(i));
    const ifc::Entity p = profiles[i];
    const Expected& e = c.profiles[i];
    EXPECT_EQ(p.type(), e.type);
    EXPECT_EQ(p.get("ProfileType").as_text(), "AREA");
    expectNamed(p, c.section);
    // The tolerance grows with the area: 0.18 for the 180000 of a 300 x 600 rectangle.
    EXPECT_NEAR(profileArea(p), e.area, kTol * e.area);
    const ProfileBox box = profileBox(p);
    EXPECT_NEAR(box.width(), e.width, kTol);
    EXPECT_NEAR(box.height(), e.height, kTol);
    // A box centred on the origin has opposite limits, such as -150 and 150, so their sum is zero.
    EXPECT_NEAR(box.minX + box.maxX, 0.0, kTol) << "not centred in x";
    EXPECT_NEAR(box.minY + box.maxY, 0.0, kTol) << "not centred in y";
    // A tapered section is represented by its start alone, as its height field is the start's:
    // code 30 with 300 x 600 going to 200 x 400 must report 600. Composite parts are merged
    // instead, so the 280 x 380 filling and the 300 x 400 box of code 102 give 300 x 400.
    if (!c.tapered || i == 0)
      section = {std::min(section.minX, box.minX), std::max(section.maxX, box.maxX),
                 std::min(section.minY, box.minY), std::max(section.maxY, box.maxY)};
  }

  // The member code reads field 1 as the section's width and getHeightOfSect as its height:
  // both are the profiles' own (for the polygon, whose field 1 is its circumradius, the
  // height is the apothem from the centre to the top side).
  const std::vector<std::string> paras = splitSection(c.section);
  const double height = getHeightOfSect(c.kind, paras);
  // The hexagon of radius 100 has a box 200 wide and 173.2 high, but its field 1 is 100 and its
  // height is 86.6, so the comparisons in the other branch do not fit it.
  if (c.kind == 4) {
    EXPECT_NEAR(height, section.maxY, kTol);
  } else {
    EXPECT_NEAR(std::stod(paras[1]), section.width(), kTol);
    EXPECT_NEAR(height, section.height(), kTol);
  }

  // Swept as a member would sweep them, the profiles make a valid file.
  const std::array<double, 3> origin{0, 0, 0}, up{0, 0, 1}, x{1, 0, 0};
  // The two ends of a taper belong to one member, passed as its section and section2. Other
  // profiles each become a column of their own, so the parts of a composite stand in the same
  // place under different names.
  if (c.tapered) {
    CreateStraightStructure(file, "Column", "Column_1", profiles[0], 3000.0, origin, up, x,
                            {.section2 = profiles[1]});
  } else {
    for (std::size_t i = 0; i < profiles.size(); ++i)
      CreateStraightStructure(file, "Column", "Column_" + std::to_string(i), profiles[i], 3000.0,
                              origin, up, x);
  }
  expectValid();
}

INSTANTIATE_TEST_SUITE_P(Codes, CatalogueTest, ::testing::ValuesIn(kCases), ByCaseName());

TEST_F(SectTest, PolygonHasItsVerticesOnTheCircumcircleAndASideAtTheTop) {
  // Odd and even numbers of sides are both needed: with an odd number, a side at the top means a
  // vertex at the bottom.
  for (const int n : {3, 5, 6, 8}) {
    SCOPED_TRACE(n);
    const std::string section = "4,100," + std::to_string(n);
    const ifc::Entity p = Sect::makeProfiles(file, 4, section).at(0);
    const std::vector<Vector> points =
        profile_detail::polylinePoints(p.get("OuterCurve").as_entity());
    // Each vertex is expected once, with no repeated closing point, or the count of top vertices
    // below could be wrong.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(n));
    // The distance from the centre to the middle of a side: 50 for the triangle and about 86.6 for
    // the hexagon.
    const double apothem = 100 * std::cos(kPi / n);
    int onTop = 0;
    for (const Vector& v : points) {
      EXPECT_NEAR(v.Length(), 100.0, kTol);
      EXPECT_EQ(v.z, 0.0);
      EXPECT_LE(v.y, apothem + kTol);
      if (std::abs(v.y - apothem) < kTol) ++onTop;
    }
    // Exactly two vertices at the greatest height make a level side there. A polygon turned to
    // have a vertex at the top would reach 100 and already fail the limit in the loop.
    EXPECT_EQ(onTop, 2);
    // The polygon is n triangles from the centre, each 100² / 2 * sin(2 pi / n); for six sides
    // this gives about 25981.
    EXPECT_NEAR(profileArea(p), n / 2.0 * 100 * 100 * std::sin(2 * kPi / n), kTol);
    EXPECT_NEAR(getHeightOfSect(4, splitSection(section)), apothem, kTol);
  }
  expectValid();
}

// The section string is valid for code 1, so an empty result can only come from the code. That
// matters for 1.5, which would yield a rectangle if it were cut down to 1, and 1e12 lies beyond a
// 32-bit int. The unchanged file size shows that no entity is left behind.
TEST_F(SectTest, UnknownCodesGiveNoProfileAndCreateNothing) {
  const std::size_t before = file.size();
  for (const double kind : {0.0, 11.0, 13.0, 24.0, 99.0, 106.0, -1.0, 1.5, 1e12}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(Sect::makeProfiles(file, kind, "1,300,600").empty());
  }
  EXPECT_EQ(file.size(), before);
}

// Into a buffer that held other profiles: a held section gives the library's profiles, any
// other new ones, an unknown code none, each what the returning form gives.
TEST_F(SectTest, ProfilesIntoAUsedBufferAreWhatTheReturningFormGives) {
  Sect::ProfileLibrary library;
  library.add(file, 1, "1,300,600");
  library.add(file, 101, "101,400,600,200,300,8,12");
  const Sect::UseProfileLibrary use(&library);
  const auto types = [](const std::vector<ifc::Entity>& profiles) {
    std::vector<std::string> out;
    for (const ifc::Entity p : profiles) out.emplace_back(p.type());
    return out;
  };
  // Filled with two entities that are not profiles, so anything left over from before a call shows
  // up in the comparison of types.
  std::vector<ifc::Entity> buffer{file.config().placement, file.config().directionX};
  // The order makes the one buffer grow and shrink, holding 1, 1, 2, 0 and 1 profiles in turn. The
  // rows marked held must match the sections added to the library above.
  const struct {
    double kind;
    const char* section;
    bool held;
  } steps[] = {{1, "1,300,600", true},
               {8, "8,300,10", false},
               {101, "101,400,600,200,300,8,12", true},
               {99, "99,1", false},
               {1, "1,300,600", true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.section);
    Sect::makeProfiles(file, step.kind, step.section, buffer);
    const std::vector<ifc::Entity> fresh = Sect::makeProfiles(file, step.kind, step.section);
    EXPECT_EQ(types(buffer), types(fresh));
    // Only held sections can be compared as entities, since both calls then give the same ones.
    // For the others each call creates its own, and just the types agree.
    if (step.held) {
      EXPECT_EQ(buffer, fresh);
    }
  }
}

TEST_F(SectTest, ADriverRegistersItsOwnCodes) {
  constexpr int kCode = 9100;
  // Returns a maker for a square whose side is field 1 times scale. The inner lambda copies scale,
  // because it outlives the call that made it. The factor tells the two registrations apart: 250
  // stays 250 with the first and becomes 500 with the second.
  const auto square = [](double scale) {
    return [scale](ifc::File& f, const std::vector<std::string>& paras, const std::string& s) {
      const double a = sectionField(paras, 1, s) * scale;
      return std::vector<ifc::Entity>{
          f.create("IfcRectangleProfileDef", {"AREA", s, nullptr, a, a})};
    };
  };
  Sect::registerProfile(kCode, square(1.0));
  const std::vector<ifc::Entity> first = Sect::makeProfiles(file, kCode, "9100,250");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_DOUBLE_EQ(first[0].get("XDim").as_real(), 250.0);
  // Registering again replaces the maker.
  Sect::registerProfile(kCode, square(2.0));
  EXPECT_DOUBLE_EQ(Sect::makeProfiles(file, 9100.0, "9100,250").at(0).get("XDim").as_real(), 500.0);
}

// ---------------------------------------------------------------- dimensions that fail

struct ErrorCase {
  // The message is compared whole, so a change of wording or number format in the catalogue's
  // errors must be repeated here.
  const char* name;
  int kind;
  const char* section;
  const char* message;
};

const ErrorCase kErrors[] = {
    {"missing height", 1, "1,300", "section 1 \"1,300\": missing field 2 (height)"},
    {"empty field", 3, "3,", "section 3 \"3,\": field 1 (diameter) \"\" is not a number"},
    {"text", 1, "1,300,abc", "section 1 \"1,300,abc\": field 2 (height) \"abc\" is not a number"},
    {"infinite", 8, "8,inf,10",
     "section 8 \"8,inf,10\": field 1 (diameter) \"inf\" is not a number"},
    {"zero", 1, "1,0,600", "section 1 \"1,0,600\": field 1 (width) 0 is not positive"},
    {"negative", 5, "5,200,300,-10",
     "section 5 \"5,200,300,-10\": field 3 (wall thickness) -10 is not positive"},
    {"web as wide as the flange", 2, "2,200,400,200,12",
     "section 2 \"2,200,400,200,12\": web thickness 200 must be less than the width 200"},
    {"flanges fill the depth", 2, "2,200,400,8,200",
     "section 2 \"2,200,400,8,200\": two flanges of 200 must be thinner than the depth 400"},
    {"bottom flange without thickness", 2, "2,200,400,8,12,150",
     "section 2 \"2,200,400,8,12,150\": missing field 6 (bottom flange thickness)"},
    {"polygon of two sides", 4, "4,100,2",
     "section 4 \"4,100,2\": number of sides 2 is not a whole number from 3 to 360"},
    {"polygon of a broken number of sides", 4, "4,100,5.5",
     "section 4 \"4,100,5.5\": number of sides 5.5 is not a whole number from 3 to 360"},
    {"polygon of more sides than a section needs", 4, "4,100,1000",
     "section 4 \"4,100,1000\": number of sides 1000 is not a whole number from 3 to 360"},
    {"box walls meet", 5, "5,200,300,100",
     "section 5 \"5,200,300,100\": two walls of 100 must be thinner than the width 200 and the "
     "height 300"},
    {"tube walls meet", 8, "8,300,150",
     "section 8 \"8,300,150\": two walls of 150 must be thinner than the diameter 300"},
    {"angle as thick as a leg", 9, "9,100,150,100",
     "section 9 \"9,100,150,100\": thickness 100 must be less than the width 100 and the height "
     "150"},
    {"hole as large as the bar", 12, "12,200,200",
     "section 12 \"12,200,200\": hole diameter 200 must be less than the diameter 200"},
    {"tapered box plates differ", 23, "23,300,600,400,10,12",
     "section 23 \"23,300,600,400,10,12\": plates of 10 and 12 differ; a tapered box profile has "
     "one wall thickness"},
    {"tapered I flanges fill the end", 22, "22,200,150,600,300,8",
     "section 22 \"22,200,150,600,300,8\": two flanges of 150 must be thinner than the depth 300"},
    {"steel I as large as the concrete", 101, "101,400,600,400,300,8,12",
     "section 101 \"101,400,600,400,300,8,12\": steel I 400 x 300 must be smaller than the "
     "concrete 400 x 600"},
    {"steel tube as large as the concrete", 104, "104,600,600,10",
     "section 104 \"104,600,600,10\": steel diameter 600 must be less than the diameter 600"},
    {"steel I outside the circle", 105, "105,300,200,300,8,12",
     "section 105 \"105,300,200,300,8,12\": steel I 200 x 300 must fit inside the diameter 300"},
};

class CatalogueErrorTest : public IfcFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CatalogueErrorTest, NamesTheCodeTheStringAndTheField) {
  const ErrorCase& c = GetParam();
  try {
    Sect::makeProfiles(file, c.kind, c.section);
    // FAIL records the failure and returns from the test, so it does not pass through the catch
    // below. An exception not derived from Error is not caught here either, and gtest reports it
    // as a failure.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueErrorTest, ::testing::ValuesIn(kErrors), ByCaseName());

}  // namespace
}  // namespace structifc::testing
