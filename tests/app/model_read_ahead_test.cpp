// The floors' long lists read straight from the text: what is cut out and what is left, what
// the pass declines, and that a model read so is the model the full read makes.

#include "export/model_read_ahead.hpp"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <deque>
#include <string>

#include "export/model_reader.hpp"

namespace structifc {
namespace {

// Gives the pass what it takes: the text, its size, and the size of the whole buffer, which for a
// padded_string is SIMDJSON_PADDING bytes more.
std::optional<ReadAhead> ahead(const std::string& text) {
  // A result points into its text, which must outlive it: every test's text is kept.
  static std::deque<simdjson::padded_string> kept;
  // A deque leaves its elements in place when it grows at the end, so texts handed out by earlier
  // calls stay valid.
  const simdjson::padded_string& padded = kept.emplace_back(text);
  return readAhead(padded.data(), padded.size(), padded.size() + simdjson::SIMDJSON_PADDING);
}

TEST(ReadAhead, CutsTheListsOutAndLeavesTheRestAsWritten) {
  // The first floor mixes lists that are cut with keys that stay, the second entry is no object,
  // and the third has lists written without blanks, one of them empty.
  const std::string text =
      R"({"project": {"name": "P"}, "standardFloors": [
    {"id": 1, "beams": [[0, 1, "a", 2.5, null, [3, 4]]] , "record": [1, 3000],
     "wallHoles": {"7": [[0, 0, 900, 2100]]},
     "slabs": [{"holes": [[1, 0]], "record": [0, "0,1,"], "cords": [[[0, 0], [1, 0]]]}]},
    [1, 2],
    {"walls":[],"columns":[[5]]}
  ], "storeys": [{"standardFloor": 1}]})";
  const std::optional<ReadAhead> a = ahead(text);
  ASSERT_TRUE(a);
  // A cut list leaves an empty one in its place, so the rest is still valid JSON. The blank that
  // stood between the beams and their comma goes with them; other blanks and line breaks stay.
  EXPECT_EQ(a->rest, R"({"project": {"name": "P"}, "standardFloors": [
    {"id": 1, "beams": [], "record": [1, 3000],
     "wallHoles": {"7": [[0, 0, 900, 2100]]},
     "slabs": []},
    [1, 2],
    {"walls":[],"columns":[]}
  ], "storeys": [{"standardFloor": 1}]})");
  // One entry for each element of standardFloors, so that a position here is the same position in
  // the text.
  ASSERT_EQ(a->floors.size(), 3u);

  const AheadFloor& first = a->floors[0];
  // The places in lists follow kAheadLists: 0 is beams, 2 columns, 3 braces and 4 walls.
  ASSERT_TRUE(first.lists[0]);
  ASSERT_EQ(first.lists[0]->records.size(), 1u);
  EXPECT_TRUE(first.lists[0]->others.empty());
  const Record& beam = first.lists[0]->records.front();
  ASSERT_EQ(beam.size(), 6u);
  // The record reads 0, 1, "a", 2.5, null, [3, 4]. The kind is checked too, because 1 must stay an
  // integer and 2.5 a real.
  EXPECT_TRUE(beam[1].is_int());
  EXPECT_EQ(beam[2].as_text(), "a");
  EXPECT_TRUE(beam[3].is_real());
  EXPECT_TRUE(beam[4].is_none());
  EXPECT_EQ(beam[5], Value(Value::List{3, 4}));
  // A key that the floor does not give leaves its list unset. That differs from a list given as
  // empty, such as the third floor's walls, which is set and has no records.
  for (std::size_t k = 1; k < kAheadLists.size(); ++k) EXPECT_FALSE(first.lists[k]) << k;
  ASSERT_TRUE(first.slabs);
  ASSERT_EQ(first.slabs->size(), 1u);
  const SlabEntry& slab = first.slabs->front();
  // The slab's keys stand in the order holes, record, cords, so the record need not come first.
  EXPECT_EQ(slab.record, (Record{0, "0,1,"}));
  EXPECT_EQ(slab.cords.as_list().size(), 1u);
  EXPECT_EQ(slab.holes.size(), 1u);
  EXPECT_TRUE(slab.props.empty());
  // A missing adjBeams stays unset, while missing props come out as an empty list.
  EXPECT_FALSE(slab.adjBeams);

  // A floor that is not an object keeps its place.
  EXPECT_FALSE(a->floors[1].lists[0] || a->floors[1].slabs);
  ASSERT_TRUE(a->floors[2].lists[4] && a->floors[2].lists[2]);
  EXPECT_TRUE(a->floors[2].lists[4]->records.empty());
}

