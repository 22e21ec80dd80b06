#pragma once
// Dynamic positional record fields: the structural model hands every member over as a
// sequence of these, indexed from 0.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace structifc {

class Value {
 public:
  enum class Kind : std::uint8_t { None, Bool, Int, Real, Text, List };
  using List = std::vector<Value>;

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  Value(bool b) : data_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T i)
      : data_(static_cast<std::int64_t>(i)) {}
  Value(double d) : data_(d) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(List l) : data_(std::move(l)) {}

  Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
  bool is_none() const noexcept { return kind() == Kind::None; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_int() const noexcept { return kind() == Kind::Int; }
  bool is_real() const noexcept { return kind() == Kind::Real; }
  bool is_number() const noexcept { return is_int() || is_real(); }
  bool is_text() const noexcept { return kind() == Kind::Text; }
  bool is_list() const noexcept { return kind() == Kind::List; }

  /// Throw TypeError naming the kind found when the value is not of the kind asked for.
  bool as_bool() const;
  std::int64_t as_int() const;
  /// An integer or a real as a double (no text parsing).
  double as_real() const;
  const std::string& as_text() const;
  const List& as_list() const;

  /// Elements of a list; IndexError out of range, TypeError for a non-list.
  std::size_t size() const;
  const Value& operator[](std::size_t i) const;

  /// Numeric equality across integer and real (1 == 1.0); text equals only text.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, List> data_;
};

using Record = std::vector<Value>;

/// Bounds-checked field access; IndexError names the index and the record size.
const Value& at(const Record& record, std::size_t index);

/// The ordinary text form: integers as digits, reals in the shortest form that reads back
/// to the same double with ".0" for whole values (6000.0, -150.0, 0.1, 1e+16, 1e-05),
/// text unchanged, None, True/False, lists as [a, b].
std::string text(const Value& v);

/// The shortest round-trip form of a double, as text() writes reals.
std::string formatReal(double d);

/// Reads a number from text like an ordinary float parse: surrounding blanks allowed,
/// anything else (empty, trailing characters, NaN, infinity) is a ValueError.
double parseNumber(std::string_view s);

/// A number from a value: an integer or a real as it is, text parsed by parseNumber.
/// A bool, None or list is a TypeError.
double toNumber(const Value& v);

/// The name of a value's kind, for messages ("integer", "text", ...).
const char* kindName(Value::Kind k);

}  // namespace structifc
