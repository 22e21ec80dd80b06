#include "export/stable_ids.hpp"

#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "core/chunked_vector.hpp"
#include "core/in_parallel.hpp"
#include "core/release_memory.hpp"
#include "export/member_kind.hpp"
#include "export/type_filter.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/guid.hpp"
#include "ifc/stored_attr.hpp"

namespace structifc {
namespace {

// The namespace of projects that give no guid of their own (itself a name-based UUID of
// "structifc" in the URL namespace), so that two exports of one project name agree.
const Uuid kProjects = [] {
  Uuid out{};
  uuid_t url;
  uuid_parse("6ba7b811-9dad-11d1-80b4-00c04fd430c8", url);
  const char name[] = "https://structifc/projects";
  uuid_generate_sha1(out.data(), url, name, sizeof name - 1);
  return out;
}();

std::string hex(const Uuid& u) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(32, '0');
  for (std::size_t i = 0; i < 16; ++i) {
    s[2 * i] = kDigits[u[i] >> 4];
    s[2 * i + 1] = kDigits[u[i] & 15];
  }
  return s;
}

// Ids are kept per entity position; their uniqueness is checked once at the end, sorted,
// which is far cheaper than a hash set of a tower's ids.
class Assigner {
 public:
  Assigner(ifc::File& file, const Uuid& ns) : ns_(ns), slot_(file.size(), 0) {
    ids_.push_back(Uuid{});  // slot 0: none
  }

  void assign(ifc::Entity e, const std::string& key) { put(e.index(), nameUuid(ns_, key)); }
  // An id the model gives itself, or one worked out elsewhere.
  void assignExactly(ifc::Entity e, const Uuid& u) { put(e.index(), u); }
  void put(std::uint32_t e, const Uuid& u) {
    if (slot_[e]) {
      ids_[slot_[e]] = u;
      return;
    }
    slot_[e] = static_cast<std::uint32_t>(ids_.size());
    ids_.push_back(u);
  }

  const Uuid* idOf(ifc::Entity e) const {
    if (!e || e.index() >= slot_.size() || !slot_[e.index()]) return nullptr;
    return &ids_[slot_[e.index()]];
  }
  bool has(ifc::Entity e) const { return idOf(e) != nullptr; }
  // The entity's id as 16 raw bytes, or its type and position when it has none.
  std::string keyOf(ifc::Entity e) const {
    if (const Uuid* u = idOf(e)) return std::string(reinterpret_cast<const char*>(u->data()), 16);
    return e ? std::string(e.type()) + "@" + std::to_string(e.index()) : std::string("none");
  }

  // Writes the ids; a key met twice (two sets of one name on one object, say) gives the
  // later entity its key's id with an ordinal.
  void write(ifc::File& file) {
    // ids_[k + 1] is the (k + 1)-th id given: repeats are found in that order through an
    // open-addressing table of places (ids are hashes already, so their bits spread well).
    const auto id = [&](std::uint32_t k) -> const Uuid& { return ids_[k + 1]; };
    const auto bitsOf = [](const Uuid& u) {
      std::uint64_t hi = 0, lo = 0;
      for (int k = 0; k < 8; ++k) hi = hi << 8 | u[k], lo = lo << 8 | u[8 + k];
      // Ids given by the model need not be hashes: mix both halves.
      std::uint64_t h = hi ^ (lo * 0x9E3779B97F4A7C15ull);
      h ^= h >> 29;
      return h;
    };
    const std::uint32_t count = static_cast<std::uint32_t>(ids_.size() - 1);
    // At most three quarters full: probes stay short, and the table is half the size a
    // half-full one would be.
    std::size_t size = 16;
    while (3 * size < 4 * std::size_t{count}) size *= 2;
    std::vector<std::uint32_t> table(size, 0);  // a place + 1; 0: empty
    std::vector<std::uint32_t> repeats;
    for (std::uint32_t k = 0; k < count; ++k) {
      const Uuid& u = id(k);
      for (std::size_t at = bitsOf(u) & (size - 1);; at = (at + 1) & (size - 1)) {
        if (table[at] == 0) {
          table[at] = k + 1;
          break;
        }
        if (id(table[at] - 1) == u) {
          repeats.push_back(k);
          break;
        }
      }
    }
    std::vector<std::uint32_t>().swap(table);
    if (!repeats.empty()) {
      std::set<Uuid> used;
      for (std::uint32_t k = 0; k < count; ++k) used.insert(id(k));
      for (const std::uint32_t k : repeats) {
        const Uuid base = id(k);
        Uuid u = base;
        for (std::size_t n = 1; used.contains(u); ++n)
          u = nameUuid(ns_, hex(base) + "#" + std::to_string(n));
        used.insert(u);
        ids_[k + 1] = u;
      }
    }
    // In file order: each instance's slot and text lie after the one before.
    char text[22];
    for (std::uint32_t e = 0; e < slot_.size(); ++e) {
      if (!slot_[e]) continue;
      ifc::guid::encode(ids_[slot_[e]].data(), text);
      file.set_global_id(e, std::string_view(text, 22));
    }
  }