TEST(ReadAhead, KeepsTheTextOfARecordOfAnotherForm) {
  // A named record, and a record left half read at an object deep in a field: the walk goes
  // on to the next record, and keeps the text between.
  const std::string text = R"({"standardFloors": [{"beams": [[1, 2], {"id": 3} ,
    [4], [5, 6.5] ], "braces": [[1, [2, {"x": [3]}], 4],[5]], "columns": [[7, {}]],
    "slabs": [{"record": [0], "x": 1}]}]})";
  const std::optional<ReadAhead> a = ahead(text);
  ASSERT_TRUE(a);
  // A slab of an unknown key leaves the whole slab list to the walk.
  EXPECT_EQ(a->rest, R"({"standardFloors": [{"beams": [], "braces": [], "columns": [],
    "slabs": [{"record": [0], "x": 1}]}]})");
  // The unknown key "x" leaves the slabs unset and their text in the rest, yet the floor's other
  // lists are still cut.
  const AheadFloor& floor = a->floors.at(0);
  EXPECT_FALSE(floor.slabs);
  using Others = std::vector<std::pair<std::size_t, std::string_view>>;
  ASSERT_TRUE(floor.lists[0] && floor.lists[3] && floor.lists[2]);
  // Records and others are filled separately, and an entry of others carries its place in the
  // original list. With {"id": 3} at place 1, the records [1, 2], [4] and [5, 6.5] belong at 0, 2
  // and 3, which is enough to restore the order.
  EXPECT_EQ(floor.lists[0]->records, (std::vector<Record>{{1, 2}, {4}, {5, 6.5}}));
  EXPECT_EQ(floor.lists[0]->others, (Others{{1, R"({"id": 3})"}}));
  EXPECT_EQ(floor.lists[3]->records, (std::vector<Record>{{5}}));
  EXPECT_EQ(floor.lists[3]->others, (Others{{0, R"([1, [2, {"x": [3]}], 4])"}}));
  // The last record of a list, up to its closing bracket.
  EXPECT_TRUE(floor.lists[2]->records.empty());
  EXPECT_EQ(floor.lists[2]->others, (Others{{0, "[7, {}]"}}));
}

// A text the pass must not take. The name ends up in the test's name, where GoogleTest accepts
// letters, digits and underscores.
struct Declined {
  const char* name;
  std::string text;
};

class ReadAheadDeclines : public ::testing::TestWithParam<Declined> {};

// An empty result tells the caller to read the whole text in full.
TEST_P(ReadAheadDeclines, LeavingTheTextToTheFullRead) {
  EXPECT_FALSE(ahead(GetParam().text));
}

// The id and record around the members are valid, so when a text is declined the cause lies in the
// members given.
std::string floorWith(const std::string& members) {
  return R"({"standardFloors": [{"id": 1, "record": [1, 3000], )" + members + "}]}";
}

