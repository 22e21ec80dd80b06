#include "sections/section_memo.hpp"

namespace structifc {

const std::string& checkedSectionParts(const Fields& record, const FieldSpec& section,
                                       const FieldSpec& type, std::vector<std::string>& parts) {
  struct Last {
    bool passed = false;
    double kind = 0.0;
    std::string shape;
    std::vector<std::string> parts;
  };
  thread_local Last last;
  // Read as checkedSection reads them, so that a field that is not text or not a number
  // fails the same way before anything is compared.
  const std::string& shape = record.text(section);
  const double kind = record.number(type);
  if (!(last.passed && last.kind == kind && last.shape == shape)) {
    last.passed = false;
    checkedSection(record, section, type);
    last.parts = splitSection(shape);
    last.shape = shape;
    last.kind = kind;
    last.passed = true;
  }
  parts = last.parts;
  return shape;
}

const std::string& checkedSectionOnce(const Fields& record, const FieldSpec& section,
                                      const FieldSpec& type) {
  struct Last {
    bool passed = false;
    double kind = 0.0;
    std::string shape;
  };
  thread_local Last last;
  const std::string& shape = record.text(section);
  const double kind = record.number(type);
  if (!(last.passed && last.kind == kind && last.shape == shape)) {
    last.passed = false;
    checkedSection(record, section, type);
    last.shape = shape;
    last.kind = kind;
    last.passed = true;
  }
  return shape;
}

}  // namespace structifc
