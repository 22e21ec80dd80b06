// The analysis model: members along their records' lines between shared nodes, one node per
// position, supports at the base, each member tied to its element.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "export/analysis_geometry.hpp"
#include "export/analysis_nodes.hpp"
#include "export/exporter.hpp"
#include "export_fixture.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {
namespace {

using json = nlohmann::json;

// The edited JSON goes back to text and through readModel, so a test changes the frame by field
// positions in the input and not by touching the decoded records.
Model frameFrom(const std::function<void(json&)>& edit) {
  std::ifstream in(dataPath("analysis_frame.json"));
  json j = json::parse(in);
  edit(j);
  return readModel(j.dump());
}

// Reads three coordinates with at(), so a two-dimensional point throws here instead of passing as
// one at height 0.
Vector pointOf(const ifc::Entity& vertex) {
  const std::vector<double> c =
      vertex.get("VertexGeometry").as_entity().get("Coordinates").as_reals();
  return Vector(c.at(0), c.at(1), c.at(2));
}

// The first item of the first representation: the edge of a curve member, or the vertex of a node.
ifc::Entity itemOf(const ifc::Entity& product) {
  const ifc::Entity shape = product.get("Representation").as_entity();
  const ifc::Entity rep = shape.get("Representations").as_entities().at(0);
  return rep.get("Items").as_entities().at(0);
}

// The analysis model of an export, read back from its file as a reader would.
struct Graph {
  std::vector<ifc::Entity> curves, surfaces, nodes;
  std::map<std::uint32_t, std::vector<ifc::Entity>> endsOf;     // member -> its nodes
  std::map<std::uint32_t, std::vector<ifc::Entity>> membersAt;  // node -> its members
  std::vector<ifc::Entity> relations;

  // Each relation is entered under both its member and its node, in the order by_type gives them.
  // The curve end test relies on that order: the first entry of a member is its start.
  explicit Graph(const ifc::File& file) {
    curves = file.by_type("IfcStructuralCurveMember");
    surfaces = file.by_type("IfcStructuralSurfaceMember");
    nodes = file.by_type("IfcStructuralPointConnection");
    relations = file.by_type("IfcRelConnectsStructuralMember");
    for (const ifc::Entity& rel : relations) {
      const ifc::Entity m = rel.get("RelatingStructuralMember").as_entity();
      const ifc::Entity n = rel.get("RelatedStructuralConnection").as_entity();
      endsOf[m.index()].push_back(n);
      membersAt[n.index()].push_back(m);
    }
  }

  // Gives an empty entity when no node lies within 1e-6 of the point, which a caller can test as
  // false.
  ifc::Entity nodeAt(const Vector& p) const {
    for (const ifc::Entity& n : nodes)
      if ((pointOf(itemOf(n)) - p).Length() < 1e-6) return n;
    return {};
  }
};

// The export is made once for the whole suite and shared by its tests, so a test must only read
// it; a change would show up in the tests that run after it.
class AnalysisFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    result = new ExportResult(fixedExport(readModelFile(dataPath("analysis_frame.json"))));
  }
  static void TearDownTestSuite() { delete result; }
  static ExportResult* result;
};
ExportResult* AnalysisFrame::result = nullptr;

TEST_F(AnalysisFrame, HasTheMembersAndNodesOfTheFrame) {
  const Graph g(*result->file);
  // Two storeys of 4 columns and 4 beams; a wall and a slab each; 4 nodes a level on three
  // levels.
  EXPECT_EQ(g.curves.size(), 16u);
  EXPECT_EQ(g.surfaces.size(), 4u);
  EXPECT_EQ(g.nodes.size(), 12u);
  for (const ifc::Entity& m : g.curves) {
    EXPECT_EQ(m.get("PredefinedType").as_text(), "RIGID_JOINED_MEMBER");
    EXPECT_FALSE(m.get("Axis").is_unset());
  }
  for (const ifc::Entity& m : g.surfaces) {
    EXPECT_EQ(m.get("PredefinedType").as_text(), "SHELL");
    EXPECT_GT(m.get("Thickness").as_real(), 0);
  }
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(ifc::validate(*result->file).empty()) << ifc::validate(*result->file).front();
}