// Where a value stands matters. 18446744073709551615 fits an unsigned 64-bit integer: in a beam it
// leaves just that record as text, as the Keeps cases show, but in a slab the text is declined.
// One more, 18446744073709551616, is declined in a beam as well. The slab of an unknown key is
// declined here because no other list of the floor is left to cut.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadAheadDeclines,
    ::testing::Values(
        Declined{"SlabRowNamed", floorWith(R"("slabs": [{"record": [0], "holes": [{"x": 1}]}])")},
        Declined{"SlabIntegerOnlyUnsignedHolds",
                 floorWith(R"("slabs": [{"record": [18446744073709551615]}])")},
        Declined{"IntegerBeyond64Bits", floorWith(R"("beams": [[18446744073709551616]])")},
        Declined{"MissingComma", floorWith(R"("beams": [[1 2]])")},
        Declined{"LeadingZero", floorWith(R"("beams": [[01, 2]])")},
        Declined{"TrailingComma", floorWith(R"("beams": [[1, 2],]])")},
        Declined{"BadEscape", floorWith(R"("beams": [["\x"]])")},
        Declined{"BadAtom", floorWith(R"("beams": [[nul]])")},
        Declined{"SlabNotAnObject", floorWith(R"("slabs": [[0]])")},
        Declined{"SlabListsTooDeep", floorWith(R"("slabs": [{"record": [[[[[[1]]]]]]}])")},
        Declined{"SlabOfAnUnknownKey", floorWith(R"("slabs": [{"record": [0], "x": 1}])")},
        Declined{"SlabKeyTwice", floorWith(R"("slabs": [{"record": [0], "record": [0]}])")},
        Declined{"SlabWithoutRecord", floorWith(R"("slabs": [{"holes": []}])")},
        Declined{"SlabNamedRecord", floorWith(R"("slabs": [{"record": {"x": 1}}])")},
        Declined{"OutlineNotAList", floorWith(R"("slabs": [{"record": [0], "cords": 5}])")},
        Declined{"NoFloors", R"({"storeys": []})"},
        // A key spelled with an escape is not matched: nothing is left to cut.
        Declined{"EscapedKey", floorWith(R"("be\u0061ms": [[1]])")},
        Declined{"NotAnObject", "[1, 2]"}, Declined{"NotJson", "{\"standardFloors\": [{"}),
    [](const auto& p) { return std::string(p.param.name); });

// A record that is not turned into values. It must come back with exactly the characters written
// here.
struct Kept {
  const char* name;
  std::string record;
};

class ReadAheadKeeps : public ::testing::TestWithParam<Kept> {};

TEST_P(ReadAheadKeeps, ARecordOfAnotherFormAsWritten) {
  const std::string& record = GetParam().record;
  // The record follows [1], so it has place 1 in the list. The bracket added here closes the
  // beams; floorWith closes the floor and the rest.
  const std::optional<ReadAhead> a = ahead(floorWith(R"("beams": [[1], )" + record + "]"));
  ASSERT_TRUE(a);
  const AheadList& beams = *a->floors.at(0).lists[0];
  EXPECT_EQ(beams.records, (std::vector<Record>{{1}}));
  // The views are compared by their characters, not by where they point.
  EXPECT_EQ(beams.others, (std::vector<std::pair<std::size_t, std::string_view>>{{1, record}}));
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReadAheadKeeps,
    ::testing::Values(Kept{"Named", R"({"id": 1})"}, Kept{"ObjectInAField", "[1, {}]"},
                      Kept{"IntegerOnlyUnsignedHolds", "[18446744073709551615]"},
                      Kept{"NotAList", "5"}, Kept{"ListsTooDeep", "[[[[[[1]]]]]]"}),
    [](const auto& p) { return std::string(p.param.name); });

