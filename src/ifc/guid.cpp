#include "ifc/guid.hpp"

#include <uuid/uuid.h>

#include "core/errors.hpp"

namespace structifc {

namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string create_guid() {
  uuid_t u;
  uuid_generate_time(u);
  static const char hex[] = "0123456789abcdef";
  std::string digits;
  digits.reserve(32);
  for (unsigned char b : u) {
    digits += hex[b >> 4];
    digits += hex[b & 0xF];
  }
  return ifc::guid::compress(digits);
}

namespace ifc::guid {

std::string compress(std::string_view hex) {
  unsigned __int128 n = 0;
  int count = 0;
  for (char c : hex) {
    if (c == '-') continue;
    const int d = hexDigit(c);
    if (d < 0 || ++count > 32)
      throw ValueError("\"" + std::string(hex) + "\" is not a UUID of 32 hexadecimal digits");
    n = (n << 4) | static_cast<unsigned>(d);
  }
  if (count != 32)
    throw ValueError("\"" + std::string(hex) + "\" is not a UUID of 32 hexadecimal digits");
  std::string out(22, '0');
  for (int i = 21; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kAlphabet[static_cast<unsigned>(n & 63)];
    n >>= 6;
  }
  return out;
}

std::string expand(std::string_view g) {
  if (g.size() != 22)
    throw ValueError("\"" + std::string(g) + "\" is not a GlobalId of 22 characters");
  unsigned __int128 n = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    const char* p = nullptr;
    for (const char* a = kAlphabet; *a; ++a)
      if (*a == g[i]) p = a;
    if (!p || (i == 0 && p - kAlphabet > 3))
      throw ValueError("\"" + std::string(g) + "\" is not a GlobalId: bad character at " +
                       std::to_string(i));
    n = (n << 6) | static_cast<unsigned>(p - kAlphabet);
  }
  static const char hex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 31; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = hex[static_cast<unsigned>(n & 15)];
    n >>= 4;
  }
  return out;
}

}  // namespace ifc::guid
}  // namespace structifc