TEST_F(AnalysisFrame, EveryCurveEndIsOnExactlyOneNodeAtItsVertex) {
  const Graph g(*result->file);
  for (const ifc::Entity& m : g.curves) {
    // at() throws for a member without any relation, which fails the test before the ends are
    // indexed.
    const std::vector<ifc::Entity>& ends = g.endsOf.at(m.index());
    ASSERT_EQ(ends.size(), 2u) << m.get("Name").as_text();
    const ifc::Entity edge = itemOf(m);
    EXPECT_EQ(ends[0], g.nodeAt(pointOf(edge.get("EdgeStart").as_entity())));
    EXPECT_EQ(ends[1], g.nodeAt(pointOf(edge.get("EdgeEnd").as_entity())));
    // Two ends on one node would mean a member of no length in the analysis.
    EXPECT_NE(ends[0], ends[1]);
  }
  for (const ifc::Entity& m : g.surfaces) {
    const std::vector<ifc::Entity>& corners = g.endsOf.at(m.index());
    EXPECT_EQ(corners.size(), 4u) << m.get("Name").as_text();
    // Four relations could still name one node twice; the set of indices is then smaller than the
    // list of corners.
    std::set<std::uint32_t> distinct;
    for (const ifc::Entity& n : corners) distinct.insert(n.index());
    EXPECT_EQ(distinct.size(), corners.size());
  }
}

TEST_F(AnalysisFrame, AColumnTopIsTheNodeOfTheBeamsAndTheColumnAbove) {
  const Graph g(*result->file);
  const ifc::Entity corner = g.nodeAt(Vector(0, 0, 3000));
  ASSERT_TRUE(corner);
  // A multiset, because the same name comes back on each storey: the column below and the column
  // above are both Column_11.
  std::multiset<std::string> names;
  for (const ifc::Entity& m : g.membersAt.at(corner.index())) names.insert(m.get("Name").as_text());
  // Column 11 below and above, beams 1 and 4, the wall of F1 (top) and of F2 (base), the
  // slab of F1.
  EXPECT_EQ(names.count("Column_11"), 2u);
  EXPECT_EQ(names.count("Beam_1"), 1u);
  EXPECT_EQ(names.count("Beam_4"), 1u);
  EXPECT_EQ(names.count("Wall_41"), 2u);
  // The four counts above make 2 + 1 + 1 + 2 = 6; the seventh member is the slab, so nothing else
  // meets at this node.
  EXPECT_EQ(names.size(), 7u);
}

