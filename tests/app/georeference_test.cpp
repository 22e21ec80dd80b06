// Georeferencing from the model's "site": the site's position and the map conversion.

#include "export/georeference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "export/exporter.hpp"
#include "export/model_reader.hpp"
#include "export_fixture.hpp"
#include "ifc/attr.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {
namespace {

// Exports models that have a "site" entry, reads the resulting IfcSite and IfcMapConversion back
// attribute by attribute, and then gives the reader site values it must refuse. The first two
// tests go through fixedExport to a file that must also validate, one with a coordinate system and
// one without. The table at the end stops at readModel: each row pairs a bad site with the path
// its ModelError must carry.
TEST(Georeference, TheExampleExportsValidWithSiteAndMapConversion) {
  const Model m = readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/georeferenced.json");
  ASSERT_TRUE(m.site);
  const ExportResult r = fixedExport(m);
  const std::vector<std::string> problems = ifc::validate(*r.file);
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();

  const ifc::Entity site = r.file->first("IfcSite");
  // 59.329323 degrees north is 59 19' 45.5628"; 18.068581 east is 18 4' 6.8916".
  EXPECT_EQ(site.get("RefLatitude").as_list().size(), 4u);
  EXPECT_EQ(site.get("RefLatitude").as_list()[0].as_int(), 59);
  EXPECT_EQ(site.get("RefLatitude").as_list()[1].as_int(), 19);
  EXPECT_EQ(site.get("RefLatitude").as_list()[2].as_int(), 45);
  // The fourth part counts millionths of a second: the .5628 left of 45.5628 is 562800.
  EXPECT_EQ(site.get("RefLatitude").as_list()[3].as_int(), 562800);
  EXPECT_EQ(site.get("RefLongitude").as_list()[3].as_int(), 891600);
  EXPECT_DOUBLE_EQ(site.get("RefElevation").as_real(), 12500.0);  // metres into millimetres

  const ifc::Entity conversion = r.file->first("IfcMapConversion");
  ASSERT_TRUE(conversion);
  EXPECT_EQ(conversion.get("SourceCRS").as_entity(),
            r.file->first("IfcGeometricRepresentationContext"));
  const ifc::Entity crs = conversion.get("TargetCRS").as_entity();
  EXPECT_EQ(crs.get("Name").as_text(), "EPSG:3006");
  EXPECT_EQ(crs.get("MapUnit").as_entity().get("Name").as_text(), "METRE");
  // Eastings and northings stay in the map's metres, unlike the elevation above, which is in the
  // file's millimetres.
  EXPECT_DOUBLE_EQ(conversion.get("Eastings").as_real(), 674032.357);
  EXPECT_DOUBLE_EQ(conversion.get("Northings").as_real(), 6580821.991);
  // The rotation is written as a direction, the cosine and sine of -12 degrees, about 0.978 and
  // -0.208.
  EXPECT_NEAR(conversion.get("XAxisAbscissa").as_real(), std::cos(-12.0 * M_PI / 180), 1e-15);
  EXPECT_NEAR(conversion.get("XAxisOrdinate").as_real(), std::sin(-12.0 * M_PI / 180), 1e-15);
  EXPECT_DOUBLE_EQ(conversion.get("Scale").as_real(), 0.001);  // millimetres to the map's metres
}

TEST(Georeference, SouthAndWestCarryTheSignInEveryPart) {
  // Both angles leave no part at zero, which the strict comparison below would reject: -33.8568 is
  // -33, -51, -24, -480000.
  const Model m = readModel(R"({"site": {"latitude": -33.8568, "longitude": -151.2153},
    "standardFloors": [{"id": 1, "record": [1, 3000]}],
    "storeys": [{"name": "F1", "standardFloor": 1}]})");
  const ExportResult r = fixedExport(m);
  for (const char* which : {"RefLatitude", "RefLongitude"}) {
    const ifc::Attr angle = r.file->first("IfcSite").get(which);
    for (const ifc::Attr& part : angle.as_list()) EXPECT_LT(part.as_int(), 0) << which;
  }
  // This site has a position but no "crs", so no map conversion may be written.
  EXPECT_FALSE(r.file->first("IfcMapConversion"));
  EXPECT_TRUE(ifc::validate(*r.file).empty());
}

struct BadSite {
  const char* site;
  const char* path;
};

class BadSiteValue : public ::testing::TestWithParam<BadSite> {};

TEST_P(BadSiteValue, IsRefusedWithItsPath) {
  // The site text is spliced in as raw JSON, so a row may hold a string as well as an object.
  const std::string json = std::string(R"({"site": )") + GetParam().site +
                           R"(, "standardFloors": [{"id": 1, "record": [1, 3000]}],
                              "storeys": [{"name": "F1", "standardFloor": 1}]})";
  try {
    readModel(json);
    FAIL() << "accepted " << GetParam().site;
  } catch (const ModelError& e) {
    EXPECT_EQ(e.path(), GetParam().path) << e.what();
  }
}

// A latitude without its longitude is reported at "site" itself, while a crs without its name is
// reported at the absent member, "site.crs.name".
INSTANTIATE_TEST_SUITE_P(
    Table, BadSiteValue,
    ::testing::Values(BadSite{R"("north")", "site"},
                      BadSite{R"({"latitude": 91, "longitude": 0})", "site.latitude"},
                      BadSite{R"({"latitude": 10, "longitude": "east"})", "site.longitude"},
                      BadSite{R"({"latitude": 10})", "site"},
                      BadSite{R"({"height": 10})", "site.height"},
                      BadSite{R"({"crs": {"eastings": 1}})", "site.crs.name"},
                      BadSite{R"({"crs": {"name": "EPSG:3006", "northings": "6580821"}})",
                              "site.crs.northings"},
                      BadSite{R"({"crs": {"name": "EPSG:3006", "scale": 2}})", "site.crs.scale"}));

}  // namespace
}  // namespace structifc::testing
