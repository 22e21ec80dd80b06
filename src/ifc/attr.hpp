#pragma once
// The value of one IFC attribute, as passed to File::create / Entity::set and as read back
// by Entity::get. The declared type of the attribute decides what a value means: a string
// given for an enumeration is its word ("AREA"), an integer given for a REAL is a real.

#include <array>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/vector.hpp"
#include "ifc/entity.hpp"
#include "ifc/guid_text.hpp"

namespace structifc::ifc {

class Attr {
 public:
  enum class Kind : std::uint8_t {
    Unset,    // $
    Derived,  // *
    Bool,     // .T. / .F.
    Unknown,  // .U. (LOGICAL)
    Int,
    Real,
    Text,
    Enum,   // an enumeration word, upper case
    Ref,    // an entity instance
    List,   // an aggregate
    Typed,  // a defined-type value in a select: IFCPARAMETERVALUE(90.)
  };

  Attr() = default;
  Attr(std::nullptr_t) {}
  Attr(bool b) : kind_(Kind::Bool) { num_.b = b; }
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Attr(T i) : kind_(Kind::Int) {
    num_.i = static_cast<std::int64_t>(i);
  }
  Attr(double d) : kind_(Kind::Real) { num_.d = d; }
  Attr(const char* s) : kind_(Kind::Text), text_(s) {}
  Attr(std::string s) : kind_(Kind::Text), text_(std::move(s)) {}
  Attr(std::string_view s) : kind_(Kind::Text), text_(s) {}
  Attr(const GuidText& g) : Attr(g.view()) {}
  Attr(Entity e) : kind_(e ? Kind::Ref : Kind::Unset), ref_(e) {}
  Attr(std::vector<Attr> l) : kind_(Kind::List), list_(std::move(l)) {}
  Attr(const std::vector<Entity>& l);
  Attr(const std::vector<double>& l);
  Attr(const Vector& v) : Attr(std::vector<Attr>{Attr(v.x), Attr(v.y), Attr(v.z)}) {}
  Attr(const std::array<double, 3>& t)
      : Attr(std::vector<Attr>{Attr(t[0]), Attr(t[1]), Attr(t[2])}) {}
  Attr(const std::array<double, 2>& t) : Attr(std::vector<Attr>{Attr(t[0]), Attr(t[1])}) {}

  static Attr derived();
  static Attr unknown();
  /// An enumeration word, given explicitly (a plain string works too where the declared
  /// type is an enumeration).
  static Attr enumeration(std::string word);
  /// A value of a defined type, for select-typed attributes: typed("IfcParameterValue", 90.0).
  static Attr typed(std::string type, Attr value);

  Kind kind() const { return kind_; }
  bool is_unset() const { return kind_ == Kind::Unset; }
  bool is_number() const { return kind_ == Kind::Int || kind_ == Kind::Real; }

  /// Accessors throw SchemaError when the value is of another kind.
  bool as_bool() const;
  std::int64_t as_int() const;
  double as_real() const;              // Int or Real
  const std::string& as_text() const;  // Text or Enum word
  Entity as_entity() const;
  const std::vector<Attr>& as_list() const;
  std::vector<Entity> as_entities() const;
  std::vector<double> as_reals() const;
  const std::string& typed_name() const;  // Typed: the defined type, "IfcParameterValue"
  const Attr& typed_value() const;        // Typed: the inner value

  friend bool operator==(const Attr& a, const Attr& b);

 private:
  friend class Arg;  // reads an Attr where it lies
  Kind kind_ = Kind::Unset;
  union {
    bool b;
    std::int64_t i;
    double d;
  } num_{};
  Entity ref_;
  std::string text_;
  std::vector<Attr> list_;
};

using List = std::vector<Attr>;

/// A short description of a value for messages: 12, 0.5, 'abc', #7, (...).
std::string describe(const Attr& a);

}  // namespace structifc::ifc
