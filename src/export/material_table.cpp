/*
 * Maps a record's material code to a material and keeps one steel and one concrete per table. A
 * code is turned into its text key and looked up in the map; a miss gives concrete in the default
 * table and throws in a table the model gave. Steel and concrete are picked once, at construction,
 * with codes compared as numbers where they are numbers.
 */
#include "export/material_table.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/errors.hpp"

namespace structifc {
namespace {

constexpr std::array<std::pair<MaterialCategory, std::string_view>, 6> kWords{{
    {MaterialCategory::Concrete, "concrete"},
    {MaterialCategory::Steel, "steel"},
    {MaterialCategory::Timber, "timber"},
    {MaterialCategory::Masonry, "masonry"},
    {MaterialCategory::Aluminium, "aluminium"},
    {MaterialCategory::Other, "other"},
}};

const Material kConcrete{"Concrete", MaterialCategory::Concrete, 2500.0};
const Material kSteel{"Steel", MaterialCategory::Steel, 7850.0};

std::optional<double> numeric(const std::string& code) {
  double d = 0;
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), d);
  // The whole text must parse, so "12a" and an empty code count as text.
  if (ec != std::errc() || end != code.data() + code.size()) return std::nullopt;
  return d;
}

// Numbers before text, numbers by value, text by its characters.
bool codeBefore(const std::string& a, const std::string& b) {
  const std::optional<double> na = numeric(a), nb = numeric(b);
  // Equal numbers are ordered by their text, so "5" comes before "5.0".
  if (na && nb) return *na < *nb || (*na == *nb && a < b);
  if (na || nb) return na.has_value();
  return a < b;
}

}  // namespace

std::string_view categoryWord(MaterialCategory c) {
  for (const auto& [category, word] : kWords)
    if (category == c) return word;
  return "other";
}

std::optional<MaterialCategory> categoryOf(std::string_view word) {
  for (const auto& [category, w] : kWords)
    if (w == word) return category;
  return std::nullopt;
}

const MaterialTable& MaterialTable::defaults() {
  static const MaterialTable table = [] {
    MaterialTable t;
    t.byCode_ = {{"1", kConcrete}, {"5", kSteel}};
    t.steel_ = kSteel;
    t.concrete_ = kConcrete;
    return t;
  }();
  return table;
}

MaterialTable::MaterialTable(std::map<std::string, Material> byCode)
    : byCode_(std::move(byCode)), given_(true) {
  // These are copies: steel() and the map's own entry for it have different addresses, which
  // matters to code that compares materials by pointer.
  steel_ = first(MaterialCategory::Steel, kSteel);
  concrete_ = first(MaterialCategory::Concrete, kConcrete);
}

const Material& MaterialTable::first(MaterialCategory c, const Material& fallback) const {
  const std::string* best = nullptr;
  // The map runs in text order, "10" before "2"; codeBefore makes "2" win.
  for (const auto& [code, m] : byCode_)
    if (m.category == c && (!best || codeBefore(code, *best))) best = &code;
  return best ? byCode_.at(*best) : fallback;
}

namespace {

// A whole real code is the integer's key: 5.0 finds "5".
std::string codeKey(const Value& code) {
  if (code.is_real()) {
    const double d = code.as_real();
    // The bound keeps the cast within long long; fractions, NaN and larger values go on to text().
    if (d == std::trunc(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  }
  return text(code);
}

}  // namespace

const Material& MaterialTable::of(const Value& code) const {
  const std::string key = codeKey(code);
  if (const auto it = byCode_.find(key); it != byCode_.end()) return it->second;
  if (!given_) return concrete_;
  throw ValueError("material code " + key + " is not in the model's materials table");
}

}  // namespace structifc
