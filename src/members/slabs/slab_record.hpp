#pragma once
// A slab panel record, decoded once.

#include <string>
#include <vector>

#include "core/fields.hpp"
#include "core/value.hpp"

namespace structifc {

struct SlabRecord {
  std::string label;  // "slab 7"
  Value id;           // as written, for element names and messages
  /// False when vx, vy and vz are all empty: a panel without vertices, nothing to build.
  bool hasVertices = false;
  std::vector<double> vx, vy, vz;  // empty when the panel has no vertices
  double thicknessCode = 0.0;
  Value thicknessText;  // the code as written: a plain thickness is passed on in its text form
  Value grids;          // null when the record stops before it
};

/// Reads every field of a slab panel record the library uses. IndexError / TypeError /
/// ValueError naming the panel and the field ("slab 7: field 1 (vx): \"0,x,\": piece 1 \"x\"
/// is not a number").
SlabRecord decodeSlab(const Record& slab);
/// decodeSlab into `into`, whose lists keep their room, for a caller that reads many panels.
/// On a throw `into` holds part of the panel.
void decodeSlab(const Record& slab, SlabRecord& into);

/// A number list field ("100,200,300,"): the last character is a terminator, the rest
/// comma-separated numbers. TypeError when the field is not text, ValueError naming the
/// piece that is not a number.
std::vector<double> numberList(const Fields& record, const FieldSpec& field);
/// numberList into `out` (its earlier items dropped), for a caller that reuses one buffer.
void numberList(const Fields& record, const FieldSpec& field, std::vector<double>& out);

}  // namespace structifc
