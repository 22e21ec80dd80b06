#pragma once
// ISO 10303-21 text forms of single values, shared by the writer and its tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace structifc::ifc::step {

/// Decodes the well-formed UTF-8 sequence at s[i] into cp and moves i past it; false (and
/// nothing moved) for a malformed, overlong or surrogate sequence.
bool decodeUtf8(std::string_view s, std::size_t& i, std::uint32_t& cp);
/// Whether every byte is ASCII (and so a character of its own), eight bytes at a time.
bool ascii(std::string_view s);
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
