#pragma once
// One stored attribute value: what File keeps per attribute and list element, in 8 bytes.
// Internal to the ifc subsystem.
//
// A slot is a double unless its top 13 bits are all ones, which no real but a negative
// quiet NaN has (every NaN is stored as the positive one). Then bits 47..50 tag the value
// and bits 0..46 hold it. The rare values that do not fit keep the rest in the File's
// arenas, where copies, moves and rollbacks take them along with everything else:
//   IntWide   an integer outside the 47 bits: its 8 bytes in the text, at the payload
//   TextLong  a text past 2047 bytes: its 8-byte length in the text at the payload, then it
//   ListLong  a list past 32767 items: the payload is the slot after its items, which
//             holds the count as an integer
// Everything else is in the slot itself.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/errors.hpp"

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

  // What the inline forms hold.
  static constexpr std::int64_t kIntLimit = std::int64_t{1} << 46;  // integers in [-it, it)
  static constexpr std::size_t kTextInline = 2047;                  // bytes
  static constexpr std::uint64_t kTextOffsets = std::uint64_t{1} << 36;
  static constexpr std::uint32_t kListInline = 32767;  // items
  static constexpr int kEnumTypes = 1 << 16;
  static constexpr int kDefinedTypes = 1 << 15;

  constexpr Slot() = default;  // unset

  static Slot derived() { return boxed(kDerived, 0); }
  static Slot unknown() { return boxed(kUnknown, 0); }
  static Slot ofBool(bool b) { return boxed(kBool, b ? 1 : 0); }
  static Slot ofReal(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    const bool nan = (bits & ~kSign) > kInfinity;
    return Slot(nan ? kQuietNaN : bits);
  }
  /// A real the caller knows to be finite (no NaN to make positive).
  static Slot ofFiniteReal(double d) { return Slot(std::bit_cast<std::uint64_t>(d)); }
  static Slot ofRef(std::uint32_t index) { return boxed(kRef, index); }
  static Slot ofEnum(int type, int word) {
    return boxed(kEnum,
                 (static_cast<std::uint64_t>(type) << 31) | static_cast<std::uint32_t>(word));
  }
  static Slot ofTyped(int definedType, std::uint32_t inner) {
    return boxed(kTyped, (static_cast<std::uint64_t>(definedType) << 32) | inner);
  }
  /// An integer; one past the inline range takes 8 bytes at the end of `chars`.
  template <class Chars>
  static Slot ofInt(std::int64_t v, Chars& chars) {
    if (v >= -kIntLimit && v < kIntLimit)
      return boxed(kInt, static_cast<std::uint64_t>(v) & kPayload);
    const std::uint64_t at = longAt(chars.size());
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    chars.append(bytes, 8);
    return boxed(kIntWide, at);
  }
  /// Characters a text of `length` takes in the text beyond its own.
  static constexpr std::size_t textExtra(std::size_t length) {
    return length > kTextInline ? 8 : 0;
  }
  /// Appends `t` to `chars` (after its length where it is long) and returns its slot.
  template <class Chars>
  static Slot appendText(Chars& chars, std::string_view t, bool binary = false) {
    const std::uint64_t at = chars.size();
    if (t.size() <= kTextInline && at < kTextOffsets) [[likely]] {
      chars.append(t.data(), t.size());
      return boxed(binary ? kBinary : kText, (at << 11) | t.size());
    }
    return appendLongText(chars, t, binary);
  }
  /// appendText for a text that does not fit a slot's inline form, out of the way of the
  /// inline one.
  template <class Chars>
  [[gnu::noinline]] static Slot appendLongText(Chars& chars, std::string_view t, bool binary) {
    const std::uint64_t at = longAt(chars.size());
    const std::uint64_t length = t.size();
    char bytes[8];
    std::memcpy(bytes, &length, 8);
    chars.append(bytes, 8);
    chars.append(t.data(), t.size());
    return boxed(binary ? kBinaryLong : kTextLong, at);
  }
  /// Slots a list of `count` elements takes after its elements.
  static constexpr std::uint32_t listExtra(std::uint32_t count) {
    return count > kListInline ? 1 : 0;
  }
  /// The list of slots [first, first + count) of `slots`, whose listExtra(count) slots after
  /// them the caller has made.
  template <class Arena>
  static Slot ofList(Arena& slots, std::uint32_t first, std::uint32_t count) {
    if (count <= kListInline)
      return boxed(kList, (static_cast<std::uint64_t>(count) << 32) | first);
    slots[first + count] = boxed(kInt, count);
    return boxed(kListLong, std::uint64_t{first} + count);
  }

  SlotKind kind() const {
    static constexpr SlotKind kKinds[16] = {
        SlotKind::Unset,  SlotKind::Derived, SlotKind::Bool,   SlotKind::Unknown,
        SlotKind::Int,    SlotKind::Enum,    SlotKind::Ref,    SlotKind::Int,
        SlotKind::Text,   SlotKind::Text,    SlotKind::Binary, SlotKind::Binary,
        SlotKind::ListOf, SlotKind::ListOf,  SlotKind::Typed,  SlotKind::Unset};
    return isBoxed() ? kKinds[tag()] : SlotKind::Real;
  }
  // The kinds the validator's rules ask for most, each one comparison.
  bool isUnset() const { return bits_ == Slot().bits_; }
  bool isRef() const { return (bits_ >> 47) == ((kBoxes << 4) | kRef); }
  // And the two the writer meets most after those: a text or list in the slot's own form.
  bool isShortText() const { return (bits_ >> 47) == ((kBoxes << 4) | kText); }
  bool isShortList() const { return (bits_ >> 47) == ((kBoxes << 4) | kList); }
  /// An isShortText slot's text, in the text that starts at `chars`.
  std::string_view shortText(const char* chars) const {
    return {chars + (payload() >> 11), static_cast<std::size_t>(payload() & kTextInline)};
  }
  bool boolean() const { return payload() != 0; }
  double real() const { return std::bit_cast<double>(bits_); }
  std::int64_t integer(std::string_view chars) const {
    if (tag() == kInt) return static_cast<std::int64_t>(bits_ << 17) >> 17;
    std::int64_t v;
    std::memcpy(&v, chars.data() + payload(), 8);
    return v;
  }
  std::string_view text(std::string_view chars) const {
    const std::uint64_t p = payload();
    if (tag() == kText || tag() == kBinary) return chars.substr(p >> 11, p & kTextInline);
    return chars.substr(p + 8, longLength(chars));
  }
  std::size_t textSize(std::string_view chars) const {
    return tag() == kText || tag() == kBinary ? payload() & kTextInline : longLength(chars);
  }
  std::uint32_t ref() const { return static_cast<std::uint32_t>(bits_); }
  int enumType() const { return static_cast<int>(payload() >> 31); }
  int enumWord() const { return static_cast<int>(bits_ & 0x7FFFFFFF); }
  int typedType() const { return static_cast<int>(payload() >> 32); }
  std::uint32_t typedInner() const { return static_cast<std::uint32_t>(bits_); }
  template <class Arena>
  Run list(const Arena& slots) const {
    if (tag() == kList)
      return {static_cast<std::uint32_t>(bits_), static_cast<std::uint32_t>(payload() >> 32)};
    const auto trailer = static_cast<std::uint32_t>(bits_);
    const auto count = static_cast<std::uint32_t>(slots[trailer].bits_);
    return {trailer - count, count};
  }

  /// A reference redirected to `index`.
  Slot withRef(std::uint32_t index) const { return ofRef(index); }
  /// The slot moved with its arenas: what it holds in other slots `slotShift` on, in the
  /// text `charShift` on (references are the mover's to map).
  Slot shifted(std::int64_t slotShift, std::int64_t charShift) const {
    if (!isBoxed()) return *this;
    const std::uint64_t p = payload();
    switch (tag()) {
      case kList:
      case kTyped:
        return boxed(tag(), (p & ~std::uint64_t{0xFFFFFFFF}) |
                                static_cast<std::uint32_t>(
                                    static_cast<std::int64_t>(p & 0xFFFFFFFF) + slotShift));
      case kListLong:
        return boxed(kListLong,
                     static_cast<std::uint32_t>(static_cast<std::int64_t>(p) + slotShift));
      case kText:
      case kBinary: {
        const auto at = static_cast<std::uint64_t>(static_cast<std::int64_t>(p >> 11) + charShift);
        if (at >= kTextOffsets) tooMuchText(at);
        return boxed(tag(), (at << 11) | (p & kTextInline));
      }
      case kIntWide:
      case kTextLong:
      case kBinaryLong:
        return boxed(tag(),
                     longAt(static_cast<std::uint64_t>(static_cast<std::int64_t>(p) + charShift)));
      default: return *this;
    }
  }
  /// A list or typed value, which holds more in other slots.
  bool holdsSlots() const { return isBoxed() && tag() >= kList; }
  /// A value that keeps characters of its own in the text: [charsBegin, charsEnd).
  bool ownsChars() const { return isBoxed() && tag() >= kIntWide && tag() < kList; }
  std::uint64_t charsBegin() const {
    return tag() == kText || tag() == kBinary ? payload() >> 11 : payload();
  }
  std::uint64_t charsEnd(std::string_view chars) const {
    const std::uint64_t p = payload();
    if (tag() == kText || tag() == kBinary) return (p >> 11) + (p & kTextInline);
    return p + 8 + (tag() == kIntWide ? 0 : longLength(chars));
  }
  /// The same text at `offset`, which holds as many characters (22, a GlobalId's, where the
  /// text is long).
  Slot withTextAt(std::uint64_t offset) const {
    if (offset >= kTextOffsets) tooMuchText(offset);
    const std::uint64_t length = tag() == kText ? payload() & kTextInline : 22;
    return boxed(kText, (offset << 11) | length);
  }

 private:
  // Tags, ordered so that the values with characters of their own, and those with slots of
  // their own, are each a run.
  enum : unsigned {
    kUnset,
    kDerived,
    kBool,
    kUnknown,
    kInt,
    kEnum,
    kRef,
    kIntWide,
    kText,
    kTextLong,
    kBinary,
    kBinaryLong,
    kList,
    kListLong,
    kTyped,
  };
  static constexpr std::uint64_t kBoxes = 0x1FFF;  // the top 13 bits of a tagged slot
  static constexpr std::uint64_t kPayload = (std::uint64_t{1} << 47) - 1;
  static constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kInfinity = 0x7FF0000000000000;
  static constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000;

  constexpr explicit Slot(std::uint64_t bits) : bits_(bits) {}
  static constexpr Slot boxed(unsigned tag, std::uint64_t payload) {
    return Slot((kBoxes << 51) | (std::uint64_t{tag} << 47) | payload);
  }
  bool isBoxed() const { return (bits_ >> 51) == kBoxes; }
  unsigned tag() const { return static_cast<unsigned>(bits_ >> 47) & 15; }
  std::uint64_t payload() const { return bits_ & kPayload; }
  std::uint64_t longLength(std::string_view chars) const {
    std::uint64_t n;
    std::memcpy(&n, chars.data() + payload(), 8);
    return n;
  }
  static std::uint64_t longAt(std::uint64_t at) {
    if (at > kPayload) tooMuchText(at);
    return at;
  }
  [[noreturn]] static void tooMuchText(std::uint64_t at) {
    throw Error("a value at text offset " + std::to_string(at) + ", past what a slot can hold");
  }

  std::uint64_t bits_ = (kBoxes << 51) | (std::uint64_t{kUnset} << 47);
};
static_assert(sizeof(Slot) == 8);
static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);
// Type indices are int16 in the schema tables, and lists and typed values name slots as
// 32-bit positions, as EntityRec::first_slot does.
static_assert(Slot::kEnumTypes > INT16_MAX && Slot::kDefinedTypes > INT16_MAX);

}  // namespace structifc::ifc
