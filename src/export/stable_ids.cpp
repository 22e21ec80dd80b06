#include "export/stable_ids.hpp"

#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <map>
#include <memory_resource>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "core/chunked_vector.hpp"
#include "core/in_parallel.hpp"
#include "core/release_memory.hpp"
#include "export/member_kind.hpp"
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

// Appends the decimal digits of `n` to `key`: keys are built in one buffer, not of
// temporaries.
void appendNumber(std::string& key, std::uint64_t n) {
  if (n < 10) {  // nearly every ordinal
    key.push_back(static_cast<char>('0' + n));
    return;
  }
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  key.append(digits, end);
}

// Ids are kept per entity position; their uniqueness is checked once at the end, in the
// order they were given.
class Assigner {
 public:
  Assigner(ifc::File& file, const Uuid& ns) : ns_(ns), slot_(file.size(), 0) {
    ids_.push_back(Uuid{});  // slot 0: none
  }

  void assign(ifc::Entity e, std::string_view key) { put(e.index(), nameUuid(ns_, key)); }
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

  const Uuid* idOf(std::uint32_t e) const {
    if (e >= slot_.size() || !slot_[e]) return nullptr;
    return &ids_[slot_[e]];
  }
  const Uuid* idOf(ifc::Entity e) const { return e ? idOf(e.index()) : nullptr; }
  bool has(std::uint32_t e) const { return idOf(e) != nullptr; }
  bool has(ifc::Entity e) const { return idOf(e) != nullptr; }
  // Appends the entity's id as 16 raw bytes, or its type and position when it has none.
  void appendKeyOf(std::string& key, ifc::Entity e) const {
    if (const Uuid* u = idOf(e)) {
      key.append(reinterpret_cast<const char*>(u->data()), u->size());
    } else if (e) {
      key.append(e.type()).append("@");
      appendNumber(key, e.index());
    } else {
      key.append("none");
    }
  }

