#pragma once
// A parsed JSON value as the model reader walks it: a thin view of simdjson's document tape
// with the few questions the reader asks. Messages describe values as the JSON text has
// them ("string \"120mm\"", "null", "true").

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace structifc {

class JsonNode {
 public:
  using Type = simdjson::dom::element_type;

  explicit JsonNode(simdjson::dom::element e) noexcept : e_(e) {}

  Type type() const noexcept { return e_.type(); }
  bool is_array() const noexcept { return type() == Type::ARRAY; }
  bool is_object() const noexcept { return type() == Type::OBJECT; }
  bool is_string() const noexcept { return type() == Type::STRING; }
  bool is_null() const noexcept { return type() == Type::NULL_VALUE; }
  bool is_number() const noexcept {
    const Type t = type();
    return t == Type::INT64 || t == Type::UINT64 || t == Type::DOUBLE;
  }

  /// Elements of a list or members of an object; 0 for anything else.
  std::size_t size() const noexcept;

  /// The list's elements in order; the node must be a list.
  simdjson::dom::array elements() const noexcept { return simdjson::dom::array(e_); }
  /// The object's members in the text's order, repeated keys included; must be an object.
  simdjson::dom::object members() const noexcept { return simdjson::dom::object(e_); }

  /// The first member of that key of an object; none for a missing key or a non-object.
  std::optional<JsonNode> find(std::string_view key) const noexcept;
  bool contains(std::string_view key) const noexcept { return find(key).has_value(); }

  bool get_bool() const noexcept { return bool(e_); }
  std::int64_t get_int64() const noexcept { return std::int64_t(e_); }
  std::uint64_t get_uint64() const noexcept { return std::uint64_t(e_); }
  /// Any number as a double.
  double get_double() const noexcept;
  std::string_view get_string() const noexcept { return std::string_view(e_); }

  /// "null", "boolean", "number", "string", "array", "object".
  const char* type_name() const noexcept;
  /// The value as compact JSON text.
  std::string dump() const;
  /// A copy as an nlohmann value, for the small parts read by code written against it.
  nlohmann::json toNlohmann() const;

 private:
  simdjson::dom::element e_;
};

}  // namespace structifc
