// The beams around each panel of a floor, as the storeys' slabs read them.

#include "export/floor_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace structifc {
namespace {

Record beam(int id, Value j1, Value j2, double x1, double y1, double x2, double y2) {
  return {0, id, 0, j1, j2, x1, y1, x2, y2, "1,300,600", 6, 1, 0, 0, 0, 0, 0};
}

Record panel(const char* vz) {
  return {0, "0,6000,6000,0,", "0,0,6000,6000,", vz, 120, 0, 51};
}

std::vector<std::string> ids(const std::vector<Record>& adj) {
  std::vector<std::string> out;
  for (const Record& r : adj) out.push_back(text(r[0]));
  return out;
}

// Only a sloped panel's level reads the beams around it; a panel whose offsets are written
// alike needs none derived, and the model's own list is kept whatever the panel.
TEST(FloorPlan, DerivesTheBeamsAroundEveryPanelThatMayReadThem) {
  StandardFloor floor;
  floor.beams = {beam(1, "A", "B", 0, 0, 6000, 0), beam(2, "B", "C", 6000, 0, 6000, 6000)};
  const std::vector<std::string> both{"1", "2"}, none;
  const struct {
    const char* what;
    const char* vz;
    bool given;
    std::vector<std::string> adjoining;
  } cases[] = {
      {"level", "0,0,0,0,", false, none},
      {"level 300 up", "300,300,300,300,", false, none},
      {"sloped", "0,0,600,600,", false, both},
      {"level, with beams given", "0,0,0,0,", true, {"9"}},
  };
  for (const auto& c : cases) {
    SlabEntry s{.record = panel(c.vz)};
    if (c.given) s.adjBeams = std::vector<Record>{{9, "X", "Y", -300}};
    floor.slabs.push_back(s);
  }
  const FloorPlan plan = planFloor(floor);
  ASSERT_EQ(plan.slabAdjBeams.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(ids(plan.slabAdjBeams[i]), cases[i].adjoining);
    EXPECT_EQ(plan.slabRecords[i], floor.slabs[i].record);
  }
}

}  // namespace
}  // namespace structifc
