#pragma once
// The JSON tokens of a model's long lists, read straight from the text: no index of the
// whole text is built, so the memory a read touches is the text and the records it makes.
// Each reader takes only what it knows to be JSON and to mean what simdjson's parser would
// make of it; anything else it calls Other (JSON the full parser reads, such as a string
// with escapes) or Broken (not JSON), never a guess.

#include <simdjson.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/value.hpp"

namespace structifc::tokens {

/// What a reader made of the text at hand.
enum class Got { Taken, Other, Broken };

inline bool blank(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
inline bool digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

/// What may follow a number or a literal: a blank or a structural character.
inline bool delimiter(char c) {
  return blank(c) || c == ',' || c == ']' || c == '}' || c == ':' || c == '[' || c == '{';
}

inline void skipBlanks(const char*& at, const char* end) {
  const char* p = at;
  while (p < end && blank(*p)) ++p;
  at = p;
}

/// Past the string at `p` (at its opening quote), escapes skipped whole; false when the text
/// ends first. `raw` is what lies between the quotes, as written.
inline bool skipString(const char*& p, const char* end, std::string_view& raw) {
  const char* const from = ++p;
  while (p < end && *p != '"') p += *p == '\\' ? 2 : 1;
  if (p >= end) return false;
  raw = std::string_view(from, static_cast<std::size_t>(p - from));
  ++p;
  return true;
}

/// Past the value at `p`, its brackets matched and its strings skipped, without judging it:
/// what it skips is read by a full parser afterwards. False when the text ends first.
inline bool skipValue(const char*& p, const char* end) {
  std::string_view raw;
  if (p >= end) return false;
  if (*p == '"') return skipString(p, end, raw);
  if (*p != '[' && *p != '{') {
    const char* const from = p;
    while (p < end && !delimiter(*p) && *p != '"') ++p;
    return p > from && p < end;
  }
  std::size_t depth = 0;
  while (p < end) {
    const char c = *p;
    if (c == '"') {
      if (!skipString(p, end, raw)) return false;
      continue;
    }
    ++p;
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) return true;
    }
  }
  return false;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101, kTops = 0x8080808080808080;

/// The top bit of each byte of `word` that is `c`, and maybe of bytes after the first such
/// (a borrow): the lowest is exact.
inline std::uint64_t byteIn(std::uint64_t word, unsigned char c) {
  const std::uint64_t x = word ^ (kOnes * c);
  return (x - kOnes) & ~x & kTops;
}

/// A string's text: plain characters and UTF-8 taken as written; an escape is Other (the
/// full parser unescapes it), a control character or a byte that is not UTF-8 Broken.
inline Got readString(const char*& at, const char* end, std::string_view& out) {
  const char* p = at + 1;
  const char* const from = p;
  bool ascii = true;
  for (;; ++p) {
    // Eight plain characters at a time, up to the first that needs a look of its own.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t special = byteIn(word, '"') | byteIn(word, '\\') |
                                    ((word - kOnes * 0x20) & ~word & kTops) | (word & kTops);
      if (special) {
        p += std::countr_zero(special) / 8;
        break;
      }
      p += 8;
    }
    if (p >= end) return Got::Broken;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c == '\\') {
      if (end - p < 2) return Got::Broken;
      const char e = p[1];
      if (e == 'u') {
        if (end - p < 6) return Got::Broken;
        for (int k = 2; k < 6; ++k) {
          const char h = p[k];
          if (!digit(h) && !((h | 0x20) >= 'a' && (h | 0x20) <= 'f')) return Got::Broken;
        }
        return Got::Other;
      }
      return std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos ? Got::Other
                                                                              : Got::Broken;
    }
    if (c < 0x20) return Got::Broken;
    ascii = ascii && c < 0x80;
  }
  out = std::string_view(from, static_cast<std::size_t>(p - from));
  at = p + 1;
  return ascii || simdjson::validate_utf8(out.data(), out.size()) ? Got::Taken : Got::Broken;
}

