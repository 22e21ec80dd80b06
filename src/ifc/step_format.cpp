/*
 * Writes single values in the text form of ISO 10303-21 and turns string text back into UTF-8.
 * Output goes to the end of the caller's string, and nothing is kept between calls. Both string
 * directions rest on decodeUtf8, the one strict UTF-8 check: it moves the index only on success,
 * so each caller decides what a malformed byte becomes. Writing puts U+FFFD in its place, while
 * reading takes the byte as a character code of its own.
 */
#include "ifc/step_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/errors.hpp"

namespace structifc::ifc::step {

void appendReal(std::string& out, double d) {
  if (!std::isfinite(d)) throw SchemaError("a non-finite real cannot be written");
  // The shortest round-trip form of a double takes at most 24 characters, so the conversion cannot
  // run out of room and its error code need not be looked at.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = t.find('e');
  std::string_view mantissa = e == std::string_view::npos ? t : t.substr(0, e);
  out += mantissa;
  // to_chars leaves the point out of whole mantissas: 1e+16 splits into "1" and "+16", and the
  // point added here gives 1.E+16.
  if (mantissa.find('.') == std::string_view::npos) out += '.';
  if (e != std::string_view::npos) {
    out += 'E';
    out += t.substr(e + 1);
  }
}

// The caller must ensure i < s.size(), as the first byte is read unchecked.
bool decodeUtf8(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    ++i;
    return true;
  }
  // The lead byte's top bits give the number of bytes that follow: 110 one, 1110 two, 11110 three.
  // A stray continuation byte or 0xF8 and above gives 0 and is refused.
  const std::size_t n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (n == 0 || i + n >= s.size()) return false;
  std::uint32_t v = n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 2) return false;
    v = (v << 6) | (b & 0x3F);
  }
  // Smallest value that needs each length, by count of following bytes. C0 80 decodes to 0, below
  // 0x80, and so is refused as overlong.
  static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return false;
  cp = v;
  i += n + 1;
  return true;
}

bool validUtf8(std::string_view s) {
  // Most texts are plain ASCII, which is valid UTF-8 as it is.
  if (ascii(s)) return true;
  std::uint32_t cp = 0;
  // No step in the loop header: decodeUtf8 moves i itself.
  for (std::size_t i = 0; i < s.size();)
    if (!decodeUtf8(s, i, cp)) return false;
  return true;
}

namespace {
const char kHex[] = "0123456789ABCDEF";

void appendHex4(std::string& out, unsigned v) {
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; i moves past it. Anything but a well-formed sequence
// (overlong forms and surrogates included) maps to U+FFFD, one byte at a time.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
  std::uint32_t cp = 0;
  if (decodeUtf8(s, i, cp)) return cp;
  // decodeUtf8 left i where it was, so without this step the caller's loop would not end.
  ++i;
  return 0xFFFD;
}

// Does not check cp: callers must pass no surrogate and nothing above 0x10FFFF. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

void appendString(std::string& out, std::string_view s) {
  out += '\'';
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // Holds whether char is signed or not: bytes from 0x80 are then either negative or above 0x7E,
    // and both fall outside the range.
    if (c >= 0x20 && c <= 0x7E) {
      if (c == '\'')
        out += "''";
      else if (c == '\\')
        out += "\\\\";
      else
        out += c;
      ++i;
      continue;
    }
    // A run of other characters shares one \X2\ ... \X0\ group.
    out += "\\X2\\";
    while (i < s.size() && !(s[i] >= 0x20 && s[i] <= 0x7E)) {
      const std::uint32_t cp = nextCodePoint(s, i);
      if (cp >= 0x10000) {
        // Beyond 16 bits a character becomes a surrogate pair: U+1F600 leaves 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        const std::uint32_t v = cp - 0x10000;
        appendHex4(out, 0xD800 + (v >> 10));
        appendHex4(out, 0xDC00 + (v & 0x3FF));
      } else {
        appendHex4(out, cp);
      }
    }
    out += "\\X0\\";
  }
  out += '\'';
}

