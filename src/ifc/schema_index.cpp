/*
 * Turns the generated schema tables into lookup structures once, when the single shared index is
 * built, so that later queries read memory and derive nothing again. Names resolve to integer
 * indices into those tables, and the relation, select and attribute queries take these indices
 * without a range check, so a caller has to rule out -1 first. Entity lookup goes from a small
 * hashed table to a map of exact spellings and then to a binary search, each step slower but more
 * tolerant. After construction nothing changes, and the maps hold views into strings the index
 * owns.
 */
#include "ifc/schema_index.hpp"

#include <algorithm>
#include <cctype>
#include <functional>

#include "core/errors.hpp"

namespace structifc::ifc {
namespace {

// ASCII only: schema names are ASCII, and the C locale's toupper is a call per character.
constexpr char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Orders names as if both were upper case, with a prefix before the longer name. Bytes compare as
// unsigned, so one above 127 sorts after ASCII whether or not char is signed.
int compareUpper(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = static_cast<unsigned char>(upperAscii(a[i]));
    const int cb = static_cast<unsigned char>(upperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Binary search over the half-open range [lo, hi), so an empty table gives -1 at once. The table
// must already be sorted in compareUpper's order; otherwise names that are present can be missed.
template <typename T>
int findByName(std::span<const T> table, std::string_view name) {
  std::size_t lo = 0, hi = table.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = compareUpper(table[mid].name, name);
    if (c == 0) return static_cast<int>(mid);
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

}  // namespace

const SchemaIndex& SchemaIndex::get() {
  // Built on the first call; C++ makes concurrent first callers wait for that one construction.
  static const SchemaIndex index;
  return index;
}

// count_ is initialized from entities_, so it has to stay declared after it in the class.
SchemaIndex::SchemaIndex()
    : entities_(schema::entities()), attributes_(schema::attributes()), count_(entities_.size()) {
  for (const auto& a : attributes_) attrNames_.emplace_back(a.name);
  upper_.reserve(count_);
  // Both upper-case tables are filled completely before the maps below take views into them.
  // Growing either one later could move its strings and leave map keys dangling.
  for (const auto& e : entities_) upper_.push_back(upper(e.name));
  for (const auto& d : schema::defined_types()) upperDefined_.push_back(upper(d.name));
  // -1 marks a free slot, because 0 is a valid entity index.
  quick_.assign(kQuick, -1);
  for (std::size_t e = 0; e < count_; ++e) {
    entityNames_.emplace(entities_[e].name, static_cast<int>(e));
    // Where the schema spelling is already upper case, this emplace finds the key present and
    // changes nothing.
    entityNames_.emplace(upper_[e], static_cast<int>(e));
    // The first entity of a slot keeps it; the others are found through the map.
    for (std::string_view spelling :
         {std::string_view(entities_[e].name), std::string_view(upper_[e])}) {
      int& q = quick_[quickSlot(spelling)];
      if (q < 0) q = static_cast<int>(e);
    }
  }
  for (std::size_t d = 0; d < upperDefined_.size(); ++d) {
    definedNames_.emplace(schema::defined_types()[d].name, static_cast<int>(d));
    definedNames_.emplace(upperDefined_[d], static_cast<int>(d));
  }

  const auto defined = schema::defined_types();
  widths_.resize(defined.size());
  for (std::size_t d = 0; d < defined.size(); ++d) {
    // Follows the chain of underlying types from d itself and stops at the first one with a width.
    // If d has none but its underlying type u has 255, d gets 255 with u's index as declaredBy. A
    // chain that ends without a width leaves the default 0.
    schema::TypeRef t{schema::Kind::Defined, static_cast<std::int16_t>(d)};
    for (; t.kind == schema::Kind::Defined; t = defined[t.index].underlying)
      if (const schema::DefinedType& u = defined[t.index]; u.width > 0) {
        widths_[d] = {static_cast<std::uint32_t>(u.width), u.fixed, t.index};
        if (!u.fixed) narrowest_ = std::min(narrowest_, widths_[d].width);
        break;
      }
  }

  // Row e, column s is at e * count_ + s: with 3 entities, entity 2 under supertype 0 is byte 6.
  // The walk up starts at e, so every entity counts as its own subtype.
  subtype_.assign(count_ * count_, 0);
  for (std::size_t e = 0; e < count_; ++e)
    for (int s = static_cast<int>(e); s != schema::kNone; s = entities_[s].supertype)
      subtype_[e * count_ + s] = 1;
  descendants_.resize(count_);
  for (std::size_t e = 0; e < count_; ++e)
    if (!entities_[e].abstract)
      for (int s = static_cast<int>(e); s != schema::kNone; s = entities_[s].supertype)
        descendants_[s].push_back(static_cast<int>(e));

  const auto selects = schema::selects();
  const auto members = schema::select_members();
  selectEntities_.assign(selects.size(), std::vector<bool>(count_, false));
  selectDefined_.resize(selects.size());
  selectEnums_.resize(selects.size());
  // Flattens nested selects: `into` stays the select being filled while `sel` moves down through
  // its members. A select that lists itself is passed over, as it would recurse without end.
  std::function<void(std::size_t, int)> collect = [&](std::size_t into, int sel) {
    const auto& s = selects[sel];
    for (std::size_t m = s.member_begin; m < s.member_begin + s.member_count; ++m) {
      const schema::TypeRef& t = members[m];
      if (t.kind == schema::Kind::Entity) {
        // Subtypes are expanded here, so that selectAcceptsEntity is a single bit lookup.
        for (std::size_t e = 0; e < count_; ++e)
          if (subtype_[e * count_ + t.index]) selectEntities_[into][e] = true;
      } else if (t.kind == schema::Kind::Defined) {
        selectDefined_[into].push_back(t.index);
      } else if (t.kind == schema::Kind::Enum) {
        selectEnums_[into].push_back(t.index);
      } else if (t.kind == schema::Kind::Select && t.index != sel) {
        collect(into, t.index);
      }
    }
  };
  for (std::size_t s = 0; s < selects.size(); ++s) {
    collect(s, static_cast<int>(s));
    // selectAcceptsDefined relies on this order for its binary search. The enumerations stay in
    // the order found and are searched linearly.
    std::sort(selectDefined_[s].begin(), selectDefined_[s].end());
  }
}

// Case matters to the hash: "WALL" gives 3716 and "Wall" gives 5060 % 4096 = 964, which is why the
// constructor enters both spellings. Names under 4 characters share slot 0, which keeps c(3) and
// c(n - 2) in range.
std::size_t SchemaIndex::quickSlot(std::string_view name) {
  const std::size_t n = name.size();
  if (n < 4) return 0;
  const auto c = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
  };
  return (n * 131 + c(3) * 31 + c(n / 2) * 7 + c(n - 1) * 3 + c(n - 2)) % kQuick;
}

int SchemaIndex::entity(std::string_view name) const {
  // Creating an entity looks its name up: first a table indexed by a few characters, then
  // the exact spellings (schema and upper case), then a case-insensitive search.
  const int q = quick_[quickSlot(name)];
  // Different names can share a slot, so a hit counts only once the spelling is confirmed.
  if (q >= 0 && (name == entities_[q].name || name == upper_[q])) return q;
  const auto it = entityNames_.find(name);
  return it != entityNames_.end() ? it->second : findByName(entities_, name);
}
int SchemaIndex::definedType(std::string_view name) const {
  const auto it = definedNames_.find(name);
  return it != definedNames_.end() ? it->second : findByName(schema::defined_types(), name);
}
int SchemaIndex::enumeration(std::string_view name) const {
  return findByName(schema::enumerations(), name);
}
int SchemaIndex::select(std::string_view name) const {
  return findByName(schema::selects(), name);
}

int SchemaIndex::attributePosition(int entity, std::string_view name) const {
  const auto& e = entities_[entity];
  // Unlike entity names, attribute names must match in exact case. The result counts from the
  // entity's own attr_begin, not from the start of the attribute table.
  for (std::size_t i = 0; i < e.attr_count; ++i)
    if (name == attrNames_[e.attr_begin + i]) return static_cast<int>(i);
  return -1;
}

std::size_t SchemaIndex::declaredPosition(std::string_view entity,
                                          std::string_view attribute) const {
  // The parameter hides the method of the same name, hence `this->`. An unknown entity skips
  // attributePosition, which would index the table with -1.
  const int e = this->entity(entity);
  const int p = e < 0 ? -1 : attributePosition(e, attribute);
  if (p < 0) throw SchemaError(std::string(entity) + " has no attribute " + std::string(attribute));
  return static_cast<std::size_t>(p);
}

bool SchemaIndex::selectAcceptsEntity(int select, int entity) const {
  return selectEntities_[select][entity];
}

bool SchemaIndex::selectAcceptsDefined(int select, int defined) const {
  return std::binary_search(selectDefined_[select].begin(), selectDefined_[select].end(), defined);
}

bool SchemaIndex::selectAcceptsEnum(int select, int enumeration) const {
  const auto& v = selectEnums_[select];
  return std::find(v.begin(), v.end(), enumeration) != v.end();
}

int SchemaIndex::enumWord(int enumeration, std::string_view word) const {
  // The size test keeps a lone "." from being stripped as both its own opening and closing dot.
  // ".element." is compared as "element" and matches ELEMENT.
  if (word.size() >= 2 && word.front() == '.' && word.back() == '.')
    word = word.substr(1, word.size() - 2);
  const auto& e = schema::enumerations()[enumeration];
  const auto words = schema::enum_words();
  for (int i = 0; i < e.word_count; ++i)
    if (compareUpper(words[e.word_begin + i], word) == 0) return i;
  return -1;
}

// The inverse of enumWord: `word` counts from the enumeration's first word, not from the start of
// the shared word table.
std::string_view SchemaIndex::word(int enumeration, int word) const {
  return schema::enum_words()[schema::enumerations()[enumeration].word_begin + word];
}

std::string SchemaIndex::describe(const schema::TypeRef& t) const {
  using schema::Kind;
  switch (t.kind) {
    case Kind::Boolean: return "BOOLEAN";
    case Kind::Logical: return "LOGICAL";
    case Kind::Integer: return "INTEGER";
    case Kind::Real: return "REAL";
    case Kind::Number: return "NUMBER";
    case Kind::String: return "STRING";
    case Kind::Binary: return "BINARY";
    case Kind::Entity: return entities_[t.index].name;
    case Kind::Defined: return schema::defined_types()[t.index].name;
    case Kind::Enum: return schema::enumerations()[t.index].name;
    case Kind::Select: return schema::selects()[t.index].name;
    case Kind::Aggregate: {
      const auto& a = schema::aggregates()[t.index];
      // Indexed by the aggregate's kind, so the order must follow that enum's values. A negative
      // upper bound prints as "?", and nested aggregates recurse: bounds 1 and -1 over reals give
      // "LIST [1:?] OF REAL".
      static const char* const kinds[] = {"LIST", "SET", "ARRAY", "BAG"};
      return std::string(kinds[static_cast<int>(a.kind)]) + " [" + std::to_string(a.lower) + ":" +
             (a.upper < 0 ? std::string("?") : std::to_string(a.upper)) + "] OF " +
             describe(a.element);
    }
  }
  return "?";
}

}  // namespace structifc::ifc
