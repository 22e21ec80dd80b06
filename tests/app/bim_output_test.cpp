// What BIM readers take from the tower: every structural element typed, its material set
// placed by a usage, its body styled, linear members and walls with an axis, the Tag the
// member's identifier; the shared entities written once for the whole building.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "export/exporter.hpp"
#include "export/label_fit.hpp"
#include "export/section_names.hpp"
#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

// The tower is read and exported once for the whole suite, as the export is the costly part, and
// each test then queries the same file. The tests must only read it: a change made by one would be
// seen by those after it.
class TowerBim : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_ = new Model(readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json"));
    result_ = new ExportResult(fixedExport(*model_));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete model_;
  }
  static ifc::File& file() { return *result_->file; }
  static Model* model_;
  static ExportResult* result_;
};
Model* TowerBim::model_ = nullptr;
ExportResult* TowerBim::result_ = nullptr;

// Each name with "Type" added is also the class expected of the element's type, as IfcBeam and
// IfcBeamType.
const char* const kStructural[] = {"IfcBeam", "IfcColumn", "IfcMember", "IfcWall", "IfcSlab"};

TEST_F(TowerBim, EveryStructuralElementHasATypeAUsageAndAStyledBody) {
  std::map<std::uint32_t, ifc::Entity> typeOf, usageOf;
  // emplace refuses a key that is already there, so an element given two types fails here and not
  // only one given none.
  for (const ifc::Entity rel : file().by_type("IfcRelDefinesByType"))
    for (const ifc::Entity e : rel.get("RelatedObjects").as_entities())
      EXPECT_TRUE(typeOf.emplace(e.index(), rel.get("RelatingType").as_entity()).second);
  // One map serves elements and types alike: an element's index leads to its usage, a type's index
  // to the bare set. The two are compared further down.
  for (const ifc::Entity rel : file().by_type("IfcRelAssociatesMaterial"))
    for (const ifc::Entity e : rel.get("RelatedObjects").as_entities())
      usageOf[e.index()] = rel.get("RelatingMaterial").as_entity();
  std::set<std::uint32_t> styled;
  // Item is optional in IFC, as a styled item may describe a material instead of a piece of
  // geometry; those without one are passed over.
  for (const ifc::Entity s : file().by_type("IfcStyledItem"))
    if (!s.get("Item").is_unset()) styled.insert(s.get("Item").as_entity().index());

  std::size_t checked = 0;
  for (const char* type : kStructural)
    for (const ifc::Entity e : file().by_type(type)) {
      const std::string name = e.get("Name").as_text();
      ++checked;
      ASSERT_TRUE(typeOf.count(e.index())) << name << " has no type";
      const ifc::Entity t = typeOf.at(e.index());
      EXPECT_EQ(std::string(t.type()), std::string(type) + "Type") << name;
      EXPECT_EQ(t.get("PredefinedType").as_text(), e.get("PredefinedType").as_text()) << name;
      ASSERT_TRUE(usageOf.count(e.index())) << name << " has no material";
      const ifc::Entity usage = usageOf.at(e.index());
      // Compared as string_view because type is a plain pointer, and == on two of those would
      // compare addresses. Members that are neither wall nor slab take a profile set, the other
      // two a layer set.
      const bool linear =
          std::string_view(type) != "IfcWall" && std::string_view(type) != "IfcSlab";
      ASSERT_EQ(usage.type(), linear ? "IfcMaterialProfileSetUsage" : "IfcMaterialLayerSetUsage")
          << name;
      // The type holds the set its occurrence's usage places.
      ASSERT_TRUE(usageOf.count(t.index())) << t.get("Name").as_text();
      // The set reached through the element's usage must be the very entity associated with its
      // type, not an equal copy.
      EXPECT_EQ(usageOf.at(t.index()),
                usage.get(linear ? "ForProfileSet" : "ForLayerSet").as_entity())
          << name;
      for (const ifc::Entity r :
           e.get("Representation").as_entity().get("Representations").as_entities())
        if (r.get("RepresentationIdentifier").as_text() == "Body") {
          for (const ifc::Entity item : r.get("Items").as_entities())
            EXPECT_TRUE(styled.count(item.index())) << name << " has an unstyled body item";
        }
    }
  // Keeps the test from passing on an export with few or no elements, where the loops above would
  // have little to check.
  EXPECT_GT(checked, 1000u);
}

