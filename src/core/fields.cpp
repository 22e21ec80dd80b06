#include "core/fields.hpp"

#include <cmath>

#include "core/errors.hpp"

namespace structifc {

Fields::Fields(const Record& record, std::string member, std::size_t idIndex)
    : record_(record), label_(std::move(member)) {
  if (idIndex < record.size()) label_ += " " + structifc::text(record[idIndex]);
}

std::string Fields::where(std::size_t i, std::string_view name) const {
  return label_ + ": field " + std::to_string(i) + " (" + std::string(name) + ")";
}

const Value& Fields::at(std::size_t i, std::string_view name) const {
  if (i >= record_.size())
    throw IndexError(where(i, name) + ": missing, the record has " +
                     std::to_string(record_.size()) + " fields");
  return record_[i];
}

double Fields::number(std::size_t i, std::string_view name) const {
  const Value& v = at(i, name);
  if (!v.is_number())
    throw TypeError(where(i, name) + ": expected a number, got " + kindName(v.kind()) + " " +
                    structifc::text(v));
  const double d = v.as_real();
  if (!std::isfinite(d)) throw ValueError(where(i, name) + ": not a finite number");
  return d;
}

const std::string& Fields::text(std::size_t i, std::string_view name) const {
  const Value& v = at(i, name);
  if (!v.is_text())
    throw TypeError(where(i, name) + ": expected text, got " + kindName(v.kind()) + " " +
                    structifc::text(v));
  return v.as_text();
}

std::vector<std::string> splitSection(std::string_view shapeValue) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = shapeValue.find(',', start);
    out.emplace_back(shapeValue.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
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

}  // namespace structifc
