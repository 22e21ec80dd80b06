#include "sections/section_memo.hpp"

namespace structifc {

namespace {

// The section and type of the last record that passed, with its parts once asked for.
struct Passed {
  bool passed = false;
  double kind = 0.0;
  std::string shape;
  bool split = false;
  std::vector<std::string> parts;
};

// checkedSection, unless `last` holds the record's section and type.
void check(Passed& last, const Fields& record, const FieldSpec& section, const FieldSpec& type) {
  // Read as checkedSection reads them, so that a field that is not text or not a number
  // fails the same way before anything is compared.
  const std::string& shape = record.text(section);
  const double kind = record.number(type);
  if (last.passed && last.kind == kind && last.shape == shape) return;
  last.passed = false;
  checkedSection(record, section, type);
  last.shape = shape;
  last.kind = kind;
  last.split = false;
  last.passed = true;
}

}  // namespace

const std::string& checkedSectionParts(const Fields& record, const FieldSpec& section,
                                       const FieldSpec& type, std::vector<std::string>& parts) {
  thread_local Passed last;
  check(last, record, section, type);
  if (!last.split) {
    last.parts = splitSection(last.shape);
    last.split = true;
  }
  parts = last.parts;
  return record.text(section);
}

const std::string& checkedSectionOnce(const Fields& record, const FieldSpec& section,
                                      const FieldSpec& type) {
  thread_local Passed last;
  check(last, record, section, type);
  return record.text(section);
}

}  // namespace structifc
