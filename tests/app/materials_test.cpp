// Materials from the model's table: each element gets the material of its record's code,
// a composite section's steel part the model's steel, identical materials are written once.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/record_tables.hpp"
#include "export/exporter.hpp"
#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

using json = nlohmann::json;

// Element name -> "Name/category" of its associated material.
std::map<std::string, std::set<std::string>> materialsByElement(ifc::File& file) {
  // A set for each name, so an element tied to two different materials shows both and fails a
  // comparison with a single label. Elements of the same name share one entry.
  std::map<std::string, std::set<std::string>> out;
  for (const ifc::Entity rel : file.by_type("IfcRelAssociatesMaterial")) {
    const ifc::Entity m = materialOf(rel.get("RelatingMaterial").as_entity());
    const std::string label = m.get("Name").as_text() + "/" + m.get("Category").as_text();
    for (const ifc::Entity e : rel.get("RelatedObjects").as_entities())
      out[e.get("Name").as_text()].insert(label);
  }
  return out;
}

// Puts the given table in place of the fixture's own, if it has one, and passes the result through
// readModel as text, so the table meets the same checks as one in a model file.
Model frameWithMaterials(const std::string& materials) {
  std::ifstream in(dataPath("frame.json"));
  json j = json::parse(in);
  j["materials"] = json::parse(materials);
  return readModel(j.dump());
}

TEST(Materials, SteelMembersOfTheTowerAreSteel) {
  const Model model = readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json");
  const ExportResult r = fixedExport(model);
  const auto byElement = materialsByElement(*r.file);
  std::size_t steelBraces = 0, steelBeams = 0;
  for (const StoreyResult& s : r.storeys)
    for (const BuiltElement& e : s.elements) {
      // Elements in a role other than Whole are left out of this check.
      if (e.role != ElementRole::Whole) continue;
      const std::string name = e.entity.get("Name").as_text();
      // Looked up with find, so that an element without a material is reported by its name instead
      // of by an exception from at().
      const auto found = byElement.find(name);
      ASSERT_NE(found, byElement.end()) << name << " has no material";
      const bool steel = found->second.count("Steel/steel") == 1;
      if (e.kind == MemberKind::Brace) {
        EXPECT_TRUE(steel) << name;
        // The bool adds 0 or 1, which makes this a count of the steel braces met.
        steelBraces += steel;
      }
      if (e.kind == MemberKind::Beam) {
        // The field is found by its name in the beam table, not by a fixed position in the record.
        const double type = (*e.record)[tables::beam["sectionType"].index].as_real();
        // Checked in both directions: a beam of type 22 or 23 must be steel, and a beam of another
        // type must not be.
        EXPECT_EQ(steel, type == 22 || type == 23) << name << " of section type " << type;
        steelBeams += steel;
      }
    }
  // The loops above would also pass on a model without steel members. These two counts make sure
  // that both kinds were met.
  EXPECT_GT(steelBraces, 0u);
  EXPECT_GT(steelBeams, 0u);
}

TEST(Materials, TheModelsOwnTableNamesEveryElementsMaterial) {
  // Codes 6 and 1 agree in name and category, though only 6 gives a density.
  const Model model = frameWithMaterials(R"({
      "6": {"name": "C40/50", "category": "concrete", "density": 2500},
      "1": {"name": "C40/50", "category": "concrete"},
      "9": {"name": "S355", "category": "steel", "density": 7850}})");
  const ExportResult r = fixedExport(model);
  // A member whose code the table lacks would be listed here as a failure, so an empty list shows
  // that the codes in use were found.
  for (const StoreyResult& s : r.storeys) EXPECT_TRUE(s.failures.empty());
  std::set<std::string> written;
  for (const ifc::Entity m : r.file->by_type("IfcMaterial"))
    written.insert(m.get("Name").as_text() + "/" + m.get("Category").as_text());
  // Codes 6 and 1 (the walls') are one material; the steel of the composite column is the table's
  // steel.
  EXPECT_EQ(written, (std::set<std::string>{"C40/50/concrete", "S355/steel"}));
  const auto byElement = materialsByElement(*r.file);
  // The steel part of composite column 12 is the element with suffix 2, its concrete part the one
  // with suffix 1. If an element was not written, at() throws and the test fails.
  EXPECT_EQ(byElement.at("Column_12_2"), std::set<std::string>{"S355/steel"});
  EXPECT_EQ(byElement.at("Column_12_1"), std::set<std::string>{"C40/50/concrete"});
  EXPECT_EQ(byElement.at("Slab_51"), std::set<std::string>{"C40/50/concrete"});
}

TEST(Materials, ACodeMissingFromTheTableFailsItsMember) {
  // The table has code 9 alone, while the fixture's members ask for 6 and 1.
  const Model model = frameWithMaterials(R"({"9": {"name": "S355", "category": "steel"}})");
  const ExportResult r = fixedExport(model);
  // Stops here if nothing failed, since the loop below would then have no message to check.
  ASSERT_FALSE(r.storeys[0].failures.empty());
  for (const StoreyResult& s : r.storeys)
    for (const MemberFailure& f : s.failures)
      EXPECT_TRUE(f.message.ends_with(" " + f.id +
                                      ": material code 6 is not in the model's "
                                      "materials table") ||
                  f.message.ends_with(" " + f.id +
                                      ": material code 1 is not in the model's "
                                      "materials table"))
          << f.message;
  // Slabs have no code: they are of the table's concrete, here the default.
  EXPECT_EQ(materialsByElement(*r.file).at("Slab_51"), std::set<std::string>{"Concrete/concrete"});
}

}  // namespace
}  // namespace structifc::testing
