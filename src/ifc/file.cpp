/*
 * Implements the in-memory store behind File and Entity: instance records, one arena of attribute
 * slots and one text buffer, with handles that name an instance by file and position. A create
 * appends a record with its slots, then converts each value with encodePlanned(), which takes the
 * common cases and returns false for others; storeGeneral() then runs encode(), which stores the
 * value or throws with the reason. New lists and texts go to the ends of the arenas, which are cut
 * back when a store fails or rollback() returns to a Mark. The append functions copy runs of slots
 * and renumber the references, list starts and text offsets in them. byType, next_id, dense and
 * the id index describe the records and must follow each change to them.
 */
#include "ifc/file.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "ifc/file_impl.hpp"
#include "ifc/step_format.hpp"

namespace structifc::ifc {

using schema::Kind;

namespace {

// Stands for "no instance". Being the largest value, it also serves as the starting point for the
// minimum in firstOf().
constexpr std::uint32_t kNoIndex = std::numeric_limits<std::uint32_t>::max();

// A few of a name's characters: enough to tell apart the handful of names a caller asks
// for again and again.
std::size_t nameHash(std::string_view name) {
  // Shorter names have no character at position 3 to read.
  if (name.size() < 4) return name.size();
  const auto at = [&](std::size_t i) { return static_cast<std::size_t>(name[i]); };
  // Position 3 is the first character after the "Ifc" prefix. "IfcWall" gives 7 * 31 + 87 * 7 + 87
  // * 3 + 108 = 1195, which is entry 43 of a 64-entry table. Two names may share an entry, since
  // callers compare the whole name.
  return name.size() * 31 + at(3) * 7 + at(name.size() / 2) * 3 + at(name.size() - 1);
}

// The type `lookup` gives of a name asked for again and again, remembered on this thread by
// a few of its characters and matched by its exact spelling. `lookup` gives the type (below
// zero for none, which is asked again each time) and the schema's own spelling to keep.
// `Table` keeps each kind of name apart.
template <class Table, class Lookup>
int remembered(std::string_view name, Lookup lookup) {
  // The name is a view, so it must be the schema's own spelling, which outlives the call; the
  // caller's string may not.
  struct Seen {
    std::string_view name;
    int type = -1;
  };
  // One table per thread, so it is read and written without a lock.
  thread_local std::array<Seen, 64> seen{};
  Seen& s = seen[nameHash(name) & 63];
  // The type test keeps an entry not yet filled, whose name is empty, from matching an empty name.
  if (s.type >= 0 && s.name == name) return s.type;
  const auto [type, spelling] = lookup();
  // Overwrites whatever name held this entry before. Where the lookup accepts a spelling other
  // than the schema's, that spelling does not match next time and is looked up again.
  if (type >= 0) s = {spelling, type};
  return type;
}

// The entity type of a name asked for again and again (is_a, first).
int entityTypeOf(const File::Impl& m, std::string_view name) {
  struct Entities;
  return remembered<Entities>(name, [&] {
    // Throws for an unknown name, so the name of `t` is read only for a type that exists.
    const int t = m.entityType(name);
    return std::pair{t, m.schema.name(t)};
  });
}

// The defined type of a typed value's name, which the property sets give again and again.
int definedTypeOf(const SchemaIndex& schema, std::string_view name) {
  struct Defined;
  return remembered<Defined>(name, [&] {
    const int d = schema.definedType(name);
    return std::pair{d, d >= 0 ? schema::defined_types()[d].name : std::string_view()};
  });
}

// A real as a create stores it, by its bits: false for infinity and NaN; a subnormal one
// as zero unless `keepSubnormals` (it is zero to any geometry, and other readers cannot
// parse one), -0.0 as it is.
inline bool storedReal(double d, bool keepSubnormals, Slot& out) {
  constexpr std::uint64_t kExponent = 0x7FF0000000000000;
  // Working on the bits lets one mask sort out the cases: an exponent of all ones is infinity or
  // NaN, and an exponent of zero is a zero or a subnormal.
  auto bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t exponent = bits & kExponent;
  if (exponent == kExponent) return false;
  // The shift drops the sign bit, so -0.0 compares equal to 0 here and keeps its sign. The
  // smallest subnormal, with bits 1, does not and becomes +0.0.
  if (exponent == 0 && (bits << 1) != 0 && !keepSubnormals) bits = 0;
  out = Slot::ofFiniteReal(std::bit_cast<double>(bits));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Impl

int File::Impl::entityType(std::string_view name) const {
  const int t = schema.entity(name);
  if (t < 0) throw SchemaError("unknown IFC4 entity " + std::string(name));
  return t;
}

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void abstractEntity(const schema::EntityDef& def) {
  throw SchemaError("entity " + std::string(def.name) + " is abstract");
}

// push_back with makeRoom's growth, inline: out of line, the vector's own growing path,
// which never runs, made it a call that saves six registers.
template <class V>
[[gnu::always_inline]] inline void pushInRoom(V& v, const typename V::value_type& x) {
  // Full is the one case makeRoom grows, and the same test as push_back's own.
  if (v.size() == v.capacity()) [[unlikely]]
    makeRoom(v, 1);
  v.push_back(x);
}

}  // namespace

// Inline in createWith, which has the definition at hand. `rec` starts at the arena's end.
[[gnu::always_inline]] inline Slot* File::Impl::appendRecord(const schema::EntityDef& def,
                                                             const EntityRec& rec,
                                                             std::size_t given) {
  // Checked before anything is pushed, so a refusal leaves the file as it was.
  if (def.abstract) abstractEntity(def);
  const auto index = static_cast<std::uint32_t>(entities.size());
  pushInRoom(entities, rec);
  // The given slots are the caller's to write; the rest start unset.
  Slot* const room = rec.attr_count > 0 ? slots.tailRoom(rec.attr_count) : nullptr;
  if (room) {
    // The first `given` slots are left unwritten: the caller must store into each of them or roll
    // the instance back.
    std::fill(room + given, room + rec.attr_count, Slot());
    slots.commit(rec.attr_count);
  } else {
    // Without a run of room at the tail the slots are added the ordinary way and null is returned,
    // so the caller reaches its slots through the arena by index. An instance with no attributes
    // comes here too.
    const std::size_t first = slots.size();
    slots.grow_for_overwrite(given);
    slots.resize(first + rec.attr_count);
  }
  // Sized only when the first instance arrives, which is why readers of byType test for an empty
  // table first.
  if (byType.empty()) byType.resize(schema.entityCount());
  // Positions are pushed in ascending order. firstOf(), by_type() and rollback() depend on that.
  pushInRoom(byType[rec.type], index);
  // Dense means that the instance at position i has id i + 1. Id 5 at position 4 keeps it; id 7
  // there clears it, and lookups by id then need the index.
  if (rec.id != index + 1) dense = false;
  // Keeps next_id above each id given, so an id made later cannot collide with one passed in.
  if (rec.id >= next_id) next_id = rec.id + 1;
  idIndexValid = false;
  return room;
}

// Appends an instance under an id chosen by the caller. Its slots start at the arena's present
// end, and the caller must fill the first `given` of them.
std::uint32_t File::Impl::append(int type, std::uint32_t id, std::size_t given) {
  const auto& def = schema.def(type);
  const auto index = static_cast<std::uint32_t>(entities.size());
  appendRecord(def,
               EntityRec{id, static_cast<std::uint32_t>(slots.size()),
                         static_cast<std::uint16_t>(type), def.attr_count},
               given);
  return index;
}

std::uint32_t File::Impl::indexOfId(std::uint32_t id) const {
  // With dense ids the position is simply id - 1. The lower test keeps id 0 from wrapping round.
  if (dense) return id >= 1 && id <= entities.size() ? id - 1 : kNoIndex;
  // The index is built on the first lookup after a change, so a run of creates pays for it at most
  // once.
  if (!idIndexValid) {
    idIndex.clear();
    idIndex.reserve(entities.size());
    for (std::uint32_t i = 0; i < entities.size(); ++i) idIndex.emplace(entities[i].id, i);
    idIndexValid = true;
  }
  const auto it = idIndex.find(id);
  return it == idIndex.end() ? kNoIndex : it->second;
}

// Checks `value` against `type` and writes it to slots[at], recursing through defined types,
// selects and lists. `declared` is the outermost defined type met on the way down; it names the
// type in messages and gives the width of a string. What nested values append before a failure is
// the caller's to remove, as storeGeneral() does. The target slot is written only once the whole
// value has passed, so a throw leaves the old value in place.
void File::Impl::encode(const schema::TypeRef& type, const Arg& value, std::uint32_t at,
                        int entityType, std::size_t position, const schema::TypeRef* declared) {
  using VK = Arg::Kind;
  // This and mismatch() throw, so the code after a failed test never runs and may rely on the test
  // having held.
  auto fail = [&](const std::string& why) -> void {
    const auto attrs = schema.attributes(entityType);
    throw SchemaError(std::string(schema.name(entityType)) + "." +
                      (position < attrs.size() ? attrs[position].name : "?") + ": " + why);
  };
  auto mismatch = [&]() {
    const std::string wanted = declared
                                   ? schema.describe(*declared) + " (" + schema.describe(type) + ")"
                                   : schema.describe(type);
    fail("expected " + wanted + ", got " + describe(value.toAttr()));
  };
  // An instance given for an entity or a select: of this file, and one it holds now.
  auto instance = [&]() {
    // The second test catches a handle whose instance has been rolled back.
    if (value.file() != self || value.index() >= entities.size())
      fail("the instance " + describe(value.toAttr()) + " belongs to another file");
    return value.index();
  };
  Slot s;
  // Both are accepted for any type here. storeGeneral() has already refused '*' for an attribute
  // that is not derived, and the list case refuses an unset element before recursing.
  switch (value.kind()) {
    case VK::Unset: slots[at] = s; return;
    case VK::Derived: slots[at] = Slot::derived(); return;
    default: break;
  }
  switch (type.kind) {
    case Kind::Boolean:
      if (value.kind() != VK::Bool) mismatch();
      s = Slot::ofBool(value.as_bool());
      break;
    case Kind::Logical:
      if (value.kind() == VK::Unknown) {
        s = Slot::unknown();
      } else {
        if (value.kind() != VK::Bool) mismatch();
        s = Slot::ofBool(value.as_bool());
      }
      break;
    case Kind::Integer:
      if (value.kind() != VK::Int) mismatch();
      s = Slot::ofInt(value.as_int(), chars);
      break;
    case Kind::Real:
    case Kind::Number:
      if (!value.is_number()) mismatch();
      // An integer given for a NUMBER stays an integer; given for a REAL it is stored as a real.
      if (type.kind == Kind::Number && value.kind() == VK::Int) {
        s = Slot::ofInt(value.as_int(), chars);
      } else {
        double d = value.as_real();
        if (!std::isfinite(d)) fail("a real must be finite, got " + describe(value.toAttr()));
        // A subnormal real is zero to any geometry, and other readers cannot parse one.
        if (!keepSubnormals && d != 0.0 && std::fabs(d) < std::numeric_limits<double>::min())
          d = 0.0;
        s = Slot::ofReal(d);
      }
      break;
    case Kind::String:
    case Kind::Binary: {
      if (value.kind() != VK::Text) mismatch();
      const std::string_view t = value.as_text();
      if (type.kind == Kind::String && !step::validUtf8(t)) fail("text is not valid UTF-8");
      // A string past its type's width (IfcLabel's 255 characters): a fixed width (a
      // GlobalId's 22) is the validator's to report, so that a file can be made to test it.
      if (!keepSubnormals && t.size() > schema.narrowestWidth() && declared &&
          declared->kind == Kind::Defined) {
        const SchemaIndex::StringWidth& w = schema.stringWidth(declared->index);
        // The byte count is a cheap first test: a character takes at least one byte, so a text
        // with no more bytes than the width fits. 200 two-byte characters are 400 bytes, over 255,
        // and pass only after the characters are counted.
        if (w.width > 0 && !w.fixed && t.size() > w.width) {
          const std::size_t characters = step::characterCount(t);
          if (characters > w.width)
            fail(std::string("an ") + schema::defined_types()[w.declaredBy].name +
                 " holds at most " + std::to_string(w.width) + " characters, got " +
                 std::to_string(characters));
        }
      }
      // "0F" passes; "4F" fails on its first digit, "0f" on its lower-case letter, and an empty
      // text fails because the leading count is missing.
      if (type.kind == Kind::Binary &&
          (t.empty() || t[0] < '0' || t[0] > '3' ||
           t.find_first_not_of("0123456789ABCDEF", 1) != std::string_view::npos))
        fail("a BINARY is a count of unused bits (0 to 3) and upper-case hex digits, got '" +
             std::string(t) + "'");
      makeRoom(chars, t.size() + Slot::textExtra(t.size()));
      s = Slot::appendText(chars, t, type.kind == Kind::Binary);
      break;
    }
    case Kind::Entity: {
      if (value.kind() != VK::Ref) mismatch();
      const std::uint32_t e = instance();
      // A subtype of the wanted entity type is accepted as well as the type itself.
      if (!schema.isSubtype(typeOf(e), type.index)) mismatch();
      s = Slot::ofRef(e);
      break;
    }
    case Kind::Defined: {
      // A typed value is taken where its own type is expected and unwrapped: the attribute already
      // implies the type, so only the plain value is stored. The name must be this very type. A
      // select, below, keeps the type with the value.
      if (value.kind() == VK::Typed) {
        const int d = schema.definedType(value.typed().typed_name());
        if (d != type.index) mismatch();
        encode(schema::defined_types()[type.index].underlying, Arg(value.typed().typed_value()), at,
               entityType, position, declared ? declared : &type);
        return;
      }
      // Passing the first defined type on keeps messages in the attribute's own terms, however
      // many definitions lie beneath it.
      encode(schema::defined_types()[type.index].underlying, value, at, entityType, position,
             declared ? declared : &type);
      return;
    }
    case Kind::Enum: {
      if (value.kind() != VK::Text && value.kind() != VK::Enum) mismatch();
      const int w = schema.enumWord(type.index, value.as_text());
      if (w < 0)
        fail(std::string(schema::enumerations()[type.index].name) + " has no word " +
             describe(value.toAttr()));
      s = Slot::ofEnum(type.index, w);
      break;
    }
    case Kind::Select: {
      // A select takes an instance, a typed value or a bare enumeration word. Any other plain
      // value is refused, since it does not say which of the select's types it belongs to.
      if (value.kind() == VK::Ref) {
        const std::uint32_t e = instance();
        if (!schema.selectAcceptsEntity(type.index, typeOf(e))) mismatch();
        s = Slot::ofRef(e);
        break;
      }
      if (value.kind() == VK::Typed) {
        const Attr& typedValue = value.typed();
        const int d = schema.definedType(typedValue.typed_name());
        if (d < 0 || !schema.selectAcceptsDefined(type.index, d)) mismatch();
        // The typed value gets a slot of its own at the arena's end, and the select's slot records
        // the defined type and that position.
        const auto inner = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
        const schema::TypeRef typed{Kind::Defined, static_cast<std::int16_t>(d)};
        // `typed` is passed as the declared type, so a string in a select is held to the width of
        // the type it names.
        encode(schema::defined_types()[d].underlying, Arg(typedValue.typed_value()), inner,
               entityType, position, &typed);
        s = Slot::ofTyped(d, inner);
        break;
      }
      if (value.kind() == VK::Text || value.kind() == VK::Enum) {
        // The first of the select's enumerations that has the word wins.
        for (int en : schema.selectEnums(type.index)) {
          const int w = schema.enumWord(en, value.as_text());
          if (w >= 0) {
            slots[at] = Slot::ofEnum(en, w);
            return;
          }
        }
      }
      fail("expected " + schema.describe(type) + " (an instance or a typed value), got " +
           describe(value.toAttr()));
      break;
    }
    case Kind::Aggregate: {
      if (value.kind() != VK::Attrs && value.kind() != VK::Reals && value.kind() != VK::Refs)
        mismatch();
      const auto& agg = schema::aggregates()[type.index];
      const auto n = static_cast<std::int64_t>(value.size());
      // An ARRAY's bounds are index bounds, not counts: ARRAY [1:3] needs exactly 3 - 1 + 1 = 3
      // elements. An ARRAY with a negative upper bound takes any number, and keepListCounts lets
      // wrong counts through for both arrays and other lists.
      const std::int64_t lower = agg.kind == schema::AggregateKind::Array ? 0 : agg.lower;
      const std::int64_t upper = agg.kind == schema::AggregateKind::Array && agg.upper >= 0
                                     ? agg.upper - agg.lower + 1
                                     : agg.upper;
      if (agg.kind == schema::AggregateKind::Array && agg.upper >= 0 && n != upper &&
          !keepListCounts)
        fail("expected " + schema.describe(type) + " with " + std::to_string(upper) +
             " elements, got " + std::to_string(n));
      if ((n < lower || (upper >= 0 && n > upper)) && !keepListCounts)
        fail("expected " + schema.describe(type) + ", got " + std::to_string(n) + " elements");
      const auto first = static_cast<std::uint32_t>(slots.size());
      const auto count = static_cast<std::uint32_t>(value.size());
      // The whole run is reserved before any element is encoded, so it stays contiguous while
      // nested elements append their own runs behind it. For a list of two lists starting at slot
      // 100, the outer elements are 100 and 101 and the inner runs come after them.
      slots.resize(slots.size() + count + Slot::listExtra(count));
      for (std::size_t i = 0; i < value.size(); ++i) {
        const Arg element = value[i];
        if (element.is_unset() && !agg.optional_elements)
          fail("an element of " + schema.describe(type) + " is unset");
        // No declared type is handed on: an element's type is a new starting point, and if it is a
        // defined type it becomes the declared one in the next call.
        encode(agg.element, element, first + static_cast<std::uint32_t>(i), entityType, position);
      }
      s = Slot::ofList(slots, first, count);
      break;
    }
  }
  slots[at] = s;
}

// The values most attributes take, inline in the loop over a create's values. The rest
// are encodeOther's.
[[gnu::always_inline]] inline bool File::Impl::encodePlanned(const ValuePlan& plan,
                                                             const Arg& value, Slot& to) {
  using Op = ValuePlan::Op;
  using VK = Arg::Kind;
  // False means "not stored here", not "wrong": the caller passes the value on to storeGeneral(),
  // which may still accept it and otherwise builds the message. Whatever was appended on the way
  // has been taken back by then.
  switch (value.kind()) {
    case VK::Unset: to = Slot(); return true;
    case VK::Derived:
      // Left to the general path, which throws the error for '*' on an attribute that is not
      // derived.
      if (!plan.derived) return false;
      to = Slot::derived();
      return true;
    default: break;
  }
  switch (plan.op) {
    case Op::Entity: {
      // The tests run in this order because typeOf() may be asked only about an instance that is
      // in this file.
      if (value.kind() != VK::Ref || value.file() != self || value.index() >= entities.size() ||
          !schema.isSubtype(typeOf(value.index()), plan.index))
        return false;
      to = Slot::ofRef(value.index());
      return true;
    }
    case Op::String:
      if (value.kind() != VK::Text) return false;
      return encodeText(value.as_text(), to);
    // Integers are taken for a REAL as well. Infinity and NaN give false, and encode() then
    // reports them.
    case Op::Real: return value.is_number() && storedReal(value.as_real(), keepSubnormals, to);
    case Op::Boolean:
      if (value.kind() != VK::Bool) return false;
      to = Slot::ofBool(value.as_bool());
      return true;
    case Op::Aggregate: return encodePlannedList(plan, value, to);
    case Op::Select:
      // encodeOther() takes typed values, and encodeTyped() calls back into this function for the
      // value inside.
      if (value.kind() != VK::Ref) return encodeOther(plan, value, to);
      if (value.file() != self || value.index() >= entities.size() ||
          !schema.selectAcceptsEntity(plan.index, typeOf(value.index())))
        return false;
      to = Slot::ofRef(value.index());
      return true;
    default: return encodeOther(plan, value, to);
  }
}

// A text of a string type.
[[gnu::always_inline]] inline bool File::Impl::encodeText(std::string_view t, Slot& to) {
  // No longer than every width: no width to check. ASCII is valid UTF-8 as it is.
  if (t.size() > schema.narrowestWidth() || !(step::ascii(t) || step::validUtf8(t))) return false;
  makeRoom(chars, t.size());
  to = Slot::appendText(chars, t);
  return true;
}

bool File::Impl::encodeOther(const ValuePlan& plan, const Arg& value, Slot& to) {
  using Op = ValuePlan::Op;
  using VK = Arg::Kind;
  switch (plan.op) {
    case Op::General: return false;
    case Op::Logical:
      if (value.kind() == VK::Unknown) {
        to = Slot::unknown();
        return true;
      }
      if (value.kind() != VK::Bool) return false;
      to = Slot::ofBool(value.as_bool());
      return true;
    case Op::Integer:
      if (value.kind() != VK::Int) return false;
      to = Slot::ofInt(value.as_int(), chars);
      return true;
    case Op::Number: {
      if (value.kind() == VK::Int) {
        to = Slot::ofInt(value.as_int(), chars);
        return true;
      }
      // An integer has been stored above and keeps its kind, so only a real is left.
      return value.kind() == VK::Real && storedReal(value.as_real(), keepSubnormals, to);
    }
    case Op::Select:  // an instance is encodePlanned's
      return value.kind() == VK::Typed && encodeTyped(plan, value, to);
    case Op::Enum: {
      if (value.kind() != VK::Text && value.kind() != VK::Enum) return false;
      // The words as written (upper case): any other spelling is enumWord's to match.
      const std::string_view t = value.as_text();
      const auto words = plans.words(schema::enumerations()[plan.index]);
      for (std::size_t w = 0; w < words.size(); ++w)
        if (t == words[w]) {
          // The slot stores the word's position within its own enumeration, not within the
          // schema's full word list.
          to = Slot::ofEnum(plan.index, static_cast<int>(w));
          return true;
        }
      return false;
    }
    case Op::Entity:
    case Op::String:
    case Op::Real:
    case Op::Boolean:
    case Op::Aggregate: break;  // encodePlanned's own
  }
  return false;
}

// A typed value for a select (a property's value): its value in a slot of its own at the
// arena's end, as encode places it.
bool File::Impl::encodeTyped(const ValuePlan& plan, const Arg& value, Slot& to) {
  const Attr& typed = value.typed();
  const int d = definedTypeOf(schema, typed.typed_name());
  if (d < 0 || !schema.selectAcceptsDefined(plan.index, d)) return false;
  // The position is kept as an index for the slot to refer to. If the inner value does not fit,
  // the slot is dropped again, so the general path starts from the arena as it was.
  const auto inner = static_cast<std::uint32_t>(slots.size());
  slots.emplace_back();
  if (!encodePlanned(plans.defined(d), Arg(typed.typed_value()), slots[inner])) {
    slots.resize(inner);
    return false;
  }
  to = Slot::ofTyped(d, inner);
  return true;
}

// Reals for reals and instances for an entity type, the lists most attributes take, with
// no call and straight into the slots after the last: nothing is the arena's until every
// element is checked.
[[gnu::always_inline]] inline bool File::Impl::encodePlannedList(const ValuePlan& plan,
                                                                 const Arg& value, Slot& to) {
  using Op = ValuePlan::Op;
  using VK = Arg::Kind;
  const ValuePlan& element = plans[plan.element];
  const bool reals = value.kind() == VK::Reals && element.op == Op::Real;
  const bool refs = value.kind() == VK::Refs && element.op == Op::Entity;
  const std::size_t n = value.size();
  // The direct path needs a list that is not empty, is short enough for kListInline, keeps the
  // plan's bounds and finds contiguous room at the tail. Failing any of these is no error:
  // encodeOtherList() takes such lists.
  Slot* out = (reals || refs) && n > 0 && n <= Slot::kListInline &&
                      static_cast<std::int64_t>(n) >= plan.lower &&
                      (plan.upper < 0 || static_cast<std::int64_t>(n) <= plan.upper)
                  ? slots.tailRoom(n)
                  : nullptr;
  if (!out) return encodeOtherList(plan, value, to);
  if (reals) {
    const double* r = value.reals();
    // Returning halfway through leaves nothing to undo, because slots past the arena's end do not
    // count until commit().
    for (std::size_t i = 0; i < n; ++i)
      if (!storedReal(r[i], keepSubnormals, out[i])) return false;
  } else {
    const Entity* r = value.refs();
    for (std::size_t i = 0; i < n; ++i) {
      // The empty handle is tested first, since file() dereferences its pointer.
      if (!r[i] || &r[i].file() != self || r[i].index() >= entities.size() ||
          !schema.isSubtype(typeOf(r[i].index()), element.index))
        return false;
      out[i] = Slot::ofRef(r[i].index());
    }
  }
  // The start has to be read before commit(), which moves the arena's end past the elements.
  const auto first = static_cast<std::uint32_t>(slots.size());
  slots.commit(n);
  to = Slot::ofList(slots, first, static_cast<std::uint32_t>(n));
  return true;
}

bool File::Impl::encodeOtherList(const ValuePlan& plan, const Arg& value, Slot& to) {
  using Op = ValuePlan::Op;
  using VK = Arg::Kind;
  if (value.kind() != VK::Attrs && value.kind() != VK::Reals && value.kind() != VK::Refs)
    return false;
  const auto n = static_cast<std::int64_t>(value.size());
  // keepListCounts is not consulted here: a count out of bounds goes to encode(), which does
  // consult it and either stores the list or names the bounds.
  if (n < plan.lower || (plan.upper >= 0 && n > plan.upper)) return false;
  const ValuePlan& element = plans[plan.element];
  const auto first = static_cast<std::uint32_t>(slots.size());
  const auto count = static_cast<std::uint32_t>(n);
  // Elements may append text of their own, so both arenas need a mark to return to.
  const std::size_t charMark = chars.size();
  // Every element slot is written below, or the list is dropped.
  slots.grow_for_overwrite(count + Slot::listExtra(count));
  bool stored = true;
  // Lists of instances and of reals are read straight from their arrays; the other lists go
  // through an Arg per element below.
  if (value.kind() == VK::Refs && (element.op == Op::Entity || element.op == Op::Select)) {
    const Entity* refs = value.refs();
    for (std::uint32_t i = 0; i < count && stored; ++i) {
      const Entity& r = refs[i];
      if (!r || &r.file() != self || r.index() >= entities.size()) {
        stored = false;
        break;
      }
      const int type = typeOf(r.index());
      stored = element.op == Op::Entity ? schema.isSubtype(type, element.index)
                                        : schema.selectAcceptsEntity(element.index, type);
      // Written even when the type test has just failed, which does no harm: the loop stops and
      // the whole run is dropped.
      slots[first + i] = Slot::ofRef(r.index());
    }
  } else if (value.kind() == VK::Reals && (element.op == Op::Real || element.op == Op::Number)) {
    const double* reals = value.reals();
    for (std::uint32_t i = 0; i < count && stored; ++i)
      stored = storedReal(reals[i], keepSubnormals, slots[first + i]);
  } else {
    for (std::uint32_t i = 0; i < count && stored; ++i) {
      // An unset element fits only an ARRAY OF OPTIONAL. A nested list element recurses and puts
      // its run behind this one, which is already reserved.
      const Arg item = value[i];
      stored = (!item.is_unset() || plan.optionalElements) &&
               encodePlanned(element, item, slots[first + i]);
    }
  }
  if (!stored) {
    // Both arenas go back to where they stood, so that the general path, tried next, does not
    // leave a half-written list behind it.
    slots.resize(first);
    chars.resize(charMark);
    return false;
  }
  // `to` was taken before the arena grew, so this write relies on growth leaving existing slots
  // where they are.
  to = Slot::ofList(slots, first, count);
  return true;
}

// Notes a change against each copy record that covers the instance, as an offset within the copied
// range, so that the original and its copy give the same number. With from 10, to 20 and base 50,
// positions 13 and 53 both record 3. The loop does not stop at a match, because one instance can
// be the copy of one record and the original of another.
void File::Impl::touch(std::uint32_t index) {
  for (CopyRecord& r : copies) {
    const std::uint32_t n = r.to - r.from;
    if (index >= r.base && index < r.base + n)
      r.touched.push_back(index - r.base);
    else if (index >= r.from && index < r.to)
      r.touched.push_back(index - r.from);
  }
}

// Keeps `checked` as ascending ranges that do not overlap, with the latest at the back. After {0,
// 10} and {15, 20}, marking 12 to 30 removes the second and adds {12, 30}; marking 10 to 30
// instead extends the first to {0, 30}.
void File::Impl::markChecked(std::uint32_t from, std::uint32_t to) const {
  // A nested range checked before its enclosing one is taken in by it.
  while (!checked.empty() && checked.back().to > from) checked.pop_back();
  if (!checked.empty() && checked.back().to == from)
    checked.back().to = to;
  else
    checked.push_back({from, to});
}

[[gnu::always_inline]] inline void File::Impl::store(const EntityRec& rec, std::size_t position,
                                                     const Arg& value) {
  // The same position serves twice: counted from the record's first slot it finds the value, and
  // counted from the type's attr_begin it finds the plan.
  const auto at = rec.first_slot + static_cast<std::uint32_t>(position);
  if (!encodePlanned(plans[schema.def(rec.type).attr_begin + position], value, slots[at]))
    storeGeneral(rec, position, value);
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void tooFewAttributes(const SchemaIndex& schema,
                                                             const EntityRec& rec,
                                                             std::size_t position) {
  throw SchemaError(std::string(schema.name(rec.type)) + " has " + std::to_string(rec.attr_count) +
                    " attributes, not " + std::to_string(position + 1));
}
}  // namespace

void File::Impl::setAttribute(std::uint32_t index, std::size_t position, const Arg& value) {
  // copiesBegin and copiesEnd enclose all the copy records, so a set outside them skips the walk
  // through the records.
  if (index < copiesEnd && index >= copiesBegin) touch(index);
  // A value set within the part already checked is listed, since the earlier check did not see it.
  if (index < checkedEnd()) setAfterCheck.push_back(index);
  const EntityRec rec = entities[index];
  if (position >= rec.attr_count) tooFewAttributes(schema, rec, position);
  // The new value's lists and texts are appended and the old ones stay in the arenas unreferenced.
  // That is why putting back one old slot is enough to undo a set.
  store(rec, position, value);
}

void File::Impl::storeGeneral(const EntityRec& rec, std::size_t position, const Arg& value) {
  const auto at = rec.first_slot + static_cast<std::uint32_t>(position);
  const auto& attr = schema.attributes(rec.type)[position];
  // encode() takes '*' for any type, so this is the place where it is refused.
  if (value.kind() == Arg::Kind::Derived && !attr.derived)
    throw SchemaError(std::string(schema.name(rec.type)) + "." + attr.name +
                      ": '*' is only for derived attributes");
  const std::size_t slotMark = slots.size();
  const std::size_t charMark = chars.size();
  try {
    encode(attr.type, value, at, rec.type, position);
  } catch (...) {
    // encode() may have appended list slots or text before the part that failed; nothing refers to
    // them, so they are cut off before the error goes on.
    slots.resize(slotMark);
    chars.resize(charMark);
    throw;
  }
}

// Rebuilds a value from its slot. Text and lists are copied, nested ones by recursion, so the
// result does not depend on the arenas afterwards; a reference becomes a handle on this file.
Attr File::Impl::decode(const Slot& s) const {
  switch (s.kind()) {
    case SlotKind::Unset: return {};
    case SlotKind::Derived: return Attr::derived();
    case SlotKind::Bool: return Attr(s.boolean());
    case SlotKind::Unknown: return Attr::unknown();
    case SlotKind::Int: return Attr(integer(s));
    case SlotKind::Real: return Attr(s.real());
    case SlotKind::Text:
    case SlotKind::Binary: return Attr(std::string(text(s)));
    case SlotKind::Enum:
      return Attr::enumeration(std::string(schema.word(s.enumType(), s.enumWord())));
    case SlotKind::Ref: return Attr(Entity(self, s.ref()));
    case SlotKind::ListOf: {
      const Slot::Run run = list(s);
      List l;
      l.reserve(run.count);
      for (std::uint32_t i = 0; i < run.count; ++i) l.push_back(decode(slots[run.first + i]));
      return Attr(std::move(l));
    }
    case SlotKind::Typed:
      return Attr::typed(schema::defined_types()[s.typedType()].name,
                         decode(slots[s.typedInner()]));
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// File

File::File() : impl_(std::make_unique<Impl>(this)) {}
File::~File() = default;

File::File(File&& other) noexcept
    : impl_(std::move(other.impl_)), config_(other.config_), header_(std::move(other.header_)) {
  // The data moves as a whole, but `self` and the config handles hold the address of the old File
  // and must be pointed at this one. Handles kept by callers are not updated and still name the
  // old object.
  impl_->self = this;
  for (Entity* e :
       {&config_.directionX, &config_.directionY, &config_.directionZ, &config_.placement})
    if (*e) *e = Entity(this, e->index());
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    impl_ = std::move(other.impl_);
    config_ = other.config_;
    header_ = std::move(other.header_);
    // As in the move constructor, whatever holds the other File's address is pointed at this one;
    // config handles that are empty stay empty.
    impl_->self = this;
    for (Entity* e :
         {&config_.directionX, &config_.directionY, &config_.directionZ, &config_.placement})
      if (*e) *e = Entity(this, e->index());
  }
  return *this;
}

Entity File::create(std::string_view type, std::initializer_list<Attr> values) {
  return create(type, std::span<const Attr>(values.begin(), values.size()));
}

namespace {

// The values of a create, as Args: converted one at a time where they are Attrs.
template <class Values>
Entity createWith(File& file, File::Impl& m, int t, const Values& values) {
  const auto& def = m.schema.def(t);
  const std::size_t n = values.size();
  // Too many values are refused before the record is appended, so there is nothing to undo. Fewer
  // are allowed, and the attributes left over are unset.
  if (n > def.attr_count)
    throw SchemaError(std::string(def.name) + " takes " + std::to_string(def.attr_count) +
                      " attributes, got " + std::to_string(n));
  const std::size_t charMark = m.chars.size();
  // The record is built from the arena's present end, so nothing may be added to the slots between
  // here and appendRecord().
  const EntityRec rec{m.next_id, static_cast<std::uint32_t>(m.slots.size()),
                      static_cast<std::uint16_t>(t), def.attr_count};
  const auto index = static_cast<std::uint32_t>(m.entities.size());
  Slot* const own = m.appendRecord(def, rec, n);
  // A new instance is no part of a copy record, and every value has its attribute.
  const ValuePlan* const plans = &m.plans[def.attr_begin];
  // Read once: a text's copy may write anywhere, as far as the compiler knows.
  const auto* const given = values.data();
  try {
    for (std::size_t i = 0; i < n; ++i) {
      // Where the values are Attrs this makes a temporary Arg, which the reference keeps alive
      // until the end of the pass.
      const Arg& value = given[i];
      // All of the instance's own slots exist by now, so lists made by its values land behind them
      // and the attributes stay in one run.
      Slot& to = own ? own[i] : m.slots[rec.first_slot + i];
      if (!m.encodePlanned(plans[i], value, to)) m.storeGeneral(rec, i, value);
    }
  } catch (...) {
    // Not mark(): a failed create is undone without changing what sets are recorded. The
    // instance took the next id and its slots start where the arena ended, and storing
    // values records no overwrites.
    file.rollback(File::Mark{index, rec.first_slot, charMark, m.overwrites.size(), rec.id});
    throw;
  }
  return Entity(&file, index);
}

}  // namespace

Entity File::create(std::string_view type, std::span<const Attr> values) {
  return createWith(*this, *impl_, impl_->entityType(type), values);
}

Entity File::create(const EntityType& type, std::initializer_list<Arg> values) {
  return createWith(*this, *impl_, type.index(),
                    std::span<const Arg>(values.begin(), values.size()));
}

Entity File::create(const EntityType& type, std::span<const Arg> values) {
  return createWith(*this, *impl_, type.index(), values);
}

// Only the type's name is checked here. The value is checked against it when the result is stored
// in an attribute.
Attr File::typed(std::string_view definedType, Attr value) const {
  const int d = definedTypeOf(impl_->schema, definedType);
  if (d < 0) throw SchemaError("unknown IFC4 defined type " + std::string(definedType));
  return Attr::typed(schema::defined_types()[d].name, std::move(value));
}

std::vector<Entity> File::by_type(std::string_view type) const {
  const Impl& m = *impl_;
  const int t = m.entityType(type);
  std::vector<Entity> out;
  // The table has no entries before the first instance, so indexing it would read out of bounds.
  if (m.byType.empty()) return out;
  const auto& kinds = m.schema.concreteDescendants(t);
  std::size_t count = 0;
  for (int k : kinds) count += m.byType[k].size();
  out.reserve(count);
  // A handle carries a non-const File, so entities found through a const file can still be used to
  // change it.
  File* const self = const_cast<File*>(this);
  // In a file of 6400 instances the limit is 200: with 201 or more matches of several types the
  // marking pass is used, otherwise the sort.
  if (kinds.size() > 1 && count > m.entities.size() / 32) {
    // Many of the file's instances, of several types (IfcRoot, IfcRelationship): marked by
    // position and read off in order, which costs a pass over the file instead of a sort.
    std::vector<bool> marked(m.entities.size(), false);
    for (int k : kinds)
      for (const std::uint32_t i : m.byType[k]) marked[i] = true;
    for (std::uint32_t i = 0; i < marked.size(); ++i)
      if (marked[i]) out.emplace_back(self, i);
    return out;
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(count);
  for (int k : kinds) indices.insert(indices.end(), m.byType[k].begin(), m.byType[k].end());
  // The positions of one type are already ascending; several types put end to end are not, and the
  // result has to be in file order.
  if (kinds.size() > 1) std::sort(indices.begin(), indices.end());
  for (auto i : indices) out.emplace_back(self, i);
  return out;
}

// Each type's positions are ascending, so comparing the first of each is enough to find the
// earliest instance. kNoIndex comes back when there is none.
std::uint32_t File::Impl::firstOf(std::span<const int> concrete) const {
  std::uint32_t best = kNoIndex;
  if (byType.empty()) return best;
  for (const int k : concrete)
    if (!byType[k].empty()) best = std::min(best, byType[k].front());
  return best;
}

Entity File::first(std::string_view type) const {
  const Impl& m = *impl_;
  // An unknown type name throws, while a known type without instances gives an empty handle.
  const std::uint32_t i = m.firstOf(m.schema.concreteDescendants(entityTypeOf(m, type)));
  return i == kNoIndex ? Entity() : Entity(const_cast<File*>(this), i);
}

Entity File::by_id(std::uint32_t id) const {
  // An id that the file does not hold gives an empty handle, not an error.
  const std::uint32_t i = impl_->indexOfId(id);
  return i == kNoIndex ? Entity() : Entity(const_cast<File*>(this), i);
}

std::size_t File::size() const {
  return impl_->entities.size();
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void outOfRange(std::size_t index, std::size_t size) {
  throw IndexError("instance " + std::to_string(index) + " out of range for a file of " +
                   std::to_string(size));
}
}  // namespace

Entity File::at(std::size_t index) const {
  if (index >= impl_->entities.size()) [[unlikely]]
    outOfRange(index, size());
  return Entity(const_cast<File*>(this), static_cast<std::uint32_t>(index));
}

File::Mark File::mark() const {
  // From now on setValue() keeps the old slot of instances before this position. Later instances
  // need no such record, since a rollback removes them whole.
  impl_->journalFrom = static_cast<std::uint32_t>(impl_->entities.size());
  return Mark{impl_->entities.size(), impl_->slots.size(), impl_->chars.size(),
              impl_->overwrites.size(), impl_->next_id};
}

void File::forget_marks() {
  impl_->journalFrom = 0;
  // Swapping with an empty vector gives the memory back as well, which clear() would not. A Mark
  // taken earlier can still cut the file back, but the old values of the sets made so far are
  // gone.
  std::vector<Impl::Overwrite>().swap(impl_->overwrites);
}

void File::rollback(const Mark& m) {
  Impl& s = *impl_;
  // The file is already shorter than the mark, as after a rollback to an earlier one, so there is
  // nothing to return to.
  if (m.entities > s.entities.size()) return;
  // Undone newest first, so that a slot set twice ends at its oldest value: A to B to C journals A
  // and then B, and undoing writes B and then A. Entries for slots past the mark are passed over,
  // because those slots are cut off below.
  for (std::size_t k = s.overwrites.size(); k-- > std::min(m.overwrites, s.overwrites.size());)
    if (s.overwrites[k].slot < m.slots) s.slots[s.overwrites[k].slot] = s.overwrites[k].old;
  s.overwrites.resize(std::min(m.overwrites, s.overwrites.size()));
  // Going backwards, the instance being removed is the last position listed for its type, so
  // popping the back removes the right one. The records must still be there to tell the type.
  for (std::size_t i = s.entities.size(); i-- > m.entities;)
    s.byType[s.entities[i].type].pop_back();
  s.entities.resize(m.entities);
  // A checked run cut short may hold references to what went: it is checked again whole.
  // Sets listed of what went only make what takes its place checked in full.
  while (!s.checked.empty() && s.checked.back().to > m.entities) s.checked.pop_back();
  while (!s.copies.empty() &&
         s.copies.back().base + (s.copies.back().to - s.copies.back().from) > m.entities)
    s.copies.pop_back();
  // The end is worked out from the last record left. copiesBegin is reset only when no record is
  // left; otherwise it may stay lower than needed, which only lets a few more sets reach touch().
  s.copiesEnd =
      s.copies.empty() ? 0 : s.copies.back().base + (s.copies.back().to - s.copies.back().from);
  if (s.copies.empty()) s.copiesBegin = UINT32_MAX;
  s.slots.resize(std::min(m.slots, s.slots.size()));
  s.chars.resize(std::min(m.chars, s.chars.size()));
  s.next_id = m.next_id;
  s.idIndexValid = false;
  // The instances that went may have been the ones that broke the numbering, so it is tested
  // afresh and stops at the first id out of step.
  s.dense = true;
  for (std::uint32_t i = 0; i < s.entities.size() && s.dense; ++i)
    if (s.entities[i].id != i + 1) s.dense = false;
  // Config handles to removed instances are emptied rather than left pointing at whatever takes
  // their position next.
  for (Entity* e :
       {&config_.directionX, &config_.directionY, &config_.directionZ, &config_.placement})
    if (*e && e->index() >= m.entities) *e = Entity();
}

File File::clone() const {
  File copy;
  Impl& c = *copy.impl_;
  const Impl& m = *impl_;
  // Positions and ids are the same in both files, so slots can be copied without renumbering.
  // Neither the id index nor the journal of overwritten slots is copied.
  c.entities = m.entities;
  c.slots = m.slots;
  c.chars = m.chars;
  c.byType = m.byType;
  c.copies = m.copies;
  c.checked = m.checked;
  c.setAfterCheck = m.setAfterCheck;
  c.copiesEnd = m.copiesEnd;
  c.copiesBegin = m.copiesBegin;
  c.next_id = m.next_id;
  c.dense = m.dense;
  copy.header_ = header_;
  // The config handles keep their positions but have to name the copy, or a builder working on the
  // copy would take its shared directions from the original.
  for (auto [from, to] : {std::pair{&config_.directionX, &copy.config_.directionX},
                          std::pair{&config_.directionY, &copy.config_.directionY},
                          std::pair{&config_.directionZ, &copy.config_.directionZ},
                          std::pair{&config_.placement, &copy.config_.placement}})
    if (*from) *to = Entity(&copy, from->index());
  return copy;
}

namespace {

// The sum is signed because a shift may be negative: 100 shifted by -40 is 60.
std::uint64_t shifted(std::uint64_t at, std::int64_t by) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + by);
}

}  // namespace

// Adds a record taken from another file, whose slots lie `slotShift` further on here. The old id
// is dropped for the next free one. Marking the id index as out of date is left to the callers,
// which do it once after their loops.
void File::Impl::pushMoved(EntityRec r, std::int64_t slotShift) {
  if (byType.empty()) byType.resize(schema.entityCount());
  r.first_slot = static_cast<std::uint32_t>(shifted(r.first_slot, slotShift));
  const auto index = static_cast<std::uint32_t>(entities.size());
  r.id = next_id++;
  if (r.id != index + 1) dense = false;
  pushInRoom(entities, r);
  pushInRoom(byType[r.type], index);
}

void File::append(const File& part, std::size_t from) {
  Impl& m = *impl_;
  const Impl& p = *part.impl_;
  // Only the sizes are tested. That the first `from` instances really are the same in both files
  // is for the caller to ensure, and what the part changed in them is not carried over.
  if (from > m.entities.size() || from > p.entities.size())
    throw IndexError("append: the part does not share this file's first " + std::to_string(from) +
                     " instances");
  const auto base = static_cast<std::uint32_t>(m.entities.size());
  // With 120 instances here and 100 shared, the shift is 20: the part's reference to 105 becomes
  // 125, while one to 99 means the same instance in both files and stays.
  const auto shift = static_cast<std::int64_t>(base) - static_cast<std::int64_t>(from);
  const auto slotBase = m.slots.size();
  const auto charBase = m.chars.size();
  // Everything the part added lies after the shared prefix in its arenas too.
  const std::size_t partSlots =
      from < p.entities.size() ? p.entities[from].first_slot : p.slots.size();
  // Starts at the end of the part's text, so that a part whose new slots own no text adds none.
  std::size_t partChars = p.chars.size();
  // The part's own text starts at the lowest text offset its own slots use.
  for (std::size_t s = partSlots; s < p.slots.size(); ++s) {
    const Slot& sl = p.slots[s];
    if (sl.ownsChars()) partChars = std::min<std::size_t>(partChars, sl.charsBegin());
  }
  const auto slotShift = static_cast<std::int64_t>(slotBase) - static_cast<std::int64_t>(partSlots);
  const auto charShift = static_cast<std::int64_t>(charBase) - static_cast<std::int64_t>(partChars);
  // Only the text from the part's own start onwards is added; charShift moves each offset by the
  // same distance.
  m.chars.append(p.chars, partChars, std::string::npos);
  m.slots.reserve(m.slots.size() + (p.slots.size() - partSlots));
  for (std::size_t s = partSlots; s < p.slots.size(); ++s) {
    const Slot sl = p.slots[s];
    if (sl.kind() == SlotKind::Ref)
      m.slots.push_back(
          sl.ref() >= from ? sl.withRef(static_cast<std::uint32_t>(shifted(sl.ref(), shift))) : sl);
    else
      m.slots.push_back(sl.shifted(slotShift, charShift));
  }
  for (std::size_t i = from; i < p.entities.size(); ++i) m.pushMoved(p.entities[i], slotShift);
  m.idIndexValid = false;
}

std::size_t File::text_size() const {
  return impl_->chars.size();
}

void File::reserve(std::size_t entities, std::size_t texts) {
  Impl& m = *impl_;
  // Both counts are room for additions on top of what the file holds; the second is in bytes of
  // text, not a number of texts.
  m.entities.reserve(m.entities.size() + entities);
  m.chars.reserve(m.chars.size() + texts);
}

// Appends a part whose instances are either new or stand for instances already here: into[i] is
// kAppended or the position meant. The result gives the final position of each of the part's
// instances.
std::vector<std::uint32_t> File::append_mapped(const File& part,
                                               std::span<const std::uint32_t> into) {
  Impl& m = *impl_;
  const Impl& p = *part.impl_;
  if (into.size() != p.entities.size())
    throw IndexError("append_mapped: " + std::to_string(into.size()) + " places for a part of " +
                     std::to_string(p.entities.size()) + " instances");
  std::vector<std::uint32_t> to(into.begin(), into.end());
  auto next = static_cast<std::uint32_t>(m.entities.size());
  // All positions are settled before any slot is copied, so references may point forwards as well
  // as back. With 100 instances here, {3, kAppended, 7, kAppended} becomes {3, 100, 7, 101}. A bad
  // position throws before the file has changed.
  for (std::uint32_t& t : to) {
    if (t == kAppended)
      t = next++;
    else if (t >= m.entities.size())
      throw IndexError("append_mapped: no instance " + std::to_string(t) + " to stand for");
  }
  // The stand-ins' slots are copied with the rest, unset and unreferenced: their runs need
  // no renumbering that way.
  const auto slotShift = static_cast<std::int64_t>(m.slots.size());
  // The part is copied from its very start, so each shift is simply the present size of the arena
  // here.
  const auto charShift = static_cast<std::int64_t>(m.chars.size());
  m.chars.append(p.chars);
  m.slots.grow_for_overwrite(p.slots.size());
  for (std::size_t s = 0; s < p.slots.size(); ++s) {
    const Slot sl = p.slots[s];
    m.slots[static_cast<std::size_t>(slotShift) + s] =
        sl.kind() == SlotKind::Ref ? sl.withRef(to[sl.ref()]) : sl.shifted(slotShift, charShift);
  }
  // Runs in the same order as the positions were handed out above, so each record lands where `to`
  // says it does.
  for (std::size_t i = 0; i < p.entities.size(); ++i)
    if (into[i] == kAppended) m.pushMoved(p.entities[i], slotShift);
  m.idIndexValid = false;
  return to;
}

namespace {

// set_global_id's refusals and its rare long form, out of the way of the common rewrite in
// place, which then keeps no registers of its caller's.
[[noreturn, gnu::cold, gnu::noinline]] void noInstanceAt(std::size_t position) {
  throw SchemaError("no instance at position " + std::to_string(position));
}

[[noreturn, gnu::cold, gnu::noinline]] void noGlobalIdFor(const EntityRec& rec,
                                                          std::string_view id) {
  throw SchemaError("#" + std::to_string(rec.id) + ": not an instance with a GlobalId to set to '" +
                    std::string(id) + "'");
}

[[gnu::noinline]] void appendGlobalId(File::Impl& m, Slot& slot, std::string_view id) {
  // The old text stays in the buffer without this slot referring to it.
  slot = Slot::appendText(m.chars, id);
}

[[gnu::noinline]] void noteSetAfterCheck(File::Impl& m, std::size_t position) {
  m.setAfterCheck.push_back(static_cast<std::uint32_t>(position));
}

}  // namespace

// Takes a position, not an id. It does not go through setAttribute(), so the change is neither
// journaled for rollback() nor noted in a copy record.
void File::set_global_id(std::size_t position, std::string_view id) {
  Impl& m = impl();
  if (position >= m.entities.size()) noInstanceAt(position);
  const EntityRec& rec = m.entities[position];
  // The attribute count is tested before the first slot is read, since an instance without
  // attributes has no slot of its own.
  if (id.size() != 22 || rec.attr_count == 0 || m.slots[rec.first_slot].kind() != SlotKind::Text)
    noGlobalIdFor(rec, id);
  // The whole-file check reads a GlobalId again anyway; another first text (a property's
  // Name) others may read.
  static const int root = m.schema.entity("IfcRoot");
  if (position < m.checkedEnd() && !m.schema.isSubtype(rec.type, root))
    noteSetAfterCheck(m, position);
  Slot& slot = m.slots[rec.first_slot];
  // Every GlobalId owns its 22 characters (copies take their own): they are rewritten where
  // they stand instead of growing the text.
  if (slot.textSize(m.chars) == 22) {
    std::memcpy(m.chars.data() + slot.charsBegin(), id.data(), 22);
    return;
  }
  appendGlobalId(m, slot, id);
}

void File::append_copy(std::size_t from, std::size_t to,
                       std::span<const std::pair<std::uint32_t, std::uint32_t>> moved,
                       std::span<const std::string> globalIds) {
  // Each id is measured here because the packed form can only test the total: one of 21 and one of
  // 23 characters would pass there as two.
  for (const std::string& g : globalIds)
    if (g.size() != 22) throw SchemaError("append_copy: '" + g + "' is not a GlobalId");
  std::string packed;
  packed.reserve(22 * globalIds.size());
  for (const std::string& g : globalIds) packed += g;
  append_copy(from, to, moved, std::string_view(packed));
}

void File::append_copy(std::size_t from, std::size_t to,
                       std::span<const std::pair<std::uint32_t, std::uint32_t>> moved,
                       std::string_view globalIds) {
  Impl& m = *impl_;
  if (from > to || to > m.entities.size())
    throw IndexError("append_copy: the range " + std::to_string(from) + " to " +
                     std::to_string(to) + " is not within the file's " +
                     std::to_string(m.entities.size()) + " instances");
  if (from == to) return;
  const int root = m.schema.entity("IfcRoot");
  // One GlobalId is needed for each instance of a subtype of IfcRoot whose first attribute holds
  // text; one that is unset is copied unset. Three such instances need 66 characters.
  std::size_t roots = 0;
  for (std::size_t i = from; i < to; ++i)
    if (m.schema.isSubtype(m.entities[i].type, root) &&
        m.slots[m.entities[i].first_slot].kind() == SlotKind::Text)
      ++roots;
  if (globalIds.size() % 22 != 0 || roots != globalIds.size() / 22)
    throw SchemaError("append_copy: " + std::to_string(globalIds.size()) +
                      " characters of GlobalIds for " + std::to_string(roots) +
                      " rooted instances (22 each)");

  const auto base = static_cast<std::uint32_t>(m.entities.size());
  const std::size_t firstSlot = m.entities[from].first_slot;
  // An instance's slots start where its record says, so the range ends where the next instance
  // starts, or at the arena's end when the range reaches the last one.
  const std::size_t lastSlot = to < m.entities.size() ? m.entities[to].first_slot : m.slots.size();
  const auto slotShift =
      static_cast<std::int64_t>(m.slots.size()) - static_cast<std::int64_t>(firstSlot);
  m.slots.grow_for_overwrite(lastSlot - firstSlot);
  // In runs that stay within one chunk on both sides, so that the slots are walked by
  // pointer rather than looked up one by one.
  constexpr std::size_t kMask = SlotArena::kChunk - 1;
  for (std::size_t k = firstSlot; k < lastSlot;) {
    const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(k) + slotShift);
    // The run is the shortest of what is left and what remains of the two chunks. If a chunk held
    // 8 slots, going from slot 6 to slot 13 with 10 left would give min(10, 2, 3) = 2.
    const std::size_t run =
        std::min({lastSlot - k, SlotArena::kChunk - (k & kMask), SlotArena::kChunk - (at & kMask)});
    const Slot* src = &m.slots[k];
    Slot* dst = &m.slots[at];
    for (std::size_t j = 0; j < run; ++j) {
      Slot sl = src[j];
      if (sl.kind() == SlotKind::Ref) {
        const std::uint32_t r = sl.ref();
        // With from 10, to 20 and base 50, a reference to 13 becomes 53. One to 4 becomes 60 if
        // `moved` holds (4, 60), and otherwise the copy goes on sharing instance 4 with the
        // original. Being in the range is tested first, so a `moved` pair for an instance inside
        // it has no effect.
        if (r >= from && r < to) {
          sl = sl.withRef(r - static_cast<std::uint32_t>(from) + base);
        } else {
          for (const auto& [was, now] : moved)
            if (r == was) {
              sl = sl.withRef(now);
              break;
            }
        }
      } else if (sl.holdsSlots()) {
        // Text is shared with the original: it is never changed in place.
        sl = sl.shifted(slotShift, 0);
      }
      dst[j] = sl;
    }
    k += run;
  }
  if (m.byType.empty()) m.byType.resize(m.schema.entityCount());
  std::size_t nextId = 0;
  for (std::size_t i = from; i < to; ++i) {
    // A copy of the record, not a reference: pushing to the same vector below may move its
    // contents.
    EntityRec r = m.entities[i];
    r.first_slot = static_cast<std::uint32_t>(static_cast<std::int64_t>(r.first_slot) + slotShift);
    const auto index = static_cast<std::uint32_t>(m.entities.size());
    r.id = m.next_id++;
    if (r.id != index + 1) m.dense = false;
    // The same test as in the count above, made on the copied slot. The two must stay alike, or
    // the ids would run out or be left over.
    if (m.schema.isSubtype(r.type, root) && m.slots[r.first_slot].kind() == SlotKind::Text) {
      Slot& g = m.slots[r.first_slot];
      // The offset is the end of the text before the append, which is where the next line puts the
      // new id.
      g = g.withTextAt(m.chars.size());
      m.chars.append(globalIds.substr(22 * nextId++, 22));
    }
    pushInRoom(m.entities, r);
    pushInRoom(m.byType[r.type], index);
  }
  Impl::CopyRecord record{
      static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), base, {}, {}};
  // Only references to instances outside the range were redirected through `moved`, so only those
  // are recorded.
  for (const auto& [was, now] : moved)
    if (was < from || was >= to) record.movedFrom.push_back(was);
  std::sort(record.movedFrom.begin(), record.movedFrom.end());
  // Each copy lies at the end of the file, so the records are in order of base; rollback() relies
  // on that when it drops them from the back.
  m.copies.push_back(std::move(record));
  m.copiesEnd = static_cast<std::uint32_t>(m.entities.size());
  // Widens the span that setAttribute() tests, so that sets on the originals are noticed as well
  // as sets on the copies.
  m.copiesBegin = std::min(m.copiesBegin, static_cast<std::uint32_t>(from));
  m.idIndexValid = false;
}

