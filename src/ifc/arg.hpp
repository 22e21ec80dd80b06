#pragma once
// The values of one File::create call as they are at the call: a text, a list of reals or of
// instances is read where it lies instead of being copied into an Attr (a list of Attr is a
// heap block of 88 bytes an element). An Attr converts too, by reference, for every kind of
// value; an Arg only lives as long as the expression that makes it.

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifc/attr.hpp"
#include "ifc/entity.hpp"

namespace structifc::ifc {

/// An entity type looked up once, for the creates that would otherwise look its name up on
/// every call. SchemaError for a name that is not an IFC4 entity.
class EntityType {
 public:
  explicit EntityType(std::string_view name);
  int index() const { return index_; }

 private:
  int index_;
};

class Arg {
 public:
  // The kinds of Attr first, in Attr's order (an Attr's kind converts as it is).
  enum class Kind : std::uint8_t {
    Unset,
    Derived,
    Bool,
    Unknown,
    Int,
    Real,
    Text,
    Enum,
    Ref,
    Attrs,  // a list of Attr
    Typed,  // an Attr of kind Typed
    Reals,  // a list of reals
    Refs,   // a list of instances
  };

  Arg(std::nullptr_t) {}
  Arg(const Attr& a) : kind_(static_cast<Kind>(a.kind_)) {
    switch (a.kind_) {
      case Attr::Kind::Text:
      case Attr::Kind::Enum:
        v_.text = a.text_.data();
        n_ = a.text_.size();
        break;
      case Attr::Kind::Ref:
        v_.file = &a.ref_.file();
        n_ = a.ref_.index();
        break;
      case Attr::Kind::List:
        kind_ = Kind::Attrs;
        v_.attr = a.list_.data();
        n_ = a.list_.size();
        break;
      case Attr::Kind::Typed: v_.attr = &a; break;
      default: v_.i = a.num_.i; break;
    }
  }
  Arg(bool b) : kind_(Kind::Bool) { v_.b = b; }
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Arg(T i) : kind_(Kind::Int) {
    v_.i = static_cast<std::int64_t>(i);
  }
  Arg(double d) : kind_(Kind::Real) { v_.d = d; }
  Arg(const char* s) : Arg(std::string_view(s)) {}
  Arg(std::string_view s) : kind_(Kind::Text), n_(s.size()) { v_.text = s.data(); }
  Arg(const std::string& s) : Arg(std::string_view(s)) {}
  Arg(const GuidText& g) : Arg(g.view()) {}
  Arg(Entity e) : kind_(e ? Kind::Ref : Kind::Unset), n_(e.index()) {
    v_.file = e ? &e.file() : nullptr;
  }
  Arg(std::span<const double> reals) : kind_(Kind::Reals), n_(reals.size()) {
    v_.reals = reals.data();
  }
  Arg(const std::array<double, 3>& t) : Arg(std::span<const double>(t)) {}
  Arg(const std::array<double, 2>& t) : Arg(std::span<const double>(t)) {}
  Arg(const std::vector<double>& l) : Arg(std::span<const double>(l)) {}
  Arg(std::span<const Entity> refs) : kind_(Kind::Refs), n_(refs.size()) { v_.refs = refs.data(); }
  Arg(const std::vector<Entity>& l) : Arg(std::span<const Entity>(l)) {}

  Kind kind() const { return kind_; }
  bool is_unset() const { return kind_ == Kind::Unset; }
  bool is_number() const { return kind_ == Kind::Int || kind_ == Kind::Real; }
  bool as_bool() const { return v_.b; }
  std::int64_t as_int() const { return v_.i; }
  double as_real() const { return kind_ == Kind::Int ? static_cast<double>(v_.i) : v_.d; }
  std::string_view as_text() const { return {v_.text, n_}; }
  /// Ref: the instance's file and position.
  File* file() const { return v_.file; }
  std::uint32_t index() const { return static_cast<std::uint32_t>(n_); }
  /// Lists: the count, and element i as an Arg.
  std::size_t size() const { return n_; }
  Arg operator[](std::size_t i) const {
    switch (kind_) {
      case Kind::Reals: return Arg(v_.reals[i]);
      case Kind::Refs: return Arg(v_.refs[i]);
      default: return Arg(v_.attr[i]);
    }
  }
  /// Reals, Refs: the elements where they lie.
  const double* reals() const { return v_.reals; }
  const Entity* refs() const { return v_.refs; }
  /// Typed: the Attr it stands for.
  const Attr& typed() const { return *v_.attr; }

  /// The same value as an Attr, for messages.
  Attr toAttr() const;

 private:
  Arg() = default;
  Kind kind_ = Kind::Unset;
  std::size_t n_ = 0;
  union {
    bool b;
    std::int64_t i;
    double d;
    const char* text;
    File* file;
    const double* reals;
    const Entity* refs;
    const Attr* attr;  // Attrs: the first of n_; Typed: the value
  } v_{};
};

}  // namespace structifc::ifc
