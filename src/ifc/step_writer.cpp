// Streams the file as ISO 10303-21 text through a fixed buffer.

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/step_format.hpp"

namespace structifc::ifc {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// Ids of 10^8 and past, two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digit count from the bit width (log10 2 ~ 1233 / 4096), corrected by one comparison.
constexpr std::uint32_t kTens[] = {0,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};

inline int digitCount(std::uint32_t v) {
  const int t = (std::bit_width(v | 1) * 1233) >> 12;
  return t + 1 - (v < kTens[t] ? 1 : 0);
}

inline char* writeLongId(char* p, std::uint32_t v) {
  char* const end = p + digitCount(v);
  char* q = end;
  while (v >= 100) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * v, 2);
  } else {
    *--q = static_cast<char>('0' + v);
  }
  return end;
}

// The four decimal digits of every number below 10^4 as byte values, the first digit in
// the lowest byte.
constexpr auto kFourDigits = [] {
  std::array<std::uint32_t, 10000> t{};
  for (std::uint32_t v = 0; v < t.size(); ++v)
    t[v] = (v / 1000) | (v / 100 % 10) << 8 | (v / 10 % 10) << 16 | (v % 10) << 24;
  return t;
}();

// The eight decimal digits of v < 10^8 the same way.
inline std::uint64_t eightDigits(std::uint32_t v) {
  const std::uint32_t high = v / 10000;
  return kFourDigits[high] | std::uint64_t{kFourDigits[v - high * 10000]} << 32;
}

// Writes eight bytes at p whatever the id's length, then moves past its digits only.
inline char* writeId(char* p, std::uint32_t v) {
  static_assert(std::endian::native == std::endian::little);
  if (v >= 100000000) [[unlikely]]
    return writeLongId(p, v);
  const std::uint64_t d = eightDigits(v);
  // Leading zero digits, in bits; the last digit stays, so 0 is "0".
  const int zeros = std::countr_zero(d | (std::uint64_t{1} << 56)) & ~7;
  const std::uint64_t text = (d + 0x3030303030303030u) >> zeros;
  std::memcpy(p, &text, 8);
  return p + 8 - zeros / 8;
}

// Whether every byte is printable ASCII other than an apostrophe or a backslash, eight at a
// time. Each test works on the low seven bits of a byte, where adding a constant below 0x80
// never carries into the next byte: exact, not a filter.
[[gnu::always_inline]] inline std::uint64_t plainBits(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  const std::uint64_t low = x & ~kHigh;
  const std::uint64_t printable = (low + (0x80 - 0x20) * kOnes) & ~(low + kOnes);  // 20..7E
  const std::uint64_t quote = low ^ ('\'' * kOnes), slash = low ^ ('\\' * kOnes);
  const std::uint64_t other = (quote + 0x7F * kOnes) & (slash + 0x7F * kOnes);  // neither
  return printable & other & ~x & kHigh;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time, one bit a byte: as a signed byte a plain one is above
// 0x1F and below 0x7F (which leaves out 0x80 and up), and neither of the two.
[[gnu::always_inline]] inline unsigned plainMask(__m128i x) {
  const __m128i printable =
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F)));
  const __m128i quoted =
      _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(quoted, printable)));
}
#endif

// Copies t to out (which has room for it) and tells whether all of it is plain, in words:
// the last word overlaps the one before it rather than being read byte by byte.
[[gnu::always_inline]] inline bool copyPlain(char* out, std::string_view t) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const char* const c = t.data();
  const std::size_t n = t.size();
  std::uint64_t w, all = kHigh;
#if defined(__SSE2__)
  if (n >= 16) {
    unsigned plain = 0xFFFF;
    for (std::size_t i = 0; i + 16 < n; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
      plain &= plainMask(x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), x);
    return (plain & plainMask(x)) == 0xFFFF;
  }
  if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, c, 8);
    std::memcpy(&tail, c + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
    const __m128i both = _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head));
    return plainMask(both) == 0xFFFF;
  }
#else
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&w, c + i, 8);
      all &= plainBits(w);
      std::memcpy(out + i, &w, 8);
    }
    std::memcpy(&w, c + n - 8, 8);
    std::memcpy(out + n - 8, &w, 8);
    return (all & plainBits(w)) == kHigh;
  }
