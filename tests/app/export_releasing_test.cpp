// An export that releases the model's member records as it goes builds the file an export
// keeping them builds: no pass after the release reads them.

#include "export/export_releasing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "export_fixture.hpp"
#include "ifc/file.hpp"

namespace structifc::testing {
namespace {

TEST(ExportReleasing, BuildsTheFileOfAnExportThatKeepsTheModel) {
  struct Case {
    unsigned jobs;
    GlobalIds ids;
    bool analysis;
  };
  const Case cases[] = {{1, GlobalIds::Stable, true},
                        {4, GlobalIds::Stable, true},
                        {1, GlobalIds::Stable, false},
                        {3, GlobalIds::Time, true}};
  const Model tower = readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jobs);
    SCOPED_TRACE(c.analysis);
    ExportSettings settings;
    settings.frame.creationDate = 1700000000;
    settings.jobs = c.jobs;
    settings.ids = c.ids;
    settings.analysis = c.analysis;
    settings.deterministicSeed = 7;
    const std::string kept = buildExport(tower, settings).file->to_string();
    Model released = tower;
    const ExportResult r = buildExportReleasing(released, settings);
    EXPECT_TRUE(r.file->to_string() == kept);
    // What the ids read last is still there; the member records are gone.
    ASSERT_EQ(released.storeys.size(), tower.storeys.size());
    EXPECT_EQ(released.storeys.back().name, tower.storeys.back().name);
    ASSERT_EQ(released.standardFloors.size(), tower.standardFloors.size());
    for (const StandardFloor& f : released.standardFloors) {
      EXPECT_TRUE(f.beams.empty());
      EXPECT_TRUE(f.slabs.empty());
    }
  }
}

}  // namespace
}  // namespace structifc::testing
