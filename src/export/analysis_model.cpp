#include "export/analysis_model.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "core/errors.hpp"
#include "core/in_parallel.hpp"
#include "core/record_tables.hpp"
#include "core/release_memory.hpp"
#include "export/analysis_fields.hpp"
#include "export/analysis_geometry.hpp"
#include "export/analysis_members.hpp"
#include "export/analysis_nodes.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"
#include "ifc/stored_attr.hpp"
#include "members/slabs/slab_thickness.hpp"

namespace structifc {
namespace {

// One member of the analysis model before anything is written: its place, its nodes.
const Value kNoCords = Value::List{};

struct Planned {
  const BuiltElement* element = nullptr;
  double elevation = 0.0;
  bool curve = true;
  AnalysisLine line;
  AnalysisSurface surface;
  // Its nodes, in its storey's list: a curve's two ends, a surface's corners face by face.
  std::size_t firstNode = 0, nodeCount = 0;
  std::string label;
  ifc::Entity material;  // the member's material, or none
};

Vector lifted(Vector p, double dz) {
  p.z += dz;
  return p;
}

void lift(AnalysisLine& l, double dz) {
  l.start.z += dz;
  l.end.z += dz;
  if (l.centre) l.centre->z += dz;
}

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
    case MemberKind::Slab: return b.record != nullptr;
    default: return false;
  }
}

// A built thickness: a number, or the text form a plain thickness is passed on in.
double numberOf(const Value& v) {
  if (v.is_real()) return v.as_real();
  if (v.is_int()) return static_cast<double>(v.as_int());
  return std::strtod(text(v).c_str(), nullptr);
}

// The outline pieces of the panel whose record `r` is: the entry of `floors` holding it, found
// where its place gives it (every panel's record lies in its floor's list of entries) rather
// than by hashing every panel of the model.
const Value& cordsOf(const Record& r, const StandardFloor& floor,
                     const std::vector<StandardFloor>& floors) {
  const auto in = [&](const StandardFloor& f) -> const Value* {
    if (f.slabs.empty()) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(&r),
               first = reinterpret_cast<std::uintptr_t>(&f.slabs.front().record);
    if (at < first) return nullptr;
    const std::size_t i = (at - first) / sizeof(SlabEntry);
    return i < f.slabs.size() && &f.slabs[i].record == &r ? &f.slabs[i].cords : nullptr;
  };
  if (const Value* c = in(floor)) return *c;
  for (const StandardFloor& f : floors)
    if (const Value* c = in(f)) return *c;
  return kNoCords;
}

// Plans `p`, made in its place for `b`. `slab` holds a slab's fields while its surface is
// worked out.
void plan(const BuiltElement& b, const Model& model, const FloorRecord& floor, double tolerance,
          SlabRecord& slab, Planned& p) {
  const Record& r = *b.record;
  p.element = &b;
  switch (b.kind) {
    case MemberKind::Beam: p.line = beamLine(beamPlace(r), floor); break;
    case MemberKind::SubBeam: p.line = subBeamLine(subBeamPlace(r), floor); break;
    case MemberKind::Column: p.line = columnLine(columnPlace(r), floor); break;
    case MemberKind::Brace: p.line = braceLine(decodeBrace(r), floor); break;
    case MemberKind::Wall:
      p.curve = false;
      p.surface = wallSurface(decodeWall(r), floor);
      break;
    default: {
      p.curve = false;
      slabPlace(r, slab);
      const StandardFloor& f = model.standardFloors.at(model.storeys.at(b.storey).floor);
      p.surface = slabSurface(slab, floor, numberOf(getSlabThick(slab, f.slabThickness)), tolerance,
                              cordsOf(r, f, model.standardFloors));
    }
  }
}

// Calls f with the position of every instance of a list of references, read where the list
// lies (a material's relation lists thousands of elements).
template <class F>
void forEachRef(const ifc::Entity& e, std::string_view name, F&& f) {
  const ifc::File::Impl& m = e.file().impl();
  const ifc::Slot* list = ifc::stored(e, name);
  if (list && list->kind() == ifc::SlotKind::ListOf) {
    const ifc::Slot::Run run = m.list(*list);
    bool refs = true;
    for (std::uint32_t k = 0; k < run.count && refs; ++k)
      refs = m.slots[run.first + k].kind() == ifc::SlotKind::Ref;
    if (refs) {
      for (std::uint32_t k = 0; k < run.count; ++k) f(m.slots[run.first + k].ref());
      return;
    }
  }
  for (const ifc::Entity& r : e.get(name).as_entities()) f(r.index());
}

