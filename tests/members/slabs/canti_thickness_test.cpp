/*
 * Checks how a cantilever slab's thickness code is resolved: to its own value, to the floor
 * default for 9999, or for 0 to the thickness of the first floor slab on its grid.
 * getCantiSlabThick is tried alone on records first, then buildCantiSlab has to carry the same
 * value into its result and into the solid. A MessageLog opened before the valid calls shows both
 * what is reported and that the other cases stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/floor_record.hpp"
#include "members/slabs/canti_records.hpp"
#include "members/slabs/canti_slab.hpp"
#include "support/ifc_test_support.hpp"

namespace structifc {
namespace {

using testing::canti;
using testing::floorSlab;
using testing::kFloorThickness;
using testing::MessageLog;

TEST(CantiSlabThickness, CodesAndTheAdjacentSlab) {
  struct Case {
    const char* name;
    Value code;
    std::vector<Record> slabs;
    Value expected;  // compared by text form: 150 and 150.0 are written differently
  };
  // The cantilever slab lies on grid "G3". Grids given as text are searched for that substring, so
  // "G33" matches too. A borrowed thickness is itself a code: 9999 gives the floor default 120,
  // and 0 gives 10 instead of a further search.
  const Case cases[] = {
      {"its own thickness", 150, {}, 150},
      {"its own thickness, real", 150.5, {}, 150.5},
      {"floor default", 9999, {}, kFloorThickness},
      {"floor default, real code", 9999.0, {}, kFloorThickness},
      {"borrowed, grid in a text", 0, {floorSlab(180, "G1,G3")}, 180},
      {"borrowed, grid in a list", 0, {floorSlab(180, Value::List{"G2", "G3"})}, 180},
      {"borrowed by substring", 0, {floorSlab(180, "G33")}, 180},
      {"first adjacent slab wins",
       0,
       {floorSlab(200, "G1"), floorSlab(180, "G3"), floorSlab(250, "G3")},
       180},
      {"borrowed floor default", 0, {floorSlab(9999, "G3")}, kFloorThickness},
      {"borrowed zero thickness", 0, {floorSlab(0, "G3")}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    const Value tk = getCantiSlabThick(canti({.thickness = c.code}), kFloorThickness, c.slabs);
    EXPECT_EQ(text(tk), text(c.expected));
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST(CantiSlabThickness, NoAdjacentSlabReportsAndUsesTheFloorDefault) {
  struct Case {
    const char* name;
    std::vector<Record> slabs;
  };
  // As a list element "G33" does not match "G3", although the same text outside a list does.
  const Case cases[] = {
      {"no slabs", {}},
      {"other grids", {floorSlab(180, "G1,G2")}},
      {"list elements compare whole", {floorSlab(180, Value::List{"G33"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageLog log;
    const Value tk = getCantiSlabThick(canti({.id = 12, .thickness = 0}), kFloorThickness, c.slabs);
    EXPECT_EQ(text(tk), "120");
    // Comparing the whole list demands exactly one message, which names the slab by its id and
    // says that its thickness is 0 with no adjacent slab.
    EXPECT_EQ(log.lines, std::vector<std::string>{"CantiSlab_12, 板厚为0但无邻接板"});
  }
}

class BuiltCantiSlabTest : public testing::IfcFileTest {};

TEST_F(BuiltCantiSlabTest, GivesTheThicknessItWasBuiltWith) {
  const struct {
    const char* name;
    Value code;
    std::vector<Record> slabs;
    std::vector<std::string> messages;
    Value thickness;
  } cases[] = {
      {"borrowed", 0, {floorSlab(180, "G3")}, {}, 180},
      {"no adjacent slab: reported once",
       0,
       {},
       {"CantiSlab_7, 板厚为0但无邻接板"},
       kFloorThickness},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageLog log;
    const BuiltCantiSlab built =
        buildCantiSlab(file, decodeCantiSlab(canti({.thickness = c.code})),
                       decodeFloor(testing::kStorey3000), kFloorThickness, c.slabs);
    EXPECT_EQ(text(built.thickness), text(c.thickness));
    // The returned thickness must equal the depth actually built. A caller can then use it without
    // resolving the code again, which would repeat the message.
    EXPECT_EQ(testing::bodyItem(built.element).get("Depth").as_real(), c.thickness.as_real());
    EXPECT_EQ(log.lines, c.messages);
  }
  // An error of a scanned floor slab is said within the cantilever slab.
  try {
    buildCantiSlab(file, decodeCantiSlab(canti({.thickness = 0})),
                   decodeFloor(testing::kStorey3000), kFloorThickness, {floorSlab(180, 3)});
    ADD_FAILURE() << "no error";
  } catch (const TypeError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "cantilever slab 7: slab 21: field 7 (grids): expected text or a list, got integer 3");
  }
}

TEST(CantiSlabThickness, MalformedRecordsFail) {
  // Seven fields end just before field 7, the grids. Code 0 is needed in these calls, since it is
  // what makes the floor slabs be searched.
  Record shortSlab{0, "", "", "", 180, 0, 21};
  EXPECT_THROW(getCantiSlabThick(canti({.thickness = 0}), kFloorThickness, {shortSlab}),
               IndexError);
  EXPECT_THROW(getCantiSlabThick(canti({.thickness = 0}), kFloorThickness, {floorSlab(180, 3)}),
               TypeError);
  try {
    getCantiSlabThick(canti({.thickness = "150"}), kFloorThickness, {});
    ADD_FAILURE() << "a text thickness code was accepted";
  } catch (const TypeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cantilever slab 7: field 7 (thicknessCode): expected a number, got text 150");
  }
}

}  // namespace
}  // namespace structifc
