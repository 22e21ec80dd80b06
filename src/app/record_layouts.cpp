/*
 * Describes the member records field by field and tests records against these descriptions. Each
 * layout function builds its table on the first call and returns a reference to that same object
 * afterwards. checkRecord settles how many fields are needed, then runs the rules through fits and
 * words the first failure with expected. A position without a rule may hold any kind of value, and
 * a rule's index must stay below the layout's minSize, because the record is indexed directly.
 */
#include "app/record_layouts.hpp"

#include "app/number_list.hpp"

#include <cmath>

#include "core/errors.hpp"

namespace structifc {
namespace {

using K = FieldKind;

// Both ends are included: numbers(5, 8) gives rules for fields 5, 6, 7 and 8.
std::vector<FieldRule> numbers(std::size_t from, std::size_t to) {
  std::vector<FieldRule> out;
  for (std::size_t i = from; i <= to; ++i) out.push_back({i, K::Number});
  return out;
}

// Joins the groups in the order given, which is the order checkRecord tests them in. The arc
// fields stay 0, meaning no arc form, unless the layout sets them afterwards.
RecordLayout make(const char* member, std::size_t minSize,
                  std::initializer_list<std::vector<FieldRule>> groups) {
  RecordLayout l{member, minSize, {}};
  for (const auto& g : groups) l.fields.insert(l.fields.end(), g.begin(), g.end());
  return l;
}

// Runs the parser and drops the result, so the check accepts exactly what parseNumberList accepts.
// Exceptions other than Error pass through.
bool isNumberList(const std::string& s) {
  try {
    parseNumberList(s);
    return true;
  } catch (const Error&) {
    return false;
  }
}

const char* expected(FieldKind k) {
  switch (k) {
    case K::Number: return "expected a number";
    case K::Identifier: return "expected an identifier (a number or text)";
    case K::SectionString: return "expected a section string";
    case K::NumberList: return "expected a number list such as \"0,6000,6000,0,\"";
    case K::GridIds: return "expected grid identifiers (text or a list of texts)";
    case K::Any: return "";
  }
  return "";
}

bool fits(const Value& v, FieldKind k) {
  switch (k) {
    // Infinity and NaN are refused although their kind is right.
    case K::Number: return v.is_number() && std::isfinite(v.as_real());
    case K::Identifier: return v.is_number() || v.is_text();
    case K::SectionString: return v.is_text();
    case K::NumberList: return v.is_text() && isNumberList(v.as_text());
    case K::GridIds:
      if (v.is_text()) return true;
      if (!v.is_list()) return false;
      for (const Value& e : v.as_list())
        if (!e.is_text()) return false;
      return true;
    case K::Any: return true;
  }
  return false;
}

// Goes by the first letter: "an adjoining beam", "a slab". The noun must not be empty.
std::string withArticle(const std::string& noun) {
  const bool vowel = std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + noun;
}

}  // namespace

const RecordLayout& floorLayout() {
  static const RecordLayout l = make("standard floor", 2, {{{1, K::Number}}});
  return l;
}

const RecordLayout& beamLayout() {
  static const RecordLayout l = [] {
    RecordLayout b = make("beam", 17,
                          {{{1, K::Identifier}, {2, K::Number}, {3, K::Identifier},
                            {4, K::Identifier}},
                           numbers(5, 8),
                           {{9, K::SectionString}, {10, K::Number}, {11, K::Number}},
                           numbers(12, 16)});
    // A straight beam needs 17 fields. A negative number in field 16 marks an arc and raises that
    // to 19, so fields 17 and 18 exist as well.
    b.arcFlag = 16;
    b.arcSize = 19;
    return b;
  }();
  return l;
}

const RecordLayout& subBeamLayout() {
  static const RecordLayout l =
      make("secondary beam", 13,
           {{{1, K::Identifier}}, numbers(2, 7), {{10, K::SectionString}, {12, K::Number}}});
  return l;
}

const RecordLayout& columnLayout() {
  static const RecordLayout l = make(
      "column", 13,
      {{{1, K::Identifier}}, numbers(2, 3), numbers(5, 6),
       {{7, K::SectionString}}, numbers(8, 10), {{12, K::Number}}});
  return l;
}

const RecordLayout& braceLayout() {
  static const RecordLayout l = make("brace", 20,
                                     {{{1, K::Identifier}}, numbers(4, 14),
                                      {{15, K::SectionString}, {17, K::Number}}, numbers(18, 19)});
  return l;
}

const RecordLayout& wallLayout() {
  static const RecordLayout l = [] {
    RecordLayout w = make("wall", 19,
                          {{{1, K::Identifier}, {2, K::Number}, {4, K::Identifier},
                            {5, K::Identifier}},
                           numbers(6, 10), numbers(13, 18)});
    // As for beams: a negative field 18 raises the need from 19 to 21 fields.
    w.arcFlag = 18;
    w.arcSize = 21;
    return w;
  }();
  return l;
}

const RecordLayout& wallHoleLayout() {
  static const RecordLayout l = make("wall hole", 4, {numbers(0, 3)});
  return l;
}

const RecordLayout& slabLayout() {
  static const RecordLayout l =
      make("slab", 7,
           {{{1, K::NumberList}, {2, K::NumberList}, {3, K::NumberList}, {4, K::Number},
             {6, K::Identifier}}});
  return l;
}

const RecordLayout& slabHoleLayout() {
  static const RecordLayout l =
      make("slab hole", 10, {numbers(2, 5), {{6, K::SectionString}}, numbers(8, 9)});
  return l;
}

const RecordLayout& slabPropLayout() {
  static const RecordLayout l =
      make("slab property", 3, {{{1, K::SectionString}, {2, K::SectionString}}});
  return l;
}

// Checks only the count, so that readSlab can index field 3 and test its kind itself.
const RecordLayout& adjBeamLayout() {
  static const RecordLayout l = make("adjoining beam", 4, {});
  return l;
}

const RecordLayout& cantiSlabLayout() {
  static const RecordLayout l = make(
      "cantilever slab", 18,
      {{{1, K::Identifier}}, numbers(2, 11), {{12, K::Identifier}}, numbers(13, 16)});
  return l;
}

RecordFault checkRecord(const Record& record, const RecordLayout& layout) {
  std::size_t need = layout.minSize;
  // Looks at the flag only if the record reaches it: a beam of 10 fields is reported as short of
  // 17, one of 17 fields with -1 in field 16 as an arc beam short of 19.
  if (layout.arcSize && layout.arcFlag < record.size() && record[layout.arcFlag].is_number() &&
      record[layout.arcFlag].as_real() < 0)
    need = layout.arcSize;
  if (record.size() < need) {
    const bool arc = need == layout.arcSize && layout.arcSize != 0;
    return {static_cast<std::size_t>(-1),
            "expected at least " + std::to_string(need) + " fields for " +
                (arc ? std::string("an arc ") + layout.member : withArticle(layout.member)) +
                ", got " + std::to_string(record.size())};
  }
  // The count check has to come first, as it guarantees that these indices exist.
  for (const FieldRule& f : layout.fields) {
    const Value& v = record[f.index];
    if (!fits(v, f.kind))
      return {f.index, std::string(expected(f.kind)) + ", got " + kindName(v.kind()) + " " +
                           text(v)};
  }
  return {};
}

}  // namespace structifc