TEST_F(AnalysisFrame, TheGraphIsConnectedAndHeldAtTheBaseOnly) {
  const Graph g(*result->file);
  // A union-find over entity indices: each index points towards the representative of its group,
  // and one that points to itself is the representative.
  std::map<std::uint32_t, std::uint32_t> parent;
  // An index not met before starts as its own group. On the way back each index is pointed
  // straight at the representative, so later lookups are short.
  const std::function<std::uint32_t(std::uint32_t)> root = [&](std::uint32_t i) {
    if (!parent.contains(i)) parent[i] = i;
    return parent[i] == i ? i : parent[i] = root(parent[i]);
  };
  for (const ifc::Entity& rel : g.relations)
    parent[root(rel.get("RelatingStructuralMember").as_entity().index())] =
        root(rel.get("RelatedStructuralConnection").as_entity().index());
  // Every relation has merged its member's group with its node's, so a single representative left
  // means that nodes and curves hang together in one piece. A node without relations would add a
  // root of its own.
  std::set<std::uint32_t> roots;
  for (const ifc::Entity& n : g.nodes) roots.insert(root(n.index()));
  for (const ifc::Entity& m : g.curves) roots.insert(root(m.index()));
  EXPECT_EQ(roots.size(), 1u);

  std::size_t supports = 0;
  for (const ifc::Entity& n : g.nodes) {
    // The frame's lowest level is at height 0, so the height alone tells which nodes should be
    // held.
    const bool base = std::abs(pointOf(itemOf(n)).z) < 1e-9;
    const ifc::Attr c = n.get("AppliedCondition");
    // Checks both directions at once: a base node without a condition fails, and so does a higher
    // node with one.
    EXPECT_EQ(!c.is_unset(), base) << n.get("Name").as_text();
    if (c.is_unset()) continue;
    ++supports;
    const ifc::Entity condition = c.as_entity();
    EXPECT_EQ(condition.type(), "IfcBoundaryNodeCondition");
    // In IFC4 a stiffness given as the boolean true means rigidly held, where a number would be a
    // spring. One freedom in each of three directions is sampled, two of translation and one of
    // rotation.
    for (const char* dof :
         {"TranslationalStiffnessX", "TranslationalStiffnessZ", "RotationalStiffnessY"})
      EXPECT_TRUE(condition.get(dof).typed_value().as_bool()) << dof;
  }
  // One support for each of the four nodes on the lowest of the three levels.
  EXPECT_EQ(supports, 4u);
}

TEST_F(AnalysisFrame, OneModelServesTheBuildingAndHoldsEveryItem) {
  const ifc::File& file = *result->file;
  const std::vector<ifc::Entity> models = file.by_type("IfcStructuralAnalysisModel");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].get("PredefinedType").as_text(), "LOADING_3D");
  // A three-dimensional model has no plane to orient, so the attribute stays unset.
  EXPECT_TRUE(models[0].get("OrientationOf2DPlane").is_unset());
  const std::vector<ifc::Entity> serves = file.by_type("IfcRelServicesBuildings");
  ASSERT_EQ(serves.size(), 1u);
  EXPECT_EQ(serves[0].get("RelatingSystem").as_entity(), models[0]);
  EXPECT_EQ(serves[0].get("RelatedBuildings").as_entities().at(0).type(), "IfcBuilding");
  // Relations that assign to other groups are passed over; a set keeps an item listed twice from
  // being counted twice.
  std::set<std::uint32_t> grouped;
  for (const ifc::Entity& rel : file.by_type("IfcRelAssignsToGroup"))
    if (rel.get("RelatingGroup").as_entity() == models[0])
      for (const ifc::Entity& e : rel.get("RelatedObjects").as_entities())
        grouped.insert(e.index());
  // 16 curve members, 4 surface members and 12 nodes make 32. The loop after it asks for each item
  // by index, as the right count could also be reached with wrong entities.
  EXPECT_EQ(grouped.size(), 16u + 4u + 12u);
  for (const ifc::Entity& e : file.by_type("IfcStructuralItem"))
    EXPECT_TRUE(grouped.contains(e.index()));
}

TEST_F(AnalysisFrame, EachMemberStandsForItsElementAndSharesItsMaterial) {
  const ifc::File& file = *result->file;
  // Filled for building elements and analysis members alike, from the index of the object to the
  // index of what its material relation points to.
  std::map<std::uint32_t, std::uint32_t> materialOf;
  for (const ifc::Entity& rel : file.by_type("IfcRelAssociatesMaterial"))
    for (const ifc::Entity& e : rel.get("RelatedObjects").as_entities())
      materialOf[e.index()] = rel.get("RelatingMaterial").as_entity().index();
  std::size_t assigned = 0;
  for (const ifc::Entity& rel : file.by_type("IfcRelAssignsToProduct")) {
    const ifc::Entity element = rel.get("RelatingProduct").as_entity();
    const ifc::Entity member = rel.get("RelatedObjects").as_entities().at(0);
    ASSERT_TRUE(member.is_a("IfcStructuralMember"));
    EXPECT_EQ(member.get("Name").as_text(), element.get("Name").as_text());
    ASSERT_TRUE(materialOf.contains(element.index())) << element.get("Name").as_text();
    // The element uses a profile or layer set; its analytical member has the set itself.
    ifc::Entity used = file.at(materialOf[element.index()]);
    // A usage wraps the set and adds placement details, so it is opened first. Comparing indices
    // then shows that element and member share one set entity, and not two equal copies.
    if (used.is_a("IfcMaterialProfileSetUsage")) used = used.get("ForProfileSet").as_entity();
    if (used.is_a("IfcMaterialLayerSetUsage")) used = used.get("ForLayerSet").as_entity();
    // A member without a material relation reads as 0 here, because the map's operator[] adds a
    // default value.
    EXPECT_EQ(materialOf[member.index()], used.index()) << member.get("Name").as_text();
    ++assigned;
  }
  // 16 curve members and 4 surface members, one relation for each.
  EXPECT_EQ(assigned, 20u);
}

