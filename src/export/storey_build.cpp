#include "export/storey_build.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/fields.hpp"
#include "core/messages.hpp"
#include "core/record_tables.hpp"
#include "core/value.hpp"
#include "export/label_fit.hpp"
#include "geometry/vector.hpp"
#include "ifc/body_measures.hpp"
#include "ifc/guid.hpp"
#include "ifc/schema_index.hpp"
#include "ifc/stored_attr.hpp"
#include "ifc/validate.hpp"
#include "members/beams/adjust.hpp"
#include "members/beams/beam.hpp"
#include "members/columns/brace.hpp"
#include "members/columns/column.hpp"
#include "members/slabs/canti_slab.hpp"
#include "members/slabs/canti_thickness.hpp"
#include "members/slabs/slab.hpp"
#include "members/slabs/slab_hole_fit.hpp"
#include "members/slabs/slab_hole_record.hpp"
#include "members/slabs/slab_holes.hpp"
#include "members/slabs/slab_thickness.hpp"
#include "members/walls/wall.hpp"
#include "members/walls/wall_hole_fit.hpp"
#include "members/walls/wall_holes.hpp"

namespace structifc {
namespace {

const Value kNone;
const std::vector<Record> kNoRecords;

// The section string as the record holds it, once decoding has read it as text: shared with
// the record rather than copied for every element.
const Value& sectionOf(const Record& r, const FieldSpec& sectionString) {
  return r[sectionString.index];
}

// The identifier for the step's record, before the record is decoded.
std::string idOf(const Record& r, const RecordTable& table) {
  const std::size_t i = table.idField->index;
  return i < r.size() ? text(r[i]) : std::string("?");
}

// Where a hole's rectangle lies in plan: its centre, as the slab-hole operation places it.
Vector slabHoleCentre(const SlabHoleRecord& hole) {
  const double rot = hole.rotation * std::numbers::pi / 180.0;
  const Vector vx(std::cos(rot), std::sin(rot), 0), vy(-std::sin(rot), std::cos(rot), 0);
  const Vector p0(hole.x0, hole.y0, 0);
  return p0 + vx * (hole.eccentricityX + 0.5 * hole.width) +
         vy * (hole.eccentricityY + 0.5 * hole.depth);
}

bool inTriangle(const Vector& p, const Vector& a, const Vector& b, const Vector& c) {
  const auto side = [&](const Vector& u, const Vector& v) {
    return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
  };
  const double d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// A warped panel is built as the triangles (0, 1, 2) and (0, 2, 3) of its outline: the
// second when the hole's centre lies in it and not in the first.
std::size_t triangleOf(const SlabRecord& slab, const SlabHoleRecord& hole) {
  if (slab.vx.size() < 4 || slab.vy.size() < 4) return 0;
  const Vector c = slabHoleCentre(hole);
  const auto pt = [&](std::size_t i) { return Vector(slab.vx[i], slab.vy[i], 0); };
  if (inTriangle(c, pt(0), pt(1), pt(2))) return 0;
  return inTriangle(c, pt(0), pt(2), pt(3)) ? 1 : 0;
}

// The member in front of what went wrong, once: the library's own label ("beam 7") is the
// same as the export's for most kinds.
std::string failureMessage(const std::exception& e, MemberKind kind, const std::string& id) {
  const std::string label = std::string(memberKindName(kind)) + " " + id;
  if (const auto* error = dynamic_cast<const Error*>(&e)) {
    Error copy = *error;
    return copy.within(label).what();
  }
  return label + ": " + e.what();
}

class StoreyBuilder {
 public:
  StoreyBuilder(ifc::File& file, const SpatialFrame& frame, const Model& model, std::size_t storey,
                const FloorPlan& plan, const StoreyBuildOptions& options)
      : file_(file),
        storeyIndex_(storey),
        storey_(model.storeys.at(storey)),
        floor_(model.standardFloors.at(storey_.floor)),
        materials_(model.materials),
        floorRecord_(decodeFloor(floor_.record)),
        plan_(plan),
        options_(options),
        history_(SpatialFrame::in(file, frame.ownerHistory)),
        storeyEntity_(SpatialFrame::in(file, frame.storeys.at(storey).storey)),
        storeyPlacement_(SpatialFrame::in(file, frame.storeys.at(storey).placement)) {}

  StoreyResult run() {
    const ScopedMessageSink sink(
        [this](const std::string& line) { callMessages_.push_back(line); });
    const FloorConnections& conn = plan_.connections;
    // Most members make one element: room for that many, grown only by the storeys of
    // composite sections and openings.
    const std::size_t members = floor_.memberCount();
    result_.elements.reserve(members);
    contained_.reserve(members);
    measures_.reserve(members);
    measuredElements_.reserve(members);
    std::vector<const JointMember*> jointRead;
    for (std::size_t i = 0; i < floor_.beams.size(); ++i) {
      const Record& r = floor_.beams[i];
      step(MemberKind::Beam, idOf(r, tables::beam), [&] {
        BeamRecord& b = beam_;
        decodeBeam(r, b);
        if (const std::string& fault = conn.beamFault(i); !fault.empty())
          throw GeometryError(fault);
        const JointBeams joints = conn.beamsAt(i);
        take(MemberKind::Beam, r,
             buildBeam(file_, b, floorRecord_, joints, jointMembers(joints, jointRead)),
             sectionOf(r, tables::beam["sectionString"]), b.material);
      });
    }
    for (const Record& r : floor_.subBeams)
      step(MemberKind::SubBeam, idOf(r, tables::subBeam), [&] {
        SubBeamRecord& b = subBeam_;
        decodeSubBeam(r, b);
        take(MemberKind::SubBeam, r, buildSubBeam(file_, b, floorRecord_),
             sectionOf(r, tables::subBeam["sectionString"]), b.material);
      });
    for (const Record& r : floor_.columns)
      step(MemberKind::Column, idOf(r, tables::column), [&] {
        const ColumnRecord c = decodeColumn(r);
        take(MemberKind::Column, r, buildColumn(file_, c, floorRecord_),
             sectionOf(r, tables::column["sectionString"]), c.material);
      });
    for (const Record& r : floor_.braces)
      step(MemberKind::Brace, idOf(r, tables::brace), [&] {
        const BraceRecord b = decodeBrace(r);
        take(MemberKind::Brace, r, buildBrace(file_, b, floorRecord_),
             sectionOf(r, tables::brace["sectionString"]), b.material);
      });
    for (std::size_t i = 0; i < floor_.walls.size(); ++i) buildWall(i);
    for (std::size_t i = 0; i < floor_.slabs.size(); ++i) buildSlab(i);
    for (const Record& r : floor_.cantiSlabs)
      step(MemberKind::CantiSlab, idOf(r, tables::cantiSlab), [&] {
        const BuiltCantiSlab built = buildCantiSlab(file_, decodeCantiSlab(r), floorRecord_,
                                                    floor_.slabThickness, plan_.slabRecords);
        addWhole(built.element, MemberKind::CantiSlab, r, built.thickness, kNone);
      });

    if (!contained_.empty())
      file_.create("IfcRelContainedInSpatialStructure", {create_guid(), history_, nullptr, nullptr,
                                                         ifc::Attr(contained_), storeyEntity_});
    keepMeasures();
    return std::move(result_);
  }

 private:
  // One member step: whatever `build` creates is rolled back if it throws.
  template <class Build>
  bool step(MemberKind kind, const std::string& id, Build&& build) {
    if (result_.stopped) return false;
    const ifc::File::Mark mark = file_.mark();
    markEntities_ = mark.entities;
    const std::size_t elements = result_.elements.size(), contained = contained_.size(),
                      skipped = result_.skipped.size(), measured = measures_.size();
    callMessages_.clear();
    id_ = id;
    bool ok = true;
    try {
      checkIdentifierWidth(id);
      build();
      // Checked here, on the worker that built it, so that a member breaking a rule fails
      // alone instead of failing the whole file's final check.
      const std::vector<std::string> problems = ifc::validateRange(file_, mark.entities);
      if (!problems.empty()) throw Error("the IFC it makes is not valid: " + problems.front());
      for (std::size_t k = elements; k < result_.elements.size(); ++k)
        if (std::optional<ifc::BodyMeasures> m = measurable(result_.elements[k].entity)) {
          measures_.emplace_back(*m);
          measuredElements_.push_back(static_cast<std::uint32_t>(k));
        }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      file_.rollback(mark);
      result_.elements.resize(elements);
      contained_.resize(contained);
      result_.skipped.resize(skipped);
      measures_.erase(measures_.begin() + static_cast<std::ptrdiff_t>(measured), measures_.end());
      measuredElements_.resize(measured);
      result_.failures.push_back(
          {storeyIndex_, storey_.name, kind, id, failureMessage(e, kind, id)});
      result_.stopped = options_.stopAtFailure;
      ok = false;
    }
    for (const std::string& m : callMessages_) result_.messages.push_back(storey_.name + ": " + m);
    ++result_.members;
    if (options_.progress) options_.progress(result_.members);
    return ok;
  }

  // The identifier goes into the element's name ("CantiSlab_7", an IfcLabel) and its
  // MemberId (an IfcIdentifier), both of 255 characters at most: a longer one would make a
  // file other readers refuse, and a shortened one would no longer name the member.
  static void checkIdentifierWidth(const std::string& id) {
    constexpr std::size_t kMostIdCharacters = 240;  // 255 less the longest name prefix
    if (id.size() <= kMostIdCharacters) return;
    const std::size_t characters = characterCount(id);
    if (characters > kMostIdCharacters)
      throw Error("its identifier has " + std::to_string(characters) +
                  " characters, more than the " + std::to_string(kMostIdCharacters) +
                  " its element's name and MemberId hold");
  }

  // The base quantities are made from the body's measures after every storey is built, when
  // a member can no longer be taken out alone: one whose measures overflow fails here. What
  // it measures is kept for them, as no later step changes a body already built.
  static std::optional<ifc::BodyMeasures> measurable(const ifc::Entity& element) {
    std::optional<ifc::BodyMeasures> m;
    try {
      m = ifc::measureBody(element);
    } catch (const Error&) {
      return std::nullopt;  // a body the quantities leave out (and measure again, failing)
    }
    if (!m) return std::nullopt;
    const auto check = [](double v, const char* what) {
      if (!std::isfinite(v))
        throw Error(std::string("its ") + what + " is beyond the range of numbers (" +
                    formatReal(v) + ")");
    };
    check(m->length, "length");
    check(m->section.area, "cross-section area");
    check(m->section.width, "section width");
    check(m->section.depth, "section depth");
    check(m->grossVolume, "volume");
    check(m->rise, "rise");
    if (m->netVolume) check(*m->netVolume, "net volume");
    return m;
  }

  // The elements point into the kept measures once no step can grow them any more.
  void keepMeasures() {
    measures_.shrink_to_fit();
    auto kept = std::make_shared<const std::vector<KeptMeasures>>(std::move(measures_));
    for (std::size_t i = 0; i < measuredElements_.size(); ++i)
      result_.elements[measuredElements_[i]].measures = &(*kept)[i];
    result_.measures = std::move(kept);
  }

  // The library's own line for the member, if it sent one, goes with the reason.
  void skip(MemberKind kind, const std::string& id, SkipReason reason) {
    result_.skipped.push_back({storeyIndex_, storey_.name, kind, id, reason,
                               callMessages_.empty() ? std::string() : callMessages_.front()});
  }

  bool messageHas(std::string_view word) const {
    for (const std::string& m : callMessages_)
      if (m.find(word) != std::string::npos) return true;
    return false;
  }

  // Puts an element on the storey (or an assembly part on its assembly): the library
  // placed it in storey coordinates, relative to nothing.
  void place(ifc::Entity element, ifc::Entity relativeTo) {
    const Placing& at = placing();
    // Read where it is stored: every element comes through here.
    const ifc::Slot* stored = at.storedPlacement.in(element);
    if (stored && stored->kind() == ifc::SlotKind::Ref) {
      const ifc::Entity local(&file_, stored->ref());
      const ifc::Slot* rel = at.storedRelativeTo.in(local);
      if (rel && rel->kind() == ifc::SlotKind::Unset)
        ifc::setValue(local, at.relativeTo, relativeTo);
      if (rel) return;
    }
    const ifc::Attr p = element.get(at.objectPlacement);
    if (p.is_unset()) {
      element.set(at.objectPlacement,
                  file_.create(at.local, {relativeTo, file_.config().placement}));
      return;
    }
    const ifc::Entity local = p.as_entity();
    if (local.type() == "IfcLocalPlacement" && local.get(at.relativeTo).is_unset())
      local.set(at.relativeTo, relativeTo);
  }

  // The element types the storey tells apart, looked up once: each element is asked.
  struct Kinds {
    ifc::EntityType assembly{"IfcElementAssembly"}, opening{"IfcOpeningElement"},
        virtualElement{"IfcVirtualElement"};
  };
  static const Kinds& kinds() {
    static const Kinds k;
    return k;
  }
  static bool isType(const ifc::Entity& e, const ifc::EntityType& type) {
    return e.file().impl().entities[e.index()].type == type.index();
  }

  // What placing an element reads and writes, looked up once.
  struct Placing {
    std::size_t objectPlacement, relativeTo;
    ifc::EntityType local{"IfcLocalPlacement"};
    ifc::StoredField storedPlacement{"IfcProduct", "ObjectPlacement"},
        storedRelativeTo{"IfcLocalPlacement", "PlacementRelTo"};
  };
  static const Placing& placing() {
    static const Placing p{
        ifc::SchemaIndex::get().declaredPosition("IfcProduct", "ObjectPlacement"),
        ifc::SchemaIndex::get().declaredPosition("IfcLocalPlacement", "PlacementRelTo")};
    return p;
  }

  // The parts an assembly created in this step aggregates, in order.
  std::vector<ifc::Entity> partsOf(ifc::Entity assembly) const {
    for (std::size_t i = markEntities_; i < file_.size(); ++i) {
      const ifc::Entity rel = file_.at(i);
      if (rel.type() == "IfcRelAggregates" && rel.get("RelatingObject").as_entity() == assembly)
        return rel.get("RelatedObjects").as_entities();
    }
    return {};
  }

  // The element an opening created in this step voids (the library relates the hollow of a
  // tapered beam itself).
  ifc::Entity voidedBy(ifc::Entity opening) const {
    for (std::size_t i = markEntities_; i < file_.size(); ++i) {
      const ifc::Entity rel = file_.at(i);
      if (rel.type() == "IfcRelVoidsElement" &&
          rel.get("RelatedOpeningElement").as_entity() == opening)
        return rel.get("RelatingBuildingElement").as_entity();
    }
    return {};
  }

  BuiltElement& add(ifc::Entity e, MemberKind kind, ElementRole role, const Record& r,
                    const Value& section, const Value& material) {
    BuiltElement b{e, kind, role, {}, &r, storeyIndex_, floor_.id, section, material};
    result_.elements.push_back(std::move(b));
    return result_.elements.back();
  }

  // The material of a record's code; members without a code (slabs) are of concrete. Runs of
  // members share their code: the last one found is kept, for a code of the same kind.
  const Material& materialOf(const Value& code) {
    if (code.is_none()) return materials_.concrete();
    if (!lastMaterial_ || code.kind() != lastCode_.kind() || code != lastCode_) {
      lastMaterial_ = &materials_.of(code);
      lastCode_ = code;
    }
    return *lastMaterial_;
  }

  void addWhole(ifc::Entity e, MemberKind kind, const Record& r, const Value& section,
                const Value& material) {
    place(e, storeyPlacement_);
    BuiltElement& b = add(e, kind, ElementRole::Whole, r, section, material);
    // A virtual element stands for a slab without thickness: nothing of it is built.
    if (!isType(e, kinds().virtualElement)) b.materialEntry = &materialOf(material);
    contained_.push_back(e);
  }

  void addOpening(ifc::Entity opening, ifc::Entity host, MemberKind kind, const Record& r,
                  std::optional<double> voidArea = std::nullopt) {
    place(opening, storeyPlacement_);
    BuiltElement& b = add(opening, kind, ElementRole::Opening, r, kNone, kNone);
    b.host = host;
    b.voidArea = voidArea;
  }

  // What an opening takes out of its host, where that is not all of its own cross-section
  // (which the quantities measure from its body, exactly).
  static std::optional<double> voidArea(const OpeningFit& fit) {
    if (fit.removed == fit.area) return std::nullopt;
    return fit.removed;
  }

  void voids(ifc::Entity host, ifc::Entity opening) {
    file_.create("IfcRelVoidsElement", {create_guid(), history_, nullptr, nullptr, host, opening});
  }

  // The elements of a beam, secondary beam, column or brace.
  void take(MemberKind kind, const Record& r, const MemberOutcome& outcome, const Value& section,
            const Value& material) {
    const Elements& elements = outcome.elements;
    if (outcome.skipped) {
      skip(kind, id_, *outcome.skipped);
      return;
    }
    // A composite section is concrete and steel: the record's code names one of the two.
    const Material& own = materialOf(material);
    const Material& encasing =
        own.category == MaterialCategory::Steel ? materials_.concrete() : own;
    for (const ifc::Entity e : elements) {
      if (isType(e, kinds().assembly)) {
        place(e, storeyPlacement_);
        add(e, kind, ElementRole::Assembly, r, section, material);
        contained_.push_back(e);
        const ifc::Entity assemblyPlacement = e.get("ObjectPlacement").as_entity();
        const std::vector<ifc::Entity> parts = partsOf(e);
        for (std::size_t i = 0; i < parts.size(); ++i) {
          place(parts[i], assemblyPlacement);
          BuiltElement& b = add(parts[i], kind, ElementRole::Part, r, section, material);
          b.host = e;
          // The second part of a composite section is the steel embedded in the first.
          b.materialEntry = i == 0 ? &encasing : &materials_.steel();
        }
      } else if (isType(e, kinds().opening)) {
        const ifc::Entity host = voidedBy(e);
        if (!host)
          throw GeometryError(std::string(memberKindName(kind)) + " " + id_ +
                              ": an opening that voids nothing");
        addOpening(e, host, kind, r);
      } else {
        addWhole(e, kind, r, section, material);
      }
    }
  }

  void buildWall(std::size_t i) {
    const Record& w = floor_.walls[i];
    const std::string id = idOf(w, tables::wall);
    ifc::Entity wall;
    std::optional<WallRecord> decoded;
    step(MemberKind::Wall, id, [&] {
      const FloorConnections& conn = plan_.connections;
      decoded = decodeWall(w);
      if (const std::string& fault = conn.wallFault(i); !fault.empty()) throw GeometryError(fault);
      const Value& material = Fields(w, tables::wall).identifier(tables::wall["materialCode"]);
      wall =
          structifc::buildWall(file_, *decoded, floorRecord_, conn.wallsAt(i), conn.wallBeamsAt(i));
      addWhole(wall, MemberKind::Wall, w, decoded->width, material);
    });
    const auto holes = floor_.wallHoles.find(id);
    if (holes == floor_.wallHoles.end() || holes->second.empty()) return;
    if (!wall) {
      if (!result_.stopped) {
        skip(MemberKind::WallHoles, id, SkipReason::WallNotBuilt);
        ++result_.members;
        if (options_.progress) options_.progress(result_.members);
      }
      return;
    }
    step(MemberKind::WallHoles, id, [&] {
      const std::vector<WallHoleRecord> all = decodeWallHoles(decoded->plan.id, holes->second);
      const std::vector<OpeningFit> fits =
          fitWallHoles(*decoded, wallHeights(*decoded, floorRecord_), all);
      // A hole wholly outside the wall cuts nothing: it is left out, with its message.
      std::vector<WallHoleRecord> kept;
      std::vector<std::size_t> at;
      for (std::size_t k = 0; k < all.size(); ++k)
        if (fits[k].inside > 0) {
          kept.push_back(all[k]);
          at.push_back(k);
        }
      const Elements openings = buildHolesInWall(file_, *decoded, kept);
      for (std::size_t k = 0; k < openings.size() && k < at.size(); ++k) {
        voids(wall, openings[k]);
        addOpening(openings[k], wall, MemberKind::WallHoles, holes->second[at[k]],
                   voidArea(fits[at[k]]));
      }
    });
  }

  void buildSlab(std::size_t i) {
    const SlabEntry& s = floor_.slabs[i];
    const std::string id = idOf(s.record, tables::slab);
    Elements panels;
    // One record for every panel of the storey: its vertex lists keep their room.
    SlabRecord& slab = slab_;
    step(MemberKind::Slab, id, [&] {
      decodeSlab(s.record, slab);
      MemberOutcome built = structifc::buildSlab(
          file_, slab, floorRecord_, floor_.slabThickness, s.cords,
          i < plan_.slabAdjBeams.size() ? plan_.slabAdjBeams[i] : kNoRecords, s.props);
      if (built.skipped) {
        skip(MemberKind::Slab, id, *built.skipped);
        return;
      }
      const Value thickness = getSlabThick(slab, floor_.slabThickness);
      for (const ifc::Entity e : built.elements)
        addWhole(e, MemberKind::Slab, s.record, thickness, kNone);
      panels = std::move(built.elements);
    });
    if (s.holes.empty()) return;
    if (panels.empty()) {
      if (!result_.stopped) {
        skip(MemberKind::SlabHoles, id, SkipReason::SlabNotBuilt);
        ++result_.members;
        if (options_.progress) options_.progress(result_.members);
      }
      return;
    }
    step(MemberKind::SlabHoles, id, [&] {
      std::vector<SlabHoleRecord> holes;
      std::vector<std::string> labels;
      holes.reserve(s.holes.size());
      for (const Record& h : s.holes) {
        holes.push_back(decodeSlabHole(h, slab.label));
        const std::size_t idField = tables::slabHole["id"].index;
        labels.push_back(slab.label + " hole " + (idField < h.size() ? text(h[idField]) : "?"));
      }
      const std::vector<OpeningFit> fits = fitSlabHoles(slab, holes, labels);
      // Each opening voids the panel piece that holds it, and is cut along that piece; one
      // wholly outside the panel cuts nothing and is left out, with its message.
      std::vector<std::vector<std::size_t>> byPiece(panels.size());
      for (std::size_t k = 0; k < holes.size(); ++k)
        if (fits[k].inside > 0)
          byPiece[panels.size() == 2 ? triangleOf(slab, holes[k]) : 0].push_back(k);
      for (std::size_t p = 0; p < panels.size(); ++p) {
        if (byPiece[p].empty()) continue;
        std::vector<SlabHoleRecord> piece;
        for (std::size_t k : byPiece[p]) piece.push_back(holes[k]);
        const Elements openings = buildHolesInSlab(file_, panels[p], slab, piece);
        for (std::size_t k = 0; k < openings.size(); ++k) {
          const std::size_t hole = byPiece[p][std::min(k, byPiece[p].size() - 1)];
          voids(panels[p], openings[k]);
          addOpening(openings[k], panels[p], MemberKind::SlabHoles, s.holes[hole],
                     voidArea(fits[hole]));
        }
      }
    });
  }

  // The floor's beams as their neighbours' joints read them, each read once (not once per
  // joint it meets another at): per entry of `joints`, or null where it does not read (the
  // joint then reads it again, to fail with the message of that joint).
  std::span<const JointMember* const> jointMembers(const JointBeams& joints,
                                                   std::vector<const JointMember*>& out) {
    if (jointMembers_.empty()) jointMembers_.resize(floor_.beams.size());
    out.clear();
    for (const auto& [jt, ref] : joints) {
      const Record* r = &ref.get();
      const std::less<const Record*> before;
      if (before(r, floor_.beams.data()) || !before(r, floor_.beams.data() + floor_.beams.size())) {
        out.push_back(nullptr);
        continue;
      }
      ReadJointMember& m = jointMembers_[static_cast<std::size_t>(r - floor_.beams.data())];
      if (!m.tried) {
        m.tried = true;
        try {
          m.member = jointMember(*r);
          m.read = true;
        } catch (const Error&) {
        }
      }
      out.push_back(m.read ? &m.member : nullptr);
    }
    return out;
  }

  struct ReadJointMember {
    bool tried = false, read = false;
    JointMember member;
  };
  std::vector<ReadJointMember> jointMembers_;  // by beam position on the floor
  // The member being built, read into one record per kind whose lists keep their room.
  BeamRecord beam_;
  SubBeamRecord subBeam_;
  SlabRecord slab_;
  Value lastCode_;                          // the material code last looked up
  const Material* lastMaterial_ = nullptr;  // and its material

  ifc::File& file_;
  std::size_t storeyIndex_;
  const Storey& storey_;
  const StandardFloor& floor_;
  const MaterialTable& materials_;
  const FloorRecord floorRecord_;
  const FloorPlan& plan_;
  const StoreyBuildOptions& options_;
  ifc::Entity history_, storeyEntity_, storeyPlacement_;

  StoreyResult result_;
  std::vector<ifc::Entity> contained_;
  std::vector<KeptMeasures> measures_;           // of the bodies built so far
  std::vector<std::uint32_t> measuredElements_;  // the element of each, into result_.elements
  std::vector<std::string> callMessages_;
  std::size_t markEntities_ = 0;
  std::string id_;
};

}  // namespace

StoreyResult buildStorey(ifc::File& file, const SpatialFrame& frame, const Model& model,
                         std::size_t storey, const FloorPlan& plan,
                         const StoreyBuildOptions& options) {
  return StoreyBuilder(file, frame, model, storey, plan, options).run();
}

std::size_t memberSteps(const StandardFloor& floor) {
  return floor.memberCount();
}

}  // namespace structifc
