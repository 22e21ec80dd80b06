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

#include "ifc/file.hpp"
#include "ifc/file_impl.hpp"
#include "ifc/step_format.hpp"

namespace structifc::ifc {

namespace {

constexpr std::size_t kChunk = 1 << 20;

// Instance ids, two digits at a time and inline: every line has one and most values are one.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* writeId(char* p, std::uint32_t v) {
  const int n = v < 10           ? 1
                : v < 100        ? 2
                : v < 1000       ? 3
                : v < 10000      ? 4
                : v < 100000     ? 5
                : v < 1000000    ? 6
                : v < 10000000   ? 7
                : v < 100000000  ? 8
                : v < 1000000000 ? 9
                                 : 10;
  char* const end = p + n;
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
    std::vector<std::string> heads(types);  // "=IFCBEAM(" per type, made when first needed
    for (const EntityRec& rec : m_.entities) {
      room(kValueRoom);
      *p_++ = '#';
      p_ = writeId(p_, rec.id);
      std::string& head = heads[rec.type];
      if (head.empty()) head = "=" + m_.schema.upperName(rec.type) + "(";
      put(head);
      const auto attrs = m_.schema.attributes(rec.type);
      for (std::uint32_t i = 0; i < rec.attr_count; ++i) {
        room(kValueRoom);
        if (i) *p_++ = ',';
        if (attrs[i].derived)
          *p_++ = '*';
        else
          next(m_.slots[rec.first_slot + i]);
      }
      put(");\n");
    }
  }

  void footer() {
    put("ENDSEC;\nEND-ISO-10303-21;\n");
    drain();
  }

 private:
  // Room a single number, reference, mark or short name needs; longer text checks its own.
  static constexpr std::size_t kValueRoom = 128;
  static constexpr std::size_t kSlack = 2 * kValueRoom;

  // Makes room for n more bytes (n <= kValueRoom) past the chunk limit's slack.
  void room(std::size_t n) {
    if (p_ + n > limit_) drain();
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
  void text(std::string_view t) {
    static constexpr auto kPlain = [] {
      std::array<unsigned char, 256> p{};
      for (int c = 0x20; c <= 0x7E; ++c) p[static_cast<std::size_t>(c)] = 1;
      p['\''] = p['\\'] = 0;
      return p;
    }();
    unsigned char plain = t.size() <= kValueRoom - 2;
    for (const char c : t) plain &= kPlain[static_cast<unsigned char>(c)];
    if (plain) {
      room(t.size() + 2);
      *p_++ = '\'';
      std::memcpy(p_, t.data(), t.size());
      p_ += t.size();
      *p_++ = '\'';
      return;
    }
    escaped_.clear();
    step::appendString(escaped_, t);
    put(escaped_);
  }

  // Whole numbers (most coordinates and sizes of a structural model) as integers, when that
  // is the form the shortest round trip takes: the fixed one, unless the scientific one is
  // shorter. False, with nothing written, for any other number.
  bool whole(double d) {
    if (!(d > -1e15 && d < 1e15)) return false;
    const auto n = static_cast<std::int64_t>(d);
    if (static_cast<double>(n) != d) return false;
    if (n == 0) {
      if (std::signbit(d)) *p_++ = '-';
      *p_++ = '0';
      *p_++ = '.';
      return true;
    }
    char* const end = std::to_chars(p_, p_ + 24, n).ptr;
    const auto digits = static_cast<std::size_t>(end - p_) - (n < 0 ? 1 : 0);
    std::size_t zeros = 0;
    while (end[-1 - static_cast<std::ptrdiff_t>(zeros)] == '0') ++zeros;
    const std::size_t mantissa = digits - zeros;
    const std::size_t scientific = mantissa + (mantissa > 1 ? 1 : 0) + 4;  // d[.ddd]e+XX
    if (digits > scientific) return false;
    p_ = end;
    *p_++ = '.';
    return true;
  }

  // Formats d at p_, with room for 40 characters.
  void formatReal(double d) {
    if (whole(d)) return;
    char* const start = p_;
    p_ = std::to_chars(p_, p_ + 40, d).ptr;
    // Always a decimal point, and an upper-case exponent: 6000., 1.E+16, -1.5E-05.
    char* e = start;
    while (e < p_ && *e != 'e' && *e != '.') ++e;
    if (e == p_) {
      *p_++ = '.';
      return;
    }
    if (*e == '.') {
      while (e < p_ && *e != 'e') ++e;
      if (e < p_) *e = 'E';
      return;
    }
    std::memmove(e + 1, e, static_cast<std::size_t>(p_ - e));
    *e = '.';
    e[1] = 'E';
    ++p_;
  }

  // The same reals come back all through a model (sizes, unit vectors, levels, the
  // coordinates of repeated profiles): their text is made once and then copied from a
  // small table keyed by their bits.
  void real(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    RealText& r = reals_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kRealTextBits)];
    if (r.bits == bits) {
      std::memcpy(p_, r.text, sizeof r.text);  // the whole entry: one fixed-size copy
      p_ += r.size;
      return;
    }
    if (!std::isfinite(d)) throw SchemaError("a non-finite real cannot be written");
    char* const start = p_;
    formatReal(d);
    const auto size = static_cast<std::size_t>(p_ - start);
    if (size > sizeof r.text) return;
    r.bits = bits;
    r.size = static_cast<std::uint8_t>(size);
    std::memcpy(r.text, start, size);
  }

  // References, unset values and reals, most of what a file holds, without value()'s call;
  // the caller has made room for a value.
  [[gnu::always_inline]] void next(const Slot& s) {
    if (s.isRef()) {
      *p_++ = '#';
      p_ = writeId(p_, m_.dense ? s.ref() + 1 : m_.entities[s.ref()].id);
    } else if (s.isUnset()) {
      *p_++ = '$';
    } else if (s.kind() == SlotKind::Real) {
      real(s.real());
    } else {
      value(s);
    }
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
      case SlotKind::Real: real(s.real()); break;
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
      case SlotKind::ListOf: {
        const Slot::Run run = m_.list(s);
        *p_++ = '(';
        for (std::uint32_t i = 0; i < run.count; ++i) {
          room(kValueRoom);
          if (i) *p_++ = ',';
          next(m_.slots[run.first + i]);
        }
        put(')');
        break;
      }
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
  // Never a key: a real's slot never has its top 13 bits set (see slot.hpp).
  static constexpr std::uint64_t kNoReal = ~std::uint64_t{0};
  struct RealText {
    std::uint64_t bits = kNoReal;
    std::uint8_t size = 0;
    char text[31];  // the longest shortest form, -2.2250738585072014E-308, takes 24
  };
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
