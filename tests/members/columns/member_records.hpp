#pragma once
// Column and brace records as the structural model writes them, with the sections the
// tests need registered in the catalogue.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "core/value.hpp"
#include "ifc/entity.hpp"
#include "ifc/file.hpp"

namespace structifc::testing {

/// Two equal rectangles (x extent, y extent from the section string) as a composite
/// section: both parts must then have the same world corners, point for point.
inline constexpr int kTwinRectangles = 9001;
/// A code the catalogue does not know.
inline constexpr int kUndefinedSection = 9999;

/// Registers kTwinRectangles (idempotent).
void registerTestSections();

struct ColumnSpec {
  Value id = 7;
  double eccx = 0.0, eccy = 0.0;
  double x = 1000.0, y = 2000.0;
  std::string section = "1,400,200";
  double rotation = 0.0;
  double base = 0.0;  // HDiffB
  Value kind = 1;
  double top = 0.0;  // HDiff
};

inline Record column(const ColumnSpec& c) {
  return {0, c.id, c.eccx, c.eccy, 0, c.x, c.y, c.section, c.rotation, c.base, c.kind, 6, c.top};
}

struct BraceSpec {
  Value id = 4;
  Value ref1 = 11, ref2 = 12;
  double eccx1 = 0.0, eccy1 = 0.0, eccx2 = 0.0, eccy2 = 0.0;
  Value hDiff1 = 0, hDiff2 = 1;
  double rotation = 0.0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  std::string section = "1,400,200";
  Value kind = 1;
  double zDiff1 = 0.0, zDiff2 = 0.0;
};

inline Record brace(const BraceSpec& b) {
  return {0,       b.id,      b.ref1,   b.ref2,     b.eccx1,  b.eccy1, b.eccx2,
          b.eccy2, b.hDiff1,  b.hDiff2, b.rotation, b.x1,     b.y1,    b.x2,
          b.y2,    b.section, 6,        b.kind,     b.zDiff1, b.zDiff2};
}

/// A standard floor of storey height 3000.
inline const Record kStorey3000{1, 3000.0};

/// Collects the messages sent while it lives.
class MessageLog {
 public:
  MessageLog() : sink_([this](const std::string& line) { lines.push_back(line); }) {}
  std::vector<std::string> lines;

 private:
  ScopedMessageSink sink_;
};

/// The objects an assembly aggregates, in order.
std::vector<ifc::Entity> partsOf(const ifc::File& file, ifc::Entity assembly);

/// Names a parameterised case after its `name` field.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    std::string n = param.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

/// Every validation problem of `file` and of the file read back from its STEP text.
std::vector<std::string> problemsWrittenAndRead(const ifc::File& file);

}  // namespace structifc::testing
