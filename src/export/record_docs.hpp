#pragma once
// The words the model reference and the JSON Schema both use for a record field: its kind,
// its unit and what the named form puts in its place when it is left out.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/record_table.hpp"

namespace structifc {

/// "number", "identifier", "section string", ...
std::string_view kindWord(FieldKind kind);

/// "length (lengthUnit)", "degrees", "code", or "" for a field without a unit.
std::string_view unitWord(std::string_view unit);

/// "required", "0", "null", "1" or "\"\"".
std::string_view defaultWord(FieldDefault fallback);

/// The value of a field left out of a named record; null for a required one.
nlohmann::ordered_json defaultValue(FieldDefault fallback);

/// The field's meaning with its unit and its default, as one sentence for a description.
std::string fieldDescription(const FieldSpec& f);

}  // namespace structifc