TEST(Analysis, LeftOutOnRequest) {
  const Model model = readModelFile(dataPath("analysis_frame.json"));
  const ScopedDeterministicGuids guids(7, 0);
  ExportSettings settings;
  settings.analysis = false;
  const ExportResult r = buildExport(model, settings);
  // IfcStructuralItem is the IFC supertype of members and connections, so this one query covers
  // curves, surfaces and nodes.
  EXPECT_TRUE(r.file->by_type("IfcStructuralItem").empty());
  EXPECT_TRUE(r.file->by_type("IfcStructuralAnalysisModel").empty());
  EXPECT_TRUE(r.file->by_type("IfcRelAssignsToProduct").empty());
}

// Stable ids follow the element: taking a beam out leaves every other member's id alone.
TEST(Analysis, MemberIdsFollowTheirElements) {
  // Maps each element's GlobalId to that of its analysis member. Keyed by id and not by name,
  // since names repeat from storey to storey.
  const auto ids = [](const Model& m) {
    ExportSettings settings;
    // Both exports get the same creation date, so the edited model is the only difference between
    // them.
    settings.frame.creationDate = 1700000000;
    const ExportResult r = buildExport(m, settings);
    std::map<std::string, std::string> byName;
    for (const ifc::Entity& rel : r.file->by_type("IfcRelAssignsToProduct")) {
      const ifc::Entity element = rel.get("RelatingProduct").as_entity();
      byName[element.get("GlobalId").as_text()] =
          rel.get("RelatedObjects").as_entities().at(0).get("GlobalId").as_text();
    }
    return byName;
  };
  const std::map<std::string, std::string> all =
      ids(readModelFile(dataPath("analysis_frame.json")));
  const std::map<std::string, std::string> fewer =
      ids(frameFrom([](json& j) { j["standardFloors"][0]["beams"].erase(2); }));
  // The standard floor serves both storeys, so one beam taken out of it removes two members: 20
  // become 18.
  EXPECT_EQ(fewer.size() + 2, all.size());
  std::set<std::string> memberIds;
  for (const auto& [element, member] : fewer) {
    ASSERT_TRUE(all.contains(element));
    EXPECT_EQ(all.at(element), member);
    memberIds.insert(member);
  }
  // The set is as large as the map only if no two elements share a member id.
  EXPECT_EQ(memberIds.size(), fewer.size());
}

