#pragma once
// ISO 10303-21 text forms of single values, shared by the writer and its tests.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace structifc::ifc::step {

/// Decodes the well-formed UTF-8 sequence at s[i] into cp and moves i past it; false (and
/// nothing moved) for a malformed, overlong or surrogate sequence.
bool decodeUtf8(std::string_view s, std::size_t& i, std::uint32_t& cp);
/// Whether every byte is ASCII (and so a character of its own), eight bytes at a time:
/// inline, for the create path runs it on nearly every text (names, GlobalIds, tags).
inline bool ascii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  const auto word = [p](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  std::uint64_t high = 0;
  if (n >= 8) {
    // The last word may overlap the one before it: no byte loop for the tail.
    for (std::size_t k = 0; k + 8 < n; k += 8) high |= word(k);
    high |= word(n - 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    high = a | b;
  } else {
    for (std::size_t k = 0; k < n; ++k) high |= static_cast<unsigned char>(p[k]);
  }
  return (high & 0x8080808080808080ull) == 0;
}
/// Whether the whole text is well-formed UTF-8.
bool validUtf8(std::string_view s);
/// Characters (code points) of UTF-8 text, not bytes: what a string type's width counts.
inline std::size_t characterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

/// A REAL as ISO 10303-21 writes it: shortest round-trip digits, always a decimal point
/// (6000., 0.1, 1.E+16, -1.5E-05). SchemaError for NaN or infinity.
void appendReal(std::string& out, double d);

/// A STRING between apostrophes: apostrophes and backslashes doubled, characters outside
/// printable ASCII as \X2\hhhh\X0\ (UTF-16, upper-case hex).
void appendString(std::string& out, std::string_view utf8);

/// The inverse of appendString's escaping (also \X\hh, \X4\, \S\ and \P directives);
/// returns UTF-8. Throws ValueError naming the fault for a bad escape.
std::string decodeString(std::string_view escaped);

}  // namespace structifc::ifc::step
