// Bad wall and hole records fail with the error kind and a message naming the wall or
// the hole, the field and the value.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "ifc_test_support.hpp"
#include "members/walls/wall.hpp"
#include "members/walls/wall_holes.hpp"
#include "wall_records.hpp"

namespace structifc::testing {
namespace {

// A NaN compares false with both limits, so a plain range test could let it through. The cases
// using it expect "not a finite number" rather than an out of range message.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns the caught type into text so that a mismatch prints both kinds. The casts are tried in
// order, so if one of these types derives from another, the derived one has to come first. An
// Error of another type gives "Error".
std::string kindOf(const Error& e) {
  if (dynamic_cast<const IndexError*>(&e)) return "IndexError";
  if (dynamic_cast<const TypeError*>(&e)) return "TypeError";
  if (dynamic_cast<const ValueError*>(&e)) return "ValueError";
  if (dynamic_cast<const ZeroDivisionError*>(&e)) return "ZeroDivisionError";
  if (dynamic_cast<const GeometryError*>(&e)) return "GeometryError";
  return "Error";
}

struct ErrorCase {
  std::string name;
  // Run later by the test, because the file it works on belongs to the fixture and is there only
  // while a test runs.
  std::function<void(ifc::File&)> call;
  std::string kind;
  std::string message;  // a part of the message
};

// IfcFileTest supplies the file and is already a gtest fixture, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class WallErrors : public IfcFileTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WallErrors, FailClearly) {
  const ErrorCase& c = GetParam();
  try {
    // Expected to throw. An exception not derived from Error passes the handler below, and gtest
    // reports it as a failure.
    c.call(file);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(kindOf(e), c.kind) << e.what();
    const std::string what = e.what();
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
    // The wall is named once, in front, whichever level found the fault.
    EXPECT_EQ(what.rfind("wall 7", 0), 0u) << what;
    // Searching from position 1 finds a second mention after the prefix. Neighbours in the table
    // use id 8, so a hit means the name of the wall under test was added twice.
    EXPECT_EQ(what.find("wall 7", 1), std::string::npos) << what;
  }
}

// Works on a copy, so the shared constants stay whole. n is the number of fields kept, which makes
// field n the first missing one: 18 leaves 0 to 17, and the error names field 18.
Record shortened(Record r, std::size_t n) {
  r.resize(n);
  return r;
}

// Replaces one field of a copy; i must be a field the record already has.
Record with(Record r, std::size_t i, Value v) {
  r[i] = std::move(v);
  return r;
}

// Defers one CreateWall call. By default there are no neighbours and no beams, and field 1 of
// stdFlr gives a floor height of 3000, so a case spells out just the record that is wrong.
std::function<void(ifc::File&)> wall(Record record, JointWalls walls = {}, JointBeamSets beams = {},
                                     Record stdFlr = {1, 3000}) {
  // Captures by value because the parameters are gone by the time the test runs the lambda.
  // CreateWall takes the floor before the walls and beams, unlike this helper.
  return [=](ifc::File& f) { CreateWall(f, record, stdFlr, walls, beams); };
}

std::function<void(ifc::File&)> holes(Record record, std::vector<Record> holeRecords) {
  // Messages number holes from 1 but fields from 0, so a bad first field in the second record
  // reads "hole 2: field 0".
  return [=](ifc::File& f) { CreateHolesInWall(f, record, holeRecords); };
}

const Record kWall = wallRecord({});
// A quarter circle of radius 5000 about (0, 0). Unlike a straight wall it also needs the centre
// fields, so cutting it to 20 fields fails on y0.
const Record kArc = wallRecord({.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .arc = -1});
const Record kHole{0, 900, 1000, 2100};

// Where a fault is found decides its wording. Coincident ends with a neighbour or a beam are
// reported as "its ends", because the adjustment already needs a direction; without one they are
// reported as "its adjusted ends". For the arcs here the inner face lies at radius + eccentricity
// - width / 2: 90 - 100 = -10, and 5000 - 5000 - 100 = -100, both refused. A bad hole field adds
// the hole number, while a bad wall field is reported under the wall alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallErrors,
    ::testing::Values(
        // Records too short.
        ErrorCase{"straight_wall_without_arc_indicator", wall(shortened(kWall, 18)), "IndexError",
                  "wall 7: field 18 (arcFlag): missing"},
        ErrorCase{"arc_wall_without_centre_y", wall(shortened(kArc, 20)), "IndexError",
                  "wall 7: field 20 (y0): missing"},
        ErrorCase{"wall_without_top_offsets", wall(shortened(kWall, 14)), "IndexError",
                  "wall 7: field 14 (hDiff2): missing"},
        ErrorCase{"standard_floor_without_height", wall(kWall, {}, {}, {1}), "IndexError",
                  "wall 7: standard floor: field 1 (height): missing"},
        ErrorCase{"short_adjoining_wall",
                  wall(kWall, {{1, shortened(leavingWall(8, 1, 0, 0, 90), 10)}}), "IndexError",
                  "wall 7: wall 8: field 10 (width): missing"},
        ErrorCase{"beam_section_without_width",
                  wall(kWall, {}, {{1, {beamRecord(21, 0, 0, -3000, 0, 3000, "300")}}}),
                  "IndexError",
                  "wall 7: beam 21: field 9 (sectionString): \"300\": missing field 1"},
        // Bad fields.
        ErrorCase{"text_end_coordinate", wall(with(kWall, 6, "abc")), "TypeError",
                  "wall 7: field 6 (x1): expected a number"},
        ErrorCase{"text_arc_indicator", wall(with(kWall, 18, "arc")), "TypeError",
                  "wall 7: field 18 (arcFlag): expected a number"},
        ErrorCase{"nan_width", wall(with(kWall, 10, kNaN)), "ValueError",
                  "wall 7: field 10 (width): not a finite number"},
        ErrorCase{"zero_width", wall(with(kWall, 10, 0)), "ValueError",
                  "wall 7: field 10 (width): 0 is out of range: expected 0.0001 to 1e5"},
        ErrorCase{"negative_arc_width", wall(with(kArc, 10, -200.0)), "ValueError",
                  "wall 7: field 10 (width): -200.0 is out of range: expected 0.0001 to 1e5"},
        ErrorCase{"text_adjoining_width",
                  wall(kWall, {{1, with(leavingWall(8, 1, 0, 0, 90), 10, "thick")}}), "TypeError",
                  "wall 7: wall 8: field 10 (width)"},
        ErrorCase{"top_not_above_base", wall(with(kWall, 15, 3000)), "GeometryError",
                  "wall 7: its top lies 0 above its base at end 1 and 0 at end 2"},
        // Coincident ends.
        ErrorCase{"coincident_ends", wall(wallRecord({.x2 = 0})), "GeometryError",
                  "wall 7: its adjusted ends coincide at (0.0, 0.0)"},
        ErrorCase{"coincident_ends_with_an_adjoining_wall",
                  wall(wallRecord({.x2 = 0}), {{1, leavingWall(8, 1, 0, 0, 90)}}), "GeometryError",
                  "wall 7: its ends coincide at (0.0, 0.0)"},
        ErrorCase{"coincident_ends_with_a_beam",
                  wall(wallRecord({.x2 = 0}), {},
                       {{1, {beamRecord(21, 0, 0, -3000, 0, 3000, "1,300,600")}}}),
                  "GeometryError", "wall 7: its ends coincide at (0.0, 0.0)"},
        ErrorCase{"adjoining_wall_with_coincident_ends",
                  wall(kWall, {{1, wallRecord({.id = 8, .x2 = 0})}}), "GeometryError",
                  "wall 7: wall 8 at joint 1: its ends coincide at (0.0, 0.0)"},
        ErrorCase{"arc_starting_at_its_centre",
                  wall(wallRecord({.x1 = 0, .y1 = 0, .x2 = 0, .y2 = 5000, .arc = -1})),
                  "GeometryError", "wall 7: the arc starts at its centre (0.0, 0.0)"},
        ErrorCase{"arc_ending_at_its_centre",
                  wall(wallRecord({.x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 0, .arc = -1})),
                  "GeometryError", "wall 7: the arc ends at its centre (0.0, 0.0)"},
        ErrorCase{"arc_ending_on_its_start_radius",
                  wall(wallRecord({.x1 = 5000, .y1 = 0, .x2 = 6000, .y2 = 0, .arc = -1})),
                  "GeometryError", "wall 7: the arc's end (6000.0, 0.0) lies on its start radius"},
        ErrorCase{"arc_thicker_than_its_radius",
                  wall(wallRecord({.x1 = 90, .y1 = 0, .x2 = 0, .y2 = 90, .arc = -1})),
                  "GeometryError", "wall 7: its inner face lies -10.0 from the arc's centre"},
        ErrorCase{
            "arc_eccentric_past_its_centre",
            wall(wallRecord({.ecc = -5000, .x1 = 5000, .y1 = 0, .x2 = 0, .y2 = 5000, .arc = -1})),
            "GeometryError", "(radius 5000.0, eccentricity -5000.0, width 200.0)"},
        // Holes.
        ErrorCase{"nan_placement_code", holes(kWall, {kHole, {kNaN, 900, 1000, 2100}}),
                  "ValueError", "wall 7 hole 2: field 0 (placement): not a finite number"},
        ErrorCase{"hole_without_height", holes(kWall, {shortened(kHole, 3)}), "IndexError",
                  "wall 7 hole 1: field 3 (height): missing"},
        ErrorCase{"hole_with_text_elevation", holes(kWall, {with(kHole, 1, "low")}), "TypeError",
                  "wall 7 hole 1: field 1 (hDiff): expected a number"},
        ErrorCase{"hole_of_zero_width", holes(kWall, {with(kHole, 2, 0)}), "ValueError",
                  "wall 7 hole 1: field 2 (width): 0 is out of range: expected 0.0001 to 1e7"},
        ErrorCase{"hole_of_negative_height", holes(kWall, {with(kHole, 3, -1)}), "ValueError",
                  "wall 7 hole 1: field 3 (height): -1 is out of range: expected 0.0001 to 1e7"},
        ErrorCase{"hole_in_a_wall_without_thickness", holes(shortened(kWall, 10), {kHole}),
                  "IndexError", "wall 7: field 10 (width): missing"},
        ErrorCase{"hole_in_a_wall_of_zero_thickness", holes(with(kWall, 10, 0.0), {kHole}),
                  "ValueError",
                  "wall 7: field 10 (width): 0.0 is out of range: expected 0.0001 to 1e5"},
        ErrorCase{"hole_in_a_wall_with_coincident_ends", holes(wallRecord({.x2 = 0}), {kHole}),
                  "GeometryError", "wall 7 hole 1: the wall's ends coincide at (0.0, 0.0)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return param.param.name; });

}  // namespace
}  // namespace structifc::testing