// Kinds too: an integer and a real of the same value are not the same field.
void expectSame(const Value& a, const Value& b, const std::string& where) {
  // A failed ASSERT leaves just this call and the caller goes on, so one run can report
  // differences in several fields. It also keeps as_list from being called on a value that is not
  // a list.
  ASSERT_EQ(a.kind(), b.kind()) << where;
  if (a.is_list()) {
    // Equal sizes must be settled first, since the loop indexes both lists by the positions of the
    // first.
    ASSERT_EQ(a.as_list().size(), b.as_list().size()) << where;
    for (std::size_t i = 0; i < a.as_list().size(); ++i)
      expectSame(a.as_list()[i], b.as_list()[i], where + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(a, b) << where;
  }
}

// Each record is wrapped as a list value, so the recursive comparison above also does the records
// and adds their positions to the message.
void expectSame(const std::vector<Record>& a, const std::vector<Record>& b,
                const std::string& where) {
  ASSERT_EQ(a.size(), b.size()) << where;
  for (std::size_t i = 0; i < a.size(); ++i)
    expectSame(Value(Value::List(a[i])), Value(Value::List(b[i])),
               where + "[" + std::to_string(i) + "]");
}

// The paths grow on the way down: "floor 0", then " beams", then "[3]" and "[5]" give "floor 0
// beams[3][5]" for field 5 of the fourth beam.
void expectSameModel(const Model& a, const Model& b) {
  ASSERT_EQ(a.standardFloors.size(), b.standardFloors.size());
  for (std::size_t k = 0; k < a.standardFloors.size(); ++k) {
    const StandardFloor &fa = a.standardFloors[k], &fb = b.standardFloors[k];
    const std::string p = "floor " + std::to_string(k);
    expectSame(fa.id, fb.id, p + " id");
    expectSame(fa.slabThickness, fb.slabThickness, p + " slabThickness");
    // A single record goes in as a list of one, so its path shows an extra "[0]".
    expectSame(std::vector<Record>{fa.record}, {fb.record}, p + " record");
    expectSame(fa.beams, fb.beams, p + " beams");
    expectSame(fa.subBeams, fb.subBeams, p + " subBeams");
    expectSame(fa.columns, fb.columns, p + " columns");
    expectSame(fa.braces, fb.braces, p + " braces");
    expectSame(fa.walls, fb.walls, p + " walls");
    expectSame(fa.cantiSlabs, fb.cantiSlabs, p + " cantiSlabs");
    // With equal sizes, finding each id of the first floor in the second is enough to show that
    // both have the same walls. An id that is missing makes at() throw.
    ASSERT_EQ(fa.wallHoles.size(), fb.wallHoles.size()) << p;
    for (const auto& [id, holes] : fa.wallHoles)
      expectSame(holes, fb.wallHoles.at(id), p + " wallHoles " + id);
    ASSERT_EQ(fa.slabs.size(), fb.slabs.size()) << p;
    for (std::size_t i = 0; i < fa.slabs.size(); ++i) {
      const SlabEntry &sa = fa.slabs[i], &sb = fb.slabs[i];
      const std::string sp = p + " slabs[" + std::to_string(i) + "]";
      expectSame(std::vector<Record>{sa.record}, {sb.record}, sp + " record");
      expectSame(sa.cords, sb.cords, sp + " cords");
      // Unset and empty are different results. The check also has to come before the line below,
      // which dereferences both.
      ASSERT_EQ(sa.adjBeams.has_value(), sb.adjBeams.has_value()) << sp;
      if (sa.adjBeams) expectSame(*sa.adjBeams, *sb.adjBeams, sp + " adjBeams");
      expectSame(sa.props, sb.props, sp + " props");
      expectSame(sa.holes, sb.holes, sp + " holes");
    }
    EXPECT_EQ(fa.guids, fb.guids) << p;
  }
  ASSERT_EQ(a.storeys.size(), b.storeys.size());
  for (std::size_t i = 0; i < a.storeys.size(); ++i) {
    EXPECT_EQ(a.storeys[i].name, b.storeys[i].name);
    EXPECT_EQ(a.storeys[i].floor, b.storeys[i].floor);
    EXPECT_EQ(a.storeys[i].elevation, b.storeys[i].elevation);
  }
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.lengthUnit, b.lengthUnit);
}

