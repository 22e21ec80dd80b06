#pragma once
// The positional layouts of the member records, as far as the reader checks them: how
// many fields a record needs and which kind of value each field read by the library holds.

#include <cstddef>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace structifc {

enum class FieldKind {
  Number,         // integer or real
  Identifier,     // number or text (member, joint and grid identifiers)
  SectionString,  // "1,300,600"
  NumberList,     // "0,6000,6000,0," (or empty)
  GridIds,        // text or a list of texts
  Any,
};

struct FieldRule {
  std::size_t index;
  FieldKind kind;
};

struct RecordLayout {
  const char* member;  // for messages: "beam"
  std::size_t minSize;
  std::vector<FieldRule> fields;
  /// Arc members: when the field at arcFlag is below 0 the record needs arcSize fields.
  std::size_t arcFlag = 0;
  std::size_t arcSize = 0;
};

const RecordLayout& floorLayout();
const RecordLayout& beamLayout();
const RecordLayout& subBeamLayout();
const RecordLayout& columnLayout();
const RecordLayout& braceLayout();
const RecordLayout& wallLayout();
const RecordLayout& wallHoleLayout();
const RecordLayout& slabLayout();
const RecordLayout& slabHoleLayout();
const RecordLayout& slabPropLayout();
const RecordLayout& adjBeamLayout();
const RecordLayout& cantiSlabLayout();

/// The first fault of `record` against `layout`: empty when it fits, otherwise the index of
/// the bad field (or npos for a record that is too short) and the message.
struct RecordFault {
  std::size_t index = static_cast<std::size_t>(-1);
  std::string message;
  explicit operator bool() const { return !message.empty(); }
};
RecordFault checkRecord(const Record& record, const RecordLayout& layout);

}  // namespace structifc
