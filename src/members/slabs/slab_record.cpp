/*
 * Turns a positional slab record into a SlabRecord whose buffers can serve panel after panel.
 * decodeSlab first tests whether the coordinate fields hold anything, then takes the scalar
 * fields, and parses the three lists only when there is something to parse. Each list goes through
 * a quick integer-only pass; if that refuses, a slower loop reads it again piece by piece, accepts
 * other number forms and raises the errors that name the piece.
 */
#include "members/slabs/slab_record.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.hpp"
#include "core/record_tables.hpp"

namespace structifc {

namespace {

// None, "" and an empty list count as empty. A number does not, not even 0, so such a field still
// reaches numberList.
bool isEmpty(const Value& v) {
  return v.is_none() || (v.is_text() && v.as_text().empty()) || (v.is_list() && v.size() == 0);
}

}  // namespace

namespace {

// Most pieces are short plain integers ("-300"), which convert exactly: the number the
// general reader would round to is the integer itself.
std::optional<double> plainInteger(std::string_view piece) {
  constexpr std::size_t kExactDigits = 15;  // below 2^53
  const bool negative = !piece.empty() && piece.front() == '-';
  if (negative) piece.remove_prefix(1);
  // A lone "-" is empty by now and is refused. The digit limit also keeps n far from overflowing.
  if (piece.empty() || piece.size() > kExactDigits) return std::nullopt;
  std::int64_t n = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  const double d = static_cast<double>(n);
  // Negating the double rather than n keeps the sign of "-0".
  return negative ? -d : d;
}

// The whole list in one pass when it has a few pieces, each a plain integer within the
// field's range, as plainInteger reads it: false, with `out` untouched, for anything else.
bool plainIntegers(std::string_view body, const FieldSpec& field, std::vector<double>& out) {
  // Values collect in a fixed array, so a refusal halfway leaves `out` as it was.
  constexpr std::size_t kExactDigits = 15, kFew = 32;
  std::array<double, kFew> few;
  std::size_t count = 0;
  const bool bounded = field.range.bounded();
  const char* p = body.data();
  const char* const end = p + body.size();
  for (;;) {
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    const char* const digits = p;
    std::uint64_t n = 0;  // wraps on a long piece, which is refused below
    for (; p != end && *p >= '0' && *p <= '9'; ++p) n = n * 10 + static_cast<unsigned>(*p - '0');
    const std::size_t width = static_cast<std::size_t>(p - digits);
    // Width 0 catches an empty piece, as in "1,,2"; the count test refuses a 33rd piece before it
    // would be stored past the array.
    if (width == 0 || width > kExactDigits || (p != end && *p != ',') || count == kFew)
      return false;
    const double d = static_cast<double>(n);
    few[count] = negative ? -d : d;
    // No error is raised here: the slower loop meets the same value again and reports it with its
    // piece number.
    if (bounded && !field.range.holds(few[count])) return false;
    ++count;
    if (p == end) break;
    // Steps over the comma. If nothing follows it, the next round finds width 0 and refuses.
    ++p;
  }
  out.assign(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(count));
  return true;
}

}  // namespace

std::vector<double> numberList(const Fields& record, const FieldSpec& field) {
  std::vector<double> out;
  numberList(record, field, out);
  return out;
}

void numberList(const Fields& record, const FieldSpec& field, std::vector<double>& out) {
  const std::string& list = record.text(field);
  // Every list ends with one terminator after its last number.
  const std::string_view body =
      std::string_view(list).substr(0, list.empty() ? 0 : list.size() - 1);
  if (plainIntegers(body, field, out)) return;
  out.clear();
  // One more piece than commas: "100,-300" has one comma and two pieces.
  out.reserve(static_cast<std::size_t>(std::count(body.begin(), body.end(), ',')) + 1);
  for (std::size_t start = 0, i = 0;; ++i) {
    const std::size_t comma = body.find(',', start);
    const std::string_view piece =
        body.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (const std::optional<double> d = plainInteger(piece)) {
      out.push_back(*d);
    } else {
      try {
        out.push_back(parseNumber(piece));
      } catch (const ValueError&) {
        record.fail<ValueError>(field, "\"" + list + "\": piece " + std::to_string(i) + " \"" +
                                           std::string(piece) + "\" is not a number");
      }
    }
    // The value is already in `out` when this throws, so a caller that catches the error finds a
    // partial list.
    if (field.range.bounded() && !field.range.holds(out.back()))
      record.fail<ValueError>(field, "\"" + list + "\": piece " + std::to_string(i) + " " +
                                         std::string(piece) + " is out of range: expected " +
                                         rangeText(field.range));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

namespace {

// "slab 7", as the record's label reads, made without a string per piece for the usual
// integer identifier: every panel carries its label.
void labelInto(const Fields& f, const Value& id, std::string& out) {
  if (!id.is_int()) {
    out = f.label();
    return;
  }
  constexpr std::string_view word = tables::slab.word;
  // Room for the word, a space and 24 characters; a 64-bit integer takes at most 20, so the
  // conversion cannot run out of space.
  std::array<char, word.size() + 1 + 24> buffer;
  char* p = std::copy(word.begin(), word.end(), buffer.data());
  *p++ = ' ';
  p = std::to_chars(p, buffer.data() + buffer.size(), id.as_int()).ptr;
  out.assign(buffer.data(), p);
}

}  // namespace

SlabRecord decodeSlab(const Record& slab) {
  SlabRecord out;
  decodeSlab(slab, out);
  return out;
}

void decodeSlab(const Record& slab, SlabRecord& out) {
  constexpr const FieldSpec& vx = tables::slab["vx"];
  constexpr const FieldSpec& vy = tables::slab["vy"];
  constexpr const FieldSpec& vz = tables::slab["vz"];
  constexpr const FieldSpec& thicknessCode = tables::slab["thicknessCode"];
  constexpr const FieldSpec& id = tables::slab["id"];
  constexpr const FieldSpec& grids = tables::slab["grids"];

  const Fields f(slab, tables::slab);
  // One filled field is enough: all three lists are then parsed, and an empty one among them is
  // not skipped.
  out.hasVertices = !(isEmpty(f.at(vx)) && isEmpty(f.at(vy)) && isEmpty(f.at(vz)));
  out.thicknessCode = f.number(thicknessCode);
  out.thicknessText = f.at(thicknessCode);
  out.id = f.at(id);
  // A record that ends before this field yields null instead of an error.
  out.grids = grids.index < slab.size() ? slab[grids.index] : Value();
  // Cleared even when nothing is parsed, or a reused `out` would keep the previous panel's
  // vertices.
  out.vx.clear();
  out.vy.clear();
  out.vz.clear();
  if (out.hasVertices) {
    // vz is read first, so it is the one reported when several lists are bad.
    numberList(f, vz, out.vz);
    numberList(f, vx, out.vx);
    numberList(f, vy, out.vy);
  }
  labelInto(f, out.id, out.label);
}

}  // namespace structifc
