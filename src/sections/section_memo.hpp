#pragma once
// A member record's section string, checked (and split), remembering the last one on the
// thread.

#include <string>
#include <vector>

#include "core/fields.hpp"

namespace structifc {

/// checkedSection of the record's `section` and `type` fields, and the section's parts
/// (splitSection) in `parts`. A section equal to the last one that passed on this thread,
/// with the same type, is not checked again: consecutive beams mostly share theirs, and the
/// check depends on nothing else. The errors are checkedSection's.
const std::string& checkedSectionParts(const Fields& record, const FieldSpec& section,
                                       const FieldSpec& type, std::vector<std::string>& parts);

/// checkedSection of the record's `section` and `type` fields, not checked again for the
/// section and type of the last one that passed on this thread (consecutive columns and
/// braces mostly share theirs). The errors are checkedSection's.
const std::string& checkedSectionOnce(const Fields& record, const FieldSpec& section,
                                      const FieldSpec& type);

}  // namespace structifc
