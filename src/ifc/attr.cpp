/*
 * Builds, reads and compares attribute values whose kind decides which member holds the data: num_
 * for booleans and numbers, ref_ for an instance, text_ for text and enumeration words, list_ for
 * aggregates. The accessors test the kind before they touch that member and report a mismatch
 * through wrong, which quotes the value with describe. describe switches on the kind before it
 * calls an accessor, so building the message does not raise a second mismatch.
 */
#include "ifc/attr.hpp"

#include "core/errors.hpp"
#include "core/value.hpp"
#include "ifc/file.hpp"

namespace structifc::ifc {

namespace {
[[noreturn]] void wrong(const char* wanted, const Attr& a) {
  throw SchemaError(std::string("expected ") + wanted + ", got " + describe(a));
}
}  // namespace

Attr::Attr(const std::vector<Entity>& l) : kind_(Kind::List) {
  list_.reserve(l.size());
  // A null Entity becomes an Unset element, so the list keeps its length and positions.
  for (const Entity& e : l) list_.emplace_back(e);
}

Attr::Attr(const std::vector<double>& l) : kind_(Kind::List) {
  list_.reserve(l.size());
  for (double d : l) list_.emplace_back(d);
}

Attr Attr::derived() {
  Attr a;
  a.kind_ = Kind::Derived;
  return a;
}

Attr Attr::unknown() {
  Attr a;
  a.kind_ = Kind::Unknown;
  return a;
}

Attr Attr::enumeration(std::string word) {
  Attr a;
  a.kind_ = Kind::Enum;
  a.text_ = std::move(word);
  return a;
}

Attr Attr::typed(std::string type, Attr value) {
  Attr a;
  a.kind_ = Kind::Typed;
  a.text_ = std::move(type);
  // A typed value uses two members: text_ names the type and list_ holds exactly one element,
  // which typed_value reads with front().
  a.list_.push_back(std::move(value));
  return a;
}

bool Attr::as_bool() const {
  if (kind_ != Kind::Bool) wrong("a boolean", *this);
  return num_.b;
}

std::int64_t Attr::as_int() const {
  if (kind_ != Kind::Int) wrong("an integer", *this);
  return num_.i;
}

double Attr::as_real() const {
  if (kind_ == Kind::Int) return static_cast<double>(num_.i);
  if (kind_ != Kind::Real) wrong("a number", *this);
  return num_.d;
}

const std::string& Attr::as_text() const {
  if (kind_ != Kind::Text && kind_ != Kind::Enum) wrong("text", *this);
  return text_;
}

Entity Attr::as_entity() const {
  if (kind_ != Kind::Ref) wrong("an instance", *this);
  return ref_;
}

const std::vector<Attr>& Attr::as_list() const {
  if (kind_ != Kind::List) wrong("a list", *this);
  return list_;
}

std::vector<Entity> Attr::as_entities() const {
  std::vector<Entity> out;
  // An Unset element, such as one made from a null Entity, is not a Ref and makes as_entity throw.
  for (const Attr& a : as_list()) out.push_back(a.as_entity());
  return out;
}

std::vector<double> Attr::as_reals() const {
  std::vector<double> out;
  for (const Attr& a : as_list()) out.push_back(a.as_real());
  return out;
}

const std::string& Attr::typed_name() const {
  if (kind_ != Kind::Typed) wrong("a typed value", *this);
  return text_;
}

const Attr& Attr::typed_value() const {
  if (kind_ != Kind::Typed) wrong("a typed value", *this);
  return list_.front();
}

bool operator==(const Attr& a, const Attr& b) {
  // Numbers are compared before the kinds, so an Int 2 equals a Real 2.0. Lists compare element by
  // element through this operator, so (1,2) equals (1.0,2.0) too.
  if (a.is_number() && b.is_number()) return a.as_real() == b.as_real();
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Attr::Kind::Unset:
    case Attr::Kind::Derived:
    case Attr::Kind::Unknown: return true;
    case Attr::Kind::Bool: return a.num_.b == b.num_.b;
    case Attr::Kind::Text:
    case Attr::Kind::Enum: return a.text_ == b.text_;
    case Attr::Kind::Ref: return a.ref_ == b.ref_;
    case Attr::Kind::List: return a.list_ == b.list_;
    case Attr::Kind::Typed: return a.text_ == b.text_ && a.list_ == b.list_;
    default: return false;
  }
}

std::string describe(const Attr& a) {
  switch (a.kind()) {
    case Attr::Kind::Unset: return "$";
    case Attr::Kind::Derived: return "*";
    case Attr::Kind::Bool: return a.as_bool() ? ".T." : ".F.";
    case Attr::Kind::Unknown: return ".U.";
    case Attr::Kind::Int: return std::to_string(a.as_int());
    case Attr::Kind::Real: return formatReal(a.as_real());
    case Attr::Kind::Text: return "'" + a.as_text() + "'";
    case Attr::Kind::Enum: return "." + a.as_text() + ".";
    case Attr::Kind::Ref: {
      const Entity e = a.as_entity();
      return "#" + std::to_string(e.id()) + "=" + std::string(e.type());
    }
    case Attr::Kind::List: {
      std::string out = "(";
      const auto& l = a.as_list();
      // At most four elements are shown at each level: the integers 1 to 5 give (1,2,3,4,...).
      for (std::size_t i = 0; i < l.size() && i < 4; ++i) out += (i ? "," : "") + describe(l[i]);
      if (l.size() > 4) out += ",...";
      return out + ")";
    }
    case Attr::Kind::Typed: return a.typed_name() + "(" + describe(a.typed_value()) + ")";
  }
  // Reached only when the kind is none of the enumerators above.
  return "?";
}

}  // namespace structifc::ifc
