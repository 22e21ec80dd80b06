/*
 * Answers the reader's questions about a simdjson element by looking at its type before converting
 * it. Text output goes through a recursive nlohmann copy, so its cost grows with the size of the
 * subtree.
 */
#include "export/json_node.hpp"

#include <nlohmann/json.hpp>

namespace structifc {

std::size_t JsonNode::size() const noexcept {
  if (is_array()) return simdjson::dom::array(e_).size();
  if (is_object()) return simdjson::dom::object(e_).size();
  return 0;
}

std::optional<JsonNode> JsonNode::find(std::string_view key) const noexcept {
  if (!is_object()) return std::nullopt;
  // A linear scan in text order, so the first of several equal keys wins and each lookup costs
  // time in proportion to the members passed.
  for (const simdjson::dom::key_value_pair kv : simdjson::dom::object(e_))
    if (kv.key == key) return JsonNode(kv.value);
  return std::nullopt;
}

// The node must be a number: a failed conversion throws, which ends the program in a noexcept
// function. Whole numbers beyond 2^53 may be rounded.
double JsonNode::get_double() const noexcept {
  switch (type()) {
    case Type::INT64: return static_cast<double>(std::int64_t(e_));
    case Type::UINT64: return static_cast<double>(std::uint64_t(e_));
    default: return double(e_);
  }
}

const char* JsonNode::type_name() const noexcept {
  switch (type()) {
    case Type::ARRAY: return "array";
    case Type::OBJECT: return "object";
    case Type::INT64:
    case Type::UINT64:
    case Type::DOUBLE: return "number";
    case Type::STRING: return "string";
    case Type::BOOL: return "boolean";
    case Type::NULL_VALUE: return "null";
  }
  return "value";
}

nlohmann::json JsonNode::toNlohmann() const {
  switch (type()) {
    case Type::ARRAY: {
      nlohmann::json out = nlohmann::json::array();
      for (const simdjson::dom::element x : elements()) out.push_back(JsonNode(x).toNlohmann());
      return out;
    }
    case Type::OBJECT: {
      nlohmann::json out = nlohmann::json::object();
      // Assignment lets the last of several equal keys win, unlike find: {"a":1,"a":2} copies as
      // 2.
      for (const simdjson::dom::key_value_pair kv : members())
        out[std::string(kv.key)] = JsonNode(kv.value).toNlohmann();
      return out;
    }
    // Integers stay integers, so that 6000 is dumped as "6000" and not "6000.0".
    case Type::INT64: return get_int64();
    case Type::UINT64: return get_uint64();
    case Type::DOUBLE: return double(e_);
    case Type::STRING: return std::string(get_string());
    case Type::BOOL: return get_bool();
    case Type::NULL_VALUE: return nullptr;
  }
  return nullptr;
}

std::string JsonNode::dump() const {
  // nlohmann's number forms ("6000", "0.5", "1e+300"), as the messages have always shown.
  return toNlohmann().dump();
}

}  // namespace structifc