TEST(Analysis, EccentricMembersConnectThroughTheirOffset) {
  // Beam 1 set 100 to its left (+y along x), column 12 set 50 along its turned x axis.
  const Model model = frameFrom([](json& j) {
    j["standardFloors"][0]["beams"][0][2] = 100;
    j["standardFloors"][0]["columns"][1][2] = 50;
    // With one storey left there are two levels of four nodes, the 8 counted at the end, and each
    // name stands for one member.
    j["storeys"].erase(1);
  });
  const ExportResult r = fixedExport(model);
  // From member name to one offset per connected end, in the order of the relations.
  std::map<std::string, std::vector<std::vector<double>>> offsets;
  for (const ifc::Entity& rel : r.file->by_type("IfcRelConnectsWithEccentricity")) {
    const ifc::Entity c = rel.get("ConnectionConstraint").as_entity();
    offsets[rel.get("RelatingStructuralMember").as_entity().get("Name").as_text()].push_back(
        {c.get("EccentricityInX").as_real(), c.get("EccentricityInY").as_real(),
         c.get("EccentricityInZ").as_real()});
  }
  // Only the two members that were moved use the relation with eccentricity; an entry for another
  // member would make this count larger.
  ASSERT_EQ(offsets.size(), 2u);
  // Both ends carry the same offset, so the member is shifted parallel to its line and not turned.
  EXPECT_EQ(offsets["Beam_1"], (std::vector<std::vector<double>>{{0, 100, 0}, {0, 100, 0}}));
  EXPECT_EQ(offsets["Column_12"], (std::vector<std::vector<double>>{{50, 0, 0}, {50, 0, 0}}));
  // The lines stay on the nodes: still 8 of them.
  EXPECT_EQ(r.file->by_type("IfcStructuralPointConnection").size(), 8u);
}

TEST(Analysis, ArcBeamsAreArcsTurningTheirWay) {
  struct Case {
    double x2, y2;
    bool sameSense;  // counter-clockwise from end 1 to end 2, seen from above
  };
  // From (6000, 0) a quarter turn to (0, 6000) runs counter-clockwise, and one to (0, -6000) runs
  // clockwise.
  for (const Case c : {Case{0, 6000, true}, Case{0, -6000, false}}) {
    const Model model = frameFrom([&](json& j) {
      // An arc about the origin from (6000, 0) a quarter turn.
      j["standardFloors"][0]["beams"] = json::array(
          {{0, 1, 0, "A", "B", 6000, 0, c.x2, c.y2, "1,300,600", 6, 1, 0, 0, 0, 0, -1, 0, 0}});
      j["standardFloors"][0]["walls"] = json::array();
      j["standardFloors"][0]["slabs"] = json::array();
      j["storeys"].erase(1);
    });
    const ExportResult r = fixedExport(model);
    const std::vector<ifc::Entity> curves = r.file->by_type("IfcStructuralCurveMember");
    // Stays empty if no member is called Beam_1, which the assertion after the loop catches before
    // the edge is read.
    ifc::Entity arc;
    for (const ifc::Entity& m : curves)
      if (m.get("Name").as_text() == "Beam_1") arc = itemOf(m);
    ASSERT_TRUE(arc) << c.y2;
    ASSERT_EQ(arc.type(), "IfcEdgeCurve");
    // An IFC circle runs counter-clockwise about its axis, so a clockwise arc is the same kind of
    // circle with the edge going against it, and the flag is false.
    EXPECT_EQ(arc.get("SameSense").as_bool(), c.sameSense);
    const ifc::Entity circle = arc.get("EdgeGeometry").as_entity();
    EXPECT_EQ(circle.type(), "IfcCircle");
    // Both ends lie 6000 from the origin, the centre of the arc.
    EXPECT_DOUBLE_EQ(circle.get("Radius").as_real(), 6000);
    EXPECT_EQ(pointOf(arc.get("EdgeEnd").as_entity()).y, c.y2);
    EXPECT_TRUE(ifc::validate(*r.file).empty());
  }
}