TEST_F(TowerBim, TypesSetsAndStylesAreSharedAcrossStoreys) {
  // Twelve storeys of a few standard floors: a type per distinct class and name, not per storey.
  std::set<std::string> typeKeys, setNames;
  // The class is part of the key, so two types of different classes may share a name while a
  // repeat within one class fails.
  for (const ifc::Entity t : file().by_type("IfcTypeObject"))
    EXPECT_TRUE(typeKeys.insert(std::string(t.type()) + "/" + t.get("Name").as_text()).second)
        << t.get("Name").as_text() << " written twice";
  for (const ifc::Entity s : file().by_type("IfcMaterialProfileSet"))
    EXPECT_TRUE(setNames.insert(s.get("Name").as_text()).second) << s.get("Name").as_text();
  // With a type per storey the count would grow with the twelve storeys; the bound leaves room
  // only for the distinct ones.
  EXPECT_LT(typeKeys.size(), 60u);
  EXPECT_EQ(file().by_type("IfcSurfaceStyle").size(), file().by_type("IfcMaterial").size());
  // Concrete and steel are drawn apart.
  std::set<std::vector<double>> colours;
  // Colours are kept as a set of triples, so any number of colour entities with equal values count
  // once.
  for (const ifc::Entity c : file().by_type("IfcColourRgb"))
    colours.insert({c.get("Red").as_real(), c.get("Green").as_real(), c.get("Blue").as_real()});
  EXPECT_EQ(colours.size(), 2u);
}

// The length of a body's straight axis: the line the profile is swept along.
double axisLength(ifc::Entity element, ifc::Entity& curve) {
  for (const ifc::Entity r :
       element.get("Representation").as_entity().get("Representations").as_entities()) {
    if (r.get("RepresentationIdentifier").as_text() != "Axis") continue;
    // Set before the kind of curve is looked at. A NAN result thus has two meanings that the
    // caller tells apart by curve: set for an axis that is not a polyline, empty when there is no
    // axis at all.
    curve = r.get("Items").as_entities().at(0);
    const ifc::Entity ctx = r.get("ContextOfItems").as_entity();
    EXPECT_EQ(ctx.get("ContextIdentifier").as_text(), "Axis");
    EXPECT_EQ(ctx.get("TargetView").as_text(), "GRAPH_VIEW");
    if (!curve.is_a("IfcPolyline")) return NAN;
    const auto pts = curve.get("Points").as_entities();
    const std::vector<double> a = pts.at(0).get("Coordinates").as_reals(),
                              b = pts.at(1).get("Coordinates").as_reals();
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  }
  curve = {};
  return NAN;
}

