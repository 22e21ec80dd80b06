#pragma once
// Compact tables of the IFC4 schema, generated from the EXPRESS file by
// tools/gen_schema.py into schema_tables.cpp. Indices are positions in the
// arrays below; -1 (or kNone) marks "none".
// entities(), defined_types(), enumerations() and selects() are each sorted by
// upper-cased name, so a case-insensitive binary search finds "IfcBeam" and "IFCBEAM".

#include <cstdint>
#include <span>
#include <string_view>

namespace structifc::ifc::schema {

inline constexpr std::int16_t kNone = -1;

// What a type reference points at.
enum class Kind : std::uint8_t {
  Boolean,
  Logical,
  Integer,
  Real,
  Number,
  String,
  Binary,
  Entity,     // index into entities()
  Defined,    // index into defined_types()
  Enum,       // index into enumerations()
  Select,     // index into selects()
  Aggregate,  // index into aggregates()
};

struct TypeRef {
  Kind kind;
  std::int16_t index;  // kNone for the simple kinds
};

enum class AggregateKind : std::uint8_t { List, Set, Array, Bag };

struct Aggregate {
  AggregateKind kind;
  TypeRef element;
  std::int32_t lower;  // bound as written in the schema
  std::int32_t upper;  // -1 for '?' or a bound that is not a literal
  bool unique;
  bool optional_elements;  // ARRAY OF OPTIONAL
};

struct Attribute {
  const char* name;
  TypeRef type;
  bool optional;
  bool derived;  // redeclared as DERIVE in this entity or a supertype: written '*'
};

struct EntityDef {
  const char* name;        // as in the schema: "IfcBeam"
  std::int16_t supertype;  // kNone for a root
  bool abstract;
  std::uint16_t attr_begin;  // into attributes(): every explicit attribute, inherited first
  std::uint16_t attr_count;
};

struct DefinedType {
  const char* name;
  TypeRef underlying;
  // A string's width as declared, in characters: at most `width`, exactly when `fixed`
  // (STRING(22) FIXED). 0: no bound of its own (a type defined on IfcLabel has IfcLabel's).
  std::int32_t width = 0;
  bool fixed = false;
};

struct Enumeration {
  const char* name;
  std::uint16_t word_begin;  // into enum_words()
  std::uint16_t word_count;
};

struct Select {
  const char* name;
  std::uint16_t member_begin;  // into select_members()
  std::uint16_t member_count;
};

std::span<const EntityDef> entities();
std::span<const Attribute> attributes();
std::span<const DefinedType> defined_types();
std::span<const Enumeration> enumerations();
std::span<const char* const> enum_words();  // upper case, without dots
std::span<const Select> selects();
std::span<const TypeRef> select_members();
std::span<const Aggregate> aggregates();

}  // namespace structifc::ifc::schema