#endif
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, c, 4);
    std::memcpy(&tail, c + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
    return plainBits(head | std::uint64_t{tail} << 32) == kHigh;
  }
  w = 0x4141414141414141u;  // plain letters where there is no character
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = c[i];
    w = (w << 8) | static_cast<unsigned char>(c[i]);
  }
  return (all & plainBits(w)) == kHigh;
}

// Entities are formatted straight into one fixed buffer (numbers with std::to_chars, names
// copied from the schema's tables) and the buffer goes out whenever it is nearly full.
template <typename Flush>
class Writer {
 public:
  Writer(const File::Impl& m, Flush flush)
      : m_(m), flush_(std::move(flush)), buf_(new char[kChunk + kSlack]) {
    p_ = buf_.get();
    limit_ = p_ + kChunk;
  }

  void header(const Header& h) {
    put("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(");
    stringList(h.description);
    put(',');
    text(h.implementation_level);
    put(");\nFILE_NAME(");
    text(h.name);
    put(',');
    text(h.time_stamp);
    put(',');
    stringList(h.author);
    put(',');
    stringList(h.organization);
    put(',');
    text(h.preprocessor_version);
    put(',');
    text(h.originating_system);
    put(',');
    text(h.authorization);
    put(");\nFILE_SCHEMA(");
    stringList(h.schema);
    put(");\nENDSEC;\nDATA;\n");
  }

  void data() {
    const std::size_t types = m_.schema.entityCount();
    // "=IFCBEAM(" per type, copied whole; a name too long for it goes the slow way.
    std::vector<Head> heads(types);
    for (std::size_t t = 0; t < types; ++t) {
      const std::string& name = m_.schema.upperName(static_cast<int>(t));
      if (name.size() + 2 <= sizeof heads[t].text) {
        heads[t].text[0] = '=';
        std::memcpy(heads[t].text + 1, name.data(), name.size());
        heads[t].text[name.size() + 1] = '(';
        heads[t].size = static_cast<std::uint8_t>(name.size() + 2);
      }
      for (const schema::Attribute& a : m_.schema.attributes(static_cast<int>(t)))
        heads[t].derived |= a.derived;
    }
    // Ids mostly count up line by line: the last one's text is counted up in place while
    // that stays within its last digit.
    char line[16] = "#";
    std::size_t lineSize = 0;
    std::uint32_t lastId = 0;
    char* p = p_;
    const Reading r{m_};
    for (const EntityRec& rec : m_.entities) {
      p = room(p, kHeadRoom);
      if (rec.id == lastId + 1 && lineSize && line[lineSize - 1] != '9') {
        ++line[lineSize - 1];
      } else {
        lineSize = static_cast<std::size_t>(writeId(line + 1, rec.id) - line);
      }
      lastId = rec.id;
      std::memcpy(p, line, sizeof line);
      p += lineSize;
      const Head& head = heads[rec.type];
      if (head.size) {
        std::memcpy(p, head.text, sizeof head.text);
        p += head.size;
      } else {
        p_ = p;
        put("=" + m_.schema.upperName(rec.type) + "(");
        p = p_;
      }
      if (head.derived) [[unlikely]]
        p = withDerived(p, rec, r);
      else
        p = values<true>(p, rec.first_slot, rec.attr_count, r);
      std::memcpy(p, ");\n", 3);
      p += 3;
    }
    p_ = p;
  }

  void footer() {
    put("ENDSEC;\nEND-ISO-10303-21;\n");
    drain();
  }