// Valid models in the forms the pass takes, and one it leaves to the full read beside them.
const std::string kFloorOne = R"("id": 1, "record": [1, 3300], "slabThickness": 150,
  "beams": [[0, 1, 0, "J1", "J2", 0, 0, 6000, 0, "1,300,600", 6, 1, 0, 0, 0, 0, 0],
            [0, 2, -0, 1, 2, 0.5, 1e3, 6000.25, -0.0, "1,300,600", 6, 1, 0, 0, 0, 0, 0],
            [0,12345678,0,1,2,0,0,6000,0,"1,300,600",60,1,0,0,0,0,0],
            [0,123456789,0,1,2,-150,0,6000,0,"1,300,600",6,1,0,0,0,0,0]],
  "columns": [[0, 11, 0, 0, 0, 0, 0, "1,500,500", 0, 0, 1, 6, 0]],
  "walls": [[0, 41, 0, 0, "J1", "J2", 0, 0, 6000, 0, 200, 1, 1, 0, 0, 0, 0, 0, 0]],
  "wallHoles": {"41": [[0, 0, 900, 2100]]},
  "slabs": [{"record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 51],
             "holes": [[1, 0, 0, 0, 0, 1, "1,1000,600", 0, 2000, 1000]],
             "adjBeams": [[1, "J1", "J2", 0]]},
            {"cords": [[[0, 0, 0], [6000, 0, 0]], [[3000, 0], [0, 0], [6000, 0]]],
             "record": [0, "0,6000,6000,0,", "0,0,6000,6000,", "0,0,0,0,", 120, 0, 52],
             "props": []}],
  "cantiSlabs": [])";
const std::string kFloorTwo =
    R"("beams": [[0, 7, 0, 1, 2, 0, 0, 6000, 0, "1,300,\u0036\u00300", 6, 1,
  0, 0, 0, 0, 0]], "record": [2, 3000], "id": "upper")";

// Beams with a named record, which the full reader's walk reads; the other lists are cut.
const std::string kNamedBeam = R"("subBeams": [[0, 3, 0, 0, 0, 6000, 0, 0, 0, 0, "1,300,600", 6, 1],
  {"id": 4, "x1": 0, "y1": 0, "x2": 6000, "y2": 0, "sectionString": "1,300,600", "materialCode": 6,
   "sectionType": 1, "guid": "0123456789abcdef0123456789abcdef"},
  [0, 5, 0, 0, 0, 6000, 0, 0, 0, 0, "1,300,600", 6, 1]],
  )";

// The parameter is the JSON list of standard floors; the test puts the same project and storeys
// around it.
class SameModel : public ::testing::TestWithParam<std::string> {};

TEST_P(SameModel, AsTheFullReadMakesIt) {
  const std::string& floors = GetParam();
  const std::string text =
      R"({"project": {"name": "Same"}, "standardFloors": )" + floors +
      R"(, "storeys": [{"name": "F1", "standardFloor": 1}, {"standardFloor": 1}]})";
  // If the pass declined this text, both models would come from the full read and their equality
  // would prove nothing.
  ASSERT_TRUE(ahead(text)) << "the pass should take this model";
  // A key spelled with an escape is left to the full read, which reads the whole text.
  std::string full = text;
  full.replace(full.find("standardFloors"), 14, "standard\\u0046loors");
  // Makes sure the other side of the comparison does not go through the pass.
  ASSERT_FALSE(ahead(full));
  expectSameModel(readModel(text), readModel(full));
}

// kNamedBeam ends in a comma and therefore has to stand before the members of kFloorOne. In the
// third case the storeys use just the first floor, but the comparison covers both.
INSTANTIATE_TEST_SUITE_P(Floors, SameModel,
                         ::testing::Values("[{" + kFloorOne + "}]",
                                           "[{" + kNamedBeam + kFloorOne + "}]",
                                           "[{" + kFloorOne + "}, {" + kFloorTwo + "}]"));

}  // namespace
}  // namespace structifc
