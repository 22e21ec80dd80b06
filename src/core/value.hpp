#pragma once
// Dynamic positional record fields: the structural model hands every member over as a
// sequence of these, indexed from 0.

#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace structifc {

namespace detail {
struct Shared;
struct TextRep;
struct ListRep;
}  // namespace detail

/// 16 bytes: a number or bool in place, text and lists behind a pointer to an immutable,
/// shared body, so that a record of 17 fields is one 272-byte block and copying a value
/// never copies its text. Safe to copy and destroy from several threads at once.
class Value {
 public:
  enum class Kind : std::uint8_t { None, Bool, Int, Real, Text, List };
  using List = std::vector<Value>;

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : bits_(b ? 1 : 0), kind_(Kind::Bool) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T i)
  noexcept : bits_(static_cast<std::uint64_t>(static_cast<std::int64_t>(i))), kind_(Kind::Int) {}
  Value(double d) noexcept : bits_(std::bit_cast<std::uint64_t>(d)), kind_(Kind::Real) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(std::string s);
  Value(std::string_view s);
  Value(List l);

  Value(const Value& o) noexcept : bits_(o.bits_), kind_(o.kind_) {
    if (kind_ >= Kind::Text) share();
  }
  Value(Value&& o) noexcept : bits_(o.bits_), kind_(o.kind_) { o.kind_ = Kind::None; }
  Value& operator=(const Value& o) noexcept {
    Value copy(o);
    swap(copy);
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    Value moved(std::move(o));
    swap(moved);
    return *this;
  }
  ~Value() {
    if (kind_ >= Kind::Text) release();
  }
  void swap(Value& o) noexcept {
    std::swap(bits_, o.bits_);
    std::swap(kind_, o.kind_);
  }

  Kind kind() const noexcept { return kind_; }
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
  detail::Shared& body() const noexcept;
  void share() const noexcept;
  void release() noexcept;
  void destroy() noexcept;
  [[noreturn]] void wrongKind(const char* wanted) const;
  detail::TextRep* textRep() const noexcept { return reinterpret_cast<detail::TextRep*>(bits_); }
  detail::ListRep* listRep() const noexcept { return reinterpret_cast<detail::ListRep*>(bits_); }

  // The bool, integer or double's bits, or the address of the text's or list's body.
  std::uint64_t bits_ = 0;
  Kind kind_ = Kind::None;
};

static_assert(sizeof(Value) == 16);

namespace detail {
// The count of values holding the body; the last to let go frees it.
struct Shared {
  std::atomic<std::size_t> refs{1};
};
struct TextRep : Shared {
  explicit TextRep(std::string t) : text(std::move(t)) {}
  const std::string text;
};
struct ListRep : Shared {
  explicit ListRep(Value::List l) : list(std::move(l)) {}
  const Value::List list;
};
}  // namespace detail

inline detail::Shared& Value::body() const noexcept {
  if (kind_ == Kind::Text) return *textRep();
  return *listRep();
}

inline void Value::share() const noexcept {
  // A new holder needs no ordering: it came from one already holding the body.
  body().refs.fetch_add(1, std::memory_order_relaxed);
}

inline void Value::release() noexcept {
  if (body().refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
}

inline bool Value::as_bool() const {
  if (!is_bool()) [[unlikely]]
    wrongKind("a bool");
  return bits_ != 0;
}

inline std::int64_t Value::as_int() const {
  if (!is_int()) [[unlikely]]
    wrongKind("an integer");
  return static_cast<std::int64_t>(bits_);
}

inline double Value::as_real() const {
  if (is_real()) [[likely]]
    return std::bit_cast<double>(bits_);
  if (!is_int()) [[unlikely]]
    wrongKind("a number");
  return static_cast<double>(static_cast<std::int64_t>(bits_));
}

inline const std::string& Value::as_text() const {
  if (!is_text()) [[unlikely]]
    wrongKind("text");
  return textRep()->text;
}

inline const Value::List& Value::as_list() const {
  if (!is_list()) [[unlikely]]
    wrongKind("a list");
  return listRep()->list;
}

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
