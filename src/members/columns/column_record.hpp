#pragma once
// A column record of a standard floor, decoded once.

#include <string>

#include "core/value.hpp"

namespace structifc {

struct ColumnRecord {
  Value id;           // as written: the element is named Column_<id>
  double eccX = 0.0;  // along the turned local axes
  double eccY = 0.0;
  double x = 0.0;  // plan node
  double y = 0.0;
  std::string section;    // its first field is the section type
  double rotation = 0.0;  // degrees
  double hDiffB = 0.0;    // base above the storey's base level
  double kind = 0.0;      // section type code
  Value kindText;         // the code as written, for the message of an undefined type
  Value material;
  double hDiff = 0.0;  // top below (negative) or above the storey height
};

/// Reads every field a column uses, labelled "column 7": IndexError for a short record,
/// TypeError / ValueError for a field of the wrong kind, ValueError for a section string
/// whose first field is not the section type.
ColumnRecord decodeColumn(const Record& column);

}  // namespace structifc
