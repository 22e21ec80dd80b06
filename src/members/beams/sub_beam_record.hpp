#pragma once
// The secondary-beam record, decoded once.

#include <string>
#include <vector>

#include "core/value.hpp"

namespace structifc {

struct SubBeamRecord {
  Value id;
  double x1 = 0.0, y1 = 0.0, hDiff1 = 0.0;
  double x2 = 0.0, y2 = 0.0, hDiff2 = 0.0;
  std::string section;                    // "1,250,500"
  std::vector<std::string> sectionParts;  // split at its commas, as written
  Value material;
  Value sectionType;  // as written, for the message of an undefined type
  double kind = 0.0;
};

/// Reads every field a secondary beam uses. IndexError / TypeError / ValueError naming the
/// member and the field, also for a section string whose first field is not the section type.
SubBeamRecord decodeSubBeam(const Record& subBeam);
/// decodeSubBeam into `into`, whose section parts keep their room, for a caller that reads
/// many. On a throw `into` holds part of the member.
void decodeSubBeam(const Record& subBeam, SubBeamRecord& into);

}  // namespace structifc