// A panel's outline pieces are its own: on a storey of another floor, and after a panel
// without them, a panel whose outline has an arc side is bounded by that arc, and no other
// panel is.
TEST(Analysis, APanelIsBoundedByTheArcsOfItsOwnOutline) {
  const Model model = frameFrom([](json& j) {
    json& first = j["standardFloors"][0];
    first["beams"] = first["columns"] = first["walls"] = json::array();
    // Copied after the beams, columns and walls are emptied, so the second floor has none either
    // and only slabs reach the model.
    json second = first;
    second["id"] = 2;
    // Field 6 of the record is the number that appears in the member's name, here Slab_51; the two
    // copies get 52 and 53.
    first["slabs"][0]["record"][6] = 51;
    json plain = first["slabs"][0], bowed = plain;
    plain["record"][6] = 52;
    bowed["record"][6] = 53;
    // The side from (0, 6000) to the origin bows out about (3000, 3000).
    bowed["cords"] = json::parse(R"([[[0, 0, 0], [6000, 0, 0]], [[6000, 0, 0], [6000, 6000, 0]],
        [[6000, 6000, 0], [0, 6000, 0]], [[3000, 3000, 0], [0, 6000, 0], [0, 0, 0]]])");
    // The order matters: the panel without the arc comes first and the bowed one after it, so
    // pieces kept under the wrong panel would show in the counts.
    second["slabs"] = json::array({plain, bowed});
    // Adding to the array may move its items, so the reference first must not be used after this.
    j["standardFloors"].push_back(second);
    j["storeys"][1]["standardFloor"] = 2;
  });
  const ExportResult r = fixedExport(model);
  std::map<std::string, int> arcs;
  for (const ifc::Entity& m : r.file->by_type("IfcStructuralSurfaceMember")) {
    // Taking the reference creates the entry at 0, so a panel without arcs is still listed and
    // compared.
    int& n = arcs[m.get("Name").as_text()];
    const ifc::Entity rep =
        m.get("Representation").as_entity().get("Representations").as_entities().at(0);
    // Walks every edge of every bound of every face; each comparison adds 1 for an arc and 0 for a
    // straight side.
    for (const ifc::Entity& face : rep.get("Items").as_entities())
      for (const ifc::Entity& bound : face.get("Bounds").as_entities())
        for (const ifc::Entity& e : bound.get("Bound").as_entity().get("EdgeList").as_entities())
          n += e.get("EdgeElement").as_entity().type() == "IfcEdgeCurve";
  }
  EXPECT_EQ(arcs, (std::map<std::string, int>{{"Slab_51", 0}, {"Slab_52", 0}, {"Slab_53", 1}}));
  EXPECT_TRUE(ifc::validate(*r.file).empty());
}

TEST(AnalysisNodes, PointsWithinTheToleranceAreOneNodeAcrossCells) {
  NodeTable t(1.0);
  const std::size_t a = t.at(Vector(0.6, -0.4, 3000));
  // The differences are 0.8, 0.8 and 0.9, a straight distance of about 1.45, so the tolerance
  // applies to each axis and not to the distance.
  EXPECT_EQ(t.at(Vector(1.4, 0.4, 3000.9)), a);         // within it on every axis, above
  EXPECT_EQ(t.at(Vector(-0.3, -1.3, 2999.7)), a);       // and below
  const std::size_t b = t.at(Vector(1.7, -0.4, 3000));  // 1.1 away
  EXPECT_NE(b, a);
  // This point is 0.6 from a and only 0.5 from b, so being nearer does not decide it.
  EXPECT_EQ(t.at(Vector(1.2, -0.4, 3000)), a) << "the first node made wins a tie";
  EXPECT_EQ(t.size(), 2u);
  // A tolerance of zero and a position that is not a number are refused with an Error.
  EXPECT_THROW(NodeTable(0.0), Error);
  EXPECT_THROW(t.at(Vector(NAN, 0, 0)), Error);
}

