#pragma once
// What a value of each attribute must be, resolved once from the schema tables: defined
// types followed to what they are defined on, aggregates with their bounds and element.
// The create path stores the common values against it directly; every other value, and
// every error, goes the general way. Internal to the ifc subsystem.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ifc/schema/schema.hpp"

namespace structifc::ifc {

struct ValuePlan {
  enum class Op : std::uint8_t {
    General,  // a binary, or anything the direct path leaves to the general one
    Boolean,
    Logical,
    Integer,
    Real,
    Number,
    String,
    Entity,
    Select,
    Enum,
    Aggregate,
  };
  Op op = Op::General;
  bool optionalElements = false;  // Aggregate: ARRAY OF OPTIONAL
  // Whether '*' may stand here: an attribute redeclared as derived, or a list's element or
  // a typed value's value, which encode stores as given.
  bool derived = true;
  std::int16_t index = -1;    // Entity: the entity type; Select: the select; Enum: the enumeration
  std::uint32_t element = 0;  // Aggregate: the plan of its elements
  std::int32_t lower = 0;     // Aggregate: the fewest elements
  std::int32_t upper = -1;    // Aggregate: the most elements, -1 when unbounded
};

class EncodePlans {
 public:
  static const EncodePlans& get();
  /// The plan of the attribute at `index` among the schema's attributes (an entity type's
  /// attr_begin plus the position), or of an aggregate's element (ValuePlan::element).
  const ValuePlan& operator[](std::size_t index) const { return plans_[index]; }
  /// Every enumeration's words as enum_words() lists them, with their lengths.
  std::span<const std::string_view> words(const schema::Enumeration& e) const {
    return std::span<const std::string_view>(words_).subspan(e.word_begin, e.word_count);
  }
  /// The plan of a value of defined type `index` (what a typed value holds).
  const ValuePlan& defined(int index) const {
    return plans_[definedBase_ + static_cast<std::size_t>(index)];
  }

 private:
  EncodePlans();
  std::uint32_t add(const ValuePlan& plan);
  ValuePlan resolve(schema::TypeRef type);
  // The attributes first, in schema order; then the defined types; then elements.
  std::vector<ValuePlan> plans_;
  std::size_t definedBase_ = 0;
  std::vector<std::string_view> words_;
};

}  // namespace structifc::ifc
