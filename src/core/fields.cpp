/*
 * Turns the loosely typed values of one record into checked numbers and texts, and comma-separated
 * section strings into numeric fields. The typed readers all fetch their value through at(), which
 * checks the record's length, and then apply their own tests of kind and range. A failed test ends
 * in fail(), which names the field and puts the record's label in front. checkedSection joins the
 * two halves: it reads its fields through Fields, then splits and parses the text itself.
 */
#include "core/fields.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/measure.hpp"

namespace structifc {

std::string recordLabel(const Record& record, const RecordTable& table) {
  // This also runs while a too short record is being reported, so the identifier's index is tested
  // here; reading it through at() could fail again and ask for the label once more.
  if (table.idField && table.idField->index < record.size())
    return memberLabel(table, record[table.idField->index]);
  return std::string(table.word);
}

std::string memberLabel(const RecordTable& table, const Value& id) {
  return std::string(table.word) + " " + structifc::text(id);
}

// Only a reference and a pointer are kept, so the record and the table must outlive this object.
Fields::Fields(const Record& record, const RecordTable& table) : record_(record), table_(&table) {}

Fields::Fields(const Record& record, const RecordTable& table, std::string label)
    : record_(record), table_(&table), label_(std::move(label)), labelled_(true) {}

const std::string& Fields::label() const {
  // The flag, not an empty label_, decides whether to build: a label given by the caller is kept
  // even when it is empty.
  if (!labelled_) {
    label_ = recordLabel(record_, *table_);
    labelled_ = true;
  }
  return label_;
}

std::string Fields::where(const FieldSpec& f) {
  return "field " + std::to_string(f.index) + " (" + std::string(f.name) + ")";
}

namespace {

// The messages, made out of line: every member reads its fields on the success path, which
// then needs no room for the strings they build.
[[noreturn, gnu::cold, gnu::noinline]] void missing(const Fields& record, const FieldSpec& f,
                                                    std::size_t size) {
  record.fail<IndexError>(f, "missing, the record has " + std::to_string(size) + " fields");
}

[[noreturn, gnu::cold, gnu::noinline]] void notOfKind(const Fields& record, const FieldSpec& f,
                                                      const char* expected, const Value& v) {
  record.fail<TypeError>(f, std::string("expected ") + expected + ", got " +
                                std::string(kindName(v.kind())) + " " + structifc::text(v));
}

[[noreturn, gnu::cold, gnu::noinline]] void notFinite(const Fields& record, const FieldSpec& f) {
  record.fail<ValueError>(f, "not a finite number");
}

}  // namespace

const Value& Fields::at(const FieldSpec& f) const {
  if (f.index >= record_.size()) [[unlikely]]
    missing(*this, f, record_.size());
  return record_[f.index];
}

double Fields::number(const FieldSpec& f) const {
  const Value& v = at(f);
  if (!v.is_number()) [[unlikely]]
    notOfKind(*this, f, "a number", v);
  const double d = v.as_real();
  // Tested apart from the range, so that NaN and infinity are refused for a field without bounds
  // too.
  if (!std::isfinite(d)) [[unlikely]]
    notFinite(*this, f);
  if (f.range.bounded() && !f.range.holds(d)) outOfRange(f, v);
  return d;
}

const Value& Fields::identifier(const FieldSpec& f) const {
  const Value& v = at(f);
  // Only a number is held to the range; a value of another kind is returned as it stands.
  if (v.is_number() && f.range.bounded() && !f.range.holds(v.as_real())) outOfRange(f, v);
  return v;
}

void Fields::outOfRange(const FieldSpec& f, const Value& v) const {
  // Qualified because a plain text would name the member function Fields::text here.
  fail<ValueError>(f, structifc::text(v) + " is out of range: expected " + rangeText(f.range));
}

const std::string& Fields::text(const FieldSpec& f) const {
  const Value& v = at(f);
  if (!v.is_text()) [[unlikely]]
    notOfKind(*this, f, "text", v);
  return v.as_text();
}

double Fields::positive(const FieldSpec& f) const {
  const double d = number(f);
  // A refused number above zero is reported as too small, a refused 0 or -5 as not positive.
  if (!positiveMeasure(d))
    fail<ValueError>(
        f, structifc::text(at(f)) + (d > 0.0 ? " is too small to be a size" : " is not positive"));
  return d;
}

std::vector<std::string> splitSection(std::string_view shapeValue) {
  std::vector<std::string> out;
  // Sized once: growing moves every field made so far, and beams split their neighbours'
  // sections again at every joint.
  out.reserve(static_cast<std::size_t>(std::count(shapeValue.begin(), shapeValue.end(), ',')) + 1);
  std::size_t start = 0;
  // The last field has no comma after it, so it is added before the loop ends: "2,200," gives "2",
  // "200" and "", and an empty string gives one empty field.
  while (true) {
    const std::size_t comma = shapeValue.find(',', start);
    out.emplace_back(shapeValue.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

double sectionField(std::string_view shapeValue, std::size_t i) {
  std::size_t start = 0;
  // Steps over i commas without building any strings: for field 2 of "2,200,400" start goes from 0
  // to 2 to 6, which leaves "400". Running out of commas means the field is missing, the same
  // condition as i >= paras.size() in the overload below.
  for (std::size_t k = 0; k < i; ++k) {
    const std::size_t comma = shapeValue.find(',', start);
    if (comma == std::string_view::npos)
      throw IndexError("section \"" + std::string(shapeValue) + "\": missing field " +
                       std::to_string(i));
    start = comma + 1;
  }
  const std::size_t end = shapeValue.find(',', start);
  const std::string_view field = shapeValue.substr(
      start, end == std::string_view::npos ? std::string_view::npos : end - start);
  try {
    return parseNumber(field);
  } catch (const ValueError&) {
    // Replaces the parser's message with one that shows the whole section string and the field's
    // index.
    throw ValueError("section \"" + std::string(shapeValue) + "\": field " + std::to_string(i) +
                     " \"" + std::string(field) + "\" is not a number");
  }
}

double sectionField(const std::vector<std::string>& paras, std::size_t i,
                    std::string_view shapeValue) {
  if (i >= paras.size())
    throw IndexError("section \"" + std::string(shapeValue) + "\": missing field " +
                     std::to_string(i));
  try {
    return parseNumber(paras[i]);
  } catch (const ValueError&) {
    throw ValueError("section \"" + std::string(shapeValue) + "\": field " + std::to_string(i) +
                     " \"" + paras[i] + "\" is not a number");
  }
}

const std::string& checkedSection(const Fields& record, const FieldSpec& section,
                                  const FieldSpec& type) {
  // This reference is also the result, so the record must outlive what the caller does with it.
  const std::string& shape = record.text(section);
  const double kind = record.number(type);
  const std::string_view first = std::string_view(shape).substr(0, shape.find(','));
  bool same = false;
  try {
    // Compared as numbers, not as text. A first field that cannot be parsed leaves same false and
    // so ends in the same mismatch message.
    same = parseNumber(first) == kind;
  } catch (const ValueError&) {
  }
  if (!same)
    record.fail<ValueError>(section, "\"" + shape + "\" starts with \"" + std::string(first) +
                                         "\", not the " + std::string(type.name) + " " +
                                         structifc::text(record.at(type)) + " of " +
                                         Fields::where(type));
  // Every dimension a number is given for: a size below zero is refused, with what it
  // stands for, where the section is made; one too small or too large to be a section's
  // is refused here, before any member geometry is derived from it.
  const std::vector<std::string> paras = splitSection(shape);
  // Starts at 1 because field 0 is the type, already compared above.
  for (std::size_t i = 1; i < paras.size(); ++i) {
    double d = 0.0;
    try {
      d = parseNumber(paras[i]);
    } catch (const ValueError&) {
      // A field that is not a number is no error here; sectionField throws if it is later read as
      // one.
      continue;
    }
    if (d > 0.0 && !kSectionDimension.holds(d))
      record.fail<ValueError>(section, "\"" + shape + "\": field " + std::to_string(i) + " " +
                                           paras[i] + " is out of range: expected " +
                                           rangeText(kSectionDimension));
  }
  return shape;
}

}  // namespace structifc