// ---------------------------------------------------------------------------------------
// Entity

namespace {
// The instance behind a handle; an empty handle, or one whose instance a rollback removed,
// is an error rather than a read out of bounds.
[[noreturn, gnu::cold, gnu::noinline]] void noRecord(const File* file, std::uint32_t index) {
  if (!file) throw SchemaError("an empty entity handle");
  throw SchemaError("entity handle " + std::to_string(index) +
                    " refers to an instance that is no longer in the file");
}

// The reference points into the file's records, so it must not be kept across a create, which may
// move them.
inline const EntityRec& recordOf(const File* file, std::uint32_t index) {
  if (!file || index >= file->impl().entities.size()) [[unlikely]]
    noRecord(file, index);
  return file->impl().entities[index];
}

}  // namespace

const std::vector<std::string_view>& File::Impl::entityNames() {
  // Built on first use and shared by all files. An entry's position is the entity type's number,
  // so a type is turned into its name by indexing.
  static const std::vector<std::string_view> names = [] {
    const SchemaIndex& index = SchemaIndex::get();
    std::vector<std::string_view> all(index.entityCount());
    for (std::size_t t = 0; t < all.size(); ++t) all[t] = index.name(static_cast<int>(t));
    return all;
  }();
  return names;
}

namespace {

// The position of an attribute asked for by name again and again: the last ones seen on
// this thread, matched by the entity type and the exact spelling, skip the schema's search.
int attributePositionOf(const SchemaIndex& schema, int type, std::string_view name) {
  struct Seen {
    int type = -1;
    int position = -1;
    std::string_view name;
  };
  thread_local std::array<Seen, 64> seen{};
  // The type is part of the key because the same attribute name can have different positions in
  // different types. A clash only replaces the entry, as both parts are compared before it is
  // used.
  const std::size_t k = (static_cast<std::size_t>(type) * 37 + nameHash(name)) & 63;
  Seen& s = seen[k];
  if (s.type == type && s.name == name) return s.position;
  const int p = schema.attributePosition(type, name);
  // Only names that exist are kept, in the schema's own spelling, whose storage outlives the
  // caller's string. An unknown name is searched for again each time.
  if (p >= 0) s = {type, p, schema.attributes(type)[static_cast<std::size_t>(p)].name};
  return p;
}

std::size_t positionOf(const File* file, std::uint32_t index, std::string_view name) {
  // An empty or outdated handle throws here, before the file behind it is used.
  const int type = recordOf(file, index).type;
  const auto& m = file->impl();
  const int p = attributePositionOf(m.schema, type, name);
  if (p < 0)
    throw SchemaError("entity " + std::string(m.schema.name(type)) + " has no attribute " +
                      std::string(name));
  return static_cast<std::size_t>(p);
}
}  // namespace