/// The digits at `p`, read at once from the eight bytes there (which must be readable: the
/// padding beyond a text keeps them so): their count, 0 to 8, and, when fewer than eight,
/// their value in `n`. Most numbers of a model are integers of a few digits.
inline int leadingDigits(const char* p, std::uint64_t& n) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  const std::uint64_t values = word - kOnes * '0';
  // A byte's top bit where it is no digit: below '0' borrows, above '9' carries past 0x7f.
  // Past the first such byte the borrow may flag digits too; only the first counts.
  const std::uint64_t other = (values | (values + kOnes * 0x76)) & kTops;
  const int count = other ? std::countr_zero(other) / 8 : 8;
  if (count < 8) {
    // The digits to the top bytes, zeros before them, then the eight-digit conversion.
    std::uint64_t v = count > 0 ? values << (8 * (8 - count)) : 0;
    v = v * 10 + (v >> 8);
    n = (((v & 0x000000FF000000FF) * 0x000F424000000064) +
         (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
        32;
  }
  return count;
}

/// A number as simdjson's parser makes it: an integer as an integer, anything with a point
/// or an exponent as a real. An integer only an unsigned one holds, or a real that is not a
/// plain finite double, is Other; what is no JSON number is Broken.
inline Got readNumber(const char*& at, const char* end, Value& out) {
  // A local cursor: one that stays in a register, not written back at every digit.
  const char* p = at;
  // One digit before a comma or a bracket, the commonest of all (flags, codes, zeros).
  if (digit(p[0]) && (p[1] == ',' || p[1] == ']')) {
    out = static_cast<std::int64_t>(p[0] - '0');
    at = p + 1;
    return Got::Taken;
  }
  const char* const from = p;
  const bool negative = *p == '-';
  p += negative;
  const char* const digits = p;
  std::uint64_t n = 0;
  if (end - p >= 8) {
    const int count = leadingDigits(p, n);
    if (count < 8) p += count;
  }
  // Nineteen digits always fit 64 bits; a twentieth may not.
  const char* const most = end - digits > 19 ? digits + 19 : end;
  while (p < most && digit(*p)) n = n * 10 + static_cast<std::uint64_t>(*p++ - '0');
  bool overflow = false;
  while (p < end && digit(*p)) {
    const auto d = static_cast<std::uint64_t>(*p++ - '0');
    overflow = overflow || n > (std::numeric_limits<std::uint64_t>::max() - d) / 10;
    n = n * 10 + d;
  }
  const std::size_t count = static_cast<std::size_t>(p - digits);
  if (count == 0 || (*digits == '0' && count > 1) || p >= end) return Got::Broken;
  if (*p != '.' && *p != 'e' && *p != 'E') {
    if (!delimiter(*p) || overflow) return Got::Broken;
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
      if (n > kMost + 1) return Got::Broken;
      out = static_cast<std::int64_t>(~n + 1);
    } else {
      if (n > kMost) return Got::Other;
      out = static_cast<std::int64_t>(n);
    }
    at = p;
    return Got::Taken;
  }
  if (*p == '.') {
    const char* const fraction = ++p;
    while (p < end && digit(*p)) ++p;
    if (p == fraction) return Got::Broken;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const exponent = p;
    while (p < end && digit(*p)) ++p;
    if (p == exponent) return Got::Broken;
  }
  if (p >= end || !delimiter(*p)) return Got::Broken;
  // Correctly rounded, as simdjson's: the same double. Beyond a double's range (where
  // simdjson makes 0 of an underflow and refuses an overflow) the full parser decides.
  double d = 0;
  const auto [last, ec] = std::from_chars(from, p, d);
  if (ec != std::errc() || last != p) return Got::Other;
  out = d;
  at = p;
  return Got::Taken;
}

/// true, false or null.
inline Got readLiteral(const char*& p, const char* end, Value& out) {
  const auto word = [&](std::string_view w) {
    if (static_cast<std::size_t>(end - p) <= w.size() || std::string_view(p, w.size()) != w ||
        !delimiter(p[w.size()]))
      return false;
    p += w.size();
    return true;
  };
  if (word("true"))
    out = true;
  else if (word("false"))
    out = false;
  else if (word("null"))
    out = Value();
  else
    return Got::Broken;
  return Got::Taken;
}

}  // namespace structifc::tokens
