#pragma once
// A brace record of a standard floor, decoded once.

#include <string>

#include "core/value.hpp"

namespace structifc {

struct BraceRecord {
  Value id;  // as written: the element is named Brace_<id>
  double eccX1 = 0.0;
  double eccY1 = 0.0;
  double eccX2 = 0.0;
  double eccY2 = 0.0;
  double hDiff1 = 0.0;  // height codes: 1 stands for the storey height
  double hDiff2 = 0.0;
  double rotation = 0.0;  // degrees
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
  std::string section;  // its first field is the section type
  Value material;
  double kind = 0.0;  // section type code
  Value kindText;     // the code as written, for the message of an undefined type
  // The height offsets that apply: both 0 when the two end references are equal (the ends
  // share one level), and then not read as numbers.
  double zDiff1 = 0.0;
  double zDiff2 = 0.0;
};

/// Reads every field a brace uses, labelled "brace 4": IndexError for a short record,
/// TypeError / ValueError for a field of the wrong kind, ValueError for a section string
/// whose first field is not the section type.
BraceRecord decodeBrace(const Record& brace);

}  // namespace structifc