 private:
  Uuid ns_;
  std::vector<std::uint32_t> slot_;  // per entity position: its id's place in ids_
  // In the order they were given ids. A tower gives a million and more: in chunks, which
  // grow without a second copy.
  ChunkedVector<Uuid> ids_;
};

// A member of a storey: its kind, its identifier, and its order among the members of that
// kind and identifier on the storey.
struct MemberKey {
  std::string text;
  int wholes = 0, assemblies = 0;  // its elements of each role so far
};

Uuid fromHex(const std::string& hex32) {
  Uuid u{};
  for (std::size_t i = 0; i < 16; ++i)
    u[i] = static_cast<unsigned char>(std::stoi(hex32.substr(2 * i, 2), nullptr, 16));
  return u;
}

// The position of `r` in the list of its kind on `f`.
std::optional<std::size_t> positionOf(const StandardFloor& f, MemberKind kind, const Record* r) {
  const auto in = [&](const std::vector<Record>& list) -> std::optional<std::size_t> {
    if (list.empty() || r < list.data() || r >= list.data() + list.size()) return std::nullopt;
    return static_cast<std::size_t>(r - list.data());
  };
  switch (kind) {
    case MemberKind::Beam: return in(f.beams);
    case MemberKind::SubBeam: return in(f.subBeams);
    case MemberKind::Column: return in(f.columns);
    case MemberKind::Brace: return in(f.braces);
    case MemberKind::Wall: return in(f.walls);
    case MemberKind::CantiSlab: return in(f.cantiSlabs);
    case MemberKind::Slab:
      for (std::size_t i = 0; i < f.slabs.size(); ++i)
        if (&f.slabs[i].record == r) return i;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The id a record gives itself, for its member's first element: as given on the first
// storey of its standard floor, derived from it and the storey on the others.
std::optional<Uuid> givenId(const StandardFloor& f, bool firstStorey, const std::string& storeyKey,
                            const BuiltElement& b) {
  if (f.guids.empty()) return std::nullopt;
  const std::optional<std::size_t> at = positionOf(f, b.kind, b.record);
  if (!at) return std::nullopt;
  const auto it = f.guids.find({&recordTable(b.kind), *at});
  if (it == f.guids.end()) return std::nullopt;
  const Uuid given = fromHex(it->second);
  return firstStorey ? given : nameUuid(given, storeyKey);
}

using Ids = std::vector<std::pair<std::uint32_t, Uuid>>;  // entity position, its id

// Each storey's key: its name, with an ordinal when an earlier storey has the name too.
std::vector<std::string> storeyKeysOf(const SpatialFrame& frame, const Model& model) {
  std::vector<std::string> keys(frame.storeys.size());
  std::map<std::string, int> names;
  for (std::size_t i = 0; i < frame.storeys.size() && i < model.storeys.size(); ++i) {
    const std::string& name = model.storeys[i].name;
    const int n = names[name]++;
    keys[i] = "storey/" + name;
    if (n) keys[i].append("#").append(std::to_string(n));
  }
  return keys;
}

// The ids of a storey's elements, worked out on their own (a worker per storey): parts and
// openings follow their host, which comes before them in the storey's list.
Ids elementIds(const Uuid& ns, const std::string& storeyKey, const StoreyResult& s,
               const StandardFloor& floor, bool firstStorey) {
  Ids out;
  out.reserve(s.elements.size());
  std::unordered_map<std::uint32_t, Uuid> hosts;
  std::unordered_map<const Record*, MemberKey> members;
  std::unordered_map<std::string, int> occurrences;  // by kind and identifier
  std::unordered_map<std::uint32_t, int> openingsOf, partsOf;
  members.reserve(s.elements.size());
  occurrences.reserve(s.elements.size());
  hosts.reserve(s.elements.size());
  const auto put = [&](ifc::Entity e, const Uuid& u) {
    out.emplace_back(e.index(), u);
    hosts[e.index()] = u;
  };
  for (const BuiltElement& b : s.elements) {
    if (b.role == ElementRole::Part || b.role == ElementRole::Opening) {
      // Keyed by their host: part i of an assembly, opening k of an element.
      auto& counter = b.role == ElementRole::Part ? partsOf : openingsOf;
      const int k = counter[b.host.index()]++;
      const auto host = hosts.find(b.host.index());
      const std::string hostKey =
          host == hosts.end() ? "host@" + std::to_string(b.host.index())
                              : std::string(reinterpret_cast<const char*>(host->second.data()), 16);
      out.emplace_back(
          b.entity.index(),
          nameUuid(ns, hostKey + (b.role == ElementRole::Part ? "/part#" : "/opening#") +
                           std::to_string(k)));
      continue;
    }
    auto [it, fresh] = members.try_emplace(b.record);
    MemberKey& m = it->second;
    if (fresh) {
      const FieldSpec* idField = recordTable(b.kind).idField;
      const std::string id = b.record && idField && idField->index < b.record->size()
                                 ? text((*b.record)[idField->index])
                                 : std::string("?");
      const int n = occurrences[std::string(memberKindKey(b.kind)) + "/" + id]++;
      m.text =
          storeyKey + "/" + std::string(memberKindKey(b.kind)) + "/" + id + "#" + std::to_string(n);
    }
    const int k = (b.role == ElementRole::Assembly ? m.assemblies : m.wholes)++;
    if (k == 0)
      if (const std::optional<Uuid> given = givenId(floor, firstStorey, storeyKey, b)) {
        put(b.entity, *given);
        continue;
      }
    put(b.entity,
        nameUuid(ns, m.text + (b.role == ElementRole::Assembly ? "/assembly#" : "/body#") +
                         std::to_string(k)));
  }
  return out;
}

// An entity's name (empty when unset), read where it is stored.
std::string nameOf(ifc::Entity e) {
  return ifc::optText(e, "Name");
}

ifc::Entity firstOf(const ifc::Attr& list) {
  if (list.is_unset() || list.as_list().empty()) return {};
  return list.as_list().front().as_entity();
}

// The first instance of a list attribute (none when it is unset or empty), read where it is
// stored: a shared set's relation lists thousands of objects.
ifc::Entity firstOf(const ifc::Entity& e, std::string_view name) {
  if (const ifc::Slot* s = ifc::stored(e, name)) {
    if (s->kind() == ifc::SlotKind::Unset) return {};
    if (s->kind() == ifc::SlotKind::ListOf) {
      const ifc::File::Impl& m = e.file().impl();
      const ifc::Slot::Run run = m.list(*s);
      if (run.count == 0) return {};
      const ifc::Slot& first = m.slots[run.first];
      if (first.kind() == ifc::SlotKind::Ref) return ifc::Entity(&e.file(), first.ref());
    }
  }
  return firstOf(e.get(name));
}

}  // namespace

Uuid projectNamespace(const Model& model) {
  if (model.projectGuid) return fromHex(*model.projectGuid);
  // The whole name: two projects whose long names share the shortened label are two.
  return nameUuid(kProjects, model.fullName ? *model.fullName : model.name);
}

ElementIds stableElementIds(const SpatialFrame& frame, const Model& model,
                            const std::vector<StoreyResult>& storeys, unsigned workers) {
  const Uuid ns = projectNamespace(model);
  const std::vector<std::string> storeyKeys = storeyKeysOf(frame, model);
  const std::size_t n = std::min(storeys.size(), storeyKeys.size());
  std::vector<bool> firstOfFloor(n, false);
  std::vector<bool> floorSeen(model.standardFloors.size(), false);
  for (std::size_t i = 0; i < n; ++i) {
    firstOfFloor[i] = !floorSeen[model.storeys[i].floor];
    floorSeen[model.storeys[i].floor] = true;
  }
  ElementIds out;
  out.byStorey.resize(n);
  inParallel(n, workers, [&](std::size_t i) {
    out.byStorey[i] = elementIds(ns, storeyKeys[i], storeys[i],
                                 model.standardFloors[model.storeys[i].floor], firstOfFloor[i]);
  });
  // The storeys' key tables were many small blocks, which the larger tables that follow
  // cannot reuse: their pages go back instead of adding to the peak.
  releaseFreedMemory();
  return out;
}

void assignStableIds(ifc::File& file, const SpatialFrame& frame, const Model& model,
                     const std::vector<StoreyResult>& storeys, unsigned workers,
                     DerivedIds derived) {
  assignStableIds(file, frame, model, stableElementIds(frame, model, storeys, workers), workers,
                  std::move(derived));
}

void assignStableIds(ifc::File& file, const SpatialFrame& frame, const Model& model,
                     ElementIds elements, unsigned workers, DerivedIds derived) {
  const Uuid ns = projectNamespace(model);
  Assigner a(file, ns);
  const ifc::Entity project = SpatialFrame::in(file, frame.project);
  if (model.projectGuid)
    a.assignExactly(project, ns);
  else
    a.assign(project, "project");
  a.assign(SpatialFrame::in(file, frame.site), "site");
  a.assign(SpatialFrame::in(file, frame.building), "building");

  const std::vector<std::string> storeyKeys = storeyKeysOf(frame, model);
  for (std::size_t i = 0; i < frame.storeys.size() && i < model.storeys.size(); ++i)
    a.assign(SpatialFrame::in(file, frame.storeys[i].storey), storeyKeys[i]);
  for (const Ids& ids : elements.byStorey)
    for (const auto& [e, u] : ids) a.put(e, u);
  elements = ElementIds();
  // Derived ids in rounds, each on the workers: an id whose basis is derived before it in
  // the list waits for the round after its basis's (as given in order, one after another).
  {
    // Per entity position from the first derived one on (they are made last): the round
    // its derived id is worked out in, plus one; 0: none.
    std::uint32_t first = UINT32_MAX;
    for (std::size_t k = 0; k < derived.size(); ++k) first = std::min(first, derived[k].entity);
    std::vector<std::uint32_t> roundOf(file.size() > first ? file.size() - first : 0, 0);
    const auto roundAt = [&](std::uint32_t e) -> std::uint32_t* {
      return e >= first && e - first < roundOf.size() ? &roundOf[e - first] : nullptr;
    };
    std::vector<std::uint32_t> round(derived.size(), 0);
    std::uint32_t rounds = 1;
    bool twice = false;  // an instance derived twice
    for (std::size_t k = 0; k < derived.size(); ++k) {
      const DerivedIds::Entry& d = derived[k];
      if (const std::uint32_t* r = d.basis != DerivedIds::kNoBasis ? roundAt(d.basis) : nullptr)
        round[k] = *r;
      rounds = std::max(rounds, round[k] + 1);
      if (std::uint32_t* r = roundAt(d.entity)) {
        twice = twice || *r != 0;
        *r = round[k] + 1;
      }
    }
    std::vector<std::uint32_t>().swap(roundOf);
    // An id given in a round is the basis of no later entry of that round unless an instance
    // is derived twice: a round is then worked out and given a window of the list at a time,
    // in list order, and otherwise worked out whole before any of it is given.
    const std::size_t window = twice ? derived.size() : 65536;
    std::vector<Uuid> ids(std::min(window, derived.size()));
    for (std::uint32_t r = 0; r < rounds; ++r)
      for (std::size_t from = 0; from < derived.size(); from += window) {
        const std::size_t to = std::min(derived.size(), from + window);
        constexpr std::size_t kChunk = 4096;
        inParallel((to - from + kChunk - 1) / kChunk, workers, [&](std::size_t c) {
          for (std::size_t k = from + c * kChunk; k < std::min(to, from + (c + 1) * kChunk); ++k) {
            if (round[k] != r) continue;
            const DerivedIds::Entry& d = derived[k];
            const Uuid* basis =
                d.basis == DerivedIds::kNoBasis ? nullptr : a.idOf(file.at(d.basis));
            ids[k - from] = nameUuid(basis ? *basis : ns, derived.key(d));
          }
        });
        for (std::size_t k = from; k < to; ++k)
          if (round[k] == r) a.put(derived[k].entity, ids[k - from]);
      }
  }
  derived = DerivedIds();  // its ids are given: room for the tables of what follows
  releaseFreedMemory();

  // Property sets by their name and the first object they describe (worked out in chunks
  // on the workers: the objects' ids are all known by now), then the relations by what
  // they relate.
  const std::vector<ifc::Entity> defining = file.by_type("IfcRelDefinesByProperties");
  struct SetId {
    std::uint32_t set = UINT32_MAX;
    Uuid id{};
  };
  std::vector<SetId> sets(defining.size());
  constexpr std::size_t kChunk = 4096;
  inParallel((defining.size() + kChunk - 1) / kChunk, workers, [&](std::size_t c) {
    for (std::size_t i = c * kChunk; i < std::min(defining.size(), (c + 1) * kChunk); ++i) {
      const ifc::Entity rel = defining[i];
      const ifc::Entity set = rel.get("RelatingPropertyDefinition").as_entity();
      if (!set) continue;
      sets[i] = {set.index(), nameUuid(ns, "set/" + nameOf(set) + "/" +
                                               a.keyOf(firstOf(rel, "RelatedObjects")))};
    }
  });
  for (std::size_t i = 0; i < defining.size(); ++i) {
    // The first relation naming a set gives it its id; a set is its relation's key.
    if (sets[i].set != UINT32_MAX && !a.has(file.at(sets[i].set))) a.put(sets[i].set, sets[i].id);
    const ifc::Entity set = sets[i].set != UINT32_MAX ? file.at(sets[i].set) : ifc::Entity();
    a.assign(defining[i], "defines/" + a.keyOf(set));
  }
  // Types by their class and name, their own property sets by the type.
  for (const ifc::Entity t : file.by_type("IfcTypeObject")) {
    const std::string key = "type/" + std::string(t.type()) + "/" + nameOf(t);
    a.assign(t, key);
    const ifc::Attr psets = t.get("HasPropertySets");
    if (!psets.is_unset())
      for (const ifc::Entity set : psets.as_entities()) a.assign(set, key + "/" + nameOf(set));
  }
  // Over the file's positions, not lists of every relation and every rooted instance.
  TypeFilter isRelationship("IfcRelationship");
  for (std::size_t i = 0; i < file.size(); ++i) {
    const ifc::Entity rel = file.at(i);
    if (a.has(rel) || !isRelationship(rel)) continue;
    const std::string_view type = rel.type();
    std::string key;
    if (type == "IfcRelAggregates")
      key = "aggregates/" + a.keyOf(rel.get("RelatingObject").as_entity());
    else if (type == "IfcRelContainedInSpatialStructure")
      key = "contains/" + a.keyOf(rel.get("RelatingStructure").as_entity());
    else if (type == "IfcRelVoidsElement")
      key = "voids/" + a.keyOf(rel.get("RelatedOpeningElement").as_entity());
    else if (type == "IfcRelAssociatesMaterial") {
      const ifc::Entity m = rel.get("RelatingMaterial").as_entity();
      if (m.type() == "IfcMaterial") {
        key = "material/" + nameOf(m) + "/" + std::string(m.type());
        if (!m.get("Category").is_unset()) key += "/" + m.get("Category").as_text();
      } else {
        // A set or usage is shared by what it describes: keyed by the first of those.
        key = "material/" + std::string(m.type()) + "/" + a.keyOf(firstOf(rel, "RelatedObjects"));
      }
    } else if (type == "IfcRelDefinesByType") {
      key = "typed/" + a.keyOf(rel.get("RelatingType").as_entity());
    } else {
      key = "relation/" + std::string(type) + "/" + a.keyOf(firstOf(rel, "RelatedObjects"));
    }
    a.assign(rel, key);
  }
  // Anything else rooted: by its type, its name and its order among those.
  std::map<std::string, int> others;
  TypeFilter isRooted("IfcRoot");
  for (std::size_t i = 0; i < file.size(); ++i) {
    const ifc::Entity e = file.at(i);
    if (a.has(e) || !isRooted(e)) continue;
    const std::string base = "entity/" + std::string(e.type()) + "/" + nameOf(e);
    a.assign(e, base + "#" + std::to_string(others[base]++));
  }
  a.write(file);
}

}  // namespace structifc
