/*
 * Turns the parts of a field's specification into wording and JSON values for documentation. The
 * lookups keep no state, and fieldDescription strings their words together behind the field's own
 * meaning.
 */
#include "export/record_docs.hpp"

namespace structifc {

std::string_view kindWord(FieldKind kind) {
  switch (kind) {
    case FieldKind::Number: return "number";
    case FieldKind::Identifier: return "identifier";
    case FieldKind::Text: return "text";
    case FieldKind::SectionString: return "section string";
    case FieldKind::NumberList: return "number list";
    case FieldKind::GridIds: return "grid identifiers";
    case FieldKind::Any: return "any";
  }
  return "";
}

std::string_view unitWord(std::string_view unit) {
  if (unit == "length") return "length (lengthUnit)";
  if (unit == "degree") return "degrees";
  return unit;
}

std::string_view defaultWord(FieldDefault fallback) {
  switch (fallback) {
    case FieldDefault::Required: return "required";
    case FieldDefault::Null: return "null";
    case FieldDefault::Zero: return "0";
    case FieldDefault::One: return "1";
    case FieldDefault::EmptyText: return "\"\"";
  }
  return "";
}

nlohmann::ordered_json defaultValue(FieldDefault fallback) {
  switch (fallback) {
    // Required gives the same null as Null, so a caller that must tell them apart tests for
    // Required first, as namedRecord does.
    case FieldDefault::Required:
    case FieldDefault::Null: return nullptr;
    case FieldDefault::Zero: return 0;
    case FieldDefault::One: return 1;
    case FieldDefault::EmptyText: return "";
  }
  return nullptr;
}

// A number field with meaning "Width", unit "length", default Zero and no range, which is read,
// gives "Width [length (lengthUnit)]. Left out of a named record: 0."
std::string fieldDescription(const FieldSpec& f) {
  std::string s(f.meaning);
  if (!f.unit.empty()) s += " [" + std::string(unitWord(f.unit)) + "]";
  if (f.range.bounded())
    s += std::string(f.kind == FieldKind::Number ? ". Range: " : ". A number in it: ") +
         rangeText(f.range);
  if (f.fallback != FieldDefault::Required)
    s += ". Left out of a named record: " + std::string(defaultWord(f.fallback));
  // A meaning that already contains "not read" in lower case does not get the remark again.
  if (!f.read && s.find("not read") == std::string::npos) s += ". Not read";
  return s + ".";
}

}  // namespace structifc