// Enough nodes for the cell table to grow several times, found again from a point within
// the tolerance in a neighbouring cell; a table reserved ahead finds the same.
TEST(AnalysisNodes, ManyNodesAreFoundAgainAsTheTableGrows) {
  for (const bool reserved : {false, true}) {
    NodeTable t(1.0);
    if (reserved) t.reserve(20000);
    // Points 10 apart in rows of 150, far beyond the tolerance, so each makes a new node numbered
    // in order: i = 151 is at (10, 10).
    for (int i = 0; i < 20000; ++i)
      ASSERT_EQ(t.at(Vector(10.0 * (i % 150), 10.0 * (i / 150), 3000)), std::size_t(i));
    // Each probe is off by 0.9, -0.9 and 0.5, still inside the tolerance on every axis, and has to
    // return the old number.
    for (int i = 0; i < 20000; i += 7)
      ASSERT_EQ(t.at(Vector(10.0 * (i % 150) + 0.9, 10.0 * (i / 150) - 0.9, 3000.5)),
                std::size_t(i));
    // The second pass must not have added a node.
    EXPECT_EQ(t.size(), 20000u);
  }
}

// Points crowded about a few spots far apart, closer than the tolerance, over the sides of
// cells and on both sides of zero: the table finds what a search of every node finds, the
// first node made within the tolerance on every axis.
TEST(AnalysisNodes, FindsTheFirstNodeWithinTheToleranceAsASearchOfEveryNode) {
  for (const double tolerance : {1.0, 0.001}) {
    // A fixed start, set again for each tolerance, keeps the run repeatable.
    std::uint64_t seed = 12345;
    const auto next = [&] {  // in [-1, 1)
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // The top 53 bits divided by 2^52 lie in [0, 2); taking 1 off gives the range. The
      // multiplication before it wraps around, which is defined for unsigned integers.
      return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 52) - 1.0;
    };
    std::vector<Vector> spots;
    for (int i = 0; i < 60; ++i)
      spots.push_back(Vector(300 * next(), 300 * next(), 1000 + 300 * next()) * tolerance);
    NodeTable t(tolerance);
    std::vector<Vector> made;
    for (int i = 0; i < 8000; ++i) {
      // The index runs from 0 to 59, since next() stays below 1. Points scatter up to 1.5
      // tolerances about a spot on each axis, so two of one spot may or may not be the same node.
      const Vector p = spots[static_cast<std::size_t>(30 * (next() + 1))] +
                       Vector(next(), next(), next()) * (1.5 * tolerance);
      // The size stands for not found, and it is also the number a new node will get. The loop
      // stops at the first match, which makes the earliest node win.
      std::size_t expected = made.size();
      for (std::size_t n = 0; n < made.size() && expected == made.size(); ++n)
        if (std::abs(made[n].x - p.x) < tolerance && std::abs(made[n].y - p.y) < tolerance &&
            std::abs(made[n].z - p.z) < tolerance)
          expected = n;
      if (expected == made.size()) made.push_back(p);
      ASSERT_EQ(t.at(p), expected) << "point " << i << " at tolerance " << tolerance;
    }
    EXPECT_EQ(t.size(), made.size());
  }
}

TEST(AnalysisGeometry, LinesAreTheRecordsNodesAtTheReferenceLevel) {
  const FloorRecord floor{Value(3000), 3000.0};
  ColumnRecord c;
  // The offsets act at the two ends: 0 + 150 = 150 at the base and 3000 - 50 = 2950 at the top.
  c.x = 100, c.y = 200, c.hDiffB = 150, c.hDiff = -50, c.rotation = 90;
  const AnalysisLine col = columnLine(c, floor);
  EXPECT_EQ(col.start, Vector(100, 200, 150));
  EXPECT_EQ(col.end, Vector(100, 200, 2950));
  EXPECT_NEAR(col.axis.x, -1, 1e-12);  // the section's y axis turned a quarter

  BraceRecord b;
  b.x2 = 6000, b.hDiff1 = 0, b.hDiff2 = 1, b.zDiff2 = -100;
  const AnalysisLine br = braceLine(b, floor);
  // The end height is the floor's 3000 with the -100 of zDiff2 added.
  EXPECT_EQ(br.end, Vector(6000, 0, 2900));
  // The axis must be square to the member's own direction, so their dot product is zero up to
  // rounding.
  EXPECT_NEAR(br.axis.dot(unit(br.end - br.start)), 0, 1e-12);
}

}  // namespace
}  // namespace structifc::testing