std::uint32_t Entity::id() const {
  return recordOf(file_, index_).id;
}

std::string_view Entity::type() const {
  return file_->impl().names[recordOf(file_, index_).type];
}

bool Entity::is_a(std::string_view type) const {
  const EntityRec& rec = recordOf(file_, index_);
  const auto& m = file_->impl();
  // A type name that the schema does not know throws instead of answering false.
  return m.schema.isSubtype(rec.type, entityTypeOf(m, type));
}

std::size_t Entity::attribute_count() const {
  return recordOf(file_, index_).attr_count;
}

Attr Entity::get(std::string_view attribute) const {
  return get(positionOf(file_, index_, attribute));
}

void Entity::set(std::string_view attribute, const Attr& value) const {
  set(positionOf(file_, index_, attribute), value);
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void noAttribute(const File::Impl& m, int type,
                                                        std::size_t position) {
  throw SchemaError(std::string(m.schema.name(type)) + " has no attribute " +
                    std::to_string(position));
}
}  // namespace

Attr Entity::get(std::size_t position) const {
  const EntityRec& rec = recordOf(file_, index_);
  const auto& m = file_->impl();
  if (position >= rec.attr_count) [[unlikely]]
    noAttribute(m, rec.type, position);
  // The value is a copy: changing a list read this way changes the file only when it is set again.
  return m.decode(m.slots[rec.first_slot + position]);
}

void Entity::set(std::size_t position, const Attr& value) const {
  setValue(*this, position, value);
}

void setValue(Entity entity, std::size_t position, const Arg& value) {
  const std::uint32_t index = entity.index();
  const EntityRec& rec = recordOf(entity ? &entity.file() : nullptr, index);
  auto& m = entity.file().impl();
  const std::uint32_t slot = rec.first_slot + static_cast<std::uint32_t>(position);
  // Read before the set replaces it. For a position out of range there is no slot to read, and
  // setAttribute() then throws.
  const Slot old = position < rec.attr_count ? m.slots[slot] : Slot();
  m.setAttribute(index, position, value);
  // Journaled only after the set has succeeded, so a refused value leaves no entry, and only for
  // instances older than the latest mark.
  if (index < m.journalFrom) m.overwrites.push_back({slot, old});
}

}  // namespace structifc::ifc
