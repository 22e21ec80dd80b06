/*
 * Cuts text to the label limit by counting code points, so the cut falls on a character's first
 * byte.
 */
#include "export/label_fit.hpp"

#include "ifc/step_format.hpp"

namespace structifc {
namespace {

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t characterCount(std::string_view utf8) {
  return ifc::step::characterCount(utf8);
}

std::optional<std::string> shortenedLabel(std::string_view utf8) {
  // Text never has more characters than bytes, so short text needs no count.
  if (utf8.size() <= kLabelCharacters || characterCount(utf8) <= kLabelCharacters)
    return std::nullopt;
  // The start of character 255 (counting from 1): the 254 before it are kept.
  std::size_t at = 0;
  // For 300 ASCII letters the loop stops at byte 254.
  for (std::size_t kept = 0; at < utf8.size(); ++at)
    if (!continuation(utf8[at]) && kept++ == kLabelCharacters - 1) break;
  std::string out(utf8.substr(0, at));
  out += "\xE2\x80\xA6";  // …
  return out;
}

}  // namespace structifc