// An element's name, read where it is stored rather than through a decoded copy: in the
// same place for every rooted instance, looked up once rather than by name each time.
std::string nameOf(const ifc::Entity& e) {
  const ifc::File::Impl& m = e.file().impl();
  static const int root = m.schema.entity("IfcRoot");
  static const int name = m.schema.attributePosition(root, "Name");
  const ifc::EntityRec& r = m.entities.at(e.index());
  if (name >= 0 && r.attr_count > name && m.schema.isSubtype(r.type, root)) {
    const ifc::Slot& s = m.slots[r.first_slot + static_cast<std::uint32_t>(name)];
    if (s.kind() == ifc::SlotKind::Unset) return {};
    if (s.kind() == ifc::SlotKind::Text) return std::string(m.text(s));
  }
  return ifc::optText(e, "Name");
}

// The key of a node's id: its position on the grid, which no reordering of the model moves.
// Written into `buffer` (room for the prefix and three 64-bit integers).
std::string_view nodeKey(const NodeTable& nodes, std::size_t n, std::array<char, 96>& buffer) {
  constexpr std::string_view prefix = "analysis/node/";
  const auto c = nodes.cell(n);
  char* at = std::copy(prefix.begin(), prefix.end(), buffer.data());
  char* const end = buffer.data() + buffer.size();
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (axis) *at++ = ',';
    at = std::to_chars(at, end, c[axis]).ptr;
  }
  return std::string_view(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
}

}  // namespace

double analysisTolerance(const Model& model) {
  return model.lengthUnit == "m" ? 0.001 : 1.0;
}

ifc::Entity memberMaterial(const ifc::Entity& elementMaterial) {
  if (!elementMaterial) return {};
  const std::string_view type = elementMaterial.type();
  if (type == "IfcMaterialProfileSetUsage") return elementMaterial.get("ForProfileSet").as_entity();
  if (type == "IfcMaterialLayerSetUsage") return elementMaterial.get("ForLayerSet").as_entity();
  return elementMaterial;
}

namespace {

// A storey's members as planned, with what they take from the file (read before any part
// is written, so that the workers never touch the file).
// What a part stands in for: an instance of the file, by its type and place.
struct StandIn {
  std::string_view type;  // empty: nothing
  std::uint32_t index = 0;
};

struct StoreyPlan {
  // A deque: on one worker each member's plan goes once it is written, while the file grows
  // (a plan in one block with the rest would stay until its storey's last is written).
  std::deque<Planned> members;
  std::vector<StandIn> elements;   // parallel to members, where parts are merged
  std::vector<std::size_t> nodes;  // the members' nodes, one after another
  std::span<const std::size_t> nodesOf(const Planned& p) const {
    return std::span<const std::size_t>(nodes).subspan(p.firstNode, p.nodeCount);
  }
  // The numbers of the nodes its members end at, lowest to highest.
  NodeSpan nodeSpan() const {
    if (nodes.empty()) return {};
    const auto [low, high] = std::minmax_element(nodes.begin(), nodes.end());
    return {*low, *high};
  }
  std::exception_ptr error;
};

// A storey's part of the analysis model, built on a worker into a file of its own.
struct StoreyPart {
  ifc::File file;
  std::vector<std::uint32_t> into;  // per part instance: what it stands for, or kAppended
  std::vector<AnalysisWriter::NodeUse> nodes;
  std::vector<NodeEntities> nodeEntities;  // parallel to nodes
  struct Member {
    WrittenMember written;
    ifc::Entity assigned;
    // What noting it takes of its plan, which goes once the part is made.
    bool curve = true;
    const BuiltElement* element = nullptr;
    ifc::Entity material;
  };
  std::vector<Member> members;
  std::vector<ifc::Entity> connections;  // the members' ends', as their writer listed them
};

constexpr std::uint32_t kNoNode = UINT32_MAX;

}  // namespace

