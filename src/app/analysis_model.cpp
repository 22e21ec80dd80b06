/*
 * Builds the IFC structural analysis model beside the physical one already in the file. For each
 * element that stands for a member, plan works out a line or surface relative to its storey;
 * buildAnalysisModel lifts it to the storey's elevation, gets its nodes from the AnalysisWriter
 * and has the member written, then links it to the physical element and notes its material.
 * Materials and the closing group are written after the members, since they list them. The summary
 * returned carries counts and a basis and key for the entities recorded in it.
 */
#include "app/analysis_model.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/analysis_geometry.hpp"
#include "app/analysis_members.hpp"
#include "app/analysis_nodes.hpp"
#include "core/errors.hpp"
#include "core/record_tables.hpp"
#include "ifc/guid.hpp"
#include "members/slabs/slab_thickness.hpp"

namespace structifc {
namespace {

// One member of the analysis model before anything is written: its place, its nodes.
const Value kNoCords = Value::List{};

// curve tells which of line and surface is filled in. plan sets the element and geometry, still at
// storey height zero; buildAnalysisModel adds the elevation and then the nodes.
struct Planned {
  const BuiltElement* element = nullptr;
  double elevation = 0.0;
  bool curve = true;
  AnalysisLine line;
  AnalysisSurface surface;
  std::vector<std::size_t> nodes;  // curve: its two ends; surface: its corners, face by face
};

Vector lifted(Vector p, double dz) {
  p.z += dz;
  return p;
}

// The axis and the end offsets are directions and differences, so a lift leaves them alone.
void lift(AnalysisLine& l, double dz) {
  l.start.z += dz;
  l.end.z += dz;
  if (l.centre) l.centre->z += dz;
}

// Centres in a face's arcs keep their z, because arcEdge takes the height from the node. The arc
// panel's height1 and height2 are measured from its base and stay as they are.
void lift(AnalysisSurface& s, double dz) {
  for (AnalysisFace& f : s.faces)
    for (Vector& c : f.corners) c.z += dz;
  if (s.arc) {
    s.arc->centre.z += dz;
    s.arc->start.z += dz;
    s.arc->end.z += dz;
  }
}

// The element standing for a member: the first whole element or assembly of its record on
// its storey (a composite section's parts and a body's second piece are not members apart).
bool standsForMember(const BuiltElement& b) {
  if (b.role != ElementRole::Whole && b.role != ElementRole::Assembly) return false;
  switch (b.kind) {
    case MemberKind::Beam:
    case MemberKind::SubBeam:
    case MemberKind::Column:
    case MemberKind::Brace:
    case MemberKind::Wall:
    // plan dereferences the record, so an element without one must be turned away here.
    case MemberKind::Slab: return b.record != nullptr;
    default: return false;
  }
}

// A built thickness: a number, or the text form a plain thickness is passed on in.
double numberOf(const Value& v) {
  if (v.is_real()) return v.as_real();
  if (v.is_int()) return static_cast<double>(v.as_int());
  // strtod reads the leading number and gives 0 where there is none: "120" becomes 120.
  return std::strtod(text(v).c_str(), nullptr);
}

using CordsOf = std::unordered_map<const Record*, const Value*>;  // slab record -> its cords

// Expects an element that standsForMember accepted. Lookups and decoding may throw; the caller
// adds which member it was.
Planned plan(const BuiltElement& b, const Model& model, const FloorRecord& floor, double tolerance,
             const CordsOf& cordsOf) {
  const Record& r = *b.record;
  Planned p;
  p.element = &b;
  switch (b.kind) {
    case MemberKind::Beam: p.line = beamLine(decodeBeam(r), floor); break;
    case MemberKind::SubBeam: p.line = subBeamLine(decodeSubBeam(r), floor); break;
    case MemberKind::Column: p.line = columnLine(decodeColumn(r), floor); break;
    case MemberKind::Brace: p.line = braceLine(decodeBrace(r), floor); break;
    case MemberKind::Wall:
      p.curve = false;
      p.surface = wallSurface(decodeWall(r), floor);
      break;
    // Only slabs get here, as standsForMember lets no other kind through.
    default: {
      p.curve = false;
      const SlabRecord slab = decodeSlab(r);
      const StandardFloor& f = model.standardFloors.at(model.storeys.at(b.storey).floor);
      // The lookup goes by the record's address, so it finds cords only when the element points at
      // the model's own slab record; otherwise the slab is taken to have none.
      const auto cords = cordsOf.find(&r);
      p.surface = slabSurface(slab, floor, numberOf(getSlabThick(slab, f.slabThickness)), tolerance,
                              cords == cordsOf.end() ? kNoCords : *cords->second);
    }
  }
  return p;
}

// The key of a node's id: its position on the grid, which no reordering of the model moves.
std::string nodeKey(const NodeTable& nodes, std::size_t n) {
  // The cell (3, -2, 0) gives "analysis/node/3,-2,0".
  const auto c = nodes.cell(n);
  return "analysis/node/" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
         std::to_string(c[2]);
}

}  // namespace

double analysisTolerance(const Model& model) {
  // One millimetre in a model in metres; every other unit gets 1.0 of itself, which is again a
  // millimetre when the unit is "mm".
  return model.lengthUnit == "m" ? 0.001 : 1.0;
}

// A usage says how a profile or layer set sits on a physical element's own axis or face, which
// does not concern the analysis member, so the set inside it is returned. Other materials pass
// through, and no material gives none.
ifc::Entity memberMaterial(const ifc::Entity& elementMaterial) {
  if (!elementMaterial) return {};
  const std::string_view type = elementMaterial.type();
  if (type == "IfcMaterialProfileSetUsage") return elementMaterial.get("ForProfileSet").as_entity();
  if (type == "IfcMaterialLayerSetUsage") return elementMaterial.get("ForLayerSet").as_entity();
  return elementMaterial;
}

AnalysisSummary buildAnalysisModel(ifc::File& file, const SpatialFrame& frame, const Model& model,
                                   const std::vector<StoreyResult>& storeys) {
  AnalysisSummary summary;
  const bool any = std::any_of(storeys.begin(), storeys.end(), [](const StoreyResult& s) {
    return std::any_of(s.elements.begin(), s.elements.end(), standsForMember);
  });
  // Leaves before anything is created, so a model without members gains no empty context or
  // analysis model.
  if (!any) return summary;

  // Runs parallel to model.standardFloors, so storey.floor indexes both.
  std::vector<FloorRecord> floors;
  floors.reserve(model.standardFloors.size());
  CordsOf cordsOf;
  for (const StandardFloor& f : model.standardFloors) {
    floors.push_back(decodeFloor(f.record));
    for (const SlabEntry& e : f.slabs) cordsOf.emplace(&e.record, &e.cords);
  }

  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  const ifc::Entity building = SpatialFrame::in(file, frame.building);
  // The four derived attributes are those a sub-context takes over from its parent context.
  const ifc::Entity context =
      file.create("IfcGeometricRepresentationSubContext",
                  {"Reference", "Model", ifc::Attr::derived(), ifc::Attr::derived(),
                   ifc::Attr::derived(), ifc::Attr::derived(),
                   file.first("IfcGeometricRepresentationContext"), nullptr, "GRAPH_VIEW"});
  // Placed relative to the building's own placement, which is why members and nodes below are
  // given in building coordinates.
  const ifc::Entity placement =
      file.create("IfcLocalPlacement", {building.get("ObjectPlacement"), file.config().placement});

  // The lowest storey's base level carries the supports.
  double base = model.storeys.empty() ? 0.0 : model.storeys.front().elevation;
  // The storeys need not be sorted: elevations 0, -3000 and 3000 give -3000.
  for (const Storey& s : model.storeys) base = std::min(base, s.elevation);

  const double tolerance = analysisTolerance(model);
  NodeTable nodes(tolerance);
  // The writer works on this same table, and the node count and keys further down are read from
  // it.
  AnalysisWriter writer(file, history, context, placement, nodes, base);

  // The material each physical element is associated with.
  std::unordered_map<std::uint32_t, ifc::Entity> materialOf;
  // Read before the members' own associations are added, so the physical elements must already
  // have theirs. An element named in several relations keeps the last one met.
  for (const ifc::Entity& rel : file.by_type("IfcRelAssociatesMaterial")) {
    const ifc::Entity m = rel.get("RelatingMaterial").as_entity();
    for (const ifc::Entity& e : rel.get("RelatedObjects").as_entities()) materialOf[e.index()] = m;
  }
  // A list rather than a map, so the relations come out in the order the materials were first met.
  std::vector<std::pair<ifc::Entity, std::vector<ifc::Entity>>> byMaterial;
  std::vector<ifc::Entity> members;

  // Member by member, storey by storey, each written as soon as it is placed: a column's top
  // finds the node of the beams above it however the storeys were built.
  for (const StoreyResult& s : storeys) {
    const Record* last = nullptr;
    for (const BuiltElement& b : s.elements) {
      // Only neighbours are compared: records A, A, B give two members. Elements that do not stand
      // for a member leave last untouched, so parts lying between two pieces of one record do not
      // split the run.
      if (!standsForMember(b) || b.record == last) continue;
      last = b.record;
      const Storey& storey = model.storeys.at(b.storey);
      Planned p;
      try {
        p = plan(b, model, floors.at(storey.floor), tolerance, cordsOf);
      } catch (Error& e) {
        // The error is caught by reference and rethrown as the same object, so it keeps the added
        // storey, kind and id. The id reads "?" when the table has no id field or the record is
        // too short to hold it.
        const FieldSpec* id = recordTable(b.kind).idField;
        e.within(
            storey.name + ": " + std::string(memberKindName(b.kind)) + " " +
            (id && id->index < b.record->size() ? text((*b.record)[id->index]) : std::string("?")) +
            ": analysis model");
        throw;
      }
      p.elevation = storey.elevation;
      if (p.curve) {
        lift(p.line, p.elevation);
        // The lift comes first because nodes are found by their final height. Braces evaluate left
        // to right, so the start is always looked up before the end and node numbering is
        // repeatable.
        p.nodes = {writer.node(p.line.start), writer.node(p.line.end)};
      } else {
        lift(p.surface, p.elevation);
        if (p.surface.arc) {
          const AnalysisArcFace& a = *p.surface.arc;
          // The order surfaceMember expects: base start, base end, top end, top start. height1
          // belongs to the start and height2 to the end; a start at 3000 with height1 2800 has its
          // top at 5800.
          p.nodes = {writer.node(a.start), writer.node(a.end),
                     writer.node(lifted(a.end, a.height2)),
                     writer.node(lifted(a.start, a.height1))};
        } else {
          // Repeated nodes are kept, since surfaceMember cuts this list up by each face's corner
          // count.
          for (const AnalysisFace& f : p.surface.faces)
            for (const Vector& c : f.corners) p.nodes.push_back(writer.node(c));
        }
      }

      const ifc::Entity element = b.entity;
      const ifc::Attr name = element.get("Name");
      const std::string label = name.is_unset() ? std::string() : name.as_text();
      const WrittenMember w = p.curve ? writer.curveMember(label, p.line, p.nodes[0], p.nodes[1])
                                      : writer.surfaceMember(label, p.surface, p.nodes);
      ++(p.curve ? summary.curveMembers : summary.surfaceMembers);
      members.push_back(w.member);
      // An id entry names the written entity, the entity it is derived from and a key that tells
      // it apart from others with that basis.
      summary.ids.push_back({w.member.index(), element.index(), "analysis/member"});
      // k starts again at 0 for each member, so the key is distinct only together with the
      // member's index.
      for (std::size_t k = 0; k < w.connections.size(); ++k)
        summary.ids.push_back(
            {w.connections[k].index(), w.member.index(), "analysis/end#" + std::to_string(k)});
      const ifc::Entity assigned = file.create(
          "IfcRelAssignsToProduct",
          {create_guid(), history, nullptr, nullptr, ifc::List{w.member}, nullptr, element});
      summary.ids.push_back({assigned.index(), w.member.index(), "analysis/owner"});
      const auto m = materialOf.find(element.index());
      // Grouping by material is the last step of the loop, so skipping it loses nothing else of
      // the member.
      if (m == materialOf.end()) continue;
      const ifc::Entity material = memberMaterial(m->second);
      if (!material) continue;
      // Compared after memberMaterial, so members whose elements have different usages of one set
      // fall into one group.
      auto g = std::find_if(byMaterial.begin(), byMaterial.end(),
                            [&](const auto& x) { return x.first == material; });
      // insert may move the list's storage; the iterator it returns points at the new entry.
      if (g == byMaterial.end()) g = byMaterial.insert(g, {material, {}});
      g->second.push_back(w.member);
    }
  }
  for (const auto& [material, related] : byMaterial) {
    const ifc::Entity rel =
        file.create("IfcRelAssociatesMaterial",
                    {create_guid(), history, nullptr, nullptr, ifc::Attr(related), material});
    // The first member can serve as basis because a group gets a member as soon as it is made, so
    // related is never empty.
    summary.ids.push_back({rel.index(), related.front().index(), "analysis/material"});
  }

  summary.nodes = nodes.size();
  summary.supports = writer.supports();
  std::vector<ifc::Entity> items = writer.nodes();
  // Relies on the writer's connections running in the table's node order, and on the members being
  // appended only afterwards. A node's key comes from its position alone, so it needs no basis.
  for (std::size_t n = 0; n < nodes.size(); ++n)
    summary.ids.push_back({items[n].index(), DerivedId::kNoBasis, nodeKey(nodes, n)});
  items.insert(items.end(), members.begin(), members.end());

  const ifc::Entity analysis = file.create(
      "IfcStructuralAnalysisModel", {create_guid(), history, "Structural analysis model", nullptr,
                                     nullptr, "LOADING_3D", nullptr, nullptr, nullptr, placement});
  // The group ties the nodes first, then the members, to the analysis model; without it they would
  // not belong to the model.
  const ifc::Entity group =
      file.create("IfcRelAssignsToGroup",
                  {create_guid(), history, nullptr, nullptr, ifc::Attr(items), nullptr, analysis});
  const ifc::Entity serves =
      file.create("IfcRelServicesBuildings",
                  {create_guid(), history, nullptr, nullptr, analysis, ifc::List{building}});
  summary.ids.push_back({analysis.index(), DerivedId::kNoBasis, "analysis/model"});
  summary.ids.push_back({group.index(), analysis.index(), "analysis/group"});
  summary.ids.push_back({serves.index(), analysis.index(), "analysis/serves"});
  return summary;
}

}  // namespace structifc
