/*
 * Builds short captions from a section value and a material name. typeName has composedName put
 * the text together, then cuts it if it is too long for a label. Walls and slabs get a word and
 * their thickness; every other kind goes through sectionName, which splits the section string at
 * its commas. Sizes pass through plainNumber on both paths, so they are written alike.
 */
#include "export/section_names.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "export/label_fit.hpp"

namespace structifc {
namespace {

// The letters of the catalogue's codes; composite sections name their concrete shape.
constexpr std::array<std::pair<int, std::string_view>, 23> kLetters{{
    {1, "R"},       {2, "I"},       {3, "D"},       {4, "P"},       {5, "B"},        {6, "U"},
    {7, "T"},       {8, "O"},       {9, "L"},       {10, "X"},      {11, "BD"},      {12, "BD"},
    {21, "TR"},     {22, "TI"},     {23, "TB"},     {30, "TR"},     {50, "TI"},      {51, "TB"},
    {101, "SRC-I"}, {102, "CFT-B"}, {103, "CFT-O"}, {104, "SRC-O"}, {105, "SRC-DI"},
}};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A size field as written, its ".0" dropped.
std::string size(std::string_view field) {
  // Spaces go first because from_chars does not skip them. Only a field that is a number from end
  // to end is rewritten: "300.0" becomes "300", while "12a" stays as written.
  field = trim(field);
  double d = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), d);
  if (ec == std::errc() && end == field.data() + field.size()) return plainNumber(d);
  return std::string(field);
}

}  // namespace

std::string plainNumber(double d) {
  // The bound keeps the cast well within long long, and the isfinite test keeps infinities and NaN
  // away from it. Whole numbers below it are written out in digits, never with an exponent.
  if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
    return std::to_string(static_cast<long long>(d));
  char buf[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same double, so
  // 12.5 stays "12.5".
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : formatReal(d);
}

// "1,300,600" has code 1, hence "R", and then its sizes: "R 300x600". Code 77 is not in the table,
// so "77,200,100" becomes "S77 200x100".
std::string sectionName(std::string_view section) {
  const std::size_t comma = section.find(',');
  const std::string_view head = trim(section.substr(0, comma));
  int code = 0;
  const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), code);
  std::string out;
  if (ec == std::errc() && end == head.data() + head.size())
    for (const auto& [c, letters] : kLetters)
      if (c == code) out = letters;
  if (out.empty()) out = "S" + std::string(head);
  // A string without a comma has no sizes, so the letters stand alone, with no space after them.
  if (comma == std::string_view::npos) return out;
  out += ' ';
  std::string_view rest = section.substr(comma + 1);
  for (bool first = true;; first = false) {
    const std::size_t next = rest.find(',');
    if (!first) out += 'x';
    out += size(rest.substr(0, next));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  return out;
}

namespace {

std::string composedName(MemberKind kind, const Value& section, const std::string& material) {
  const auto sized = [&](const char* word) {
    const std::string t = section.is_number() ? plainNumber(section.as_real()) : text(section);
    return std::string(word) + " " + t + " " + material;
  };
  switch (kind) {
    case MemberKind::Wall: return sized("Wall");
    case MemberKind::Slab: return sized("Slab");
    case MemberKind::CantiSlab: return sized("Slab");
    default: break;
  }
  // A section that is not text is put into text form first, so that it still yields a name.
  const std::string s = section.is_text() ? section.as_text() : text(section);
  return sectionName(s) + " " + material;
}

}  // namespace

std::string typeName(MemberKind kind, const Value& section, const std::string& material) {
  // A long material name or section makes a name longer than a label holds: it is a reader's
  // caption (the material keeps its whole name), so it is shortened rather than refused.
  std::string name = composedName(kind, section, material);
  // No value back means the composed name is used whole.
  if (std::optional<std::string> shorter = shortenedLabel(name)) return std::move(*shorter);
  return name;
}

}  // namespace structifc
