// A storey repeating an earlier one's standard floor is copied, not built again: the file
// and the storey's record must be exactly what building it gives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "export/exporter.hpp"
#include "export_fixture.hpp"
#include "ifc/body_measures.hpp"
#include "ifc/file.hpp"
#include "ifc/validate.hpp"

namespace structifc::testing {
namespace {

// Two standard floors taking turns, storey names of different lengths, and a beam that
// fails on every storey of the first floor.
Model mixedTower() {
  Model m = fixtureModel("frame.json");
  StandardFloor second = m.standardFloors[0];
  second.id = Value(2);
  second.beams.pop_back();
  m.standardFloors.push_back(second);
  m = withBadBeam(std::move(m));
  const std::size_t floors[] = {0, 1, 0, 1, 0, 0};
  const char* names[] = {"F1", "Level 2", "F3", "Storey four", "5", "F6"};
  for (std::size_t i = 0; i < m.storeys.size() && i < 6; ++i) {
    m.storeys[i].floor = floors[i];
    m.storeys[i].name = names[i];
  }
  return m;
}

ExportResult exported(const Model& model, unsigned jobs, bool copy,
                      std::optional<std::uint64_t> seed = 42) {
  ExportSettings settings{};
  settings.frame.creationDate = 1700000000;
  settings.jobs = jobs;
  settings.deterministicSeed = seed;
  settings.copyRepeatedStoreys = copy;
  return buildExport(model, settings);
}

void expectSameStoreys(const ExportResult& a, const ExportResult& b) {
  ASSERT_EQ(a.storeys.size(), b.storeys.size());
  for (std::size_t s = 0; s < a.storeys.size(); ++s) {
    SCOPED_TRACE(s);
    const StoreyResult &x = a.storeys[s], &y = b.storeys[s];
    EXPECT_EQ(x.members, y.members);
    EXPECT_EQ(x.messages, y.messages);
    ASSERT_EQ(x.failures.size(), y.failures.size());
    for (std::size_t k = 0; k < x.failures.size(); ++k) {
      EXPECT_EQ(x.failures[k].storey, y.failures[k].storey);
      EXPECT_EQ(x.failures[k].storeyName, y.failures[k].storeyName);
      EXPECT_EQ(x.failures[k].id, y.failures[k].id);
      EXPECT_EQ(x.failures[k].message, y.failures[k].message);
    }
    ASSERT_EQ(x.skipped.size(), y.skipped.size());
    for (std::size_t k = 0; k < x.skipped.size(); ++k)
      EXPECT_EQ(x.skipped[k].storey, y.skipped[k].storey);
    ASSERT_EQ(x.elements.size(), y.elements.size());
    for (std::size_t k = 0; k < x.elements.size(); ++k) {
      EXPECT_EQ(x.elements[k].entity.index(), y.elements[k].entity.index());
      EXPECT_EQ(x.elements[k].host ? x.elements[k].host.index() : 0,
                y.elements[k].host ? y.elements[k].host.index() : 0);
      EXPECT_EQ(x.elements[k].storey, y.elements[k].storey);
      EXPECT_EQ(x.elements[k].record, y.elements[k].record);
    }
  }
}

TEST(RepeatedStoreys, CopiesAreByteForByteWhatBuildingGives) {
  const Model tower = mixedTower();
  const ExportResult built = exported(tower, 1, false);
  ASSERT_EQ(built.failureCount(), 4u);  // the bad beam on each storey of the first floor
  const std::string expected = built.file->to_string();
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    const ExportResult copied = exported(tower, jobs, true);
    EXPECT_TRUE(copied.file->to_string() == expected);
    expectSameStoreys(built, copied);
  }
  const Model example = readModelFile(std::string(STRUCTIFC_SOURCE_DIR) + "/examples/tower.json");
  EXPECT_TRUE(exported(example, 1, true).file->to_string() ==
              exported(example, 1, false).file->to_string());
}

void expectSameMeasures(const ifc::BodyMeasures& kept, const ifc::BodyMeasures& fresh) {
  EXPECT_EQ(kept.length, fresh.length);
  EXPECT_EQ(kept.section.area, fresh.section.area);
  EXPECT_EQ(kept.section.width, fresh.section.width);
  EXPECT_EQ(kept.section.depth, fresh.section.depth);
  EXPECT_EQ(kept.section.perimeter, fresh.section.perimeter);
  EXPECT_EQ(kept.grossVolume, fresh.grossVolume);
  EXPECT_EQ(kept.netVolume, fresh.netVolume);
  EXPECT_EQ(kept.modified, fresh.modified);
  EXPECT_EQ(kept.revolved, fresh.revolved);
  EXPECT_EQ(kept.tapered, fresh.tapered);
  EXPECT_EQ(kept.rise, fresh.rise);
}

// The quantities are made from the measures the build kept: they must be those of each
// element's own body in the finished file, after the members that failed were rolled back,
// the parts merged and the storeys copied.
TEST(RepeatedStoreys, EveryElementKeepsTheMeasuresOfItsBodyAsWritten) {
  const Model tower = mixedTower();
  for (const bool copy : {false, true})
    for (const unsigned jobs : {1u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "copy " << copy << ", jobs " << jobs);
      const ExportResult r = exported(tower, jobs, copy);
      std::size_t kept = 0;
      for (const StoreyResult& s : r.storeys)
        for (const BuiltElement& b : s.elements) {
          SCOPED_TRACE(b.entity.index());
          const std::optional<ifc::BodyMeasures> fresh = ifc::measureBody(b.entity);
          ASSERT_EQ(b.measures != nullptr, fresh.has_value());
          if (!fresh) continue;
          expectSameMeasures(b.measures->measures(), *fresh);
          ++kept;
        }
      EXPECT_GT(kept, 0u);
      // Storey 3 repeats storey 1's floor: a copy shares the original's measures.
      ASSERT_GE(r.storeys.size(), 3u);
      EXPECT_EQ(r.storeys[0].measures == r.storeys[2].measures, copy);
    }
}

TEST(RepeatedStoreys, CopiesWithClockIdsAreValidAndNameTheirStorey) {
  const Model tower = mixedTower();
  const ExportResult r = exported(tower, 1, true, std::nullopt);
  const std::vector<std::string> problems = ifc::validate(*r.file);
  EXPECT_TRUE(problems.empty()) << problems.front();  // GlobalIds unique among them
  std::size_t storeyProperties = 0;
  for (const ifc::Entity& p : r.file->by_type("IfcPropertySingleValue")) {
    if (p.get("Name").as_text() != "Storey") continue;
    const std::string name = p.get("NominalValue").typed_value().as_text();
    EXPECT_EQ(name, tower.storeys[storeyProperties].name);
    ++storeyProperties;
  }
  EXPECT_EQ(storeyProperties, tower.storeys.size());
}

}  // namespace
}  // namespace structifc::testing
