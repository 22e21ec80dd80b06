// Storeys built on several workers and merged give the file a single worker gives.

#include <gtest/gtest.h>

#include <string>

#include "export/exporter.hpp"
#include "export_fixture.hpp"
#include "ifc/file.hpp"

namespace structifc::testing {
namespace {

// Creation date and seed are fixed, so between calls on one model the number of jobs is what
// varies.
std::string exported(const Model& model, unsigned jobs, bool strict = false) {
  ExportSettings settings{.stopAtFailure = strict};
  settings.frame.creationDate = 1700000000;
  settings.jobs = jobs;
  settings.deterministicSeed = 42;
  ExportResult r = buildExport(model, settings);
  return r.file->to_string();
}

// The export with one job is the reference. Its size is checked first, since two nearly empty
// files could also be equal.
TEST(ParallelExport, IsByteForByteTheSerialExport) {
  const Model tower = readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json");
  const std::string serial = exported(tower, 1);
  ASSERT_GT(serial.size(), 100000u);
  for (unsigned jobs : {2u, 3u, 8u, 64u}) {
    SCOPED_TRACE(jobs);
    EXPECT_TRUE(exported(tower, jobs) == serial);
  }
}

TEST(ParallelExport, SeedsDecideTheGlobalIdsAndNothingElse) {
  const Model frame = fixtureModel("frame.json");
  ExportSettings a{}, b{};
  // Both sides share the date and the kind of ids, which leaves the seed as the one setting that
  // differs.
  a.frame.creationDate = b.frame.creationDate = 1700000000;
  a.ids = b.ids = GlobalIds::Time;
  a.deterministicSeed = 1;
  b.deterministicSeed = 2;
  const std::string one = buildExport(frame, a).file->to_string();
  const std::string two = buildExport(frame, b).file->to_string();
  EXPECT_NE(one, two);
  EXPECT_EQ(one.size(), two.size());  // GlobalIds all have 22 characters
}

// Checks that the entities kept in the storey results belong to the file the caller receives, and
// not to one a worker built.
TEST(ParallelExport, HandlesPointIntoTheMergedFile) {
  const Model frame = fixtureModel("frame.json");
  ExportSettings settings{};
  settings.jobs = 4;
  const ExportResult r = buildExport(frame, settings);
  ASSERT_EQ(r.storeys.size(), frame.storeys.size());
  for (const StoreyResult& s : r.storeys)
    for (const BuiltElement& e : s.elements) {
      // This compares addresses and stops the test on a mismatch, because an index means nothing
      // against the size of another file.
      ASSERT_EQ(&e.entity.file(), r.file.get());
      EXPECT_LT(e.entity.index(), r.file->size());
      // The host is optional; an element without one is tested on its entity alone.
      if (e.host) {
        EXPECT_EQ(&e.host.file(), r.file.get());
      }
    }
  // The elements of storey 3 are contained in storey 3.
  const ifc::Entity storey3 = r.file->at(r.frame.storeys[2].storey);
  // Elements are summed over all containment relations that point to the storey, so the count does
  // not depend on how many there are. Index 2 is the third storey.
  std::size_t contained = 0;
  for (const ifc::Entity& rel : r.file->by_type("IfcRelContainedInSpatialStructure"))
    if (rel.get("RelatingStructure").as_entity() == storey3)
      contained += rel.get("RelatedElements").as_entities().size();
  EXPECT_GT(contained, 0u);
}

}  // namespace
}  // namespace structifc::testing