// Goes through the builder's own list of elements instead of the file, since that list ties each
// entity to its input record, kind and section.
TEST_F(TowerBim, LinearMembersAndWallsRunAlongTheirAxisAndCarryTheirIdentifier) {
  std::size_t arcs = 0;
  for (const StoreyResult& s : result_->storeys)
    for (const BuiltElement& b : s.elements) {
      if (b.role == ElementRole::Opening) continue;
      const std::string name = b.entity.get("Name").as_text();
      // The table for the member's kind says which field is the identifier, and its index picks
      // the value out of the record to compare with the Tag.
      const FieldSpec* idField = recordTable(b.kind).idField;
      EXPECT_EQ(b.entity.get("Tag").as_text(), text((*b.record)[idField->index])) << name;
      const bool axial = b.kind == MemberKind::Beam || b.kind == MemberKind::SubBeam ||
                         b.kind == MemberKind::Column || b.kind == MemberKind::Brace ||
                         b.kind == MemberKind::Wall;
      // The Tag has been checked by now for assemblies too; only the axis checks are left out for
      // them.
      if (!axial || b.role == ElementRole::Assembly) continue;
      ifc::Entity curve;
      const double length = axisLength(b.entity, curve);
      ASSERT_TRUE(curve) << name << " has no axis";
      // A trimmed curve is the axis of a curved member. axisLength gives NAN for it, so it is
      // counted and not measured.
      if (curve.is_a("IfcTrimmedCurve")) {
        ++arcs;
        continue;
      }
      // Straight members: the axis is as long as the body (a wall: its plan length).
      ifc::Entity item = b.entity.get("Representation")
                             .as_entity()
                             .get("Representations")
                             .as_entities()
                             .at(0)
                             .get("Items")
                             .as_entities()
                             .at(0);
      while (item.is_a("IfcBooleanResult")) item = item.get("FirstOperand").as_entity();
      // The loop above has followed FirstOperand through any cuts to the uncut solid. Only an
      // extrusion has a depth to compare, so other solids are passed over.
      if (!item.is_a("IfcExtrudedAreaSolid")) continue;
      const std::string section = b.section.is_text() ? b.section.as_text() : "";
      // rfind from position 0 tests for a prefix, and the comma belongs to it: "21,..." matches
      // and "210,..." does not.
      if (section.rfind("21,", 0) == 0 || section.rfind("23,", 0) == 0) continue;  // side views
      // A wall is extruded upwards, so its depth is its height and its length is the XDim of the
      // rectangle. The other members are extruded along their axis, where the depth is the length.
      const double expected = b.kind == MemberKind::Wall
                                  ? item.get("SweptArea").as_entity().get("XDim").as_real()
                                  : item.get("Depth").as_real();
      EXPECT_NEAR(length, expected, 1e-6) << name;
    }
  // Shows that the tower does have curved members, so the branch for them was really taken.
  EXPECT_GT(arcs, 0u);
}

TEST(SectionNames, AreTheShapeLetterAndItsSizes) {
  const struct {
    MemberKind kind;
    Value section;
    const char* want;
  } cases[] = {
      {MemberKind::Beam, Value("1,300,600"), "R 300x600 C30/37"},
      {MemberKind::Column, Value("1,300.0,600.5"), "R 300x600.5 C30/37"},
      {MemberKind::Brace, Value("2,200,400,8,13"), "I 200x400x8x13 C30/37"},
      {MemberKind::Column, Value("3,700"), "D 700 C30/37"},
      {MemberKind::Beam, Value("999,1,2"), "S999 1x2 C30/37"},
      {MemberKind::Wall, Value(200.0), "Wall 200 C30/37"},
      {MemberKind::Slab, Value(int64_t{150}), "Slab 150 C30/37"},
      {MemberKind::CantiSlab, Value(120.5), "Slab 120.5 C30/37"},
  };
  for (const auto& c : cases) EXPECT_EQ(typeName(c.kind, c.section, "C30/37"), c.want) << c.want;
  // A material's long name makes a caption longer than a label: cut to fit, between characters.
  std::string accents;
  // 250 characters but 500 bytes, so a cut that counted bytes would come out too short or split a
  // character.
  for (int k = 0; k < 250; ++k) accents += "\xC3\xA9";
  const std::string cut = typeName(MemberKind::Beam, Value("1,300,600"), accents);
  // The cut name fills the label exactly, with the ellipsis counted as one of its characters.
  EXPECT_EQ(characterCount(cut), kLabelCharacters);
  EXPECT_TRUE(cut.starts_with("R 300x600 \xC3\xA9"));
  EXPECT_TRUE(cut.ends_with("\xE2\x80\xA6")) << "ends with an ellipsis";
}

}  // namespace
}  // namespace structifc::testing