std::string decodeString(std::string_view s) {
  std::string out;
  // Does not return, so the code after each call may rely on the tested condition being false.
  auto bad = [&](const std::string& why) -> void { throw ValueError("bad string escape: " + why); };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'') {
      if (i + 1 < s.size() && s[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      bad("lone apostrophe");
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Not allowed by the standard, yet common: raw UTF-8 is kept, any other byte is taken
      // as ISO 8859-1, so that the text is always valid UTF-8.
      std::uint32_t cp = 0;
      // On failure i still stands at the byte, which is then taken alone: E9 before a space
      // becomes U+00E9, written as C3 A9.
      if (!decodeUtf8(s, i, cp))
        appendUtf8(out, static_cast<unsigned char>(s[i++]));
      else
        appendUtf8(out, cp);
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      i += 2;
      continue;
    }
    if (s.substr(i, 4) == "\\X2\\" || s.substr(i, 4) == "\\X4\\") {
      const std::size_t width = s[i + 2] == '2' ? 4 : 8;
      i += 4;
      // A high surrogate waiting for its low half; 0 means none, which no high surrogate can
      // equal.
      std::uint32_t pendingHigh = 0;
      while (true) {
        // i may equal s.size() here, where substr gives an empty view; the length check below
        // keeps it from going further, which would make substr throw.
        if (s.substr(i, 4) == "\\X0\\") {
          i += 4;
          break;
        }
        if (i + width > s.size()) bad("unterminated \\X2\\ group");
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < width; ++k) {
          const int h = hexValue(s[i + k]);
          if (h < 0) bad("non-hex digit in \\X2\\ group");
          v = v * 16 + static_cast<std::uint32_t>(h);
        }
        i += width;
        if (width == 4 && v >= 0xD800 && v < 0xDC00) {
          if (pendingHigh) bad("a lone surrogate in a \\X2\\ group");
          pendingHigh = v;
          continue;
        }
        if (width == 4 && v >= 0xDC00 && v < 0xE000 && pendingHigh) {
          // The reverse of the split in appendString: D83D and DE00 give 0x10000 + 0xF400 + 0x200
          // = 0x1F600.
          v = 0x10000 + ((pendingHigh - 0xD800) << 10) + (v - 0xDC00);
          pendingHigh = 0;
        }
        // A high half still pending here was followed by something other than a low half. A low
        // half without a high one is caught by the surrogate range.
        if (pendingHigh || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
          bad("a \\X2\\ or \\X4\\ group holds a value that is no character");
        appendUtf8(out, v);
      }
      if (pendingHigh) bad("a lone surrogate in a \\X2\\ group");
      continue;
    }
    if (s.substr(i, 3) == "\\X\\") {
      if (i + 5 > s.size()) bad("truncated \\X\\ escape");
      const int h1 = hexValue(s[i + 3]), h2 = hexValue(s[i + 4]);
      if (h1 < 0 || h2 < 0) bad("non-hex digit in \\X\\ escape");
      // The two digits are the code point itself, at most 0xFF: \X\E9 gives U+00E9.
      appendUtf8(out, static_cast<std::uint32_t>(h1 * 16 + h2));
      i += 5;
      continue;
    }
    if (s.substr(i, 3) == "\\S\\") {
      if (i + 4 > s.size()) bad("truncated \\S\\ escape");
      // The character's code is raised by 0x80: \S\i turns 0x69 into U+00E9.
      appendUtf8(out, static_cast<unsigned char>(s[i + 3]) + 0x80u);
      i += 4;
      continue;
    }
    if (i + 3 < s.size() + 0 && s[i + 1] == 'P' && i + 3 < s.size() && s[i + 3] == '\\') {
      i += 4;  // code page directive: the text stays as it is
      continue;
    }
    bad("unknown escape at character " + std::to_string(i));
  }
  return out;
}

}  // namespace structifc::ifc::step