  // Writes the ids; a key met twice (two sets of one name on one object, say) gives the
  // later entity its key's id with an ordinal.
  void write(ifc::File& file) {
    // ids_[k + 1] is the (k + 1)-th id given: repeats are found in that order through an
    // open-addressing table of places (ids are hashes already, so their bits spread well).
    const auto id = [&](std::uint32_t k) -> const Uuid& { return ids_[k + 1]; };
    const std::uint32_t count = static_cast<std::uint32_t>(ids_.size() - 1);
    // At most three quarters full: probes stay short, and the table is half the size a
    // half-full one would be.
    std::size_t size = 16;
    while (3 * size < 4 * std::size_t{count}) size *= 2;
    const auto placeOf = [mask = size - 1](const Uuid& u) {
      std::uint64_t hi = 0, lo = 0;
      std::memcpy(&hi, u.data(), 8);
      std::memcpy(&lo, u.data() + 8, 8);
      // Ids given by the model need not be hashes: mix both halves.
      std::uint64_t h = hi ^ (lo * 0x9E3779B97F4A7C15ull);
      h ^= h >> 29;
      return static_cast<std::size_t>(h & mask);
    };
    std::vector<std::uint32_t> table(size, 0);  // a place + 1; 0: empty
    std::vector<std::uint32_t> repeats;
    // A tower's table is larger than the caches: the place of the id a few ahead is
    // fetched while this one is put, or nearly every id would wait for memory.
    constexpr std::uint32_t kAhead = 16;
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k + kAhead < count) __builtin_prefetch(&table[placeOf(id(k + kAhead))], 1);
      const Uuid& u = id(k);
      for (std::size_t at = placeOf(u);; at = (at + 1) & (size - 1)) {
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

// Appends a record's identifier as text() gives it, without a string of its own for the
// usual text or integer.
void appendIdentifier(std::string& key, const Value& id) {
  if (id.is_text()) {
    key.append(id.as_text());
  } else if (id.is_int()) {
    char digits[20];
    key.append(digits, std::to_chars(digits, digits + sizeof digits, id.as_int()).ptr);
  } else {
    key.append(text(id));
  }
}

// A member of a storey: its key (its kind, its identifier, and its order among the members
// of that kind and identifier on the storey), where it lies in the storey's text of keys.
struct MemberKey {
  std::uint32_t begin = 0, end = 0;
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
  // Only the few elements that host parts or openings are looked up by their entity.
  std::vector<std::uint32_t> hostsNeeded;
  for (const BuiltElement& b : s.elements)
    if (b.role == ElementRole::Part || b.role == ElementRole::Opening)
      hostsNeeded.push_back(b.host.index());
  std::sort(hostsNeeded.begin(), hostsNeeded.end());
  hostsNeeded.erase(std::unique(hostsNeeded.begin(), hostsNeeded.end()), hostsNeeded.end());
  std::unordered_map<std::uint32_t, Uuid> hosts;
  // A node for nearly every element, all let go together: from one growing block.
  std::pmr::monotonic_buffer_resource nodes;
  std::pmr::unordered_map<const Record*, MemberKey> members(&nodes);
  std::string memberKeys;  // the members' keys, one after another
  std::pmr::unordered_map<std::string, int> occurrences(&nodes);  // by kind and identifier
  std::unordered_map<std::uint32_t, int> openingsOf, partsOf;
  members.reserve(s.elements.size());
  occurrences.reserve(s.elements.size());
  const auto put = [&](ifc::Entity e, const Uuid& u) {
    out.emplace_back(e.index(), u);
    if (std::binary_search(hostsNeeded.begin(), hostsNeeded.end(), e.index())) hosts[e.index()] = u;
  };
  std::string key, occurrence;
  for (const BuiltElement& b : s.elements) {
    if (b.role == ElementRole::Part || b.role == ElementRole::Opening) {
      // Keyed by their host: part i of an assembly, opening k of an element.
      auto& counter = b.role == ElementRole::Part ? partsOf : openingsOf;
      const int k = counter[b.host.index()]++;
      const auto host = hosts.find(b.host.index());
      key.clear();
      if (host == hosts.end()) {
        key.append("host@");
        appendNumber(key, b.host.index());
      } else {
        key.append(reinterpret_cast<const char*>(host->second.data()), host->second.size());
      }
      key.append(b.role == ElementRole::Part ? "/part#" : "/opening#");
      appendNumber(key, static_cast<std::uint64_t>(k));
      out.emplace_back(b.entity.index(), nameUuid(ns, key));
      continue;
    }
    auto [it, fresh] = members.try_emplace(b.record);
    MemberKey& m = it->second;
    if (fresh) {
      const FieldSpec* idField = recordTable(b.kind).idField;
      occurrence.assign(memberKindKey(b.kind)).append("/");
      if (b.record && idField && idField->index < b.record->size())
        appendIdentifier(occurrence, (*b.record)[idField->index]);
      else
        occurrence.append("?");
      const int n = occurrences[occurrence]++;
      m.begin = static_cast<std::uint32_t>(memberKeys.size());
      memberKeys.append(storeyKey).append("/").append(occurrence).append("#");
      appendNumber(memberKeys, static_cast<std::uint64_t>(n));
      m.end = static_cast<std::uint32_t>(memberKeys.size());
    }
    const int k = (b.role == ElementRole::Assembly ? m.assemblies : m.wholes)++;
    if (k == 0)
      if (const std::optional<Uuid> given = givenId(floor, firstStorey, storeyKey, b)) {
        put(b.entity, *given);
        continue;
      }
    key.assign(memberKeys, m.begin, m.end - m.begin)
        .append(b.role == ElementRole::Assembly ? "/assembly#" : "/body#");
    appendNumber(key, static_cast<std::uint64_t>(k));
    put(b.entity, nameUuid(ns, key));
  }
  return out;
}

// Appends an entity's name (nothing when unset), read where it is stored: for a rooted
// instance (nearly every one named here) in the place every one has it, not looked up by
// name.
void appendNameOf(std::string& key, ifc::Entity e) {
  const ifc::File::Impl& m = e.file().impl();
  static const int root = m.schema.entity("IfcRoot");
  static const int name = m.schema.attributePosition(root, "Name");
  const ifc::EntityRec& r = m.entities[e.index()];
  const ifc::Slot* s = name >= 0 && r.attr_count > name && m.schema.isSubtype(r.type, root)
                           ? &m.slots[r.first_slot + static_cast<std::uint32_t>(name)]
                           : ifc::stored(e, "Name");
  if (s) {
    if (s->kind() == ifc::SlotKind::Unset) return;
    if (s->kind() == ifc::SlotKind::Text) {
      key.append(e.file().impl().text(*s));
      return;
    }
  }
  key.append(ifc::optText(e, "Name"));
}

ifc::Entity firstOf(const ifc::Attr& list) {
  if (list.is_unset() || list.as_list().empty()) return {};
  return list.as_list().front().as_entity();
}

// The first instance of a list attribute (none when it is unset or empty), read where it is
// stored: a shared set's relation lists thousands of objects.
ifc::Entity firstOf(const ifc::Entity& e, const ifc::Slot* s, std::string_view name) {
  if (s) {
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
ifc::Entity firstOf(const ifc::Entity& e, std::string_view name) {
  return firstOf(e, ifc::stored(e, name), name);
}

// The slot at a position every instance of `e`'s type has, read where it is stored.
const ifc::Slot& slotAt(const ifc::Entity& e, std::size_t position) {
  const ifc::File::Impl& m = e.file().impl();
  return m.slots[m.entities[e.index()].first_slot + position];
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
  // The storeys' key tables' pages stay: the analysis model that follows reuses them.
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
  const ifc::SchemaIndex& schema = file.impl().schema;
  static const std::size_t kObjects =
      schema.declaredPosition("IfcRelDefinesByProperties", "RelatedObjects");
  static const std::size_t kDefinition =
      schema.declaredPosition("IfcRelDefinesByProperties", "RelatingPropertyDefinition");
  struct SetId {
    std::uint32_t set = UINT32_MAX;
    Uuid id{};
  };
  std::vector<SetId> sets(defining.size());
  constexpr std::size_t kChunk = 4096;
  inParallel((defining.size() + kChunk - 1) / kChunk, workers, [&](std::size_t c) {
    std::string key;
    for (std::size_t i = c * kChunk; i < std::min(defining.size(), (c + 1) * kChunk); ++i) {
      const ifc::Entity rel = defining[i];
      const ifc::Slot& definition = slotAt(rel, kDefinition);
      const ifc::Entity set = definition.kind() == ifc::SlotKind::Ref
                                  ? ifc::Entity(&file, definition.ref())
                                  : rel.get("RelatingPropertyDefinition").as_entity();
      if (!set) continue;
      key.assign("set/");
      appendNameOf(key, set);
      key.append("/");
      a.appendKeyOf(key, firstOf(rel, &slotAt(rel, kObjects), "RelatedObjects"));
      sets[i] = {set.index(), nameUuid(ns, key)};
    }
  });
  std::string key;
  for (std::size_t i = 0; i < defining.size(); ++i) {
    // The first relation naming a set gives it its id; a set is its relation's key.
    if (sets[i].set != UINT32_MAX && !a.has(sets[i].set)) a.put(sets[i].set, sets[i].id);
    const ifc::Entity set = sets[i].set != UINT32_MAX ? file.at(sets[i].set) : ifc::Entity();
    key.assign("defines/");
    a.appendKeyOf(key, set);
    a.assign(defining[i], key);
  }
  // Types by their class and name, their own property sets by the type.
  for (const ifc::Entity t : file.by_type("IfcTypeObject")) {
    key.assign("type/").append(t.type()).append("/");
    appendNameOf(key, t);
    a.assign(t, key);
    const ifc::Attr psets = t.get("HasPropertySets");
    if (!psets.is_unset())
      for (const ifc::Entity set : psets.as_entities()) {
        std::string setKey = key + "/";
        appendNameOf(setKey, set);
        a.assign(set, setKey);
      }
  }
  // One pass over the file's positions, by a table of types, not lists of every relation
  // and every rooted instance: the relations are given their ids on the way, the other
  // rooted instances after it, so that no relation's key takes the id of one of those.
  const ifc::File::Impl& m = file.impl();
  enum : std::uint8_t { kRooted = 1, kRelationship = 2 };
  std::vector<std::uint8_t> kindOf(schema.entityCount(), 0);
  {
    const int root = schema.entity("IfcRoot"), relationship = schema.entity("IfcRelationship");
    for (std::size_t t = 0; t < kindOf.size(); ++t) {
      const int type = static_cast<int>(t);
      if (schema.isSubtype(type, root)) kindOf[t] |= kRooted;
      if (schema.isSubtype(type, relationship)) kindOf[t] |= kRelationship;
    }
  }
  std::vector<std::uint32_t> others;
  for (std::uint32_t i = 0; i < m.entities.size(); ++i) {
    const std::uint8_t kind = kindOf[m.entities[i].type];
    if (kind == 0 || a.has(i)) continue;
    if (!(kind & kRelationship)) {
      others.push_back(i);
      continue;
    }
    const ifc::Entity rel = file.at(i);
    const std::string_view type = rel.type();
    if (type == "IfcRelAggregates") {
      key.assign("aggregates/");
      a.appendKeyOf(key, rel.get("RelatingObject").as_entity());
    } else if (type == "IfcRelContainedInSpatialStructure") {
      key.assign("contains/");
      a.appendKeyOf(key, rel.get("RelatingStructure").as_entity());
    } else if (type == "IfcRelVoidsElement") {
      key.assign("voids/");
      a.appendKeyOf(key, rel.get("RelatedOpeningElement").as_entity());
    } else if (type == "IfcRelAssociatesMaterial") {
      const ifc::Entity material = rel.get("RelatingMaterial").as_entity();
      if (material.type() == "IfcMaterial") {
        key.assign("material/");
        appendNameOf(key, material);
        key.append("/").append(material.type());
        if (!material.get("Category").is_unset())
          key.append("/").append(material.get("Category").as_text());
      } else {
        // A set or usage is shared by what it describes: keyed by the first of those.
        key.assign("material/").append(material.type()).append("/");
        a.appendKeyOf(key, firstOf(rel, "RelatedObjects"));
      }
    } else if (type == "IfcRelDefinesByType") {
      key.assign("typed/");
      a.appendKeyOf(key, rel.get("RelatingType").as_entity());
    } else {
      key.assign("relation/").append(type).append("/");
      a.appendKeyOf(key, firstOf(rel, "RelatedObjects"));
    }
    a.assign(rel, key);
  }
  // Anything else rooted: by its type, its name and its order among those.
  std::map<std::string, int> counts;
  for (const std::uint32_t i : others) {
    const ifc::Entity e = file.at(i);
    key.assign("entity/").append(e.type()).append("/");
    appendNameOf(key, e);
    const int n = counts[key]++;
    key.append("#");
    appendNumber(key, static_cast<std::uint64_t>(n));
    a.assign(e, key);
  }
  a.write(file);
}

}  // namespace structifc
