// The worked examples of the model reference are a floor that reads and exports as it stands.

#include "export/reference_examples.hpp"

#include <gtest/gtest.h>

#include "export_fixture.hpp"

namespace structifc::testing {
namespace {

TEST(ReferenceExamples, MakeAFloorThatExportsEveryMemberWithoutAFailure) {
  const nlohmann::ordered_json model = {
      {"project", {{"name", "Reference examples"}, {"lengthUnit", "mm"}}},
      {"standardFloors", nlohmann::ordered_json::array({referenceExampleFloor()})},
      {"storeys", nlohmann::ordered_json::array({{{"standardFloor", 1}}})}};
  const Model m = readModel(model.dump());
  const ExportResult r = buildExport(m);
  EXPECT_EQ(r.failureCount(), 0u);
  ASSERT_EQ(r.storeys.size(), 1u);
  std::size_t records = 0;
  for (const ReferenceExample& e : referenceExamples())
    records += e.floorKey == "wallHoles" ? 1 : e.records.size();
  // Every record is one element at least (wall holes: the wall's openings, one step).
  EXPECT_GE(r.storeys[0].elements.size(), records);
}

}  // namespace
}  // namespace structifc::testing
