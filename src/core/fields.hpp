#pragma once
// Reads the fields of one member record with messages that locate the fault:
//   beam 7: field 9 (section string): expected text, got integer 5

#include <cstddef>
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace structifc {

class Fields {
 public:
  /// `member` is the record's kind for messages ("beam", "wall hole"); the identifier is
  /// read from `idIndex` when the record has it.
  Fields(const Record& record, std::string member, std::size_t idIndex = 1);

  const Record& record() const { return record_; }
  /// "beam 7" (or "beam" when the record has no identifier).
  const std::string& label() const { return label_; }

  /// The field itself; IndexError when the record is too short.
  const Value& at(std::size_t i, std::string_view name) const;
  /// A finite integer or real; TypeError for another kind, ValueError for NaN or infinity.
  double number(std::size_t i, std::string_view name) const;
  /// A text field; TypeError for another kind.
  const std::string& text(std::size_t i, std::string_view name) const;

  /// Prefixes a message with the member and the field: "beam 7: field 9 (section string): ".
  std::string where(std::size_t i, std::string_view name) const;

 private:
  const Record& record_;
  std::string label_;
};

/// Splits a section string at every comma (empty fields kept).
std::vector<std::string> splitSection(std::string_view shapeValue);

/// paras[i] as a double; IndexError when missing, ValueError when not a number. `what`
/// names the section for the message (the section string itself).
double sectionField(const std::vector<std::string>& paras, std::size_t i,
                    std::string_view shapeValue);

}  // namespace structifc
