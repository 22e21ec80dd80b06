#pragma once
// One stored attribute value: what File keeps per attribute and list element. Internal to
// the ifc subsystem.

#include <bit>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace structifc::ifc {

/// What a slot holds, as its readers tell values apart.
enum class SlotKind : std::uint8_t {
  Unset,
  Derived,
  Bool,
  Unknown,
  Int,
  Real,
  Text,
  Enum,
  Ref,
  ListOf,
  Typed,
  Binary,
};

class Slot {
 public:
  /// A list's elements: slots [first, first + count).
  struct Run {
    std::uint32_t first, count;
  };

  constexpr Slot() = default;  // unset

  static Slot derived() { return Slot(SlotKind::Derived, 0, 0, 0); }
  static Slot unknown() { return Slot(SlotKind::Unknown, 0, 0, 0); }
  static Slot ofBool(bool b) { return Slot(SlotKind::Bool, 0, 0, b ? 1 : 0); }
  static Slot ofReal(double d) {
    return Slot(SlotKind::Real, 0, 0, std::bit_cast<std::uint64_t>(d));
  }
  static Slot ofRef(std::uint32_t index) { return Slot(SlotKind::Ref, 0, 0, index); }
  static Slot ofEnum(int type, int word) {
    return Slot(SlotKind::Enum, static_cast<std::uint16_t>(type), 0,
                static_cast<std::uint64_t>(word));
  }
  static Slot ofTyped(int definedType, std::uint32_t inner) {
    return Slot(SlotKind::Typed, static_cast<std::uint16_t>(definedType), 0, inner);
  }
  template <class Chars>
  static Slot ofInt(std::int64_t v, Chars&) {
    return Slot(SlotKind::Int, 0, 0, static_cast<std::uint64_t>(v));
  }
  /// Characters a text of `length` takes beyond its own.
  static constexpr std::size_t textExtra(std::size_t) { return 0; }
  /// Appends `t` to `chars` and returns the slot that holds it.
  template <class Chars>
  static Slot appendText(Chars& chars, std::string_view t, bool binary = false) {
    const Slot s(binary ? SlotKind::Binary : SlotKind::Text, 0,
                 static_cast<std::uint32_t>(t.size()), chars.size());
    chars.append(t.data(), t.size());
    return s;
  }
  /// Slots a list of `count` elements takes after its elements.
  static constexpr std::uint32_t listExtra(std::uint32_t) { return 0; }
  /// The list of slots [first, first + count) of `slots`, whose listExtra(count) slots after
  /// them the caller has made.
  template <class Arena>
  static Slot ofList(Arena&, std::uint32_t first, std::uint32_t count) {
    return Slot(SlotKind::ListOf, 0, count, first);
  }

  SlotKind kind() const { return kind_; }
  bool boolean() const { return u_ != 0; }
  double real() const { return std::bit_cast<double>(u_); }
  std::int64_t integer(std::string_view) const { return static_cast<std::int64_t>(u_); }
  std::string_view text(std::string_view chars) const { return chars.substr(u_, count_); }
  std::uint32_t ref() const { return static_cast<std::uint32_t>(u_); }
  int enumType() const { return type_; }
  int enumWord() const { return static_cast<int>(u_); }
  int typedType() const { return type_; }
  std::uint32_t typedInner() const { return static_cast<std::uint32_t>(u_); }
  template <class Arena>
  Run list(const Arena&) const {
    return {static_cast<std::uint32_t>(u_), count_};
  }

  /// A reference redirected to `index`.
  Slot withRef(std::uint32_t index) const { return ofRef(index); }
  /// The slot moved with its arenas: what it holds in other slots `slotShift` on, in the
  /// text `charShift` on (references are the mover's to map).
  Slot shifted(std::int64_t slotShift, std::int64_t charShift) const {
    Slot s = *this;
    if (holdsSlots()) s.u_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(u_) + slotShift);
    if (ownsChars()) s.u_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(u_) + charShift);
    return s;
  }
  /// A list or typed value, which holds more in other slots.
  bool holdsSlots() const { return kind_ == SlotKind::ListOf || kind_ == SlotKind::Typed; }
  /// A value that keeps characters of its own in the text: [charsBegin, charsEnd).
  bool ownsChars() const { return kind_ == SlotKind::Text || kind_ == SlotKind::Binary; }
  std::uint64_t charsBegin() const { return u_; }
  std::uint64_t charsEnd(std::string_view) const { return u_ + count_; }
  /// The same text at `offset` (which holds as many characters, or 22 where it is long).
  Slot withTextAt(std::uint64_t offset) const {
    Slot s = *this;
    s.u_ = offset;
    return s;
  }

 private:
  constexpr Slot(SlotKind k, std::uint16_t type, std::uint32_t count, std::uint64_t u)
      : kind_(k), type_(type), count_(count), u_(u) {}

  SlotKind kind_ = SlotKind::Unset;
  std::uint8_t pad_ = 0;
  std::uint16_t type_ = 0;
  std::uint32_t count_ = 0;
  std::uint64_t u_ = 0;
};
static_assert(sizeof(Slot) == 16);
static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);

}  // namespace structifc::ifc