 private:
  // Room a single number, reference, mark or short name needs; longer text checks its own.
  static constexpr std::size_t kValueRoom = 128;
  static constexpr std::size_t kSlack = 2 * kValueRoom;
  // What a reference, unset value, real or text of up to 29 characters with its comma may
  // touch: a real's text is copied from its table entry whole (31 bytes), though it
  // advances by 25 at most.
  static constexpr std::size_t kValueMax = 32;
  static constexpr std::size_t kCloseRoom = 3;       // ");\n"
  static constexpr std::size_t kBlock = 64;          // values per room check
  static constexpr std::size_t kHeadRoom = 11 + 48;  // '#' and the id, a Head
  struct Head {
    char text[46];
    std::uint8_t size = 0;  // 0: the name does not fit
    bool derived = false;   // an attribute of the type is redeclared as derived
  };
  // Never a key: a real's slot never has its top 13 bits set (see slot.hpp).
  static constexpr std::uint64_t kNoReal = ~std::uint64_t{0};
  struct RealText {
    std::uint64_t bits = kNoReal;
    std::uint8_t size = 0;
    char text[31];  // the longest shortest form, -2.2250738585072014E-308, takes 24
  };
  // What a reference or a text needs, read once: the text written through a char pointer
  // could be any object to the compiler, so the members would be read again after every
  // store.
  struct Reading {
    explicit Reading(const File::Impl& m)
        : dense(m.dense), records(m.entities.data()), chars(m.chars.data()) {}
    std::uint32_t id(const Slot& v) const { return dense ? v.ref() + 1 : records[v.ref()].id; }
    bool dense;
    const EntityRec* records;
    const char* chars;
  };

  // Makes room for n more bytes before the chunk's limit (n at most a block of values).
  void room(std::size_t n) {
    if (p_ + n > limit_) drain();
  }
  // The same where the position is p, kept in a register by the caller; returns the
  // position, which moves back to the buffer's start when it is drained.
  char* room(char* p, std::size_t n) {
    if (p + n > limit_) [[unlikely]] {
      p_ = p;
      drain();
      p = p_;
    }
    return p;
  }
  void put(char c) {
    room(1);
    *p_++ = c;
  }
  void put(std::string_view t) {
    if (t.size() > kValueRoom) {
      drain();
      flush_(t.data(), t.size());
      return;
    }
    room(t.size());
    std::memcpy(p_, t.data(), t.size());
    p_ += t.size();
  }