AnalysisSummary buildAnalysisModel(ifc::File& file, const SpatialFrame& frame, const Model& model,
                                   const std::vector<StoreyResult>& storeys, unsigned workers,
                                   const GuidSource& ids, const std::function<void()>& onPlanned) {
  AnalysisSummary summary;
  const bool any = std::any_of(storeys.begin(), storeys.end(), [](const StoreyResult& s) {
    return std::any_of(s.elements.begin(), s.elements.end(), standsForMember);
  });
  if (!any) return summary;

  std::vector<FloorRecord> floors;
  floors.reserve(model.standardFloors.size());
  for (const StandardFloor& f : model.standardFloors) floors.push_back(decodeFloor(f.record));

  const ifc::Entity history = SpatialFrame::in(file, frame.ownerHistory);
  const ifc::Entity building = SpatialFrame::in(file, frame.building);
  const ifc::Entity context =
      file.create("IfcGeometricRepresentationSubContext",
                  {"Reference", "Model", ifc::Attr::derived(), ifc::Attr::derived(),
                   ifc::Attr::derived(), ifc::Attr::derived(),
                   file.first("IfcGeometricRepresentationContext"), nullptr, "GRAPH_VIEW"});
  const ifc::Entity placement =
      file.create("IfcLocalPlacement", {building.get("ObjectPlacement"), file.config().placement});

  // The lowest storey's base level carries the supports.
  double base = model.storeys.empty() ? 0.0 : model.storeys.front().elevation;
  for (const Storey& s : model.storeys) base = std::min(base, s.elevation);
  const double tolerance = analysisTolerance(model);

  // The material of the member each physical element stands for, from the material it is
  // associated with (worked out once a relation, not once an element).
  // Sorted keys rather than a hash map: a tower has hundreds of thousands of elements. A key
  // is an element's place above the relation's number, so that sorting keeps the relations'
  // order among an element's keys: the last relation naming an element gives its material.
  std::vector<ifc::Entity> relationMaterials;
  std::vector<std::uint64_t> materialKeys;
  for (const ifc::Entity& rel : file.by_type("IfcRelAssociatesMaterial")) {
    const auto r = static_cast<std::uint64_t>(relationMaterials.size());
    relationMaterials.push_back(memberMaterial(ifc::refAt(rel, "RelatingMaterial")));
    forEachRef(rel, "RelatedObjects", [&](std::uint32_t element) {
      materialKeys.push_back(std::uint64_t{element} << 32 | r);
    });
  }
  std::sort(materialKeys.begin(), materialKeys.end());
  const auto materialOf = [&](const ifc::Entity& element) {
    const auto after = std::lower_bound(materialKeys.begin(), materialKeys.end(),
                                        (std::uint64_t{element.index()} + 1) << 32);
    return after == materialKeys.begin() || *std::prev(after) >> 32 != element.index()
               ? ifc::Entity()
               : relationMaterials[*std::prev(after) & UINT32_MAX];
  };

  // Each storey's members planned on the workers: pure values and reads of the file.
  std::vector<StoreyPlan> plans(storeys.size());
  inParallel(storeys.size(), workers, [&](std::size_t i) {
    StoreyPlan& sp = plans[i];
    try {
      const Record* last = nullptr;
      SlabRecord slab;
      for (const BuiltElement& b : storeys[i].elements) {
        if (!standsForMember(b) || b.record == last) continue;
        last = b.record;
        const Storey& storey = model.storeys.at(b.storey);
        Planned& p = sp.members.emplace_back();
        try {
          plan(b, model, floors.at(storey.floor), tolerance, slab, p);
        } catch (Error& e) {
          const FieldSpec* id = recordTable(b.kind).idField;
          e.within(storey.name + ": " + std::string(memberKindName(b.kind)) + " " +
                   (id && id->index < b.record->size() ? text((*b.record)[id->index])
                                                       : std::string("?")) +
                   ": analysis model");
          throw;
        }
        p.elevation = storey.elevation;
        if (p.curve)
          lift(p.line, p.elevation);
        else
          lift(p.surface, p.elevation);
        p.label = nameOf(b.entity);
        p.material = materialOf(b.entity);
      }
    } catch (...) {
      sp.error = std::current_exception();
    }
  });
  for (const StoreyPlan& sp : plans)
    if (sp.error) std::rethrow_exception(sp.error);
  if (onPlanned) onPlanned();

  // The nodes, member by member, storey by storey: a column's top finds the node of the
  // beams above it however the storeys were built. A node belongs to the storey that met it
  // first, whose part writes it.
  NodeTable nodes(tolerance);
  std::vector<std::uint32_t> owner;
  std::size_t planned = 0;
  for (const StoreyPlan& sp : plans) planned += sp.members.size();
  nodes.reserve(planned);
  owner.reserve(planned);
  for (std::size_t i = 0; i < plans.size(); ++i) {
    std::vector<std::size_t>& found = plans[i].nodes;
    const auto at = [&](const Vector& v) {
      const std::size_t n = nodes.at(v);
      if (n == owner.size()) owner.push_back(static_cast<std::uint32_t>(i));
      found.push_back(n);
    };
    for (Planned& p : plans[i].members) {
      p.firstNode = found.size();
      if (p.curve) {
        at(p.line.start);
        at(p.line.end);
      } else if (p.surface.arc) {
        const AnalysisArcFace& a = *p.surface.arc;
        at(a.start);
        at(a.end);
        at(lifted(a.end, a.height2));
        at(lifted(a.start, a.height1));
      } else {
        for (const AnalysisFace& f : p.surface.faces)
          for (const Vector& c : f.corners) at(c);
      }
      p.nodeCount = found.size() - p.firstNode;
    }
  }
  for (std::size_t n = 0; n < nodes.size(); ++n)
    summary.supports += std::abs(nodes.position(n).z - base) < tolerance;
  ifc::Entity fixed;
  if (summary.supports) {
    const ifc::Attr rigid = file.typed("IfcBoolean", true);
    fixed = file.create("IfcBoundaryNodeCondition",
                        {"Fixed", rigid, rigid, rigid, rigid, rigid, rigid});
  }

  const ifc::Config& config = file.config();
  const AnalysisShared inFile{history,           context,           placement,        fixed,
                              config.directionX, config.directionY, config.directionZ};
  // Where each node's point, vertex and connection lie in the file once written.
  std::vector<std::array<std::uint32_t, 3>> nodeAt(nodes.size(), {kNoNode, kNoNode, kNoNode});
  const auto nodeInFile = [&](std::size_t n) {
    return NodeEntities{file.at(nodeAt[n][0]), file.at(nodeAt[n][1]), file.at(nodeAt[n][2])};
  };
  std::vector<std::pair<ifc::Entity, std::vector<ifc::Entity>>> byMaterial;
  std::vector<ifc::Entity> members;
  members.reserve(planned);

  // A member as planned, written through `writer` into `f` for the element `element` stands for.
  const auto writeMember = [](ifc::File& f, AnalysisWriter& writer, const AnalysisShared& shared,
                              const Planned& p, std::span<const std::size_t> memberNodes,
                              const ifc::Entity& element) {
    static const ifc::EntityType assigns("IfcRelAssignsToProduct");
    StoreyPart::Member m;
    m.written = p.curve ? writer.curveMember(p.label, p.line, memberNodes[0], memberNodes[1])
                        : writer.surfaceMember(p.label, p.surface, memberNodes);
    m.assigned =
        f.create(assigns, {create_guid(), shared.history, nullptr, nullptr,
                           std::span<const ifc::Entity>(&m.written.member, 1), nullptr, element});
    m.curve = p.curve;
    m.element = p.element;
    m.material = p.material;
    return m;
  };
  // The keys of the ids of a member and its ends, looked up once for every member. A key is
  // numbered when first given, so that the keys are in the order they were before.
  std::optional<std::uint32_t> memberKey, ownerKey;
  std::vector<std::uint32_t> endKeys;
  std::size_t lastGroup = 0;  // of byMaterial, where the last member with a material went
  // Notes a member once it is in the file (`to` gives an entity's place there), its ends'
  // relations in `connections` as its writer listed them.
  const auto noteMember = [&](const StoreyPart::Member& m,
                              const std::vector<ifc::Entity>& connections, const auto& to) {
    const ifc::Entity member = file.at(to(m.written.member));
    ++(m.curve ? summary.curveMembers : summary.surfaceMembers);
    members.push_back(member);
    if (!memberKey) memberKey = summary.ids.sharedKey("analysis/member");
    summary.ids.addShared(member.index(), m.element->entity.index(), *memberKey);
    for (std::size_t c = 0; c < m.written.connectionCount; ++c) {
      if (c == endKeys.size())
        endKeys.push_back(summary.ids.sharedKey("analysis/end#" + std::to_string(c)));
      summary.ids.addShared(to(connections[m.written.firstConnection + c]), member.index(),
                            endKeys[c]);
    }
    if (!ownerKey) ownerKey = summary.ids.sharedKey("analysis/owner");
    summary.ids.addShared(to(m.assigned), member.index(), *ownerKey);
    if (!m.material) return;
    // Members of one material mostly come in runs: the last one's group is tried first.
    if (lastGroup >= byMaterial.size() || byMaterial[lastGroup].first != m.material) {
      const auto g = std::find_if(byMaterial.begin(), byMaterial.end(),
                                  [&](const auto& x) { return x.first == m.material; });
      lastGroup = static_cast<std::size_t>(g - byMaterial.begin());
      if (g == byMaterial.end()) byMaterial.push_back({m.material, {}});
    }
    byMaterial[lastGroup].second.push_back(member);
  };

  std::size_t withMembers = 0;
  for (const StoreyPlan& sp : plans) withMembers += !sp.members.empty();
  if (workers <= 1 || withMembers <= 1) {
    // One at a time: each storey's part straight into the file, which makes the same
    // instances in the same order as a part merged, without the part.
    constexpr std::size_t kReleaseEvery = 16384;
    std::size_t written = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      StoreyPlan& sp = plans[i];
      if (sp.members.empty()) continue;
      const ScopedGuidSource guids(ids, storeys.size() + 2 + i);
      AnalysisWriter writer(
          file, inFile, nodes, base, [&](std::size_t n) { return owner[n] == i; }, nodeInFile,
          sp.nodeSpan());
      // The file grows by as much again as the plans it is written from: each plan goes as
      // its member is written, and the pages of those gone go back every so many members
      // rather than stay beside the file's. Not at every storey: a storey's plans are a few
      // MiB, and pages handed back cost a fault each when the heap takes them again.
      while (!sp.members.empty()) {
        const Planned& p = sp.members.front();
        noteMember(writeMember(file, writer, inFile, p, sp.nodesOf(p), p.element->entity),
                   writer.connections(), [](const ifc::Entity& e) { return e.index(); });
        sp.members.pop_front();
        if (++written % kReleaseEvery == 0) releaseFreedMemory();
      }
      plans[i] = StoreyPlan();
      for (const AnalysisWriter::NodeUse& u : writer.nodeUses()) {
        if (u.standIn) continue;
        const NodeEntities& e = writer.node(u.node);
        nodeAt[u.node] = {e.point.index(), e.vertex.index(), e.connection.index()};
      }
    }
  } else {
    // Each storey's part on the workers into a file of its own, what it stands in for
    // noted as it is made; merged in storey order as they come, a node's owner before every
    // storey standing in for it.
    // The file grows on this thread while the workers make their parts: what they stand in
    // for is taken from it before.
    const auto standInFor = [](const ifc::Entity& e) {
      return e ? StandIn{e.type(), e.index()} : StandIn{};
    };
    const std::array<StandIn, 7> sharedIn{
        standInFor(history),           standInFor(context),
        standInFor(placement),         standInFor(fixed),
        standInFor(config.directionX), standInFor(config.directionY),
        standInFor(config.directionZ)};
    for (StoreyPlan& sp : plans) {
      sp.elements.reserve(sp.members.size());
      for (const Planned& p : sp.members) sp.elements.push_back(standInFor(p.element->entity));
    }
    std::vector<StoreyPart> parts(storeys.size());
    bool reserved = false;
    const auto make = [&](std::size_t i) {
      StoreyPart& part = parts[i];
      StoreyPlan& sp = plans[i];
      if (sp.members.empty()) return;
      const ScopedGuidSource guids(ids, storeys.size() + 2 + i);
      ifc::File& f = part.file;
      std::vector<std::pair<std::uint32_t, std::uint32_t>> standIns;  // part, file
      const auto standIn = [&](const StandIn& e) {
        if (e.type.empty()) return ifc::Entity();
        const ifc::Entity s = f.create(e.type);
        standIns.emplace_back(s.index(), e.index);
        return s;
      };
      const AnalysisShared shared{standIn(sharedIn[0]), standIn(sharedIn[1]), standIn(sharedIn[2]),
                                  standIn(sharedIn[3]), standIn(sharedIn[4]), standIn(sharedIn[5]),
                                  standIn(sharedIn[6])};
      std::vector<ifc::Entity> elements;
      elements.reserve(sp.members.size());
      for (const StandIn& e : sp.elements) elements.push_back(standIn(e));
      AnalysisWriter writer(
          f, shared, nodes, base, [&](std::size_t n) { return owner[n] == i; }, {}, sp.nodeSpan());
      part.members.reserve(sp.members.size());
      for (std::size_t k = 0; k < sp.members.size(); ++k)
        part.members.push_back(
            writeMember(f, writer, shared, sp.members[k], sp.nodesOf(sp.members[k]), elements[k]));
      // Where each stand-in points, the nodes' by number until the merge knows them.
      part.into.assign(f.size(), ifc::File::kAppended);
      for (const auto& [in, of] : standIns) part.into[in] = of;
      part.connections = writer.takeConnections();
      part.nodes = writer.nodeUses();
      part.nodeEntities.reserve(part.nodes.size());
      for (const AnalysisWriter::NodeUse& u : part.nodes)
        part.nodeEntities.push_back(writer.node(u.node));
      sp = StoreyPlan();  // the part has what its merge takes of it
    };
    const auto take = [&](std::size_t i) {
      StoreyPart& part = parts[i];
      if (part.members.empty()) return;
      if (!reserved) {
        // Room for every part at the rate of the first (address space: pages are made as
        // they are used), so that the file's tables are not copied as they grow.
        reserved = true;
        const double scale = 1.25 * static_cast<double>(planned) /
                             static_cast<double>(std::max<std::size_t>(part.members.size(), 1));
        file.reserve(static_cast<std::size_t>(scale * static_cast<double>(part.file.size())) + 3,
                     static_cast<std::size_t>(scale * static_cast<double>(part.file.text_size())));
      }
      for (std::size_t k = 0; k < part.nodes.size(); ++k) {
        if (!part.nodes[k].standIn) continue;
        const NodeEntities& e = part.nodeEntities[k];
        const auto& at = nodeAt[part.nodes[k].node];
        part.into[e.point.index()] = at[0];
        part.into[e.vertex.index()] = at[1];
        part.into[e.connection.index()] = at[2];
      }
      const std::vector<std::uint32_t> to = file.append_mapped(part.file, part.into);
      for (std::size_t k = 0; k < part.nodes.size(); ++k) {
        if (part.nodes[k].standIn) continue;
        const NodeEntities& e = part.nodeEntities[k];
        nodeAt[part.nodes[k].node] = {to[e.point.index()], to[e.vertex.index()],
                                      to[e.connection.index()]};
      }
      for (const StoreyPart::Member& m : part.members)
        noteMember(m, part.connections, [&](const ifc::Entity& e) { return to[e.index()]; });
      part = StoreyPart();  // its memory back before the next is merged
      releaseFreedMemory();
    };
    inOrder(storeys.size(), workers, static_cast<std::size_t>(workers) + 1, make, take);
  }
  // The lists are passed where they lie (as ifc::Arg), not copied into values first: the
  // group lists every node and member.
  static const ifc::EntityType associates("IfcRelAssociatesMaterial");
  for (const auto& [material, related] : byMaterial) {
    const ifc::Entity rel =
        file.create(associates, {create_guid(), history, nullptr, nullptr, related, material});
    summary.ids.add(rel.index(), related.front().index(), "analysis/material");
  }

  summary.nodes = nodes.size();
  std::vector<ifc::Entity> items;
  items.reserve(nodes.size() + members.size());
  std::array<char, 96> keyBuffer;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    items.push_back(file.at(nodeAt[n][2]));
    summary.ids.addWithOwnKey(nodeAt[n][2], DerivedIds::kNoBasis, nodeKey(nodes, n, keyBuffer));
  }
  items.insert(items.end(), members.begin(), members.end());
  const ifc::Entity analysis = file.create(
      "IfcStructuralAnalysisModel", {create_guid(), history, "Structural analysis model", nullptr,
                                     nullptr, "LOADING_3D", nullptr, nullptr, nullptr, placement});
  static const ifc::EntityType assignsToGroup("IfcRelAssignsToGroup");
  const ifc::Entity group = file.create(
      assignsToGroup, {create_guid(), history, nullptr, nullptr, items, nullptr, analysis});
  const ifc::Entity serves =
      file.create("IfcRelServicesBuildings",
                  {create_guid(), history, nullptr, nullptr, analysis, ifc::List{building}});
  summary.ids.add(analysis.index(), DerivedIds::kNoBasis, "analysis/model");
  summary.ids.add(group.index(), analysis.index(), "analysis/group");
  summary.ids.add(serves.index(), analysis.index(), "analysis/serves");
  return summary;
}

}  // namespace structifc
