#pragma once
// The JSON Schema (draft 2020-12) of the model file, built from the record tables.

#include <string>

namespace structifc {

/// The schema as indented JSON text ending in a newline: every record kind in both its
/// positional and its named form, so that an editor completes field names.
std::string modelSchemaJson();

}  // namespace structifc
