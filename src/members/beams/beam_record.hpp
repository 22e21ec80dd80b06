#pragma once
// The beam record, decoded once.

#include <string>
#include <vector>

#include "core/value.hpp"

namespace structifc {

/// A length kept as written beside its value: descriptions show it in its text form.
struct WrittenNumber {
  Value written;
  double value = 0.0;
};

struct BeamRecord {
  Value id;
  double eccentricity = 0.0;
  Value joint1, joint2;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  std::string section;                    // "1,300,600"
  std::vector<std::string> sectionParts;  // split at its commas, as written
  Value material;
  Value sectionType;  // as written, for the message of an undefined type
  double kind = 0.0;  // the section type's value
  WrittenNumber hDiff1, hDiff2, zDiff1, zDiff2;
  bool arc = false;
  double x0 = 0.0, y0 = 0.0;  // the arc's centre (arc beams only)
};

/// Reads every field a beam uses. IndexError / TypeError / ValueError naming the beam and the
/// field, also for a section string whose first field is not the section type.
BeamRecord decodeBeam(const Record& beam);
/// decodeBeam into `into`, whose section parts keep their room, for a caller that reads many
/// beams. On a throw `into` holds part of the beam.
void decodeBeam(const Record& beam, BeamRecord& into);

}  // namespace structifc
