// What an element keeps of its body's measures reads back as the same numbers and flags.

#include "export/kept_measures.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace structifc::testing {
namespace {

// Sends a body's measures through KeptMeasures and back and compares them with no tolerance, using
// values such as 5999.999999999999 that would come back as 6000 if they were stored in single
// precision.
ifc::BodyMeasures body(std::optional<double> net, bool modified, bool revolved, bool tapered) {
  ifc::BodyMeasures m;
  m.length = 5999.999999999999;
  m.section = {.area = 1.0 / 3.0, .width = 300.5, .depth = 600.25, .perimeter = 1801.5};
  m.grossVolume = 2e9 + 0.1;
  m.netVolume = net;
  m.modified = modified;
  m.revolved = revolved;
  m.tapered = tapered;
  m.rise = -3.5e-7;
  return m;
}

// The rows set each flag alone, then all three together with a net volume. The first two differ
// only in that volume, absent against 0.0, so a store that used zero to mean absent would fail.
TEST(KeptMeasures, ReadBackExactlyWithEachFlagAlone) {
  const struct {
    std::optional<double> net;
    bool modified, revolved, tapered;
  } cases[] = {{std::nullopt, false, false, false}, {0.0, false, false, false},
               {1.5e8, true, false, false},         {std::nullopt, false, true, false},
               {std::nullopt, false, false, true},  {7.25, true, true, true}};
  for (const auto& c : cases) {
    const ifc::BodyMeasures m = body(c.net, c.modified, c.revolved, c.tapered);
    const ifc::BodyMeasures back = KeptMeasures(m).measures();
    EXPECT_EQ(back.length, m.length);
    EXPECT_EQ(back.section.area, m.section.area);
    EXPECT_EQ(back.section.width, m.section.width);
    EXPECT_EQ(back.section.depth, m.section.depth);
    EXPECT_EQ(back.section.perimeter, m.section.perimeter);
    EXPECT_EQ(back.grossVolume, m.grossVolume);
    // Compares the optionals themselves, so an absent volume equals only an absent one.
    EXPECT_EQ(back.netVolume, m.netVolume);
    EXPECT_EQ(back.modified, m.modified);
    EXPECT_EQ(back.revolved, m.revolved);
    EXPECT_EQ(back.tapered, m.tapered);
    EXPECT_EQ(back.rise, m.rise);
  }
}

}  // namespace
}  // namespace structifc::testing