  void stringList(const std::vector<std::string>& l) {
    put('(');
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i) put(',');
      text(l[i]);
    }
    put(')');
  }

  // A STRING: printable ASCII without quotes or backslashes goes as it is, anything else
  // through the escaping formatter.
  [[gnu::always_inline]] void text(std::string_view t) {
    const std::size_t n = t.size();
    if (n <= kValueRoom - 2) {
      room(n + 2);
      if (copyPlain(p_ + 1, t)) {
        char* const p = p_;
        *p = '\'';
        p[n + 1] = '\'';
        p_ = p + n + 2;
        return;
      }
    }
    escapedText(t);
  }

  [[gnu::noinline]] void escapedText(std::string_view t) {
    escaped_.clear();
    step::appendString(escaped_, t);
    put(escaped_);
  }

  // Whole numbers (most coordinates and sizes of a structural model) as integers, when that
  // is the form the shortest round trip takes: the fixed one, unless the scientific one is
  // shorter. Null, with nothing written, for any other number.
  static char* whole(char* p, double d) {
    if (!(d > -1e15 && d < 1e15)) return nullptr;
    const auto n = static_cast<std::int64_t>(d);
    if (static_cast<double>(n) != d) return nullptr;
    if (n == 0) {
      if (std::signbit(d)) *p++ = '-';
      *p++ = '0';
      *p++ = '.';
      return p;
    }
    char* const end = std::to_chars(p, p + 24, n).ptr;
    const auto digits = static_cast<std::size_t>(end - p) - (n < 0 ? 1 : 0);
    std::size_t zeros = 0;
    while (end[-1 - static_cast<std::ptrdiff_t>(zeros)] == '0') ++zeros;
    const std::size_t mantissa = digits - zeros;
    const std::size_t scientific = mantissa + (mantissa > 1 ? 1 : 0) + 4;  // d[.ddd]e+XX
    if (digits > scientific) return nullptr;
    *end = '.';
    return end + 1;
  }

  // Formats d at p, with room for 40 characters; returns the end.
  static char* formatReal(char* p, double d) {
    if (char* const end = whole(p, d)) return end;
    char* const start = p;
    p = std::to_chars(p, p + 40, d).ptr;
    // Always a decimal point, and an upper-case exponent: 6000., 1.E+16, -1.5E-05.
    char* e = start;
    while (e < p && *e != 'e' && *e != '.') ++e;
    if (e == p) {
      *p++ = '.';
      return p;
    }
    if (*e == '.') {
      while (e < p && *e != 'e') ++e;
      if (e < p) *e = 'E';
      return p;
    }
    std::memmove(e + 1, e, static_cast<std::size_t>(p - e));
    *e = '.';
    e[1] = 'E';
    return p + 1;
  }

  // The same reals come back all through a model (sizes, unit vectors, levels, the
  // coordinates of repeated profiles): their text is made once and then copied from a
  // small table keyed by their bits.
  [[gnu::always_inline]] char* real(char* p, double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    RealText& r = reals_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kRealTextBits)];
    if (r.bits == bits) {
      std::memcpy(p, r.text, sizeof r.text);  // the whole entry: one fixed-size copy
      return p + r.size;
    }
    return newReal(p, d, r);
  }

  [[gnu::noinline]] static char* newReal(char* p, double d, RealText& r) {
    if (!std::isfinite(d)) throw SchemaError("a non-finite real cannot be written");
    char* const end = formatReal(p, d);
    const auto size = static_cast<std::size_t>(end - p);
    if (size > sizeof r.text) return end;
    r.bits = std::bit_cast<std::uint64_t>(d);
    r.size = static_cast<std::uint8_t>(size);
    std::memcpy(r.text, p, size);
    return end;
  }

  // Slots [first, first + n) between commas at p, the end returned, with room after it for
  // a closing ");\n". References, unset values, reals and short texts, most of what a file
  // holds, go inline into room made once for up to a block of them; any other value makes
  // its own room, and room for the rest after it. Each value is written with a comma after
  // it, the last comma taken back.
  // An instance's own values (Outer) take their lists inline, the lists in those go through
  // list().
  template <bool Outer>
  [[gnu::always_inline]] char* values(char* p, std::size_t first, std::size_t n, const Reading& r) {
    if (n - 1 < kBlock && (first & (SlotArena::kChunk - 1)) + n <= SlotArena::kChunk) {
      p = room(p, n * kValueMax + kCloseRoom);
      const Slot* const s = &m_.slots[first];
      for (std::size_t i = 0; i < n; ++i) p = one<Outer>(p, s[i], n - i, r);
      return p - 1;
    }
    return manyValues(p, first, n, r);
  }

  // An empty list, a long one, or slots that lie in two of the arena's chunks.
  [[gnu::noinline]] char* manyValues(char* p, std::size_t first, std::size_t n, const Reading r) {
    p = room(p, kCloseRoom);
    if (n == 0) return p;
    for (std::size_t i = first, end = first + n; i < end;) {
      const std::size_t stop = std::min({end, i + kBlock, (i | (SlotArena::kChunk - 1)) + 1});
      p = room(p, (stop - i) * kValueMax + kCloseRoom);
      const Slot* const s = &m_.slots[i];
      for (std::size_t k = 0; k < stop - i; ++k) p = one<false>(p, s[k], stop - i - k, r);
      i = stop;
    }
    return p - 1;
  }

  // One value and its comma at p, the end returned; `left` counts it and the values after
  // it in the room made.
  template <bool Outer>
  [[gnu::always_inline]] char* one(char* p, const Slot& v, std::size_t left, const Reading& r) {
    if (v.isRef()) {
      *p = '#';
      p = writeId(p + 1, r.id(v));
    } else if (isReal(v)) {
      p = real(p, v.real());
    } else if (v.isUnset()) {
      *p++ = '$';
    } else if (v.isShortText()) {
      p = shortText(p, v.shortText(r.chars), left);
    } else if (v.isShortList()) {
      if constexpr (Outer)
        p = listAt(p, v, left, r);
      else
        p = list(p, v, left, r);
    } else {
      p_ = p;
      value(v);
      p = room(p_, left * kValueMax + kCloseRoom);
    }
    *p = ',';
    return p + 1;
  }

  // A text up to 29 characters fits the room its value has; a longer one makes its own.
  [[gnu::always_inline]] char* shortText(char* p, std::string_view t, std::size_t left) {
    const std::size_t n = t.size();
    if (n > kValueMax - 3) [[unlikely]]
      p = room(p, n + left * kValueMax + kCloseRoom);
    if (copyPlain(p + 1, t)) [[likely]] {
      *p = '\'';
      p[n + 1] = '\'';
      return p + n + 2;
    }
    p_ = p;
    escapedText(t);
    return room(p_, left * kValueMax + kCloseRoom);
  }

  // A list and room after it for `left` more values.
  [[gnu::always_inline]] char* listAt(char* p, const Slot& v, std::size_t left, const Reading& r) {
    const Slot::Run run = m_.list(v);
    *p++ = '(';
    p = values<false>(p, run.first, run.count, r);
    *p++ = ')';
    return room(p, left * kValueMax + kCloseRoom);
  }
  // The same out of line, for lists within lists and other rare places. The Reading is a
  // copy of its own, which no char store may change.
  [[gnu::noinline]] char* list(char* p, const Slot& v, std::size_t left, const Reading r) {
    return listAt(p, v, left, r);
  }

  // The rare entity that redeclares an attribute as derived: '*' whatever its slot holds.
  [[gnu::noinline]] char* withDerived(char* p, const EntityRec& rec, const Reading r) {
    const auto attrs = m_.schema.attributes(rec.type);
    for (std::uint32_t i = 0; i < rec.attr_count; ++i) {
      p = room(p, kValueMax + kCloseRoom);
      if (i) *p++ = ',';
      if (attrs[i].derived)
        *p++ = '*';
      else
        p = values<false>(p, rec.first_slot + i, 1, r);
    }
    return room(p, kCloseRoom);
  }

  static bool isReal(const Slot& s) {
    return (std::bit_cast<std::uint64_t>(s.real()) >> 51) != 0x1FFF;
  }

  // Every form but text and lists fits in the room made first; those check their own.
  void value(const Slot& s) {
    room(kValueRoom);
    switch (s.kind()) {
      case SlotKind::Unset: *p_++ = '$'; break;
      case SlotKind::Derived: *p_++ = '*'; break;
      case SlotKind::Bool:
        std::memcpy(p_, s.boolean() ? ".T." : ".F.", 3);
        p_ += 3;
        break;
      case SlotKind::Unknown:
        std::memcpy(p_, ".U.", 3);
        p_ += 3;
        break;
      case SlotKind::Int: p_ = std::to_chars(p_, p_ + 24, m_.integer(s)).ptr; break;
      case SlotKind::Real: p_ = real(p_, s.real()); break;
      case SlotKind::Text: text(m_.text(s)); break;
      case SlotKind::Binary:
        put('"');
        put(m_.text(s));
        put('"');
        break;
      case SlotKind::Enum: {
        const std::string_view w = m_.schema.word(s.enumType(), s.enumWord());
        put('.');
        put(w);
        put('.');
        break;
      }
      case SlotKind::Ref:
        *p_++ = '#';
        p_ = writeId(p_, m_.dense ? s.ref() + 1 : m_.entities[s.ref()].id);
        break;
      case SlotKind::ListOf: p_ = list(p_, s, 0, Reading{m_}); break;
      case SlotKind::Typed:
        put(m_.schema.upperDefinedName(s.typedType()));
        put('(');
        value(m_.slots[s.typedInner()]);
        put(')');
        break;
    }
  }

  void drain() {
    if (p_ != buf_.get()) flush_(buf_.get(), static_cast<std::size_t>(p_ - buf_.get()));
    p_ = buf_.get();
  }

  const File::Impl& m_;
  Flush flush_;
  std::unique_ptr<char[]> buf_;
  char* p_ = nullptr;
  char* limit_ = nullptr;
  std::string escaped_;
  static constexpr int kRealTextBits = 12;
  std::unique_ptr<RealText[]> reals_{new RealText[std::size_t{1} << kRealTextBits]};
};

template <typename Flush>
void writeAll(const File& f, Flush flush) {
  Writer<Flush> w(f.impl(), std::move(flush));
  w.header(f.header());
  w.data();
  w.footer();
}

}  // namespace

void File::write(std::FILE* out) const {
  writeAll(*this, [out](const char* b, std::size_t n) {
    if (std::fwrite(b, 1, n, out) != n)
      throw Error(std::string("writing the IFC file failed: ") + std::strerror(errno));
  });
}

void File::write(std::ostream& out) const {
  writeAll(*this, [&out](const char* b, std::size_t n) {
    out.write(b, static_cast<std::streamsize>(n));
    if (!out) throw Error("writing the IFC file failed");
  });
}

std::string File::to_string() const {
  std::string all;
  writeAll(*this, [&all](const char* b, std::size_t n) { all.append(b, n); });
  return all;
}

}  // namespace structifc::ifc
