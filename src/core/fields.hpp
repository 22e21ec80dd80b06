#pragma once
// Reads the fields of one record through its table, with messages that name the member and
// the field: "beam 7: field 9 (sectionString): expected text, got integer 5".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/record_table.hpp"
#include "core/value.hpp"

namespace structifc {

class Fields {
 public:
  /// Labelled "beam 7" from the table's word and identifier field (the word alone when the
  /// record has no identifier).
  Fields(const Record& record, const RecordTable& table);
  /// Labelled as the caller says ("wall 7 hole 2").
  Fields(const Record& record, const RecordTable& table, std::string label);

  const Record& record() const { return record_; }
  const RecordTable& table() const { return *table_; }
  /// "beam 7".
  const std::string& label() const;

  /// The field itself; IndexError when the record is too short.
  const Value& at(const FieldSpec& f) const;
  /// A finite integer or real within the field's range; TypeError for another kind,
  /// ValueError for NaN, infinity or a number outside the range (named in the message).
  double number(const FieldSpec& f) const;
  /// An identifier field; a number in it keeps to the field's range (ValueError otherwise).
  const Value& identifier(const FieldSpec& f) const;
  /// A text field; TypeError for another kind.
  const std::string& text(const FieldSpec& f) const;
  /// A number above zero (a thickness, a width); ValueError otherwise.
  double positive(const FieldSpec& f) const;

  /// "field 9 (sectionString)".
  static std::string where(const FieldSpec& f);

  /// Throws E with "field 9 (sectionString): what", labelled with the record.
  template <class E>
  [[noreturn]] void fail(const FieldSpec& f, const std::string& what) const {
    E e(where(f) + ": " + what);
    e.within(label());
    throw e;
  }

 private:
  [[noreturn]] void outOfRange(const FieldSpec& f, const Value& v) const;

  const Record& record_;
  const RecordTable* table_;
  // Made when a message first needs it: records are read on every member's success path,
  // and a label formats the identifier.
  mutable std::string label_;
  mutable bool labelled_ = false;
};

/// The label of a record of `table`: "beam 7", or the word alone without an identifier.
std::string recordLabel(const Record& record, const RecordTable& table);
/// The label of a decoded member of `table` with identifier `id`: "beam 7".
std::string memberLabel(const RecordTable& table, const Value& id);

/// Splits a section string at every comma (empty fields kept).
std::vector<std::string> splitSection(std::string_view shapeValue);

/// paras[i] as a double; IndexError when missing, ValueError when not a number. `what`
/// names the section for the message (the section string itself).
double sectionField(const std::vector<std::string>& paras, std::size_t i,
                    std::string_view shapeValue);
/// The same for field i of the section string itself, split no further than field i.
double sectionField(std::string_view shapeValue, std::size_t i);

/// The section string of `record` at `section`, refused (ValueError naming both fields and
/// values) when its first field is not the section type at `type`: "2,200,400" with type 1
/// would otherwise be built as some other section.
const std::string& checkedSection(const Fields& record, const FieldSpec& section,
                                  const FieldSpec& type);

}  // namespace structifc
